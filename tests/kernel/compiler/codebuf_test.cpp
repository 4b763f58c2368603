// The code buffer: growth with every saved position moved, the records and the message limit.
#include <gtest/gtest.h>

#include <cstring>

#include "compiler/codebuf.h"
#include "compiler/comperror.h"
#include "state/program.h"
#include "complisting.h"
#include "base/errortable.h"
#include "core/opcodes.h"

namespace {

class CodeBuf : public ::testing::Test {
protected:
    CompSession s;
    CompileSession* cp = nullptr;
    void SetUp() override {
        cp = s.blankSession();
        ASSERT_EQ(codeBufCreate(cp), 0);
    }
    uint8_t* base() { return reinterpret_cast<uint8_t*>(cp->code); }
};

TEST_F(CodeBuf, GrowsToTwoMiBAndMovesEverySavedPosition) {
    uint8_t* p = base();
    ASSERT_EQ(cp->codeSize, CODE_BUF_STEP);
    int32_t n = 0;
    // Saved positions at known offsets: an open block, a label, a pending jump, the line mark.
    const int64_t blockOff = 64, labelOff = 128, jumpOff = 256, lineOff = 512;
    cp->blockDepth = 1;
    cp->blocks[0].pos = codeAddr(base() + blockOff);
    cp->labelCount = 2;
    cp->labels[0].pos = codeAddr(base() + labelOff);
    cp->labels[1].pos = CODE_POS_NONE; // undefined: stays -1
    cp->jumpCount = 1;
    cp->jumps[0].slot = codeAddr(base() + jumpOff);
    cp->lastLineMark = codeAddr(base() + lineOff);
    while (p < cp->codeLimit) {
        ASSERT_EQ(codeEmitWord(cp, &p, n), 0);
        ++n;
    }
    ASSERT_EQ(codeEmitWord(cp, &p, n), 0); // the word at the limit grows the buffer
    ++n;
    EXPECT_EQ(cp->codeSize, 2 * CODE_BUF_STEP);
    EXPECT_EQ(cp->codeLimit, base() + 2 * CODE_BUF_STEP - CODE_BUF_SLACK);
    EXPECT_EQ(p, base() + int64_t(n) * 4);
    for (int32_t i = 0; i < n; i += 4099) EXPECT_EQ(codeWordAt(base() + int64_t(i) * 4), i);
    EXPECT_EQ(cp->blocks[0].pos, codeAddr(base() + blockOff));
    EXPECT_EQ(cp->labels[0].pos, codeAddr(base() + labelOff));
    EXPECT_EQ(cp->labels[1].pos, CODE_POS_NONE);
    EXPECT_EQ(cp->jumps[0].slot, codeAddr(base() + jumpOff));
    EXPECT_EQ(cp->lastLineMark, codeAddr(base() + lineOff));
}

TEST_F(CodeBuf, LargeReserveGrowsByWholeMiB) {
    uint8_t* p = base() + 100;
    uint8_t* q = codeBufReserve(cp, p, 3 * CODE_BUF_STEP);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(cp->codeSize % CODE_BUF_STEP, 0);
    EXPECT_GE(base() + cp->codeSize - CODE_BUF_SLACK, q + 3 * CODE_BUF_STEP);
}

TEST_F(CodeBuf, StringConstantLayout) {
    uint8_t* p = base();
    ASSERT_EQ(codeEmitString(cp, &p, "hello", 5), 0);
    EXPECT_EQ(codeWordAt(base()), OPC_STRCON_ORVEX);
    int64_t units, len;
    std::memcpy(&units, base() + 8, 8);
    std::memcpy(&len, base() + 16, 8);
    EXPECT_EQ(units, 1);
    EXPECT_EQ(len, 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(base() + 24), "hello");
    EXPECT_EQ(p - base(), 32); // 24 + 6 bytes, padded to a multiple of 4
}

TEST_F(CodeBuf, OperandWords) {
    uint8_t* p = base();
    ASSERT_EQ(codeEmitOperand(cp, &p, "[1] = 2", "x", 1, 56, OPC_MAT, 0, 0), 0);
    EXPECT_EQ(codeWordAt(base()), 774);
    int64_t ref;
    std::memcpy(&ref, base() + 8, 8); // the reference at the first aligned address after the kind
    EXPECT_EQ(ref, 56);
    EXPECT_EQ(p - base(), 16);
    uint8_t* q = p + 4; // a kind word that ends on an 8-byte boundary needs no padding
    ASSERT_EQ(codeEmitOperand(cp, &q, " ", "s", 0, 112, OPC_SCALAR, 0, 0), 0);
    EXPECT_EQ(codeWordAt(p + 4), OPC_MAT); // a scalar is written as a matrix
    std::memcpy(&ref, p + 8, 8);
    EXPECT_EQ(ref, 112);
    EXPECT_EQ(q - base(), 16 + 4 + 4 + 8);
}

TEST_F(CodeBuf, OnlyThreeMessagesPerCompile) {
    for (int i = 0; i < 5; ++i) compFail(cp, ERR_UNDEFINED, "x", 0, 7);
    EXPECT_EQ(cp->errorCount, 5);
    EXPECT_EQ(s.errorNumbers().size(), 0u); // reports outside a compile are not captured here
    std::string text = s.errorFileText();
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3u);
}

TEST(CodeWords, ValueYieldingOpcodes) {
    int32_t yes[] = {1138, 1139, 1173, 1211, 1213, 1214, 1264, 1272, 1334, 1357, 1362, 1366, 1490, 1529,
                     1546, 1550, 1607, 1952};
    for (int32_t op : yes) EXPECT_EQ(exprYieldsOperand(op), 1) << op;
    EXPECT_EQ(exprYieldsOperand(OPC_PLUS), 0);
    EXPECT_EQ(exprYieldsOperand(OPC_MAT), 0);
}

} // namespace
