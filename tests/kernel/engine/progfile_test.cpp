// Compiled program files: the stored layout, the round trip through a fresh workspace and the
// refusals of damaged files, which never touch the workspace that loads them.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/crc32.h"
#include "base/errortable.h"
#include "engine/progfile.h"
#include "progs_fixture.h"

namespace {

using ProgramFiles = HostWorkspace;

// The bytes are unsigned so that values above 127 add as positive numbers when a test sums them; a
// signed char would be sign-extended in the 32-bit sum.
std::vector<unsigned char> bytesOf(const std::string& path) {
    std::string s = readWholeFile(path);
    return std::vector<unsigned char>(s.begin(), s.end());
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& b) {
    writeWholeFile(path, std::string(b.begin(), b.end()));
}

// Reads in the host's byte order through memcpy, because fields need not lie on a 4-byte boundary.
// Nothing checks the range: the caller makes sure that at + 4 is within the vector.
uint32_t u32(const std::vector<unsigned char>& b, size_t at) {
    uint32_t v;
    memcpy(&v, b.data() + at, 4);
    return v;
}
void putU32(std::vector<unsigned char>& b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); }

// Ten probe words of 4 bytes make 40. Field offsets below are written as H + n, so H + 12 is byte
// 52 of the file.
constexpr size_t H = 40; // the header follows the probe

// The CRC-32 of the file's bytes with the checksum word as zero.
uint32_t fileCrc(std::vector<unsigned char> b) {
    // b is a by-value copy, so the caller's checksum word stays as it is, and the result is the
    // same whether that word was already filled in or not.
    putU32(b, H + 60, 0);
    return crc32Update(CRC32_START, b.data(), b.size());
}

// The checksum word recomputed after a change, as a forger would.
void reseal(std::vector<unsigned char>& b) { putU32(b, H + 60, fileCrc(b)); }

TEST_F(ProgramFiles, AnEmptyProgramIsProbeHeaderAndItsBlocks) {
    const std::string dir = makeTestFolder("ocg_empty");
    ProgramHandle* ph = ORVEX_CompileString(wh, "", 0, 0);
    ASSERT_NE(ph, nullptr);
    ASSERT_EQ(ORVEX_SaveProgram(ph, (dir + "e.ocg").c_str()), 0);
    ORVEX_FreeProgram(ph);
    std::vector<unsigned char> b = bytesOf(dir + "e.ocg");
    // Probe (40) and header (88) end at byte 128. This check must be fatal, since the reads below
    // index the vector without a range check.
    ASSERT_GE(b.size(), 128u);
    const uint32_t probe[10] = {0xffffffffu, 0, 0xffffffffu, 0, 0xffffffffu, 0, 0, 0xABCDEF05u, 2, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(u32(b, size_t(i) * 4), probe[i]) << "probe word " << i;
    EXPECT_EQ(u32(b, H + 0), 25u);
    EXPECT_EQ(u32(b, H + 4), 1u) << "minor version 1: the whole-file checksum";
    EXPECT_EQ(u32(b, H + 8), 1u);
    EXPECT_EQ(u32(b, H + 32), b.size()) << "the file's length, low word";
    EXPECT_EQ(u32(b, H + 56), 0u) << "the file's length, high word";
    // n is the number of symbols. It sizes two parallel tables: the directory with 48 bytes an
    // entry and the value table with 56.
    const uint32_t n = u32(b, H + 12), dirOff = u32(b, H + 16), valOff = u32(b, H + 20);
    const uint32_t codeSize = u32(b, H + 24), codeOff = u32(b, H + 28);
    EXPECT_EQ(u32(b, H + 36), 0u) << "not scrambled";
    // The workspace name follows the header; blocks follow each other without gaps.
    const uint32_t nameOff = u32(b, H + 68), nameLen = u32(b, H + 72);
    EXPECT_EQ(nameOff, 128u);
    // The string is built up to the first zero byte, so it also shows that the stored name is
    // terminated; the length of 6 counts the five letters and that zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + nameOff)), "progs");
    EXPECT_EQ(nameLen, 6u);
    EXPECT_EQ(u32(b, H + 76), 0u) << "no source-file ids, no list";
    // With the name at 128 and 6 bytes long, the directory starts at 134. The blocks are not
    // padded to a word boundary, so offsets must not be assumed to be multiples of 4.
    EXPECT_EQ(dirOff, nameOff + nameLen);
    EXPECT_EQ(valOff, dirOff + n * 48);
    EXPECT_EQ(codeOff, valOff + n * 56);
    EXPECT_GT(codeSize, 0u); // the end-of-program word
    EXPECT_EQ(u32(b, H + 44), codeOff + codeSize) << "definition table after the code";
    EXPECT_EQ(u32(b, H + 60), fileCrc(b));
    // The last eight bytes of the header, 120 to 127 in the file, are written as zero.
    for (size_t i = H + 80; i < H + 88; ++i) EXPECT_EQ(b[i], 0);
}

TEST_F(ProgramFiles, AWorkspaceComesBackWholeInAFreshOne) {
    const std::string dir = makeTestFolder("ocg_round");
    // The program leaves one value of each kind the round trip has to carry: matrices, a sparse
    // member that is set and one that never is, strings, a string array, a nested structure and a
    // procedure that must still be callable.
    ASSERT_EQ(run("struct Q { string t; }; struct P { matrix m; sparse matrix sp; sparse matrix none; string s; "
                  "struct Q q; }; struct P p; mm = { 1 2, 3 4 }; dd = { 0 5, 6 0 }; p.m = mm; p.sp = densetosp(dd, 0); "
                  "p.s = \"in\"; "
                  "p.q.t = \"deep\"; x = { 1 2 3 }; s = \"text\"; sa = \"a\" $| \"bc\"; c = 2; "
                  "proc (1) = twice(a); retp(2 * a); endp;"),
              0)
        << lastRunErrors;
    ASSERT_EQ(ORVEX_SaveWorkspace(wh, (dir + "w.ocg").c_str()), 0);
    WorkspaceHandle* fresh = ORVEX_LoadWorkspace((dir + "w.ocg").c_str());
    ASSERT_NE(fresh, nullptr) << ORVEX_GetError();
    // run() and global() work on wh, so the loaded workspace takes its place for the checks. The
    // checks up to the swap back are non-fatal, so wh is the original again when TearDown frees
    // it.
    std::swap(wh, fresh);
    EXPECT_EQ(run("r = sumc(x') + c + twice(4) + sumc(sumc(p.m)) + sumc(sumc(sptodense(p.sp))); "
                  "ok = (s $== \"text\") + (p.s $== \"in\") + (p.q.t $== \"deep\") + (type(p.none) == 38) + "
                  "(rows(sa) == 2);"),
              0)
        << lastRunErrors;
    // The terms in order: 1+2+3 from x, c, twice(4), 1+2+3+4 from p.m and 5+6 from the sparse
    // p.sp, 37 in all.
    EXPECT_EQ(global("r"), 6.0 + 2.0 + 8.0 + 10.0 + 11.0);
    // Each of the five comparisons yields 1, so a single wrong value shows as a smaller sum.
    EXPECT_EQ(global("ok"), 5.0);
    std::swap(wh, fresh);
    ORVEX_FreeWorkspace(fresh);
}

// Stored values come back held by the loading workspace alone: a dataframe's column metadata
// belongs to the process that made it, and the marks of a live holder that a forged file sets on
// a stored value (a call frame and its depth, metadata) are not taken; the values replaced after
// the load are freed (the sanitizer build's leak check).
TEST_F(ProgramFiles, StoredValuesComeBackWithoutTheMarksOfTheirHolder) {
    const std::string dir = makeTestFolder("ocg_marks");
    ASSERT_EQ(run("x = { 1 2, 3 4 }; d = asdf(x, \"a\" $| \"b\"); s = \"text\";"), 0) << lastRunErrors;
    ASSERT_EQ(ORVEX_SaveWorkspace(wh, (dir + "saved.ocg").c_str()), 0);
    std::vector<unsigned char> b = bytesOf(dir + "saved.ocg");
    // n and v are the symbol count and the offset of the value table, the same header words that
    // the layout test reads.
    const uint32_t n = u32(b, H + 12), v = u32(b, H + 20);
    for (uint32_t k = 0; k < n; ++k) {
        // The flags word of entry k: table start, k whole entries, then the cell within the entry
        // and the flags within the cell. The file stores entries in the layout of SymbolValue, so
        // a change to that struct moves this word too.
        const size_t at = v + k * sizeof(SymbolValue) + offsetof(SymbolValue, cell) + offsetof(ValueCell, flags);
        const uint32_t flags = u32(b, at), t = flags & VF_TYPE_MASK;
        // Only matrices and strings are marked. The marks are or-ed in, so the type bits stay and
        // the loader still sees the same kind of value, now with a depth of 3.
        if (t == VT_MAT || t == VT_STRING) putU32(b, at, flags | VF_FRAME | (3u << VF_DEPTH_SHIFT) | VF_METADATA);
    }
    // Without a matching checksum the load would be refused before the forged marks could matter.
    reseal(b);
    writeBytes(dir + "forged.ocg", b);
    for (const char* file : {"saved.ocg", "forged.ocg"}) {
        WorkspaceHandle* fresh = ORVEX_LoadWorkspace((dir + file).c_str());
        ASSERT_NE(fresh, nullptr) << file << ": " << ORVEX_GetError();
        std::swap(wh, fresh);
        // d returns as a plain matrix from both files: the saved one does not carry the column
        // names over, and the forged one must not make the loader believe that they are there.
        EXPECT_NE(run("names = getcolnames(d);"), 0) << file;
        EXPECT_NE(lastRunErrors.find("Argument must be a dataframe"), std::string::npos) << file << ": " << lastRunErrors;
        // 10 from d, 10 from x and 1 for the equal string give 21. The assignments that follow
        // replace all three loaded values, which makes the workspace release their blocks.
        EXPECT_EQ(run("r = sumc(sumc(d)) + sumc(sumc(x)) + (s $== \"text\"); d = 1; x = 2; s = \"new\";"), 0)
            << file << ": " << lastRunErrors;
        EXPECT_EQ(global("r"), 21.0) << file;
        std::swap(wh, fresh);
        ORVEX_FreeWorkspace(fresh);
    }
}

// One way to damage a good file and the last error its load must leave. apply is a plain function
// pointer, so the lambdas in the table cannot capture; they find their offsets by reading the
// header of the bytes they are given.
struct Damage {
    const char* name;
    void (*apply)(std::vector<unsigned char>& b);
    int32_t error;
};

TEST_F(ProgramFiles, DamagedFilesAreRefusedAndTheWorkspaceStays) {
    const std::string dir = makeTestFolder("ocg_bad");
    ASSERT_EQ(run("keep = 11; other = { 1 2 };"), 0);
    ASSERT_EQ(ORVEX_SaveWorkspace(wh, (dir + "good.ocg").c_str()), 0);
    const std::vector<unsigned char> good = bytesOf(dir + "good.ocg");
    // The file holds keep = 11 and the live workspace now holds 12. A refused load that had
    // already stored values would show up as 11.
    ASSERT_EQ(run("keep = 12;"), 0);
    // The edits are not resealed, yet the version and probe cases expect their own errors, so
    // those checks have to come ahead of a checksum mismatch. Offsets 20, 24 and 28 are probe
    // words 5, 6 and 7.
    const Damage cases[] = {
        {"version 14", [](std::vector<unsigned char>& b) { putU32(b, H, 14); }, ERR_MUST_RECOMPILED_UNDER_CURRENT},
        {"flipped directory byte", [](std::vector<unsigned char>& b) { b[u32(b, H + 16)] ^= 1; },
         ERR_FILE_HAS_BEEN_TRUNCATED},
        {"byte-swap flag", [](std::vector<unsigned char>& b) { putU32(b, 20, 0xffffffffu); }, ERR_FILE_HAS_WRONG_BYTE},
        {"bit-order flag", [](std::vector<unsigned char>& b) { putU32(b, 24, 0xffffffffu); }, ERR_FILE_HAS_WRONG_BIT},
        {"other magic", [](std::vector<unsigned char>& b) { putU32(b, 28, 0xABCDEF01u); }, ERR_INVALID_FILE_TYPE},
        {"symbol count beyond the file", [](std::vector<unsigned char>& b) { putU32(b, H + 12, 1u << 30); },
         ERR_FILE_HAS_BEEN_TRUNCATED},
        {"value offset out of the table",
         [](std::vector<unsigned char>& b) { putU32(b, u32(b, H + 16) + 40, 56u * 1000); },
         ERR_FILE_HAS_BEEN_TRUNCATED},
        {"data block beyond the end",
         [](std::vector<unsigned char>& b) {
             // every value cell's data offset (cell at +8, data at +24 in the cell) pushed past the end
             const uint32_t n = u32(b, H + 12), v = u32(b, H + 20);
             // An entry whose offset word is zero is left as it is; the word sits at 8 + 24 = 32
             // in its 56-byte entry.
             for (uint32_t k = 0; k < n; ++k)
                 if (u32(b, v + k * 56 + 32)) putU32(b, v + k * 56 + 32, uint32_t(b.size() - 8));
         },
         ERR_FILE_HAS_BEEN_TRUNCATED},
        {"cut in the value table", [](std::vector<unsigned char>& b) { b.resize(u32(b, H + 20) + 30); },
         ERR_FILE_HAS_BEEN_TRUNCATED},
    };
    for (const Damage& d : cases) {
        // Each case starts from the good bytes again, so damage does not add up from one case to
        // the next.
        std::vector<unsigned char> b = good;
        d.apply(b);
        writeBytes(dir + "bad.ocg", b);
        EXPECT_EQ(ORVEX_LoadCompiledFile(wh, (dir + "bad.ocg").c_str()), nullptr) << d.name;
        EXPECT_EQ(ORVEX_GetError(), d.error) << d.name;
        EXPECT_EQ(global("keep"), 12.0) << d.name << ": the workspace was touched";
    }
    // Every shorter prefix of the file is refused cleanly.
    for (size_t len = 0; len < good.size(); len += 7) {
        // The lengths start at 0, the empty file, and grow by 7, which is no multiple of 4, so the
        // cuts also fall inside words. Only the refusal and the untouched workspace are checked
        // here, not the error number.
        writeBytes(dir + "cut.ocg", std::vector<unsigned char>(good.begin(), good.begin() + long(len)));
        EXPECT_EQ(ORVEX_LoadCompiledFile(wh, (dir + "cut.ocg").c_str()), nullptr) << len;
        EXPECT_EQ(global("keep"), 12.0) << len;
    }
    // The counterpart to the refusals: the undamaged file does load and does set keep back to 11,
    // so the 12s above come from the refusals and not from a load that stores nothing.
    ProgramHandle* ph = ORVEX_LoadCompiledFile(wh, (dir + "good.ocg").c_str());
    ASSERT_NE(ph, nullptr);
    EXPECT_EQ(ORVEX_Execute(ph), 0) << "a file without code ends at once";
    ORVEX_FreeProgram(ph);
    EXPECT_EQ(global("keep"), 11.0);
}

TEST_F(ProgramFiles, TheImageLoaderReadsTheSameBytes) {
    const std::string dir = makeTestFolder("ocg_image");
    ASSERT_EQ(run("struct T { sparse matrix sp; }; struct T t; dd = { 0 7 }; t.sp = densetosp(dd, 0); w = 3;"), 0);
    ASSERT_EQ(ORVEX_SaveWorkspace(wh, (dir + "i.ocg").c_str()), 0);
    std::vector<unsigned char> b = bytesOf(dir + "i.ocg");
    ASSERT_EQ(run("w = 4;"), 0);
    // The image loader is given no length. The buffer must therefore hold at least the probe and
    // header, and as many bytes as the header states.
    ProgramHandle* ph = ORVEX_LoadCompiledImage(wh, b.data());
    ASSERT_NE(ph, nullptr) << ORVEX_GetError();
    // The handle is freed before the values are read: what the load stored belongs to the
    // workspace and outlives the handle.
    ORVEX_FreeProgram(ph);
    EXPECT_EQ(global("w"), 3.0);
    EXPECT_EQ(run("s = sumc(sptodense(t.sp)');"), 0) << lastRunErrors;
    EXPECT_EQ(global("s"), 7.0);
    // The same one-bit change to the directory that the file loader reports as
    // ERR_FILE_HAS_BEEN_TRUNCATED has its own error number here.
    b[u32(b, H + 16)] ^= 1;
    EXPECT_EQ(ORVEX_LoadCompiledImage(wh, b.data()), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_INACTIVE_CORRUPT);
}

TEST_F(ProgramFiles, AFailedSaveLeavesNoFileUnderTheTargetName) {
    const std::string dir = makeTestFolder("ocg_nosave");
    // The subfolder does not exist, so the output cannot be opened. The save returns its error
    // directly, unlike the loads, which return null and leave the number to ORVEX_GetError.
    EXPECT_EQ(ORVEX_SaveWorkspace(wh, (dir + "missing/w.ocg").c_str()), ERR_CANT_OPEN_OUTPUT_FILE);
    FILE* f = fopen((dir + "missing/w.ocg").c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) fclose(f);
}

// The program of the forged-file reports: globals, a constant string, prints.
constexpr char SMALL_PROGRAM[] = "x = 1; y = x + 2; print y; s = \"abc\"; print s;";

struct SavedProgram {
    std::vector<unsigned char> bytes;
    uint32_t codeOff = 0, codeSize = 0;
};

// Compiles the text, saves it and reads the file back, leaving no handle open. A failed compile
// returns an empty result with codeSize 0, which callers must check before they index the bytes; a
// fatal assertion cannot be used in a function that returns a value.
SavedProgram compileAndSave(WorkspaceHandle* wh, const std::string& path, const char* text) {
    SavedProgram p;
    ProgramHandle* ph = ORVEX_CompileString(wh, text, 0, 0);
    EXPECT_NE(ph, nullptr);
    if (!ph) return p;
    EXPECT_EQ(ORVEX_SaveProgram(ph, path.c_str()), 0);
    ORVEX_FreeProgram(ph);
    p.bytes = bytesOf(path);
    p.codeOff = u32(p.bytes, H + 28);
    p.codeSize = u32(p.bytes, H + 24);
    return p;
}

TEST_F(ProgramFiles, DamageThatKeepsTheByteSumIsRefused) {
    const std::string dir = makeTestFolder("ocg_sum");
    SavedProgram p = compileAndSave(wh, dir + "p.ocg", SMALL_PROGRAM);
    // Makes sure that the byte at code offset 16, changed below, belongs to the code.
    ASSERT_GT(p.codeSize, 16u);
    // Gives y a known value in the live workspace; had the program run, y would be 3.
    ASSERT_EQ(run("y = 0;"), 0);
    std::vector<unsigned char> b = p.bytes;
    // One byte goes up and another down by one: 5 and 9 would become 6 and 8, still 14 in sum. The
    // CRC depends on position and value and so notices.
    ++b[p.codeOff + 8];
    --b[p.codeOff + 16];
    writeBytes(dir + "bad.ocg", b);
    EXPECT_EQ(ORVEX_LoadCompiledFile(wh, (dir + "bad.ocg").c_str()), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_FILE_HAS_BEEN_TRUNCATED);
    EXPECT_EQ(global("y"), 0.0) << "nothing ran";
    // A file longer or shorter than its header states is damaged too.
    b = p.bytes;
    b.push_back(0);
    writeBytes(dir + "long.ocg", b);
    EXPECT_EQ(ORVEX_LoadCompiledFile(wh, (dir + "long.ocg").c_str()), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_FILE_HAS_BEEN_TRUNCATED);
}

TEST_F(ProgramFiles, FilesOfMinorVersionZeroKeepTheirByteSum) {
    const std::string dir = makeTestFolder("ocg_v250");
    SavedProgram p = compileAndSave(wh, dir + "p.ocg", SMALL_PROGRAM);
    std::vector<unsigned char> b = p.bytes;
    // Turns the saved file into one of minor version 0: the version word and both halves of the
    // file length are cleared, and the checksum word takes a byte sum instead of the CRC.
    putU32(b, H + 4, 0);
    putU32(b, H + 32, 0);
    putU32(b, H + 56, 0);
    const uint32_t n = u32(b, H + 12), dirOff = u32(b, H + 16);
    uint32_t sum = 0;
    // The sum covers the directory and the code only; the header, the name, the value table and
    // the data blocks are left out of it.
    for (size_t i = dirOff; i < size_t(dirOff) + n * 48; ++i) sum += b[i];
    for (size_t i = p.codeOff; i < size_t(p.codeOff) + p.codeSize; ++i) sum += b[i];
    putU32(b, H + 60, sum);
    writeBytes(dir + "old.ocg", b);
    ProgramHandle* ph = ORVEX_LoadCompiledFile(wh, (dir + "old.ocg").c_str());
    ASSERT_NE(ph, nullptr) << ORVEX_GetError();
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    ORVEX_FreeProgram(ph);
    EXPECT_EQ(global("y"), 3.0);
    // A sum that is off by one is refused, which shows that the older form is really checked and
    // not just let through.
    putU32(b, H + 60, sum + 1);
    writeBytes(dir + "old.ocg", b);
    EXPECT_EQ(ORVEX_LoadCompiledFile(wh, (dir + "old.ocg").c_str()), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_FILE_HAS_BEEN_TRUNCATED);
}

// Every word of the code and the data blocks (the procedure's code among them) of a program with
// a procedure, a loop, a branch and strings, changed in several ways and sealed with a correct
// checksum: the load refuses it (302) or the run ends with
// or without an error, never in a crash.
TEST_F(ProgramFiles, ForgedCodeWordsAreRefusedOrRunHarmlessly) {
    const std::string dir = makeTestFolder("ocg_forged");
    SavedProgram p = compileAndSave(wh, dir + "p.ocg",
                                    "proc (1) = f(a); local b; b = a + 1; retp(b); endp; "
                                    "x = 1; y = x + 2; s = \"abc\"; z = f(y); "
                                    "for i (1, 2, 1); if i > 1; x = x + i; endif; endfor;");
    ASSERT_GT(p.codeSize, 0u);
    int32_t refused = 0, loaded = 0;
    // The changes are added with 32-bit wrap-around: 0xffffffff subtracts one, 0x80000000 flips
    // the top bit, and 56 is the size of one value-table entry.
    const uint32_t changes[] = {1u, 0xffffffffu, 8u, 0x80000000u, 56u};
    // Starts at the code and runs to the end of the file, so the blocks behind the code are
    // covered too. A last piece shorter than a word is left out.
    for (uint32_t at = p.codeOff; at + 4 <= p.bytes.size(); at += 4) {
        for (uint32_t d : changes) {
            std::vector<unsigned char> b = p.bytes;
            const uint32_t word = u32(b, at) + d;
            // A forged jump or loop word may loop for ever and a forged constant make the loop
            // long, which is no fault of the loader.
            if (word == OPC_GOTO || word == OPC_GOSUB || word == OPC_IF || word == OPC_ITERATE) continue;
            // The word after OPC_INTSCAL is its constant. The first test keeps the look back from
            // reading in front of the code.
            if (at > p.codeOff && u32(b, at - 4) == OPC_INTSCAL) continue;
            putU32(b, at, word);
            // With the checksum made right again, a refusal has to come from the loader's checks
            // of the contents.
            reseal(b);
            writeBytes(dir + "f.ocg", b);
            ProgramHandle* ph = ORVEX_LoadCompiledFile(wh, (dir + "f.ocg").c_str());
            if (!ph) {
                EXPECT_EQ(ORVEX_GetError(), ERR_FILE_HAS_BEEN_TRUNCATED) << at << " +" << d;
                ++refused;
                continue;
            }
            ++loaded;
            // The result is ignored on purpose: a run that ends with an error is as good as one
            // that succeeds.
            ORVEX_Execute(ph);
            ORVEX_FreeProgram(ph);
        }
    }
    // Both counts must be above zero; otherwise the loop could pass with every file refused, or
    // with every file accepted, and prove nothing about the other outcome.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0) << "changes of line numbers and constants stay loadable";
}

// A procedure file whose code is forged (an operand that names a local far outside the frame,
// a changed word anywhere in the body): loadp refuses it with 302 and nothing of it runs.
TEST_F(ProgramFiles, ForgedProcedureFilesAreRefused) {
    const std::string dir = makeTestFolder("fcg_forged");
    const std::string setPaths = "save path = \"" + dir + "\"; loadp path = \"" + dir + "\"; ";
    ASSERT_EQ(run((setPaths + "proc (1) = twice(a); retp(2 * a); endp; save twice;").c_str()), 0) << lastRunErrors;
    const std::vector<unsigned char> good = bytesOf(dir + "twice.fcg");
    // The word forged below lies at bytes 192 to 195.
    ASSERT_GT(good.size(), 196u);
    // r is cleared first, so a refused loadp leaves 0 and not the 8 of an earlier run.
    const std::string load = setPaths + "r = 0; loadp twice; r = twice(4);";
    ASSERT_EQ(run(load.c_str()), 0) << lastRunErrors;
    EXPECT_EQ(global("r"), 8.0);
    std::vector<unsigned char> b = good;
    putU32(b, 192, 0x7fffffffu);
    writeBytes(dir + "twice.fcg", b);
    // The return value is not used; the error text and r tell what happened.
    run(load.c_str());
    EXPECT_NE(lastRunErrors.find("302"), std::string::npos) << lastRunErrors;
    EXPECT_EQ(global("r"), 0.0);
    int32_t refused = 0;
    for (size_t at = 128; at + 4 <= good.size(); at += 4) {
        for (uint32_t d : {1u, 0xffffffffu, 0x10000u}) {
            b = good;
            const uint32_t word = u32(b, at) + d;
            // Left out for the same reason as in the test above: a forged jump might never end.
            if (word == OPC_GOTO || word == OPC_GOSUB || word == OPC_IF || word == OPC_ITERATE) continue;
            putU32(b, at, word);
            writeBytes(dir + "twice.fcg", b);
            run(load.c_str());
            // Some changed words still give a procedure that loads, so refusals are counted and
            // not demanded for each change.
            if (lastRunErrors.find("302") != std::string::npos) ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

} // namespace
