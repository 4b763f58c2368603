// The own product kernels against BLAS around the method switch's thresholds.
// Square n x n products: s = 3 n^2 crosses 512 between n = 13 and 14, 24000 near 89/90 and
// 40000 near 115/116; m*n reaches 4000 at n = 64.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "state/workspace.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/matmul.h"

namespace {

constexpr int64_t BLAS_METHOD = 100; // stands for the math kit's dgemm in the argument list

void BM_Product(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    const int64_t method = state.range(1);
    std::mt19937_64 g(2);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> a(n * n), b(n * n), c(n * n);
    for (double& x : a) x = d(g);
    for (double& x : b) x = d(g);
    static Workspace ws{};
    ws.mulPanelWidth = WS_DEFAULT_MUL_PANEL_WIDTH;
    ws.mulBlockCols = WS_DEFAULT_MUL_BLOCK_COLS;
    ws.mulBlockDepth = WS_DEFAULT_MUL_BLOCK_DEPTH;
    for (auto _ : state) {
        if (method == BLAS_METHOD)
            cblas_dgemm(LK_CBLAS_ROW_MAJOR, LK_CBLAS_NO_TRANS, LK_CBLAS_NO_TRANS, lk_int(n), lk_int(n), lk_int(n), 1.0,
                        a.data(), lk_int(n), b.data(), lk_int(n), 0.0, c.data(), lk_int(n));
        else
            matMultiplyAuto(&ws, a.data(), b.data(), c.data(), n, n, n, method);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetLabel(method == BLAS_METHOD ? "blas" : method == 0 ? "switch" : "method");
}

void productArgs(benchmark::internal::Benchmark* b) {
    for (int64_t n : {10, 13, 14, 20, 30, 63, 64, 70, 89, 90, 115, 116, 120, 200})
        for (int64_t m : {int64_t(0), int64_t(1), int64_t(2), int64_t(3), int64_t(4), BLAS_METHOD}) b->Args({n, m});
}

} // namespace

BENCHMARK(BM_Product)->Apply(productArgs)->ArgNames({"n", "method"});
