// Transpose of row-ordered matrices: the library's paths against a plain row walk that writes
// the destination with a stride.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/mattranspose.h"

static void plainTranspose(const double* s, uint64_t r, uint64_t c, double* d) {
    for (uint64_t i = 0; i < r; i++)
        for (uint64_t j = 0; j < c; j++) d[j * r + i] = s[i * c + j];
}

static void BM_MatTransposeCopy(benchmark::State& state) {
    uint64_t n = uint64_t(state.range(0));
    std::vector<double> s(n * n, 1.5), d(n * n);
    for (auto _ : state) {
        matTransposeCopy(s.data(), n, n, d.data());
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * n * n * 8));
}

static void BM_PlainTranspose(benchmark::State& state) {
    uint64_t n = uint64_t(state.range(0));
    std::vector<double> s(n * n, 1.5), d(n * n);
    for (auto _ : state) {
        plainTranspose(s.data(), n, n, d.data());
        benchmark::DoNotOptimize(d.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * n * n * 8));
}

// 300: column walk; 400 and 2000: tiled.
BENCHMARK(BM_MatTransposeCopy)->Arg(300)->Arg(400)->Arg(2000);
BENCHMARK(BM_PlainTranspose)->Arg(300)->Arg(400)->Arg(2000);
