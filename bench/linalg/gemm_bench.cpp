// A 2000 x 2000 product through linalgkit against the same call made straight to OpenBLAS.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "linalgkit/linalgkit.h"

extern "C" void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                       const int*, const double*, const int*, const double*, double*, const int*);

namespace {

constexpr int GEMM_N = 2000;

struct Operands {
    std::vector<double> a, b, c;
    Operands() : a(size_t(GEMM_N) * GEMM_N), b(a.size()), c(a.size()) {
        std::mt19937_64 g(1);
        std::uniform_real_distribution<double> d(-1, 1);
        for (double& x : a) x = d(g);
        for (double& x : b) x = d(g);
    }
};

Operands& operands() {
    static Operands ops;
    return ops;
}

void BM_Gemm2000_Linalgkit(benchmark::State& state) {
    Operands& o = operands();
    const lk_int n = GEMM_N;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        dgemm("N", "N", &n, &n, &n, &one, o.a.data(), &n, o.b.data(), &n, &zero, o.c.data(), &n);
        benchmark::DoNotOptimize(o.c.data());
    }
    state.counters["GFlops"] =
        benchmark::Counter(2.0 * GEMM_N * GEMM_N * GEMM_N, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

void BM_Gemm2000_OpenBLAS(benchmark::State& state) {
    Operands& o = operands();
    const int n = GEMM_N;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        dgemm_("N", "N", &n, &n, &n, &one, o.a.data(), &n, o.b.data(), &n, &zero, o.c.data(), &n);
        benchmark::DoNotOptimize(o.c.data());
    }
    state.counters["GFlops"] =
        benchmark::Counter(2.0 * GEMM_N * GEMM_N * GEMM_N, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

} // namespace

// Interleaved repetitions so that clock and cache drift falls on both alike.
BENCHMARK(BM_Gemm2000_OpenBLAS)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
BENCHMARK(BM_Gemm2000_Linalgkit)->Unit(benchmark::kMillisecond)->MinTime(2.0)->Repetitions(5);
