// Sparse operands of the element-wise operators against their dense equivalents.
#include "opfixture.h"
#include "operators/elementwise.h"

namespace {

class SparseOpsTest : public OpTest {};

const std::vector<double> kS = {1, 0, 2, 0, 0, 3, 4, 0, 0}; // 3x3
const std::vector<double> kD = {1, 2, 3, 4, 5, 6, 7, 8, 9};

using Op = int32_t (*)(Workspace*, ValueCell*, ValueCell*);

TEST_F(SparseOpsTest, ResultKindsAndValuesMatchDense) {
    struct Case {
        const char* name;
        Op op;
        bool leftSparse, rightSparse;
        uint32_t kind;
    } cases[] = {
        {"sparse + dense is dense", op_plus, true, false, VT_MAT},
        {"dense - sparse is dense", op_minus, false, true, VT_MAT},
        {"sparse + sparse is sparse", op_plus, true, true, VT_SPARSEMAT},
        {"sparse .* dense is sparse", op_dotmult, true, false, VT_SPARSEMAT},
        {"dense .* sparse is sparse", op_dotmult, false, true, VT_SPARSEMAT},
        {"sparse ./ dense is sparse", op_dotdiv, true, false, VT_SPARSEMAT},
        {"sparse ./ sparse is dense", op_dotdiv, true, true, VT_MAT},
    };
    for (const Case& c : cases) {
        const std::vector<double>& lv = kS;
        const std::vector<double>& rv = c.rightSparse ? kS : kD;
        ValueCell dense{};
        ASSERT_EQ(bin(c.op, matCell(3, 3, lv), matCell(3, 3, rv)), 0);
        dense = res();
        fx.stack[1] = ValueCell{};
        ASSERT_EQ(bin(c.op, c.leftSparse ? sparseCell(3, 3, lv) : matCell(3, 3, lv),
                      c.rightSparse ? sparseCell(3, 3, rv) : matCell(3, 3, rv)),
                  0)
            << c.name;
        EXPECT_EQ(valType(&res()), c.kind) << c.name;
        const auto got = c.kind == VT_SPARSEMAT ? sparseImage(res()) : words(res());
        const auto want = words(dense);
        for (size_t i = 0; i < 9; ++i) {
            if (std::isnan(want[i])) EXPECT_TRUE(std::isnan(got[i]) || c.kind == VT_SPARSEMAT) << c.name;
            else EXPECT_EQ(got[i], want[i]) << c.name << " element " << i;
        }
        freeCell(dense);
        freeCell(res());
    }
}

TEST_F(SparseOpsTest, ScalarCasesAndConformability) {
    ASSERT_EQ(bin(op_plus, sparseCell(3, 3, kS), scalarCell(1)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT));
    EXPECT_EQ(words(res())[1], 1.0);
    freeCell(res());
    ASSERT_EQ(bin(op_dotmult, sparseCell(3, 3, kS), scalarCell(2)), 0);
    EXPECT_EQ(valType(&res()), VT_SPARSEMAT);
    EXPECT_EQ(sparseImage(res())[5], 6.0);
    freeCell(res());
    ASSERT_EQ(bin(op_dotdiv, scalarCell(1), sparseCell(3, 3, kS)), 0);
    EXPECT_EQ(valType(&res()), VT_MAT);
    freeCell(res());
    ASSERT_EQ(bin(op_minus, sparseCell(4, 4, std::vector<double>(16, 1)), matCell(1, 4, {1, 2, 3, 4})), 0);
    EXPECT_EQ(res().rows, 4);
    EXPECT_EQ(words(res())[15], -3.0);
    freeCell(res());
    EXPECT_EQ(bin(op_plus, sparseCell(4, 4, std::vector<double>(16, 1)), matCell(3, 4, std::vector<double>(12))), 520);
}

TEST_F(SparseOpsTest, RealWithComplex) {
    ASSERT_EQ(bin(op_plus, sparseCell(2, 2, {1, 0, 0, 1}), matCell(2, 2, {1, 1, 1, 1, 0, 1, 0, 0}, true)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT | VF_COMPLEX));
    EXPECT_EQ(words(res()), (std::vector<double>{2, 1, 1, 2, 0, 1, 0, 0}));
    freeCell(res());
    ASSERT_EQ(bin(op_dotmult, sparseCell(2, 2, {1, 0, 0, 2}), sparseCell(2, 2, {3, 0, 0, 1, 1, 0, 0, 1}, true)), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_SPARSEMAT | VF_COMPLEX));
    EXPECT_EQ(sparseImage(res()), (std::vector<double>{3, 0, 0, 2, 1, 0, 0, 2}));
}

TEST_F(SparseOpsTest, UnsetSparseOperandIs152) {
    ValueCell s = sparseCell(2, 2, {1, 0, 0, 1});
    s.flags |= VF_EMPTY;
    EXPECT_EQ(bin(op_plus, matCell(2, 2, {1, 2, 3, 4}), s), 152);
}

} // namespace
