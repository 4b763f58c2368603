// Own product kernels and the method switch: thresholds, agreement, summation order, k = 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "state/workspace.h"
#include "numeric/dense/matmul.h"
#include "testmatrices.h"

namespace {

// A is m x k, B is k x n and the product is m x n. A k of 0 is a legal shape here and leaves A and
// B without elements.
struct Shape {
    uint64_t m, k, n;
};

std::unique_ptr<Workspace> tunedWorkspace(uint64_t w, uint64_t cols, uint64_t depth) {
    auto ws = std::make_unique<Workspace>();
    ws->mulPanelWidth = w;
    ws->mulBlockCols = cols;
    ws->mulBlockDepth = depth;
    return ws;
}

// The result starts as NaN, so an element that a kernel skips, or adds to without setting it
// first, stays NaN instead of passing for a plausible number.
std::vector<double> runMethod(Workspace* ws, const std::vector<double>& A, const std::vector<double>& B, Shape s,
                              int64_t method) {
    std::vector<double> C(s.m * s.n, std::numeric_limits<double>::quiet_NaN());
    matMultiplyAuto(ws, A.data(), B.data(), C.data(), s.m, s.k, s.n, method);
    return C;
}

// Stricter than ==, since memcmp tells 0.0 from -0.0. The sizes are compared first, so memcmp
// cannot read past the shorter vector.
bool bitEqual(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// In the labels s = mk + kn + mn, the elements of all three matrices together: 16 x 8 x 16 gives
// 128 + 128 + 256 = 512. The cases pin each threshold from both sides: naive below 512, panel from
// mn = 4000 or s = 24000, blocked above 40000, and column in between. A k of 0 makes s equal mn,
// which sets mn to an exact value.
TEST(MatMultiplySwitch, MethodZeroPicksKernelBySize) {
    struct Case {
        const char* what;
        Shape s;
        int64_t kernel;
    } cases[] = {
        {"10x10: s = 300", {10, 10, 10}, MUL_METHOD_NAIVE},
        {"20x20: s = 1200, mn = 400", {20, 20, 20}, MUL_METHOD_COLUMN},
        {"30x30: s = 2700, mn = 900", {30, 30, 30}, MUL_METHOD_COLUMN},
        {"70x70: mn = 4900", {70, 70, 70}, MUL_METHOD_PANEL},
        {"120x120: s = 43200", {120, 120, 120}, MUL_METHOD_BLOCKED},
        {"s = 511", {1, 1, 255}, MUL_METHOD_NAIVE},
        {"s = 512", {16, 8, 16}, MUL_METHOD_COLUMN},
        {"mn = 3999", {1, 0, 3999}, MUL_METHOD_COLUMN},
        {"mn = 4000", {40, 0, 100}, MUL_METHOD_PANEL},
        {"s = 23996, mn = 4", {2, 5998, 2}, MUL_METHOD_COLUMN},
        {"s = 24000, mn = 4", {2, 5999, 2}, MUL_METHOD_PANEL},
        {"s = 40000", {100, 150, 100}, MUL_METHOD_PANEL},
        {"s = 40001", {1, 0, 40001}, MUL_METHOD_BLOCKED},
    };
    // Only the choice is asked for, so the large shapes need no matrices.
    for (const Case& c : cases) EXPECT_EQ(matMultiplyChoice(c.s.m, c.s.k, c.s.n), c.kernel) << c.what;
}

TEST(MatMultiplySwitch, AllMethodsAgreeOnRandom70x70) {
    const Shape s{70, 70, 70};
    auto A = randomMatrix(70, 70, 1), B = randomMatrix(70, 70, 2);
    auto ref = referenceProduct(A, B, 70, 70, 70);
    // A depth block below k makes the blocked kernel round differently from the others.
    auto ws = tunedWorkspace(5, 32, 16);
    auto naive = runMethod(ws.get(), A, B, s, MUL_METHOD_NAIVE);
    // Besides the named methods this runs 0, which picks panel at this size because mn = 4900, and
    // codes such as -1 and 99, which must still give a correct product. All but the blocked kernel
    // must match the naive one bit for bit.
    for (int64_t method : {0, 1, 2, 3, 4, 5, -1, 99}) {
        auto C = runMethod(ws.get(), A, B, s, method);
        EXPECT_LT(maxAbsDiff(C, ref), 1e-13) << "method " << method;
        if (method != MUL_METHOD_BLOCKED) {
            EXPECT_TRUE(bitEqual(C, naive)) << "method " << method;
        }
    }
    auto blocked = runMethod(ws.get(), A, B, s, MUL_METHOD_BLOCKED);
    // Floating-point addition is not associative, so cutting k = 70 into four blocks of 16 and a
    // rest of 6 changes the rounding. Equal bits here would mean that the depth setting had no
    // effect.
    EXPECT_FALSE(bitEqual(blocked, naive)) << "depth blocks of 16 sum in another order";
}

TEST(MatMultiplySwitch, KernelsBitIdenticalOverShapes) {
    // Shapes that take the stack and heap scratch, partial panels and the adaptive packed path.
    const Shape shapes[] = {{1, 1, 1}, {3, 5, 7}, {13, 9, 11}, {50, 100, 100}, {2, 5000, 3}, {9, 4100, 2}};
    // With a panel width of 4, the 7 columns of the second shape leave a partial panel of 3, and
    // the shapes with 1, 2 or 3 columns never fill one.
    auto ws = tunedWorkspace(4, 128, 128);
    for (Shape s : shapes) {
        auto A = randomMatrix(s.m, s.k, 3), B = randomMatrix(s.k, s.n, 4);
        auto naive = runMethod(ws.get(), A, B, s, MUL_METHOD_NAIVE);
        EXPECT_LT(maxAbsDiff(naive, referenceProduct(A, B, s.m, s.k, s.n)), 1e-12);
        // The cast gives the list a single element type, which the deduction of a braced list in a
        // range for needs.
        for (int64_t method : {MUL_METHOD_COLUMN, MUL_METHOD_PANEL, int64_t(7)})
            EXPECT_TRUE(bitEqual(runMethod(ws.get(), A, B, s, method), naive))
                << s.m << "x" << s.k << "x" << s.n << " method " << method;
        // A tolerance and not equal bits, because k = 5000 exceeds the block depth of 128 and is
        // summed in pieces.
        EXPECT_LT(maxAbsDiff(runMethod(ws.get(), A, B, s, MUL_METHOD_BLOCKED), naive), 1e-12);
    }
}

TEST(MatMultiplySwitch, ZeroDepthGivesZeros) {
    const Shape s{4, 0, 3};
    std::vector<double> A, B;
    auto ws = tunedWorkspace(5, 128, 128);
    for (int64_t method : {0, 1, 2, 3, 4, 9}) {
        auto C = runMethod(ws.get(), A, B, s, method);
        // An empty sum is zero, so the kernels must write all 12 elements even though there is
        // nothing to multiply; the NaN fill would fail this check.
        for (double v : C) EXPECT_EQ(v, 0.0) << "method " << method;
    }
}

TEST(MatMultiplySwitch, ZeroTuningValuesStillMultiply) {
    const Shape s{130, 130, 130};
    auto A = randomMatrix(130, 130, 5), B = randomMatrix(130, 130, 6);
    auto ws = tunedWorkspace(0, 0, 0);
    auto ref = referenceProduct(A, B, 130, 130, 130);
    // At this size s = 3 * 16900 = 50700, so method 0 picks the blocked kernel and meets the zero
    // block sizes as well.
    for (int64_t method : {0, 3, 4}) EXPECT_LT(maxAbsDiff(runMethod(ws.get(), A, B, s, method), ref), 1e-12);
    // Direct calls with a zero width or block fall back rather than loop forever.
    std::vector<double> C(130 * 130);
    matMulPanel(A.data(), B.data(), C.data(), 130, 130, 130, 0);
    EXPECT_LT(maxAbsDiff(C, ref), 1e-12);
    // C still holds the panel kernel's product. The blocked kernel must overwrite it, as adding to
    // it would give twice the reference.
    matMulBlocked(A.data(), B.data(), C.data(), 130, 130, 130, 0, 16);
    EXPECT_LT(maxAbsDiff(C, ref), 1e-12);
}

TEST(MatMultiplySwitch, PanelAtLeastAsWideAsBIsNaive) {
    const Shape s{6, 7, 5};
    auto A = randomMatrix(6, 7, 7), B = randomMatrix(7, 5, 8);
    // The width equals the 5 columns of B, the smallest width at which one panel covers B whole.
    auto ws = tunedWorkspace(5, 128, 128);
    EXPECT_TRUE(bitEqual(runMethod(ws.get(), A, B, s, MUL_METHOD_PANEL), runMethod(ws.get(), A, B, s, MUL_METHOD_NAIVE)));
}

TEST(MatTransMul, ThreeFormsAgree) {
    const uint64_t k = 23, m = 11, n = 17;
    auto A = randomMatrix(k, m, 9), B = randomMatrix(k, n, 10);
    std::vector<double> At(m * k);
    // A is stored by rows of length m, and the forms under test read it without this copy; At
    // serves the reference alone. Element (2, 3) moves from 2 * 11 + 3 = 25 to 3 * 23 + 2 = 71.
    for (uint64_t l = 0; l < k; ++l)
        for (uint64_t i = 0; i < m; ++i) At[i * k + l] = A[l * m + i];
    auto ref = referenceProduct(At, B, m, k, n);
    std::vector<double> strided(m * n), axpy(m * n), adaptive(m * n);
    matTransMulStrided(A.data(), B.data(), strided.data(), k, m, n);
    matTransMulAxpy(A.data(), B.data(), axpy.data(), k, m, n);
    ASSERT_EQ(matTransMulAdaptive(A.data(), B.data(), k * m, k, m, n, adaptive.data()), 0);
    // One accumulator per element in increasing l: the three agree bit for bit.
    EXPECT_TRUE(bitEqual(strided, axpy));
    EXPECT_TRUE(bitEqual(strided, adaptive));
    // One comparison with the reference is enough, as the other two results have the same bits.
    EXPECT_LT(maxAbsDiff(strided, ref), 1e-13);
}
