// Element-by-element comparisons through the handlers against a plain loop applying the same rule into a
// fresh block: what the cell handling and the shape-kernel templates cost on top.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "values/valuecell.h"
#include "state/workspace.h"
#include "values/relclass.h"
#include "relational/relational.h"

namespace {

// Borrowed operands: the handler allocates the mask each time, as the plain loop does.
ValueCell borrowedMatrix(std::vector<double>& v, int64_t rows, int64_t cols) {
    ValueCell c{};
    valSetMatrix(&c, v.data(), rows, cols);
    c.size = uint64_t(rows * cols);
    // Assigned last and whole, so these flags replace any that valSetMatrix set. The vector still
    // owns the block and must outlive the cell.
    c.flags = VT_MAT | VF_STATIC;
    return c;
}

std::vector<double> filled(size_t n, double shift) {
    std::vector<double> v(n);
    // Values cycle through 0 to 16 plus the shift, so results can be worked out by hand.
    for (size_t k = 0; k < n; ++k) v[k] = double(k % 17) + shift;
    return v;
}

void BM_DotLeSameShape(benchmark::State& state) {
    const int64_t n = state.range(0);
    // Each element of b is 0.5 above its partner in a, for example 3 and 3.5, so every comparison
    // is true.
    auto a = filled(size_t(n * n), 0.0), b = filled(size_t(n * n), 0.5);
    auto ws = std::make_unique<Workspace>();
    ws->missingEqual = 1.0;
    for (auto _ : state) {
        ValueCell l = borrowedMatrix(a, n, n), r = borrowedMatrix(b, n, n);
        op_dotle(ws.get(), &l, &r);
        benchmark::DoNotOptimize(l.data);
        // After the call l holds the new mask, which is released here; r still points into b and
        // must not be freed.
        free(l.data);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_PlainLeLoop(benchmark::State& state) {
    const int64_t n = state.range(0);
    auto a = filled(size_t(n * n), 0.0), b = filled(size_t(n * n), 0.5);
    for (auto _ : state) {
        auto* out = static_cast<double*>(malloc(size_t(n * n) * sizeof(double)));
        for (int64_t k = 0; k < n * n; ++k) {
            const double x = a[size_t(k)], y = b[size_t(k)];
            const bool mx = relIsMissing(x), my = relIsMissing(y); // the same rule
            // Two missing values compare as equal and give 1, matching missingEqual = 1 above; one
            // missing value gives 0. Otherwise 3 against 3.5 gives 1.
            out[k] = (mx || my) ? ((mx && my) ? 1.0 : 0.0) : (x <= y ? 1.0 : 0.0);
        }
        benchmark::DoNotOptimize(out);
        free(out);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_DotEqMatrixRow(benchmark::State& state) {
    const int64_t n = state.range(0);
    // b holds one row, compared with each row of a. With a stored by rows and n = 64, element (r,
    // c) is (64r + c) % 17, which equals c % 17 only when r is a multiple of 17, so the mask mixes
    // ones and zeros.
    auto a = filled(size_t(n * n), 0.0), b = filled(size_t(n), 0.0);
    auto ws = std::make_unique<Workspace>();
    ws->missingEqual = 1.0;
    for (auto _ : state) {
        ValueCell l = borrowedMatrix(a, n, n), r = borrowedMatrix(b, 1, n);
        op_doteq(ws.get(), &l, &r);
        benchmark::DoNotOptimize(l.data);
        free(l.data);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

void BM_AllPairsLt(benchmark::State& state) {
    const int64_t n = state.range(0);
    // The largest a is 16 and the smallest b is 100, so no false pair can settle the answer early.
    auto a = filled(size_t(n * n), 0.0), b = filled(size_t(n * n), 100.0);
    auto ws = std::make_unique<Workspace>();
    for (auto _ : state) {
        ValueCell l = borrowedMatrix(a, n, n), r = borrowedMatrix(b, n, n);
        op_lt(ws.get(), &l, &r);
        // The answer is one scalar held in the cell itself, so this loop has no mask to free.
        benchmark::DoNotOptimize(l.value);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}

} // namespace

// Order 64 gives 32 KB per full matrix and order 512 gives 2 MB, so fixed per-call cost weighs
// more in the first.
BENCHMARK(BM_DotLeSameShape)->Arg(64)->Arg(512);
BENCHMARK(BM_PlainLeLoop)->Arg(64)->Arg(512);
BENCHMARK(BM_DotEqMatrixRow)->Arg(64)->Arg(512);
BENCHMARK(BM_AllPairsLt)->Arg(64)->Arg(512);
