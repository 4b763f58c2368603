// The code verifier: it passes everything the compiler emits (every language test program) and
// refuses forged words: unknown opcodes, references outside their tables, jumps off the
// instruction starts, operands past the block's end.
// Not the loaders that call it (the program-file and procedure-file tests).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "complisting.h"
#include "core/codeverify.h"
#include "core/codewords.h"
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

} // namespace
