// sumc, meanc and maxc kernels over a 4000 x 4000 matrix against one plain copy of the same
// 128 MB (the memory-bandwidth time of one pass); colreduce_numpy.py times numpy's axis-0 forms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "numeric/dense/colreduce.h"

namespace {

constexpr int64_t N = 4000;

struct Data {
    std::vector<double> x, out, copy;
    Data() : x(size_t(N * N)), out(size_t(N)), copy(x.size()) {
        std::mt19937_64 g(7);
        std::uniform_real_distribution<double> d(-1, 1);
        for (double& v : x) v = d(g);
        std::memcpy(copy.data(), x.data(), x.size() * sizeof(double)); // touch every page once
    }
};

Data& data() {
    static Data d;
    return d;
}

// One pass of f over the matrix per iteration; bytes counted as one read of the matrix.
template <class F>
void pass(benchmark::State& state, F f) {
    Data& d = data();
    for (auto _ : state) {
        f(d);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::DoNotOptimize(d.copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * N * N * 8);
}

void BM_Copy(benchmark::State& state) {
    pass(state, [](Data& d) { std::memcpy(d.copy.data(), d.x.data(), d.x.size() * sizeof(double)); });
}

void BM_Sumc(benchmark::State& state) {
    pass(state, [](Data& d) { colSum(d.x.data(), N, N, d.out.data()); });
}

void BM_Meanc(benchmark::State& state) {
    pass(state, [](Data& d) {
        colSum(d.x.data(), N, N, d.out.data());
        for (double& v : d.out) v /= double(N);
    });
}

void BM_Maxc(benchmark::State& state) {
    pass(state, [](Data& d) { colMax(d.x.data(), N, N, d.out.data()); });
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sumc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Meanc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Maxc)->Unit(benchmark::kMillisecond);

} // namespace
