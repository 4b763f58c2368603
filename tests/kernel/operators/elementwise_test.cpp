// The element-wise operators on scalars, matrices and strings; the conformability walk; the kernels.
#include <limits>

#include "opfixture.h"
#include "operators/broadcast.h"
#include "operators/elementwise.h"
#include "operators/ewkernels.h"

namespace {

using Op = int32_t (*)(Workspace*, ValueCell*, ValueCell*);

TEST(BroadcastStrides, StepsAndAdjustments) {
    struct Case {
        const char* name;
        int64_t r1, c1, r2, c2, outer, inner;
        int32_t rc;
        int64_t adj1, step1, adj2, step2, outOuter, outInner;
    } cases[] = {
        {"row against matrix", 1, 3, 2, 3, 2, 3, 0, -3, 1, 0, 1, 2, 3},
        {"two columns flatten", 4, 1, 1, 1, 4, 1, 0, 0, 1, 0, 0, 1, 4},
        {"column against matrix", 2, 1, 2, 3, 2, 3, 0, 1, 0, 0, 1, 2, 3},
        {"row with column", 1, 3, 2, 1, 2, 3, 0, -3, 1, 1, 0, 2, 3},
        {"mismatch", 2, 3, 3, 2, 3, 3, 36, 0, 0, 0, 0, 3, 3},
        {"two columns of different length", 3, 1, 2, 1, 3, 1, 36, 0, 0, 0, 0, 3, 1},
    };
    for (const Case& c : cases) {
        int64_t a1 = 0, s1 = 0, a2 = 0, s2 = 0, outer = c.outer, inner = c.inner;
        EXPECT_EQ(exeBroadcastStrides(nullptr, nullptr, c.r1, c.c1, c.r2, c.c2, &a1, &s1, &a2, &s2, &outer, &inner),
                  c.rc)
            << c.name;
        if (c.rc) continue;
        EXPECT_EQ(a1, c.adj1) << c.name;
        EXPECT_EQ(s1, c.step1) << c.name;
        EXPECT_EQ(a2, c.adj2) << c.name;
        EXPECT_EQ(s2, c.step2) << c.name;
        EXPECT_EQ(outer, c.outOuter) << c.name;
        EXPECT_EQ(inner, c.outInner) << c.name;
    }
}

class ElementwiseTest : public OpTest {};

TEST_F(ElementwiseTest, ScalarsStayScalarsWithIeeeResults) {
    ASSERT_EQ(bin(op_plus, scalarCell(3), scalarCell(4)), 0);
    EXPECT_EQ(valType(&res()), VT_SCALAR);
    EXPECT_EQ(res().value, 7.0);
    ASSERT_EQ(bin(op_dotdiv, scalarCell(1), scalarCell(0)), 0);
    EXPECT_EQ(res().value, std::numeric_limits<double>::infinity());
    ASSERT_EQ(bin(op_dotdiv, scalarCell(0), scalarCell(0)), 0);
    EXPECT_TRUE(std::isnan(res().value));
}

TEST_F(ElementwiseTest, ShapePairsAndTheirErrors) {
    struct Case {
        const char* name;
        int64_t r1, c1, r2, c2;
        int32_t err;
        int64_t rows, cols;
    } cases[] = {
        {"row plus column is their outer sum", 1, 3, 3, 1, 0, 3, 3},
        {"column plus row", 3, 1, 1, 3, 0, 3, 3},
        {"rows of different length", 1, 3, 1, 4, 520, 0, 0},
        {"columns of different length", 3, 1, 4, 1, 520, 0, 0},
        {"matrix and a row that does not fit", 3, 3, 1, 4, 36, 0, 0},
        {"matrix and a column that does not fit", 3, 3, 4, 1, 36, 0, 0},
        {"matrices of different shapes", 3, 3, 2, 2, 36, 0, 0},
        {"matrix plus 1x1 stays a matrix", 2, 3, 1, 1, 0, 2, 3},
        {"row against matrix", 1, 3, 4, 3, 0, 4, 3},
        {"matrix against column", 4, 3, 4, 1, 0, 4, 3},
    };
    for (const Case& c : cases) {
        std::vector<double> a(size_t(c.r1 * c.c1)), b(size_t(c.r2 * c.c2));
        for (size_t i = 0; i < a.size(); ++i) a[i] = double(i + 1);
        for (size_t i = 0; i < b.size(); ++i) b[i] = 10.0 * double(i + 1);
        const int32_t e = bin(op_plus, matCell(c.r1, c.c1, a), matCell(c.r2, c.c2, b));
        EXPECT_EQ(e, c.err) << c.name;
        if (e) continue;
        EXPECT_EQ(res().rows, c.rows) << c.name;
        EXPECT_EQ(res().cols, c.cols) << c.name;
        // Element (i, j) is the broadcast sum.
        const double* o = static_cast<const double*>(res().data);
        for (int64_t i = 0; i < c.rows; ++i)
            for (int64_t j = 0; j < c.cols; ++j) {
                const double l = a[size_t((c.r1 == 1 ? 0 : i) * c.c1 + (c.c1 == 1 ? 0 : j))];
                const double r = b[size_t((c.r2 == 1 ? 0 : i) * c.c2 + (c.c2 == 1 ? 0 : j))];
                EXPECT_EQ(o[i * c.cols + j], l + r) << c.name;
            }
        freeCell(res());
    }
}

TEST_F(ElementwiseTest, ScalarPlusOneByOneGivesAMatrix) {
    ASSERT_EQ(bin(op_plus, scalarCell(2), matCell(1, 1, {5})), 0);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT));
    EXPECT_EQ(words(res()), std::vector<double>{7});
}

TEST_F(ElementwiseTest, ComplexDivisionByRealZeroIsNaN) {
    // (1 + 1i) ./ 0 -> NaN + NaN i; 1 ./ (0 + 0i) -> NaN + NaN i; 1 ./ 0 -> +Inf.
    ASSERT_EQ(bin(op_dotdiv, matCell(1, 2, {1, 1, 1, 0}, true), matCell(1, 2, {0, 0})), 0);
    auto w = words(res());
    EXPECT_TRUE(std::isnan(w[0]) && std::isnan(w[2]));
    EXPECT_TRUE(std::isnan(w[1]) && std::isnan(w[3]));
    freeCell(res());
    ASSERT_EQ(bin(op_dotdiv, matCell(1, 2, {1, 1}), matCell(1, 2, {0, 1, 0, 0}, true)), 0);
    w = words(res());
    EXPECT_TRUE(std::isnan(w[0]) && std::isnan(w[2]));
    EXPECT_EQ(w[1], 1.0);
}

TEST_F(ElementwiseTest, ComplexFormulas) {
    // (1 + 2i) .* (3 + 4i) = -5 + 10i, and back.
    ASSERT_EQ(bin(op_dotmult, matCell(1, 1, {1, 2}, true), matCell(1, 1, {3, 4}, true)), 0);
    EXPECT_EQ(words(res()), (std::vector<double>{-5, 10}));
    ValueCell prod = res();
    fx.stack[1] = ValueCell{};
    ASSERT_EQ(bin(op_dotdiv, prod, matCell(1, 1, {3, 4}, true)), 0);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 2}));
    freeCell(res());
    // real - complex: imaginary parts negated, +0 becomes -0; the result stays complex.
    ASSERT_EQ(bin(op_minus, matCell(2, 2, {1, 2, 3, 4}), matCell(2, 2, {1, 1, 1, 1, 0, 2, 0, 0}, true)), 0);
    const auto w = words(res());
    EXPECT_TRUE(valIsComplex(&res()));
    EXPECT_TRUE(std::signbit(w[4]));
    EXPECT_EQ(w[5], -2.0);
}

TEST_F(ElementwiseTest, InPlaceReuseOfATemporarysBlock) {
    ValueCell l = matCell(4, 4, std::vector<double>(16, 2.0));
    ValueCell r = matCell(4, 4, std::vector<double>(16, 3.0));
    void* lb = l.data;
    ASSERT_EQ(bin(op_dotmult, l, r), 0);
    EXPECT_EQ(res().data, lb); // computed in the owned left block
    EXPECT_EQ(static_cast<double*>(res().data)[15], 6.0);
    freeCell(res());

    // A variable's (not owned) left block is read only: the owned right block takes the result.
    std::vector<double> var(16, 2.0);
    ValueCell lv = viewCell(4, 4, var);
    ValueCell r2 = matCell(4, 4, std::vector<double>(16, 5.0));
    void* rb = r2.data;
    ASSERT_EQ(bin(op_dotmult, lv, r2), 0);
    EXPECT_EQ(res().data, rb);
    EXPECT_EQ(res().flags & VF_OWNERSHIP, 0u);
    EXPECT_EQ(var[0], 2.0);
    EXPECT_EQ(static_cast<double*>(res().data)[0], 10.0);
    freeCell(res());

    // + and - reuse a temporary the same way; a variable's block under them is only read.
    ValueCell l3 = matCell(2, 2, {1, 2, 3, 4});
    void* l3b = l3.data;
    ASSERT_EQ(bin(op_plus, l3, matCell(2, 2, {1, 1, 1, 1})), 0);
    EXPECT_EQ(res().data, l3b);
    EXPECT_EQ(static_cast<double*>(res().data)[3], 5.0);
    freeCell(res());
    std::vector<double> named{1, 2, 3, 4};
    ValueCell ln = viewCell(2, 2, named);
    ValueCell r4 = matCell(2, 2, {10, 10, 10, 10});
    void* r4b = r4.data;
    ASSERT_EQ(bin(op_minus, ln, r4), 0);
    EXPECT_EQ(res().data, r4b);
    EXPECT_EQ(static_cast<double*>(res().data)[0], -9.0);
    EXPECT_EQ(named[0], 1.0);
    freeCell(res());
}

TEST_F(ElementwiseTest, DataframeKeepsMetadataUnlessBroadcastAcrossColumns) {
    ValueCell df = matCell(5, 3, std::vector<double>(15, 1));
    df.flags |= VF_METADATA;
    ASSERT_EQ(bin(op_plus, df, matCell(1, 3, {1, 2, 3})), 0);
    EXPECT_NE(res().flags & VF_METADATA, 0u);
    res().flags &= ~VF_METADATA;
    freeCell(res());
    ValueCell col = matCell(5, 1, std::vector<double>(5, 1));
    col.flags |= VF_METADATA;
    ASSERT_EQ(bin(op_plus, col, matCell(1, 3, {1, 2, 3})), 0);
    EXPECT_EQ(res().flags & VF_METADATA, 0u);
    EXPECT_EQ(res().cols, 3);
}

TEST_F(ElementwiseTest, StringsOnlyUnderPlus) {
    ValueCell s{};
    char* text = static_cast<char*>(calloc(1, 8)); // string blocks are whole words
    memcpy(text, "ab", 3);
    valSetString(&s, text, 3);
    ASSERT_EQ(bin(op_plus, s, scalarCell(0)), 0);
    EXPECT_EQ(valType(&res()), VT_MAT);
    EXPECT_EQ(res().rows * res().cols, 1);
    const double expect = std::bit_cast<double>(uint64_t('a') | uint64_t('b') << 8);
    EXPECT_EQ(std::bit_cast<uint64_t>(static_cast<double*>(res().data)[0]), std::bit_cast<uint64_t>(expect));
    freeCell(res());

    ValueCell s2{};
    char* t2 = static_cast<char*>(calloc(1, 8));
    memcpy(t2, "ab", 3);
    valSetString(&s2, t2, 3);
    EXPECT_EQ(bin(op_minus, s2, scalarCell(1)), 71);
}

TEST_F(ElementwiseTest, KernelsInPlaceMatchSeparateOutput) {
    const std::vector<double> L = {1, 2, 3, 4, 5, 6, 0.5, -1, 2, 0, 1, 3}; // complex 2x3
    const std::vector<double> R = {2, -1, 4, 1, 0, 2, 1, 1, -1, 2, 0, 5};
    for (int op = 0; op < 4; ++op) {
        std::vector<double> sep(12), in = L;
        ewRunShape(op, EW_SAME, sep.data(), 6, L.data(), R.data(), 6, 0, 0, 6, 6);
        ewRunShape(op, EW_SAME, in.data(), 6, in.data(), R.data(), 6, 0, 0, 6, 6);
        for (size_t i = 0; i < 12; ++i) EXPECT_EQ(std::bit_cast<uint64_t>(sep[i]), std::bit_cast<uint64_t>(in[i]));
    }
    // RowCol and ColRow give the same values for a row (1 2 3) and a column (10 20).
    const double row[] = {1, 2, 3}, col[] = {10, 20};
    double a[6], b[6];
    ewPlusRowCol(a, row, col, 3, 2, 0, 0);
    ewPlusColRow(b, col, row, 2, 3, 0, 0);
    EXPECT_EQ(std::vector<double>(a, a + 6), (std::vector<double>{11, 12, 13, 21, 22, 23}));
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{11, 12, 13, 21, 22, 23}));
}

} // namespace
