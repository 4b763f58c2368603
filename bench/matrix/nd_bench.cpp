// amult of two arrays of 1000 planes of 100 x 100 against a plain loop of one dgemm per plane over
// the same data into one result block.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "values/valuecell.h"
#include "linalgkit/linalgkit.h"
#include "matrix/nd/ndhandlers.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr int64_t PLANES = 1000;
constexpr int64_t ORDER = 100;

// The initialiser runs before main, so the allocator is set up before the first benchmark
// allocates.
[[maybe_unused]] const bool tuned = [] {
    memManagerInit();
    return true;
}();

// An array variable as the executor pushes it: orders, then elements; the cell does not own the block.
std::vector<double> arrayBlock(uint32_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> d(-1, 1);
    // Three leading slots hold the orders, so a block is 3 + 1000 * 100 * 100 = 10,000,003
    // doubles, about 80 MB.
    std::vector<double> v(size_t(3 + PLANES * ORDER * ORDER));
    v[0] = double(PLANES), v[1] = double(ORDER), v[2] = double(ORDER);
    for (size_t i = 3; i < v.size(); ++i) v[i] = d(g);
    return v;
}

// The size counts the three order slots too, and rows carries the number of orders. The vector
// must outlive the cell.
ValueCell variable(std::vector<double>& v) {
    ValueCell c{};
    c.flags = VT_ARRAY | VF_STATIC;
    c.data = v.data();
    c.size = v.size();
    c.rows = 3;
    return c;
}

void BM_AmultPlanes(benchmark::State& state) {
    std::vector<double> a = arrayBlock(1), b = arrayBlock(2);
    Workspace ws{};
    ExecState* exec = new ExecState{};
    exec->ws = &ws;
    CallFrame frame{};
    ValueCell stack[4]{};
    for (auto _ : state) {
        // Both cells are rebuilt on each pass because the call leaves its result in stack[1],
        // whose block is freed below.
        stack[1] = variable(a);
        stack[2] = variable(b);
        if (intr_amult(&ws, exec, stack, nullptr, &frame, 2) != 1) state.SkipWithError("amult failed");
        benchmark::DoNotOptimize(stack[1].data);
        free(stack[1].data);
    }
    delete exec;
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * PLANES * ORDER * ORDER * ORDER);
}
BENCHMARK(BM_AmultPlanes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DgemmLoop(benchmark::State& state) {
    std::vector<double> a = arrayBlock(1), b = arrayBlock(2);
    const lk_int N = ORDER;
    const double one = 1, zero = 0;
    for (auto _ : state) {
        auto* c = static_cast<double*>(malloc(size_t(3 + PLANES * ORDER * ORDER) * 8));
        for (int64_t p = 0; p < PLANES; ++p) {
            // Skips the orders and the earlier planes: plane 2 starts at 3 + 2 * 10000 = 20003.
            const size_t off = 3 + size_t(p * ORDER * ORDER);
            // The operands are swapped because dgemm works by columns: b times a in column order
            // is a times b when the blocks are read by rows. With beta zero, the uninitialised
            // result block is never read.
            dgemm("n", "n", &N, &N, &N, &one, b.data() + off, &N, a.data() + off, &N, &zero, c + off, &N);
        }
        benchmark::DoNotOptimize(c);
        free(c);
    }
    // Counts floating-point operations, a multiply and an add per inner step: 2 * 1000 * 100^3 = 2
    // * 10^9 per pass.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * PLANES * ORDER * ORDER * ORDER);
}
BENCHMARK(BM_DgemmLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
