// The operators run from code words through the executor's dispatch table.
#include "opfixture.h"

namespace {

TEST(OperatorDispatch, ArithmeticFromCodeWords) {
    VmRunFixture fx;
    CodeAsm a;
    // (3 + 4) * 2 - 1 ./ 4, then the chained 1 + 2 - 10 over three pushes.
    a.realConst(3).realConst(4).op(OPC_PLUS).realConst(2).op(OPC_MULT).realConst(1).realConst(4).op(OPC_DOTDIV);
    a.op(OPC_MINUS);
    a.realConst(1).realConst(2).realConst(10).op(OPC_CHAINPLUSMINUS).word(3).word(OPC_PLUS).word(OPC_MINUS);
    a.autostop();
    int32_t top = 0;
    ASSERT_EQ(fx.run(a, top), VM_STATUS_DONE);
    ASSERT_EQ(top, 2);
    EXPECT_EQ(fx.stack[1].value, 13.75);
    EXPECT_EQ(fx.stack[2].value, -7.0);
}

TEST(OperatorDispatch, MissingOperandIs105) {
    VmRunFixture fx;
    CodeAsm a;
    a.realConst(3).op(OPC_MULT).autostop();
    int32_t top = 0;
    EXPECT_EQ(fx.run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -105);
}

} // namespace
