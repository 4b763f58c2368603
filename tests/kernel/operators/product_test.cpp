// The matrix product: shape paths and thresholds, complex operands, N-d planes, sparse operands; x'y.
#include <random>

#include "opfixture.h"
#include "core/errors.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "operators/matproduct.h"
#include "operators/elementwise.h"
#include "operators/stackops.h"

namespace {

class ProductTest : public OpTest {};

std::vector<double> randomValues(size_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(n);
    for (double& x : v) x = u(g);
    return v;
}

std::vector<double> naive(const std::vector<double>& a, const std::vector<double>& b, int64_t m, int64_t k,
                          int64_t n) {
    std::vector<double> c(size_t(m * n));
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < n; ++j) {
            long double s = 0;
            for (int64_t l = 0; l < k; ++l) s += (long double)a[size_t(i * k + l)] * b[size_t(l * n + j)];
            c[size_t(i * n + j)] = double(s);
        }
    return c;
}

TEST_F(ProductTest, OwnKernelAndBlasAgreeAcrossTheThreshold) {
    struct Case {
        int64_t m, k, n;
    } cases[] = {{12, 12, 7}, {13, 12, 7}, {1, 30, 25}, {30, 25, 1}, {40, 50, 60}};
    for (const Case& c : cases) {
        const auto a = randomValues(size_t(c.m * c.k), 1), b = randomValues(size_t(c.k * c.n), 2);
        ASSERT_GE(call2(op_mult, matCell(c.m, c.k, a), matCell(c.k, c.n, b)), 0);
        const auto want = naive(a, b, c.m, c.k, c.n);
        EXPECT_EQ(res().rows, c.m);
        EXPECT_EQ(res().cols, c.n);
        EXPECT_EQ(res().flags, uint32_t(VT_MAT));
        const auto got = words(res());
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << c.m << "x" << c.k;
        freeCell(res());
    }
}

TEST_F(ProductTest, VectorShapesAndScalars) {
    ASSERT_EQ(call2(op_mult, matCell(1, 3, {1, 2, 3}), matCell(3, 1, {4, 5, 6})), 1);
    EXPECT_EQ(res().flags, VF_SCALAR_STATIC);
    EXPECT_EQ(res().value, 32.0);
    ASSERT_EQ(call2(op_mult, matCell(3, 1, {1, 2, 3}), matCell(1, 3, {4, 5, 6})), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{4, 5, 6, 8, 10, 12, 12, 15, 18}));
    freeCell(res());
    ASSERT_EQ(call2(op_mult, scalarCell(2), matCell(2, 2, {1, 2, 3, 4})), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{2, 4, 6, 8}));
    freeCell(res());
    EXPECT_LT(call2(op_mult, matCell(2, 3, {1, 2, 3, 4, 5, 6}), matCell(2, 3, {1, 2, 3, 4, 5, 6})), 0); // 36
}

TEST_F(ProductTest, ResultTooLargeIsReportedBeforeAllocating) {
    double one = 1;
    auto fake = [&](int64_t r, int64_t c) { // a shape over one element, never read
        ValueCell v{};
        v.flags = VT_MAT | VF_STATIC;
        v.data = &one;
        v.size = 1;
        v.rows = r;
        v.cols = c;
        return v;
    };
    const int64_t big = int64_t(1) << 27; // 2^27 x 2^27 = 2^54 elements
    EXPECT_EQ(call2(op_mult, fake(big, 1), fake(1, big)), -1); // 37 reported at once
    fx.stack[1] = ValueCell{};
}

TEST_F(ProductTest, RealTimesComplex) {
    // [1 2 3; 4 5 6] * (B + iC) with C = ones: imaginary part is the row sums.
    ASSERT_EQ(call2(op_mult, matCell(2, 3, {1, 2, 3, 4, 5, 6}),
                    matCell(3, 2, {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}, true)),
              1);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT | VF_COMPLEX));
    EXPECT_EQ(words(res()), (std::vector<double>{4, 5, 10, 11, 6, 6, 15, 15}));
}

TEST_F(ProductTest, NdArrayTimesMatrix) {
    const auto a = randomValues(24, 3), b = randomValues(20, 4);
    ASSERT_EQ(call2(op_mult, arrayCell({2, 3, 4}, a), matCell(4, 5, b)), 1);
    EXPECT_EQ(arrayOrders(res()), (std::vector<double>{2, 3, 5}));
    const auto e = arrayElems(res());
    for (int p = 0; p < 2; ++p) {
        const std::vector<double> plane(a.begin() + p * 12, a.begin() + (p + 1) * 12);
        const auto want = naive(plane, b, 3, 4, 5);
        for (size_t i = 0; i < 15; ++i) EXPECT_NEAR(e[size_t(p) * 15 + i], want[i], 1e-12);
    }
    freeCell(res());
    EXPECT_LT(call2(op_mult, arrayCell({2, 3, 4}, a), arrayCell({3, 4, 2}, a)), 0); // leading orders differ
}

TEST_F(ProductTest, ComplexNdPlanes) {
    // Plane p of a complex 2x1x2 array times a real 2x2 matrix.
    ASSERT_EQ(call2(op_mult, arrayCell({2, 1, 2}, {1, 2, 3, 4, 1, 0, 0, 1}, true), matCell(2, 2, {1, 1, 0, 1})), 1);
    EXPECT_EQ(arrayOrders(res()), (std::vector<double>{2, 1, 2}));
    EXPECT_EQ(arrayElems(res()), (std::vector<double>{1, 3, 3, 7, 1, 1, 0, 1}));
}

TEST_F(ProductTest, SparseOperands) {
    const std::vector<double> s = {1, 0, 2, 0, 3, 0, 4, 0, 5}, d = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(call2(op_mult, matCell(3, 3, d), sparseCell(3, 3, s)), -20);
    ASSERT_EQ(call2(op_mult, sparseCell(3, 3, s), matCell(3, 3, d)), 1);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT));
    EXPECT_EQ(words(res()), naive(s, d, 3, 3, 3));
    freeCell(res());
    ASSERT_EQ(call2(op_mult, sparseCell(3, 3, s), matCell(3, 1, {1, 1, 1})), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{3, 3, 9}));
    freeCell(res());
    ASSERT_EQ(call2(op_mult, sparseCell(3, 3, s), sparseCell(3, 3, s)), 1);
    EXPECT_EQ(valType(&res()), VT_SPARSEMAT);
    EXPECT_EQ(sparseImage(res()), naive(s, s, 3, 3, 3));
}

TEST_F(ProductTest, TransposedProduct) {
    // Two 30x1 columns: the same as the explicit transpose and *.
    const auto x = randomValues(30, 5), y = randomValues(30, 6);
    ASSERT_EQ(call2(op_xprimey, matCell(30, 1, x), matCell(30, 1, y)), 1);
    EXPECT_NEAR(res().value, naive(x, y, 1, 30, 1)[0], 1e-13);

    // x'x of one 400x25 variable is exactly symmetric (the one-triangle path).
    const auto v = randomValues(400 * 25, 7);
    ValueCell shared = matCell(400, 25, v);
    ValueCell alias = shared;
    alias.flags |= VF_STATIC;
    ASSERT_EQ(call2(op_xprimey, shared, alias), 1);
    ASSERT_EQ(res().rows, 25);
    const double* c = static_cast<const double*>(res().data);
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j) EXPECT_EQ(c[i * 25 + j], c[j * 25 + i]);
    freeCell(res());

    ASSERT_EQ(call2(op_xprimey, matCell(5, 3, randomValues(15, 8)), matCell(5, 1, {1, 1, 1, 1, 1})), 1);
    EXPECT_EQ(res().rows, 3);
    EXPECT_EQ(res().cols, 1);
    freeCell(res());
    EXPECT_EQ(call2(op_xprimey, matCell(5, 3, randomValues(15, 8)), matCell(4, 1, {1, 1, 1, 1})), -36);

    // A complex column: conjugate transpose times y; a zero imaginary part stays +0.
    ASSERT_EQ(call2(op_xprimey, matCell(2, 1, {1, 2, 1, 0}, true), matCell(2, 1, {3, 4})), 1);
    EXPECT_EQ(res().flags, uint32_t(VT_MAT | VF_COMPLEX));
    EXPECT_EQ(words(res()), (std::vector<double>{11, -3})); // (1 - i) 3 + (2 - 0i) 4
    freeCell(res());
}

TEST_F(ProductTest, TransposedProductOfRowVectorsIsOuter) {
    ASSERT_EQ(call2(op_xprimey, matCell(1, 2, {1, 2}), matCell(1, 3, {1, 2, 3})), 1);
    EXPECT_EQ(res().rows, 2);
    EXPECT_EQ(res().cols, 3);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 2, 3, 2, 4, 6}));
}

} // namespace

namespace {

bool stopNow() { return true; }

} // namespace

// A big product runs on a thread of its own by slices of the depth: the bits of the one call of the
// math kit at the same thread count, for every shape and for values that overflow, vanish or are
// not numbers; a*a (one block for both operands) as well. A stop leaves with the interrupt.
TEST_F(ProductTest, ProductOnItsOwnThreadGivesTheOneCallsBitsAndStops) {
    const double previousWork = panelInstallStepWork(1.0); // every product by slices
    const double previousMin = detachedInstallMinWork(1.0); // every product on its own thread
    struct Case {
        int64_t m, k, n;
        int fill; // 0 random, 1 random with infinities, NaNs, zeros of both signs, huge and subnormal values
        bool same;
    } cases[] = {{300, 600, 200, 0, false}, {257, 513, 129, 0, false}, {64, 1000, 999, 0, false},
                 {600, 600, 600, 0, true},  {211, 777, 97, 1, false},  {520, 520, 520, 1, true}};
    const double specials[] = {INFINITY, -INFINITY, NAN, 0.0, -0.0, 1e308, -1e308, 4.9e-324, 1e-310};
    for (const Case& c : cases) {
        auto a = randomValues(size_t(c.m * c.k), 31), b = randomValues(size_t(c.k * c.n), 32);
        if (c.fill == 1)
            for (size_t i = 0; i < a.size(); i += 97) {
                a[i] = specials[(i / 97) % 9];
                if (i < b.size()) b[i] = specials[(i / 97 + 4) % 9];
            }
        ValueCell l = viewCell(c.m, c.k, a), r = c.same ? l : viewCell(c.k, c.n, b);
        const double* bd = c.same ? a.data() : b.data();
        // The one call: the row-order A B as the column-order B' A'.
        std::vector<double> want(size_t(c.m * c.n));
        const lk_int M = c.n, N = c.m, K = c.k;
        const double one = 1.0, zero = 0.0;
        ASSERT_EQ(dgemm("N", "N", &M, &N, &K, &one, bd, &M, a.data(), &K, &zero, want.data(), &M), LK_OK);
        const uint64_t started = detachedCallsStarted();
        ASSERT_EQ(matDenseProduct(st(), &l, &r), 0) << c.m << " " << c.k << " " << c.n;
        EXPECT_EQ(detachedCallsStarted(), started + 1);
        ASSERT_EQ(l.rows, c.m);
        ASSERT_EQ(l.cols, c.n);
        EXPECT_EQ(std::memcmp(l.data, want.data(), sizeof(double) * want.size()), 0)
            << c.m << " " << c.k << " " << c.n;
        freeCell(l);

        ValueCell l2 = viewCell(c.m, c.k, a), r2 = c.same ? l2 : viewCell(c.k, c.n, b);
        const PanelPoll previous = panelInstallPoll(stopNow);
        EXPECT_EQ(matDenseProduct(st(), &l2, &r2), ERR_USER_INTERRUPT);
        panelInstallPoll(previous);
        detachedWaitIdle();
    }
    detachedInstallMinWork(previousMin);
    panelInstallStepWork(previousWork);
}
