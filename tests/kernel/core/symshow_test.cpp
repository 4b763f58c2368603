/*
 * Checks the symbol listing character by character: which symbols a selection and a pattern
 * choose, how each kind of value is laid out, and where the text goes. SetUp builds one symbol of
 * nearly every kind, and the line constants of the class hold the text expected for each. The show
 * helper builds the operands as they follow the instruction, runs the listing and returns the
 * captured screen output. Most tests join an opening newline, the chosen lines and the totals
 * block, so a change to the SetUp symbols has to be carried into both the constants and the
 * totals.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/errortable.h"
#include "fulldisk.h"
#include "core/symshow.h"
#include "sparselib/sparsematrix.h"
#include "symfixture.h"

namespace {

std::string sp(size_t n) { return std::string(n, ' '); }

constexpr uint32_t kAllKinds = 0x3fe; // bits 1-9

// Selection word and 36-byte pattern, as the code stream holds them after SHOW.
std::vector<uint32_t> showOperands(uint32_t sel, const char* pattern) {
    // One selection word and nine words of pattern, all zero at first, so that the bytes after a
    // short pattern are zeros.
    std::vector<uint32_t> words(1 + SHOW_PATTERN_BYTES / 4, 0);
    words[0] = sel;
    // Copies at most 35 of the 36 bytes, which leaves the last one zero and the pattern terminated
    // whatever its length.
    memcpy(&words[1], pattern, strnlen(pattern, SHOW_PATTERN_BYTES - 1));
    return words;
}

std::string gKeys;
// Hands out the queued keys one at a time and gives -1 when none are left, so a prompt too many
// sees the end of input instead of waiting. It has to be a plain function with a global queue,
// because the input hook is a function pointer.
int nextKey() {
    if (gKeys.empty()) return -1;
    int k = gKeys[0];
    gKeys.erase(0, 1);
    return k;
}

} // namespace

class SymShowTest : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        addStructDef("pt"); // at index 0: values name it by its index
        defineScalar("a", 2.0);
        defineArray("arr", {2, 3});
        defineMatrix("cm", 2, 2);
        SymbolValue* cm = global("cm");
        // A complex 2 by 2 matrix needs four real and four imaginary parts, 8 doubles in all, but
        // defineMatrix made room for 4. The added half is left unset, since the listing shows only
        // size and shape.
        cm->cell.data = realloc(cm->cell.data, 8 * sizeof(double));
        cm->cell.size = 8;
        cm->cell.flags |= VF_COMPLEX;
        defineMatrix("emp", 1, 1);
        // The 1 by 1 block stays in place, so the symbol has 8 bytes of storage but counts as
        // empty.
        global("emp")->cell.flags |= VF_EMPTY;
        defineProc("g", VT_PROC, 64, 0, 3, true);
        defineMatrix("m", 3, 4);
        defineProc("p", VT_PROC, 64, 1, 2, false);
        SymbolValue* ptr = global("ptr");
        ptr->kind = VT_POSTRUCT;
        ptr->cell.flags = VT_POSTRUCT | VF_OWNERSHIP;
        // Member count 1 in the upper half and definition index 0 in the lower half, which makes
        // the listing name the type pt.
        ptr->cell.value = std::bit_cast<double>(uint64_t(1) << 32);
        defineString("s", "hello");
        defineStruct("st", 0);
        defineUninitialized("u", VT_MAT);
    }
    // Returns only the text of this call, since the capture is cleared first. The result code is
    // passed out separately because most tests compare just the text.
    std::string show(uint32_t sel, const char* pattern, int32_t destination = SHOW_DEST_SCREEN, int32_t* result = nullptr) {
        OutputCapture::text.clear();
        std::vector<uint32_t> code = showOperands(sel, pattern);
        // A marker behind the operands: after the call the code position must point exactly here,
        // or the next instruction would be read from the wrong word.
        code.push_back(0xdeadbeef);
        const uint32_t* pc = code.data();
        int32_t r = symShowListing(ws.get(), exec, 1234, &pc, top, destination);
        if (result) *result = r;
        EXPECT_EQ(*pc, 0xdeadbeef) << "the code position moves past selection and pattern";
        return OutputCapture::text;
    }

    // Lines of the fixture's symbols; the name column is 3 + 4 wide.
    const std::string lineA = "         8 bytes     a" + sp(12) + "MATRIX" + sp(27) + "1,1\n";
    const std::string lineArr = "        64 bytes     arr" + sp(10) + "ARRAY" + sp(9) + "2 dims" + sp(5 + 5) + "   2,3\n";
    const std::string lineCm = "        64 bytes     cm" + sp(8) + "C  MATRIX" + sp(24) + "   2,2   \n";
    // The size still counts the block, while the shape follows the empty flag and reads 0,0.
    const std::string lineEmp = "         8 bytes     emp" + sp(10) + "MATRIX" + sp(24) + "   0,0   \n";
    // The pair after the reference kind is returns=arguments, here 0 returned and 3 taken.
    const std::string lineG = "        64 bytes     g" + sp(12) + "PROCEDURE     global refs" + sp(5) + "   0=3   \n";
    const std::string lineM = "        96 bytes     m" + sp(12) + "MATRIX" + sp(24) + "   3,4   \n";
    const std::string lineP = "        64 bytes     p" + sp(12) + "PROCEDURE     local refs" + sp(1 + 5) + "   1=2   \n";
    const std::string linePtr = "         8 bytes     ptr" + sp(10) + "STRUCT        pt *" + sp(10) + "\n";
    const std::string lineS = "         8 bytes     s" + sp(12) + "STRING" + sp(19 + 5) + "   5 char \n";
    // Two member records of 88 bytes, plus the 16-byte block of the matrix member.
    const std::string lineSt = "       192 bytes     st" + sp(11) + "STRUCT        pt" + sp(12) + "  " + "   1,1   \n";
    const std::string lineU = "         0 bytes     u" + sp(12) + "MATRIX" + sp(24) + "   uninitialized\n";

    // Fits only the symbols of SetUp with an empty stack. The maximum of 15 is the table capacity
    // of 16 less the unnamed entry, and the 1996 locals are four fewer than the stack size of
    // 2000.
    std::string totals(int shown) const {
        return "\n1234 bytes program space used\n11 global symbols, 15 maximum, " + std::to_string(shown) +
               " shown\n0 active locals, 1996 maximum\n1 active structure\n";
    }
};

TEST_F(SymShowTest, ListsEverySymbolByteForByte) {
    std::string expected = "\n" + lineA + lineArr + lineCm + lineEmp + lineG + lineM + lineP + linePtr + lineS +
                           lineSt + lineU + totals(11);
    EXPECT_EQ(show(kAllKinds, ""), expected);
}

TEST_F(SymShowTest, PatternsAndSelection) {
    struct Case {
        const char* what;
        uint32_t sel;
        const char* pattern;
        std::string body;
        int shown;
    };
    const Case cases[] = {
        {"prefix and star, case ignored", kAllKinds, "A*", lineA + lineArr, 2},
        {"leading star selects all kinds chosen", SHOW_SEL_STRINGS, "*", lineS, 1},
        {"exact name, case ignored", kAllKinds, "M", lineM, 1},
        {"exact name does not match a prefix", kAllKinds, "ar", "", 0},
        {"procedures, local refs only: the global one counts but is not printed",
         SHOW_SEL_PROCS | SHOW_SEL_LOCAL_REFS, "", lineP, 2},
        {"structures and pointers", SHOW_SEL_STRUCTS, "", linePtr + lineSt, 2},
        {"N-d arrays", SHOW_SEL_ARRAYS, "", lineArr, 1},
        {"functions: none", SHOW_SEL_FUNCS | SHOW_SEL_LOCAL_REFS | SHOW_SEL_GLOBAL_REFS, "", "", 0},
    };
    // The opening newline and the totals are printed even when no symbol matches, so an empty body
    // is still a complete listing.
    for (const Case& c : cases) EXPECT_EQ(show(c.sel, c.pattern), "\n" + c.body + totals(c.shown)) << c.what;
}

TEST_F(SymShowTest, SparseMatrixShowsItsStoredSize) {
    SymbolValue* v = global("sp");
    v->cell = ValueCell{};
    v->cell.data = sparseNewReal(4, 5);
    ASSERT_NE(v->cell.data, nullptr);
    v->cell.flags = VT_SPARSEMAT | VF_OWNERSHIP;
    v->cell.rows = 4;
    v->cell.cols = 5;
    // This is the size of the descriptor in words. The listing must not use it but the stored
    // size, which works out as 100 + 32 + 4 * 40 = 292 bytes.
    v->cell.size = SPARSE_MATRIX_WORDS;
    v->kind = VT_SPARSEMAT;
    // The stored block: content word and header 100, the set record 32, four empty vectors of 40.
    const std::string line = "       292 bytes     sp" + sp(8) + "   SPARSE MATRIX" + sp(17) + "   4,5   \n";
    const std::string text = show(kAllKinds, "SP");
    EXPECT_EQ(text.substr(0, 1 + line.size()), "\n" + line);
}

TEST_F(SymShowTest, SingularTotalsAndArrayOrderList) {
    // Drops the symbols and structure definitions of SetUp, so that the counts below start from
    // nothing: one symbol and two definitions.
    wsNew(ws.get());
    addStructDef("pt");
    addStructDef("qq");
    std::initializer_list<double> orders = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    defineArray("big", orders);
    // One cell in use makes one active local and so the singular form. The cell itself is still
    // zeroed, so TearDown finds nothing to release.
    top = 1;
    // The expected list starts with 4 characters and grows by 2 for each further order. It reaches
    // 60 after 28 more, so 29 of the 40 orders are shown before the dots.
    std::string shape = "   1";
    while (shape.size() < 60) shape += ",1";
    shape += ",...";
    std::string line = "       " + std::to_string(orders.size() * 8 + 8) + " bytes     big" + sp(4 + 3 + 3) + "ARRAY" +
                       sp(9) + "40 dims" + sp(4 + 5) + shape + "\n";
    EXPECT_EQ(show(kAllKinds, ""), "\n" + line +
                                       "\n1234 bytes program space used\n1 global symbol, 15 maximum, 1 shown\n"
                                       "1 active local, 1996 maximum\n2 active structures\n");
}

TEST_F(SymShowTest, PagingPromptsAndEndsOnQ) {
    ws->pagingGuard = 0;
    // The prompt comes before each line: y lets the first symbol through, and Q at the second
    // prompt ends the list. The totals still follow, and count only the one line printed.
    gKeys = "yQ";
    engThreadSlots().inputCharWait = &nextKey;
    std::string out = show(kAllKinds | SHOW_SEL_PAGING, "");
    EXPECT_EQ(out, "\nMore? [y] " + lineA + "More? [y] " + totals(1));

    ws->pagingGuard = 20; // the workspace's own setting: no pause
    // Had a prompt appeared, this q would have ended the list before line a; the printed line
    // shows that no key was asked for.
    gKeys = "q";
    EXPECT_EQ(show(kAllKinds | SHOW_SEL_PAGING, "a"), "\n" + lineA + totals(1));
    // The hook belongs to the thread and not to the fixture, so it would stay set for later tests.
    engThreadSlots().inputCharWait = nullptr;
}

TEST_F(SymShowTest, FullOutputFileReportsDiskFull) {
    const FullDisk disk;
    FILE* full = fopen((dir + "/full.txt").c_str(), "w");
    ASSERT_NE(full, nullptr);
    ws->files[5].kind = 1;
    ws->files[5].fp = full;
    exec->outputFile = 5;
    int32_t r = 0;
    // The text is not needed here, but the helper also checks that the code position moved past
    // the operands even though the listing failed.
    show(kAllKinds, "", SHOW_DEST_SCREEN, &r);
    EXPECT_EQ(r, -1);
    ASSERT_FALSE(ErrorCapture::records.empty());
    EXPECT_EQ(ErrorCapture::records.back().errnum, uint32_t(ERR_DISK_FULL));
    EXPECT_EQ(OutputCapture::text, "\n") << "the listing ends at the failed line";
    exec->outputFile = 0;
}

TEST_F(SymShowTest, LshowWritesToPrinterSpoolWithCrLf) {
    snprintf(ws->tmpPath, sizeof ws->tmpPath, "%s/", dir.c_str()); // the spool is made in the test's folder
    // The same listing goes to the screen first, so that the printer run can be compared with a
    // known good text.
    EXPECT_EQ(show(kAllKinds, "m"), "\n" + lineM + totals(1));
    std::string screen = show(kAllKinds, "m", SHOW_DEST_PRINTER);
    EXPECT_EQ(screen, "") << "lshow does not write to the screen";
    ASSERT_NE(ws->printerSpool, nullptr);
    // rfind with position 0 tests for a prefix only, as the rest of the file name is not fixed.
    EXPECT_EQ(std::string(ws->spoolFileName).rfind(dir + "/orvexlpr.", 0), 0u);
    // Closing writes out what is still buffered, so the file can be read in full. The pointer is
    // then cleared so that nothing uses or closes the stream again.
    fclose(ws->printerSpool);
    ws->printerSpool = nullptr;
    std::string spooled = readFile(ws->spoolFileName);
    // Every line end is spooled as a carriage return and a newline, so the plain newline of lineM
    // is cut off and replaced.
    EXPECT_EQ(spooled, "\r\n" + lineM.substr(0, lineM.size() - 1) + "\r\n\r\n1234 bytes program space used\r\n" +
                           "11 global symbols, 15 maximum, 1 shown\r\n0 active locals, 1996 maximum\r\n" +
                           "1 active structure\r\n");
}

TEST_F(SymShowTest, StructLineShapeColumnForLongDefinitionNames) {
    const int32_t def = addStructDef("averyverylongname"); // 17 characters: the type column widens
    const std::string type = "   STRUCT        averyverylongname";
    struct Case {
        int64_t rows, cols;
        std::string shape;
    };
    // Both orders are padded to the digit count of the wider one, which puts the comma in the
    // middle: 150,2 gets two spaces after the 2, and 3,12 one before the 3. The 0 by 0 shape has a
    // fixed form with three spaces on each side.
    const Case cases[] = {
        {1, 1, "1,1"}, {12, 3, "12,3 "}, {3, 12, " 3,12"}, {150, 2, "150,2  "}, {1000, 7, "1000,7   "},
        {0, 0, "   0,0   "},
    };
    for (const Case& c : cases) {
        ValueCell cell{};
        cell.flags = VT_OSTRUCT | VF_STATIC;
        cell.value = std::bit_cast<double>(uint64_t(def));
        cell.rows = c.rows;
        cell.cols = c.cols;
        // Two words, which the line reports as 16 bytes. The cell has no data block, so the line
        // is built from the header fields alone.
        cell.size = 2;
        char line[SHOW_LINE_LEN];
        symShowStructLine(ws.get(), &cell, "x", 5, line);
        EXPECT_EQ(std::string(line), "        16 bytes     x    " + sp(3) + type + "  " + c.shape + "\n")
            << c.rows << "x" << c.cols;
    }
}
