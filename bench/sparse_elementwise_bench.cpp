// Benchmark of the element-wise engines: the sparse merge of two operands against the same sum through
// dense images, and a scalar product whose cost must follow the stored entries, not rows x cols.
// Not a test; run by hand: build/bench/sparse_elementwise_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparseelemops.h"
#include "sparselib/sparsematrix.h"

namespace {

constexpr uint64_t ENTRIES_PER_ROW = 8;

SparseMatrix* banded(uint64_t n, uint64_t shift) {
    SparseMatrix* m = sparseNewReal(n, n);
    for (uint64_t r = 0; r < n; ++r)
        for (uint64_t k = 0; k < ENTRIES_PER_ROW; ++k) sparseSetElement(m, 1.0 + double(k), r, (r + k * shift) % n);
    sparseFinalize(m);
    return m;
}

void BM_AddSparseMerge(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    SparseMatrix *a = banded(n, 3), *b = banded(n, 5);
    for (auto _ : state) {
        SparseMatrix* out = sparseNewReal(n, n);
        sparseAddSparseSS(a, b, out);
        sparseFinalize(out);
        benchmark::DoNotOptimize(out->vectors->total);
        sparseFree(out);
    }
    sparseFree(a), sparseFree(b);
    state.SetItemsProcessed(int64_t(state.iterations() * n * ENTRIES_PER_ROW * 2));
}

// The same sum through dense images and one block store: the baseline for the ratio.
void BM_AddThroughDense(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    SparseMatrix *a = banded(n, 3), *b = banded(n, 5);
    std::vector<double> da(n * n), db(n * n);
    for (auto _ : state) {
        sparseToDense(a, SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, da.data());
        sparseToDense(b, SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, db.data());
        for (uint64_t k = 0; k < n * n; ++k) da[k] += db[k];
        SparseMatrix* out = sparseNewReal(n, n);
        sparseStoreDenseBlock(out, da.data(), n, n, 0, 0, 1, 1);
        sparseFinalize(out);
        benchmark::DoNotOptimize(out->vectors->total);
        sparseFree(out);
    }
    sparseFree(a), sparseFree(b);
    state.SetItemsProcessed(int64_t(state.iterations() * n * ENTRIES_PER_ROW * 2));
}

// A scalar product: linear in the stored entries.
void BM_MulByScalar(benchmark::State& state) {
    const uint64_t n = uint64_t(state.range(0));
    SparseMatrix* a = banded(n, 7);
    const double two = 2.0;
    for (auto _ : state) {
        SparseMatrix* out = sparseNewReal(n, n);
        sparseMulSparseSD(a, &two, 1, 1, out);
        sparseFinalize(out);
        benchmark::DoNotOptimize(out->vectors->total);
        sparseFree(out);
    }
    sparseFree(a);
    state.SetComplexityN(int64_t(n * ENTRIES_PER_ROW));
}

} // namespace

BENCHMARK(BM_AddSparseMerge)->Arg(500)->Arg(2000);
BENCHMARK(BM_AddThroughDense)->Arg(500)->Arg(2000);
BENCHMARK(BM_MulByScalar)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);
