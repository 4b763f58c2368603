// Sparse operands as the dense handlers route them, and the operators' entries in the dispatch table.
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "reltesthelp.h"

namespace {

// A sparse cell marked empty: the placeholder block a structure's sparse member holds.
ValueCell placeholder() {
    ValueCell c{};
    c.flags = VT_SPARSEMAT | VF_EMPTY;
    c.data = calloc(1, 8);
    c.size = 1;
    c.rows = c.cols = 1;
    return c;
}

} // namespace

TEST_F(RelTest, EmptySparsePlaceholderIsRefusedWith567) {
    const RelBinary ops[] = {op_doteq, op_dotne, op_dotlt, op_dotge, op_eq, op_ne, op_le, op_gt};
    for (RelBinary op : ops) {
        ValueCell& a = cell();
        a = placeholder();
        EXPECT_EQ(run(op, a, mat(1, 1, {0})), 567);
        ValueCell& b = cell();
        b = placeholder();
        EXPECT_EQ(run(op, scalar(0), b), 567);
        ValueCell& c = cell();
        c = placeholder();
        ValueCell& d = cell();
        d = placeholder();
        EXPECT_EQ(run(op, c, d), 567);
    }
    // Kinds the routing does not accept are refused before the sparse operand is looked at.
    ValueCell& e = cell();
    e = placeholder();
    EXPECT_EQ(run(op_doteq, e, strArray()), 71);
}

TEST_F(RelTest, HandlersAreRegistered) {
    vmInitDispatch();
    const std::pair<uint32_t, RelBinary> binaries[] = {
        {OPC_DOTEQ, op_doteq}, {OPC_DOTEQF, op_doteq}, {OPC_DOTNEC, op_dotne}, {OPC_DOTLTEF, op_dotle},
        {OPC_DOTLTF, op_dotlt}, {OPC_DOTGTE, op_dotge}, {OPC_DOTGTF, op_dotgt}, {OPC_EQF, op_eq},
        {OPC_NEC, op_ne},      {OPC_LTE, op_le},       {OPC_LT, op_lt},        {OPC_GTEF, op_ge},
        {OPC_GT, op_gt},       {OPC_DOTAND, op_dotand}, {OPC_DOTEQV, op_doteqv},
    };
    for (auto [code, op] : binaries) EXPECT_EQ(vmDispatchTable[code].binary, op) << code;
    for (uint32_t code : {uint32_t(OPC_AND), uint32_t(OPC_OR), uint32_t(OPC_XOR), uint32_t(OPC_EQV),
                          uint32_t(OPC_MAXV), uint32_t(OPC_MINV)})
        EXPECT_NE(vmDispatchTable[code].handler, nullptr) << code;
}

TEST(RelErrorTexts, NumbersTheHandlersReturn) {
    const std::pair<int32_t, const char*> texts[] = {
        {30, "Insufficient memory"},   {36, "Matrices are not conformable"}, {41, "Argument must be scalar"},
        {71, "Type mismatch"},         {105, "Bad expression or missing arguments"},
        {520, "Arguments not conformable"}, {567, "Sparse matrix uninitialized"},
    };
    for (auto [n, text] : texts) EXPECT_STREQ(errText(n), text) << n;
}
