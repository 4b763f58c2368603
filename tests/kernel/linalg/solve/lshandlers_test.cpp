// The solve and least-squares built-ins through their handlers on random data: linsolve and lusol
// reproduce b, olsqr, olsqr2 and svdsol satisfy the normal equations, at about 1e-12 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "cells.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "linalg/solve/lshandlers.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

using Mat = std::vector<double>;

Mat random(int64_t r, int64_t c, uint32_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat m(size_t(r * c));
    for (double& v : m) v = u(gen);
    return m;
}

// a (m x k) times b (k x n), or a' b with transposeA (a then k x m).
Mat mul(const Mat& a, const Mat& b, int64_t m, int64_t k, int64_t n, bool transposeA = false) {
    Mat c(size_t(m * n), 0.0);
    for (int64_t i = 0; i < m; ++i)
        for (int64_t l = 0; l < k; ++l) {
            // The transposed case reads a[l,i] from storage with m columns, so the caller passes
            // the shape of a' and not the shape a is stored in.
            const double s = transposeA ? a[size_t(l * m + i)] : a[size_t(i * k + l)];
            for (int64_t j = 0; j < n; ++j) c[size_t(i * n + j)] += s * b[size_t(l * n + j)];
        }
    return c;
}

double norm(const Mat& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::fabs(x));
    return m;
}

Mat minus(const Mat& a, const Mat& b) {
    Mat d(a.size());
    for (size_t i = 0; i < a.size(); ++i) d[i] = a[i] - b[i];
    return d;
}

// Calls handlers directly on a small cell stack, without an interpreter loop. Each call clears
// what the previous one left, so a test must copy results out with values before it calls again.
struct Solves : ::testing::Test {
    static constexpr int32_t CELLS = 12;
    std::unique_ptr<Workspace> wsHolder = std::make_unique<Workspace>();
    std::unique_ptr<ExecState> stHolder = std::make_unique<ExecState>();
    Workspace* ws = wsHolder.get();
    ExecState* st = stHolder.get();
    ValueCell stack[CELLS];
    FreedBlockSet* freed = nullptr;
    // Highest cell that reset has to release. Cell 1 is the base and is never released; arguments
    // and results start at cell 2.
    int32_t top = 1;

    Solves() {
        st->ws = ws;
        st->frame = &st->frames[0];
        st->frame->top = 1;
        st->linalg.imagTol = 2.23e-16;
        ws->stackSize = CELLS;
        // reset can reach cells that no call has written: after a two-argument call that returns
        // 2, top becomes 4 although only cells 2 and 3 were filled. Zeroing gives such cells a
        // defined content.
        std::memset(stack, 0, sizeof stack);
    }
    // Runs before the members are destroyed, so the workspace still exists while the cells are
    // released into it.
    ~Solves() override { reset(); }
    void reset() {
        for (int32_t i = top; i > 1; --i) valReleaseAny(ws, &stack[i]);
        top = 1;
    }
    // Runs the handler on the cells (after a marker for the variadic built-ins); the new top.
    int32_t call(MatBuiltin h, std::vector<ValueCell> args, int32_t marker = 0) {
        reset();
        // The marker takes cell 2 and pushes the arguments up by one; the handler receives the
        // index of the last argument as its top.
        if (marker) valMakeMarker(&stack[++top], marker);
        for (auto& c : args) stack[++top] = c;
        const int32_t r = h(ws, st, stack, &freed, st->frame, top);
        top = r > 1 ? r + 2 : 1; // results may sit above the new top (olsqr2's fitted values)
        // CELLS - 1 is the last valid index, so reset stays inside the array.
        if (top >= CELLS) top = CELLS - 1;
        return r;
    }
    Mat values(int32_t i) const {
        // Returns a copy, which stays valid after the next call releases the cell. Only rows *
        // cols doubles are read, so this is for real matrices.
        const auto* d = static_cast<const double*>(stack[i].data);
        return Mat(d, d + stack[i].rows * stack[i].cols);
    }
};

TEST_F(Solves, LinsolveAndLusolReproduceTheRightHandSide) {
    const int64_t n = 30, k = 3;
    Mat a = random(n, n, 1), x = random(n, k, 2);
    // Moves the diagonal into the range 3 to 5, away from zero, so that the tolerance on x is not
    // lost to a nearly singular matrix.
    for (int64_t i = 0; i < n; ++i) a[size_t(i * n + i)] += 4.0;
    const Mat b = mul(a, x, n, n, k);
    ASSERT_EQ(call(intr_linsolve, {matCell(n, k, b), matCell(n, n, a)}), 2);
    EXPECT_LT(norm(minus(values(2), x)) / norm(x), 1e-12);
    // lusol with a row-permuted unit lower factor and an upper factor.
    Mat L = random(n, n, 3), U = random(n, n, 4);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            // Cuts the random squares down to a unit lower L and an upper U whose diagonal lies
            // between 3 and 5.
            if (j >= i) L[size_t(i * n + j)] = j == i ? 1.0 : 0.0;
            if (j < i) U[size_t(i * n + j)] = 0.0;
            if (j == i) U[size_t(i * n + j)] += 4.0;
        }
    Mat P(size_t(n * n));
    for (int64_t i = 0; i < n; ++i) // reverse the rows of L
        std::memcpy(&P[size_t(i * n)], &L[size_t((n - 1 - i) * n)], size_t(n) * sizeof(double));
    // The right-hand side is P * U * x, with P holding row 29 - i of L in row i. lusol gets P
    // without the permutation and has to find the row order from its zeros.
    const Mat c = mul(mul(P, U, n, n, n), x, n, n, k);
    ASSERT_EQ(call(intr_lusol, {matCell(n, k, c), matCell(n, n, P), matCell(n, n, U)}), 2);
    EXPECT_LT(norm(minus(values(2), x)) / norm(x), 1e-12);
}

// x'(y - x b) = 0: the normal equations of least squares.
TEST_F(Solves, LeastSquaresSatisfyTheNormalEquations) {
    const int64_t r = 60, c = 7, k = 2;
    const Mat x = random(r, c, 5), y = random(r, k, 6);
    // Checks the first cols columns of y, so the same lambda serves the two-column solvers and the
    // single-column olsqr2.
    auto check = [&](const Mat& b, int64_t cols, const char* what) {
        Mat yk(size_t(r * cols));
        for (int64_t i = 0; i < r; ++i)
            for (int64_t j = 0; j < cols; ++j) yk[size_t(i * cols + j)] = y[size_t(i * k + j)];
        const Mat res = minus(yk, mul(x, b, r, c, cols));
        // x is stored r x c, which makes x' times the residual a transposed product of shape c x
        // cols. Dividing by the sizes of x and y makes the bound relative.
        EXPECT_LT(norm(mul(x, res, c, r, cols, true)) / (norm(x) * norm(yk)), 1e-12) << what;
    };
    ASSERT_EQ(call(intr_olsqr, {matCell(r, k, y), matCell(r, c, x)}, int32_t(OPC_OLSQR)), 2);
    check(values(2), k, "olsqr");
    ASSERT_EQ(call(intr_svdsol, {matCell(r, k, y), matCell(r, c, x)}), 2);
    check(values(2), k, "svdsol");
    Mat y1(static_cast<size_t>(r));
    for (int64_t i = 0; i < r; ++i) y1[size_t(i)] = y[size_t(i * k)];
    // Three results come back: the coefficients in cell 2, the residuals in cell 3 and the fitted
    // values in cell 4.
    ASSERT_EQ(call(intr_olsqr2, {matCell(r, 1, y1), matCell(r, c, x)}), 4);
    check(values(2), 1, "olsqr2");
    const Mat fitted = values(4), resid = values(3), b = values(2);
    EXPECT_LT(norm(minus(fitted, mul(x, b, r, c, 1))), 1e-12);
    // Residuals must equal y minus the fitted values almost to the last bit, a far tighter bound
    // than the one on the fit itself.
    EXPECT_LT(norm(minus(minus(y1, fitted), resid)), 1e-15);
}

TEST_F(Solves, OlsqrWithRGivesTheTriangularFactor) {
    const int64_t r = 12, c = 4;
    const Mat x = random(r, c, 7), y = random(r, 1, 8);
    // The extra argument 1 asks for the triangular factor as a second result, so the last result
    // is cell 3 instead of 2.
    ASSERT_EQ(call(intr_olsqr, {matCell(r, 1, y), matCell(r, c, x), scalarCell(1)}, int32_t(OPC_OLSQR)), 3);
    const Mat R = values(3);
    ASSERT_EQ(stack[3].rows, c);
    for (int64_t i = 0; i < c; ++i)
        for (int64_t j = 0; j < i; ++j) EXPECT_EQ(R[size_t(i * c + j)], 0.0);
    // With orthonormal Q, x'x = R'Q'QR = R'R. Comparing these products leaves the signs of the
    // rows of R free.
    EXPECT_LT(norm(minus(mul(R, R, c, c, c, true), mul(x, x, c, r, c, true))), 1e-12);
}

// An underdetermined system: the minimum-norm solution lies in the row space of a (x = a' z).
TEST_F(Solves, SvdsolOfAWideMatrixGivesTheMinimumNormSolution) {
    const int64_t m = 3, n = 6;
    const Mat a = random(m, n, 9), z = random(m, 1, 10);
    // Any other solution of a * x = b adds a part from the null space of a. That part is
    // orthogonal to a'z and can only lengthen the vector, so a'z is the unique shortest solution.
    const Mat want = mul(a, z, n, m, 1, true);
    const Mat b = mul(a, want, m, n, 1);
    ASSERT_EQ(call(intr_svdsol, {matCell(m, 1, b), matCell(m, n, a)}), 2);
    ASSERT_EQ(stack[2].rows, n);
    EXPECT_LT(norm(minus(values(2), want)) / norm(want), 1e-12);
}

} // namespace

namespace {

ValueCell emptyCell() {
    ValueCell c{};
    valSetEmptyMatrix(&c);
    return c;
}

// The empty matrix's one word is a placeholder: no built-in computes on it.
TEST_F(Solves, EmptyMatricesAreRefused) {
    // args is the number of empty matrices to pass; marker is nonzero only for the built-ins that
    // expect one below their arguments.
    struct Case {
        const char* name;
        MatBuiltin h;
        int32_t args;
        int32_t marker;
    } cases[] = {
        {"linsolve", intr_linsolve, 2, 0}, {"ltrisol", intr_ltrisol, 2, 0}, {"utrisol", intr_utrisol, 2, 0},
        {"lusol", intr_lusol, 3, 0},       {"ldl", intr_ldl, 1, 0},         {"ldlp", intr_ldlp, 1, 0},
        {"olsqr", intr_olsqr, 2, int32_t(OPC_OLSQR)}, {"olsqr2", intr_olsqr2, 2, 0},
        {"qr_new", intr_qr_new, 1, 0},     {"svdsol", intr_svdsol, 2, 0},   {"norm", intr_norm, 1, int32_t(OPC_NORM)},
    };
    for (const Case& k : cases) {
        std::vector<ValueCell> args;
        for (int32_t i = 0; i < k.args; ++i) args.push_back(emptyCell());
        // Every argument is empty here, and the refusal must be this error number and not a shape
        // or singularity error.
        EXPECT_EQ(call(k.h, args, k.marker), -ERR_MATRIX_EMPTY) << k.name;
    }
}

} // namespace
