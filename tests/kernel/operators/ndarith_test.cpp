// N-d array arithmetic: scalars with arrays, plane broadcasting, collapses and the 520 cases.
#include "opfixture.h"
#include "operators/elementwise.h"

namespace {

class NdArithTest : public OpTest {};

std::vector<double> iota(size_t n, double from = 1) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = from + double(i);
    return v;
}

TEST_F(NdArithTest, ScalarWithArrayInPlace) {
    ValueCell a = arrayCell({2, 3, 4}, iota(24));
    void* block = a.data;
    ASSERT_EQ(bin(op_plus, a, scalarCell(1)), 0);
    EXPECT_EQ(res().data, block);
    EXPECT_EQ(arrayOrders(res()), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(arrayElems(res()), iota(24, 2));
}

TEST_F(NdArithTest, PlaneBroadcastingAndMismatches) {
    // 2x3x4 plus 2x1x4: the single row of each right plane is added to every row of the left plane.
    ASSERT_EQ(bin(op_plus, arrayCell({2, 3, 4}, iota(24)), arrayCell({2, 1, 4}, iota(8, 100))), 0);
    EXPECT_EQ(arrayOrders(res()), (std::vector<double>{2, 3, 4}));
    const auto e = arrayElems(res());
    EXPECT_EQ(e[0], 1 + 100.0);   // plane 0, row 0, col 0
    EXPECT_EQ(e[4], 5 + 100.0);   // plane 0, row 1, col 0
    EXPECT_EQ(e[12], 13 + 104.0); // plane 1, row 0, col 0
    freeCell(res());

    struct Case {
        const char* name;
        ValueCell l, r;
    } bad[] = {
        {"plane rows differ", arrayCell({2, 3, 4}, iota(24)), arrayCell({3, 3, 4}, iota(36))},
        {"three dimensions against a matrix", arrayCell({2, 3, 4}, iota(24)), matCell(3, 4, iota(12))},
        {"planes of different shapes", arrayCell({2, 3, 4}, iota(24)), arrayCell({2, 3, 5}, iota(30))},
    };
    for (auto& c : bad) EXPECT_EQ(bin(op_plus, c.l, c.r), 520) << c.name;
}

TEST_F(NdArithTest, TwoDimensionalArrayWithARow) {
    ASSERT_EQ(bin(op_plus, arrayCell({3, 4}, iota(12)), matCell(1, 4, {10, 20, 30, 40})), 0);
    EXPECT_EQ(arrayOrders(res()), (std::vector<double>{3, 4}));
    EXPECT_EQ(arrayElems(res())[5], 6 + 20.0);
}

TEST_F(NdArithTest, OneElementCollapsesToAScalar) {
    ASSERT_EQ(bin(op_minus, arrayCell({1}, {5}), matCell(1, 1, {2})), 0);
    EXPECT_EQ(res().flags, VF_SCALAR_STATIC);
    EXPECT_EQ(res().value, 3.0);
    ASSERT_EQ(bin(op_dotdiv, arrayCell({1}, {5}), matCell(1, 1, {2})), 0);
    EXPECT_EQ(res().value, 2.5);
    // A complex one-element array stays an array.
    ASSERT_EQ(bin(op_plus, arrayCell({1}, {5, 1}, true), scalarCell(1)), 0);
    EXPECT_EQ(valType(&res()), VT_ARRAY);
    EXPECT_TRUE(valIsComplex(&res()));
    EXPECT_EQ(arrayElems(res()), (std::vector<double>{6, 1}));
}

TEST_F(NdArithTest, ComplexPlanesKeepTheirImaginaryBlock) {
    // Plane-wise walk (2x2x2 .* 2x1x2) with complex parts in the whole-array layout.
    std::vector<double> l = iota(8);
    l.resize(16, 1.0); // imaginary parts 1
    ASSERT_EQ(bin(op_dotmult, arrayCell({2, 2, 2}, l, true), arrayCell({2, 1, 2}, {1, 2, 3, 4})), 0);
    const auto e = arrayElems(res());
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e[0], 1.0);      // 1 * 1
    EXPECT_EQ(e[5], 6.0 * 4);  // plane 1 row 0 col 1: 6 * 4
    EXPECT_EQ(e[8 + 5], 4.0);  // imaginary 1 * 4
}

} // namespace
