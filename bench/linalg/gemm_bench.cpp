// A 2000 x 2000 product through linalgkit against the same call made straight to OpenBLAS.
#include <benchmark/benchmark.h>

#include <algorithm>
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
        // One product first: OpenBLAS starts its threads on the first call.
        const int n = GEMM_N;
        const double one = 1, zero = 0;
        dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n);
    }
};

Operands& operands() {
    static Operands ops;
    return ops;
}

extern "C" void openblas_set_num_threads(int);

// range(0): thread count; 0 keeps OpenBLAS's default. One thread shows the layer's own cost
// without the scheduling noise of a shared machine.
void useThreads(benchmark::State& state) {
    int t = int(state.range(0));
    MKL_Set_Num_Threads(t > 0 ? t : 1);
    openblas_set_num_threads(t > 0 ? t : 1);
}

void BM_Gemm2000_Linalgkit(benchmark::State& state) {
    Operands& o = operands();
    useThreads(state);
    const lk_int n = GEMM_N;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        dgemm("N", "N", &n, &n, &n, &one, o.a.data(), &n, o.b.data(), &n, &zero, o.c.data(), &n);
        benchmark::DoNotOptimize(o.c.data());
    }
}

void BM_Gemm2000_OpenBLAS(benchmark::State& state) {
    Operands& o = operands();
    useThreads(state);
    const int n = GEMM_N;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        dgemm_("N", "N", &n, &n, &n, &one, o.a.data(), &n, o.b.data(), &n, &zero, o.c.data(), &n);
        benchmark::DoNotOptimize(o.c.data());
    }
}

// The layer's own cost per call, measured where the product itself is negligible.
void BM_Gemm1_Linalgkit(benchmark::State& state) {
    const lk_int n = 1;
    double a = 1.5, b = 2.0, c = 0.0;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        dgemm("N", "N", &n, &n, &n, &one, &a, &n, &b, &n, &zero, &c, &n);
        benchmark::DoNotOptimize(c);
    }
}

void BM_Gemm1_OpenBLAS(benchmark::State& state) {
    const int n = 1;
    double a = 1.5, b = 2.0, c = 0.0;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        dgemm_("N", "N", &n, &n, &n, &one, &a, &n, &b, &n, &zero, &c, &n);
        benchmark::DoNotOptimize(c);
    }
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

// Run with --benchmark_enable_random_interleaving=true so that drift of the machine falls on both alike.
// The minimum over repetitions is the figure least disturbed by other load on the machine.
BENCHMARK(BM_Gemm2000_OpenBLAS)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)
    ->Repetitions(10)->ComputeStatistics("min", minimum);
BENCHMARK(BM_Gemm2000_Linalgkit)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)
    ->Repetitions(10)->ComputeStatistics("min", minimum);
BENCHMARK(BM_Gemm1_OpenBLAS)->Repetitions(5)->ComputeStatistics("min", minimum);
BENCHMARK(BM_Gemm1_Linalgkit)->Repetitions(5)->ComputeStatistics("min", minimum);
