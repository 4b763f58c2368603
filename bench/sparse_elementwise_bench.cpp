// Benchmark of the element-wise engines: the sparse merge of two operands against the same sum through
// dense images, a scalar product whose cost must follow the stored entries, not rows x cols, and + and .*
// of two random matrices of 10^6 stored entries, the work bench/compare/sparse_elementwise.sh sets beside
// GNU Octave's. Not a test; run by hand: build/bench/sparse_elementwise_bench
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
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

// A random ORDER x ORDER matrix: RANDOM_PER_ROW uniformly drawn columns a row (a repeat sums), values in (0, 1).
constexpr uint64_t RANDOM_ORDER = 100000, RANDOM_PER_ROW = 10;
SparseMatrix* randomMatrix(uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_int_distribution<uint64_t> col(0, RANDOM_ORDER - 1);
    std::uniform_real_distribution<double> val(0.0, 1.0);
    SparseMatrix* m = sparseNewReal(RANDOM_ORDER, RANDOM_ORDER);
    for (uint64_t r = 0; r < RANDOM_ORDER; ++r)
        for (uint64_t k = 0; k < RANDOM_PER_ROW; ++k) sparseSetElement(m, val(gen), r, col(gen));
    sparseFinalize(m);
    return m;
}

// One operator's work on two random operands: a new result, the engine, the result finalised.
template <SparseStatus (*Op)(SparseMatrix*, SparseMatrix*, SparseMatrix*)>
void BM_Random(benchmark::State& state) {
    SparseMatrix *a = randomMatrix(1), *b = randomMatrix(2);
    uint64_t stored = 0;
    for (auto _ : state) {
        SparseMatrix* out = sparseNewReal(RANDOM_ORDER, RANDOM_ORDER);
        Op(a, b, out);
        sparseFinalize(out);
        stored = out->vectors ? out->vectors->total : 0;
        benchmark::DoNotOptimize(stored);
        sparseFree(out);
    }
    state.counters["operand_nnz"] = double(a->vectors->total);
    state.counters["result_nnz"] = double(stored);
    sparseFree(a), sparseFree(b);
}

} // namespace

BENCHMARK_TEMPLATE(BM_Random, sparseAddSparseSS)->Name("BM_RandomAdd")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Random, sparseMulSparseSS)->Name("BM_RandomMul")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddSparseMerge)->Arg(500)->Arg(2000);
BENCHMARK(BM_AddThroughDense)->Arg(500)->Arg(2000);
BENCHMARK(BM_MulByScalar)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity(benchmark::oN);
