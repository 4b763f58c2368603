// The code verifier: it passes everything the compiler emits (every language test program) and
// refuses forged words: unknown opcodes, references outside their tables, jumps off the
// instruction starts, operands past the block's end, bodies that run past their end; no
// instruction it passes reaches below the frame's base.
// Not the loaders that call it (the program-file and procedure-file tests).
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "complisting.h"
#include "core/codeverify.h"
#include "core/codewords.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "state/callframe.h"
#include "state/workspace.h"

namespace {

namespace fs = std::filesystem;

// Every procedure, function and keyword of the session's workspace passes.
void expectBodiesPass(const CompSession& s, const std::string& what) {
    const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
    for (int32_t k = 1; k < s.ws->symbolCount; ++k) {
        const SymbolValue* v = symValueByOffset(s.ws, s.ws->symbols[k].valueOffset);
        if (!v) continue;
        EXPECT_TRUE(codeVerifyProcedure(&v->cell, lim))
            << what << ": " << std::string(s.ws->symbols[k].name, strnlen(s.ws->symbols[k].name, SYM_NAME_LEN));
    }
}

TEST(CodeVerify, EveryLanguageTestProgramPasses) {
    int32_t compiled = 0;
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(ORVEX_LANG_TESTS))
        if (e.path().extension() == ".ovs") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) {
        CompSession s;
        CompileOutput quiet;
        if (s.compileFile(p.c_str()) != 0) continue;
        ++compiled;
        EXPECT_TRUE(codeVerifyBlock(reinterpret_cast<const uint8_t*>(s.cp->code), s.cp->codeLength,
                                    codeVerifyLimitsOf(s.ws)))
            << p;
        expectBodiesPass(s, p.string());
    }
    EXPECT_GT(compiled, 300);
}

struct Forgery {
    const char* name;
    const char* source;
    uint32_t word;      // the instruction to change: the first with this opcode
    int64_t by;         // added to its operand
    bool wordOperand;   // the operand is the next word, else the next 64-bit operand (the second of a string)
};

// The byte offset of the first word equal to opcode (the programs below hold no operand equal to it).
int64_t recordAt(const CompSession& s, uint32_t opcode) {
    const auto* base = reinterpret_cast<const uint8_t*>(s.cp->code);
    for (int64_t at = 0; at + 4 <= s.cp->codeLength; at += 4) {
        uint32_t w;
        std::memcpy(&w, base + at, 4);
        if (w == opcode) return at;
    }
    return -1;
}

TEST(CodeVerify, ForgedWordsAreRefused) {
    const Forgery cases[] = {
        {"global reference past the table", "x = 1; y = x + 2;", OPC_MAT, 56 * 1000, false},
        {"global reference off its entry", "x = 1; y = x + 2;", OPC_MAT, 8, false},
        {"jump into an operand", "x = 1; if x; x = 2; endif;", OPC_IF, 2, false},
        {"jump past the end", "x = 1; if x; x = 2; endif;", OPC_IF, 1 << 20, false},
        {"string longer than the block", "s = \"abc\"; print s;", OPC_STRCON_ORVEX, 1 << 20, false},
        {"loop level out of range", "for i (1, 2, 1); x = i; endfor;", OPC_ITERVAL, 1000, true},
    };
    for (const Forgery& f : cases) {
        CompSession s;
        ASSERT_EQ(s.compileText(f.source), 0) << f.name;
        const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
        auto* base = reinterpret_cast<uint8_t*>(s.cp->code);
        ASSERT_TRUE(codeVerifyBlock(base, s.cp->codeLength, lim)) << f.name;
        const int64_t at = recordAt(s, f.word);
        ASSERT_GE(at, 0) << f.name << ": " << s.listingText();
        int64_t slot = at + 4;
        if (f.wordOperand) {
            int32_t v;
            std::memcpy(&v, base + slot, 4);
            v += int32_t(f.by);
            std::memcpy(base + slot, &v, 4);
        } else {
            slot += codePad8(slot) + (f.word == OPC_STRCON_ORVEX ? 8 : 0);
            int64_t v;
            std::memcpy(&v, base + slot, 8);
            v += f.by;
            std::memcpy(base + slot, &v, 8);
        }
        EXPECT_FALSE(codeVerifyBlock(base, s.cp->codeLength, lim)) << f.name;
    }
}

TEST(CodeVerify, UnknownOpcodesAndCutBlocksAreRefused) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1; y = x + 2; print y;"), 0);
    auto* base = reinterpret_cast<uint8_t*>(s.cp->code);
    const int64_t len = s.cp->codeLength;
    const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
    for (uint32_t bad : {0u, 1u, 0x7fffffffu, 5000u}) {
        std::vector<uint8_t> copy(base, base + len);
        std::memcpy(copy.data(), &bad, 4);
        alignas(8) std::vector<uint64_t> aligned((copy.size() + 7) / 8);
        std::memcpy(aligned.data(), copy.data(), copy.size());
        EXPECT_FALSE(codeVerifyBlock(reinterpret_cast<uint8_t*>(aligned.data()), len, lim)) << bad;
    }
    // A block cut after a word whose operand it no longer holds.
    const int64_t at = recordAt(s, OPC_MAT);
    ASSERT_GE(at, 0);
    EXPECT_FALSE(codeVerifyBlock(base, at + 4, lim));
}

TEST(CodeVerify, ProcedureBodiesNeedTheirHeaderAndFrame) {
    CompSession s;
    ASSERT_EQ(s.compileText("proc (1) = f(a); local b; b = a + 1; retp(b); endp;"), 0);
    const int64_t off = symLookup(s.ws, "f", 0);
    ASSERT_GT(off, 0);
    SymbolValue* v = symValueByOffset(s.ws, off);
    ASSERT_NE(v, nullptr);
    const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
    ASSERT_TRUE(codeVerifyProcedure(&v->cell, lim));
    auto* h = static_cast<ProcHeader*>(v->cell.data);
    const ProcHeader saved = *h;
    h->magic = 0;
    EXPECT_FALSE(codeVerifyProcedure(&v->cell, lim)) << "no header mark";
    *h = saved;
    h->descriptorOffset = v->cell.rows + 8;
    EXPECT_FALSE(codeVerifyProcedure(&v->cell, lim)) << "descriptors past the block";
    *h = saved;
    h->descriptors = 0;
    h->locals = 0;
    EXPECT_FALSE(codeVerifyProcedure(&v->cell, lim)) << "a frame without the slots the code names";
    *h = saved;
    EXPECT_TRUE(codeVerifyProcedure(&v->cell, lim));
}


// A block of words with the stop word the loader places after a program's code, aligned as loaded.
struct Block {
    std::vector<uint64_t> q;
    int64_t length;
    explicit Block(const std::vector<uint32_t>& words)
        : q(words.size() / 2 + 1), length(int64_t(words.size()) * CODE_WORD_BYTES) {
        std::memcpy(q.data(), words.data(), size_t(length));
        const uint32_t stop = OPC_AUTOSTOP;
        std::memcpy(reinterpret_cast<uint8_t*>(q.data()) + length, &stop, 4);
    }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(q.data()); }
};

TEST(CodeVerify, ForgedControlWordsAreRefused) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1;"), 0);
    const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
    const uint32_t one[] = {OPC_INTSCAL, 1};
    struct Case {
        const char* name;
        std::vector<uint32_t> words;
        bool passes;
    } cases[] = {
        {"a loop test with its jump", {one[0], one[1], OPC_WHILE, OPC_GOTO, 8, 0}, true},
        {"a loop test without its jump", {one[0], one[1], OPC_WHILE, OPC_INTSCAL, 1, OPC_GOTO, 0, 0}, false},
        {"a loop test at the block's end", {one[0], one[1], OPC_UNTIL}, false},
        // The engine's own call programs push arguments by address; code from outside never does.
        {"an argument pushed by address", {OPC_PUSHARGUMENT, 0, 0x1000, 0}, false},
        {"a freeable argument pushed by address", {OPC_PUSHFREEABLEARGUMENT, 0, 0x1000, 0}, false},
    };
    for (const Case& c : cases) {
        const Block b(c.words);
        EXPECT_EQ(codeVerifyBlock(b.bytes(), b.length, lim), c.passes) << c.name;
    }
}

TEST(CodeVerify, ProcedureBodiesEndInTheirReturn) {
    CompSession s;
    ASSERT_EQ(s.compileText("proc (1) = f(a); if a; a = 2; endif; retp(a); endp; fn g(a) = a * 2;"), 0);
    const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
    for (const char* name : {"f", "g"}) {
        SymbolValue* v = symValueByOffset(s.ws, symLookup(s.ws, name, 0));
        ASSERT_NE(v, nullptr) << name;
        ASSERT_TRUE(codeVerifyProcedure(&v->cell, lim)) << name;
        const auto* h = static_cast<const ProcHeader*>(v->cell.data);
        auto* code = static_cast<uint8_t*>(v->cell.data) + sizeof(ProcHeader);
        const int64_t len = h->descriptorOffset - int64_t(sizeof(ProcHeader));
        // The returns that end the body (retp and endp give one each), before the padding word
        // when there is one; no-ops in their place let the run fall into the descriptors.
        const std::vector<uint8_t> saved(code, code + len);
        int64_t at = len - CODE_WORD_BYTES;
        uint32_t w = 0;
        std::memcpy(&w, code + at, 4);
        if (w == 0) at -= CODE_WORD_BYTES;
        int32_t returns = 0;
        for (; at >= 0; at -= CODE_WORD_BYTES, ++returns) {
            std::memcpy(&w, code + at, 4);
            if (w != OPC_PROCRET && w != OPC_FRET) break;
            const uint32_t noop = OPC_MASKON;
            std::memcpy(code + at, &noop, 4);
        }
        ASSERT_GT(returns, 0) << name;
        EXPECT_FALSE(codeVerifyProcedure(&v->cell, lim)) << name;
        std::memcpy(code, saved.data(), saved.size());
        EXPECT_TRUE(codeVerifyProcedure(&v->cell, lim)) << name;
    }
    // A jump to the body's end lands on its descriptors.
    SymbolValue* f = symValueByOffset(s.ws, symLookup(s.ws, "f", 0));
    const auto* h = static_cast<const ProcHeader*>(f->cell.data);
    auto* code = static_cast<uint8_t*>(f->cell.data) + sizeof(ProcHeader);
    const int64_t len = h->descriptorOffset - int64_t(sizeof(ProcHeader));
    for (int64_t at = 0; at + 4 <= len; at += 4) {
        uint32_t w;
        std::memcpy(&w, code + at, 4);
        if (w != OPC_IF) continue;
        const int64_t slot = at + 4 + codePad8(at + 4);
        int64_t off, toEnd = len - slot;
        std::memcpy(&off, code + slot, 8);
        std::memcpy(code + slot, &toEnd, 8);
        EXPECT_FALSE(codeVerifyProcedure(&f->cell, lim));
        std::memcpy(code + slot, &off, 8);
        EXPECT_TRUE(codeVerifyProcedure(&f->cell, lim));
        return;
    }
    ADD_FAILURE() << "no IF in the body";
}

// The frame slots that a thread block's code stores elements or members into: a written element
// of the first argument and a member of the structure argument, not a read argument nor a
// whole store.
TEST(CodeVerify, StoreTargetsOfAThreadBlock) {
    CompSession s;
    ASSERT_EQ(s.compileText("struct tm { matrix m; }; proc (1) = f(a, b, struct tm r); local d; "
                            "threadbegin; a[1] = b[2]; d = b; r.m[1] = 3; threadend; threadjoin; retp(a); endp;"),
              0);
    SymbolValue* v = symValueByOffset(s.ws, symLookup(s.ws, "f", 0));
    ASSERT_NE(v, nullptr);
    const auto* h = static_cast<const ProcHeader*>(v->cell.data);
    const auto* code = static_cast<const uint8_t*>(v->cell.data) + sizeof(ProcHeader);
    const int64_t len = h->descriptorOffset - int64_t(sizeof(ProcHeader));
    for (int64_t at = 0; at + 4 <= len; at += 4) {
        uint32_t w;
        std::memcpy(&w, code + at, 4);
        if (w != OPC_THREADBEGIN) continue;
        const auto* pc = reinterpret_cast<const uint32_t*>(code + at + 4);
        std::vector<int64_t> slots;
        ASSERT_TRUE(codeFrameStoreTargets(codeAfterQword(pc), codeJumpTarget(pc), &slots));
        std::sort(slots.begin(), slots.end());
        EXPECT_EQ(slots, (std::vector<int64_t>{1, 3}));
        return;
    }
    ADD_FAILURE() << "no THREADBEGIN in the body";
}

// The stack effect of most built-ins is known only to their handlers, which check the values
// above the frame's base themselves: every opcode the verifier passes, run with 0 to 6 values
// above a base whose rows hold a matrix cell no handler may touch, ends with those rows as they
// were (a read of them would use its data address and crash).
TEST(CodeVerify, NoInstructionReachesBelowTheFramesBase) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1; y = x + 2; print y; x = 1; y = x + 2; print y;"), 0);
    const CodeVerifyLimits lim = codeVerifyLimitsOf(s.ws);
    constexpr int32_t OPERAND_WORDS_MAX = 10; // the longest operand run of zeros a verifier pass takes
    constexpr int32_t PUSHES_MAX = 6; // above the argument count of most built-ins
    ASSERT_GE(s.cp->codeSize, CODE_WORD_BYTES * (2 * PUSHES_MAX + OPERAND_WORDS_MAX + 2));
    CompSession::RunBase base;
    base.rows = 4;
    base.cell.flags = VT_MAT;
    base.cell.rows = base.cell.cols = 3;
    base.cell.size = 9;
    base.cell.data = reinterpret_cast<void*>(uintptr_t(16));
    // Statements such as save and compile write files of an empty name: into a folder of their own,
    // which is the library folder too, where lib creates its library of an empty name.
    std::string dir = (fs::temp_directory_path() / "codeverify_base_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const std::string libPath = s.ws->libPath;
    std::snprintf(s.ws->libPath, sizeof s.ws->libPath, "%s", dir.c_str());
    int32_t ran = 0;
    for (uint32_t op = OPC_FIRST_OPERAND; op <= OPC_LAST_OPERATION; ++op) {
        // The instruction with the fewest zero operand words the verifier passes.
        std::vector<uint32_t> words;
        bool passes = false;
        for (int32_t k = 0; k <= OPERAND_WORDS_MAX && !passes; ++k) {
            words.assign(size_t(k) + 1, 0);
            words[0] = op;
            const Block b(words);
            passes = codeVerifyBlock(b.bytes(), b.length, lim);
        }
        if (!passes || op == OPC_AUTOSTOP) continue;
#if defined(__SANITIZE_ADDRESS__)
        // A lone instruction leaves its result on the stack, which no program epilogue frees here;
        // the address checks still watch every read and write.
        __lsan::ScopedDisabler resultsLeftOnTheStack;
#endif
        for (int32_t pushes = 0; pushes <= PUSHES_MAX; ++pushes) {
            std::vector<uint32_t> code;
            for (int32_t i = 0; i < pushes; ++i) code.insert(code.end(), {OPC_INTSCAL, 1});
            code.insert(code.end(), words.begin(), words.end());
            code.push_back(OPC_AUTOSTOP);
            std::memcpy(s.cp->code, code.data(), code.size() * CODE_WORD_BYTES);
            s.cp->codeLength = int64_t(code.size()) * CODE_WORD_BYTES;
            s.run(nullptr, &base);
            EXPECT_TRUE(base.kept) << op << " " << (opcodeSpelling(int32_t(op)) ? opcodeSpelling(int32_t(op)) : "")
                                   << " over " << pushes << " values";
            ++ran;
        }
    }
    fs::current_path(cwd);
    std::snprintf(s.ws->libPath, sizeof s.ws->libPath, "%s", libPath.c_str());
    fs::remove_all(dir);
    EXPECT_GT(ran, 4000);
}

} // namespace
