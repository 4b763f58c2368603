// x .* y + z on 4000 x 4000 through the operators against a plain copy of the same data, and the
// product operator against the same dgemm call made directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "linalgkit/linalgkit.h"
#include "operators/elementwise.h"
#include "operators/stackops.h"

namespace {

constexpr int64_t EW_N = 4000;

// The engine's start tunes the allocator (freed large blocks are reused, not faulted in again);
// the benchmarks run as the interpreter does.
[[maybe_unused]] const bool tuned = [] {
    memManagerInit();
    return true;
}();

std::vector<double> randomBlock(size_t n, uint32_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    std::vector<double> v(n);
    for (double& x : v) x = d(g);
    return v;
}

// A variable's value as the executor pushes it: the cell reads the block without owning it.
ValueCell variable(std::vector<double>& v, int64_t rows, int64_t cols) {
    ValueCell c{};
    c.flags = VT_MAT | VF_STATIC;
    c.data = v.data();
    c.size = v.size();
    c.rows = rows;
    c.cols = cols;
    return c;
}

struct EwData {
    std::vector<double> x, y, z;
    EwData()
        : x(randomBlock(size_t(EW_N * EW_N), 1)), y(randomBlock(x.size(), 2)), z(randomBlock(x.size(), 3)) {}
};
EwData& ewData() {
    static EwData d;
    return d;
}

void BM_ExprDotMultPlus(benchmark::State& state) {
    EwData& d = ewData();
    Workspace ws{};
    for (auto _ : state) {
        ValueCell l = variable(d.x, EW_N, EW_N), r = variable(d.y, EW_N, EW_N), z = variable(d.z, EW_N, EW_N);
        if (op_dotmult(&ws, &l, &r) || op_plus(&ws, &l, &z)) state.SkipWithError("operator failed");
        benchmark::DoNotOptimize(l.data);
        free(l.data);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4 * EW_N * EW_N * 8);
}
BENCHMARK(BM_ExprDotMultPlus)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The reference: a plain copy of the same data (x, y and z) into a block that already exists.
void BM_CopySameData(benchmark::State& state) {
    EwData& d = ewData();
    std::vector<double> out(d.x.size());
    for (auto _ : state) {
        memcpy(out.data(), d.x.data(), out.size() * 8);
        memcpy(out.data(), d.y.data(), out.size() * 8);
        memcpy(out.data(), d.z.data(), out.size() * 8);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 4 * EW_N * EW_N * 8);
}
BENCHMARK(BM_CopySameData)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One fused pass that reads x, y, z and writes the result, for comparison.
void BM_FusedPass(benchmark::State& state) {
    EwData& d = ewData();
    std::vector<double> out(d.x.size());
    for (auto _ : state) {
        const double *x = d.x.data(), *y = d.y.data(), *z = d.z.data();
        double* o = out.data();
        for (size_t i = 0; i < out.size(); ++i) o[i] = x[i] * y[i] + z[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FusedPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// range(0): order of the square product.
void BM_ProductOperator(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::vector<double> a = randomBlock(size_t(n * n), 4), b = randomBlock(size_t(n * n), 5);
    Workspace ws{};
    ExecState* exec = new ExecState{};
    exec->ws = &ws;
    exec->frame = &exec->frames[0];
    ValueCell stack[4]{};
    for (auto _ : state) {
        stack[1] = variable(a, n, n);
        stack[2] = variable(b, n, n);
        if (op_mult(&ws, exec, stack, nullptr, 2) != 1) state.SkipWithError("product failed");
        benchmark::DoNotOptimize(stack[1].data);
        free(stack[1].data);
    }
    delete exec;
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n * n * n);
}
BENCHMARK(BM_ProductOperator)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ProductDgemm(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::vector<double> a = randomBlock(size_t(n * n), 4), b = randomBlock(size_t(n * n), 5);
    for (auto _ : state) {
        double* c = static_cast<double*>(malloc(size_t(n * n) * 8));
        const lk_int N = n;
        const double one = 1, zero = 0;
        dgemm("n", "n", &N, &N, &N, &one, b.data(), &N, a.data(), &N, &zero, c, &N);
        benchmark::DoNotOptimize(c);
        free(c);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * n * n * n);
}
BENCHMARK(BM_ProductDgemm)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
