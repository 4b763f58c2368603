// Benchmark of element-by-element sparse assembly: time must grow linearly with the entries.
// Not a test; run by hand: build/bench/sparse_assembly_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sparselib/sparseassembly.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

constexpr uint64_t ENTRIES_PER_ROW = 8;

// Columns in a scrambled order with one duplicate per row, so finalisation sorts and merges.
uint64_t columnOf(uint64_t row, uint64_t k, uint64_t cols) { return (row * 7919 + (k % 7) * 104729) % cols; }

void BM_AssembleByElement(benchmark::State& state) {
    uint64_t rows = uint64_t(state.range(0));
    for (auto _ : state) {
        SparseMatrix* m = sparseNewReal(rows, rows);
        for (uint64_t r = 0; r < rows; ++r)
            for (uint64_t k = 0; k < ENTRIES_PER_ROW; ++k) sparseSetElement(m, 1.0 + double(k), r, columnOf(r, k, rows));
        sparseFinalize(m);
        benchmark::DoNotOptimize(m->vectors->total);
        sparseFree(m);
    }
    state.SetComplexityN(int64_t(rows * ENTRIES_PER_ROW));
    state.SetItemsProcessed(int64_t(state.iterations() * rows * ENTRIES_PER_ROW));
}

// The same matrix through one triplet call: the baseline for the ratio.
void BM_AssembleByTriplets(benchmark::State& state) {
    uint64_t rows = uint64_t(state.range(0));
    uint64_t n = rows * ENTRIES_PER_ROW;
    std::vector<double> v(n), ri(n), ci(n);
    for (uint64_t r = 0, k = 0; r < rows; ++r)
        for (uint64_t j = 0; j < ENTRIES_PER_ROW; ++j, ++k) {
            v[k] = 1.0 + double(j);
            ri[k] = double(r);
            ci[k] = double(columnOf(r, j, rows));
        }
    for (auto _ : state) {
        SparseMatrix* m = sparseNewReal(rows, rows);
        sparseSetTriplets(m, n, v.data(), ri.data(), ci.data(), SPARSE_BASE_ZERO);
        sparseFinalize(m);
        benchmark::DoNotOptimize(m->vectors->total);
        sparseFree(m);
    }
    state.SetComplexityN(int64_t(n));
    state.SetItemsProcessed(int64_t(state.iterations() * n));
}

} // namespace

BENCHMARK(BM_AssembleByElement)->DenseRange(25000, 200000, 25000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_AssembleByTriplets)->Arg(100000)->Unit(benchmark::kMillisecond);
