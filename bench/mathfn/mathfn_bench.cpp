// exp, ln and sqrt of a 4000 x 4000 matrix through their built-ins, as a program calls them (the
// operand a variable's block, the result a new one), against one read-and-write memory pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr int64_t MF_N = 4000;

[[maybe_unused]] const bool tuned = [] {
    memManagerInit();
    vmInitDispatch();
    return true;
}();

// Positive values in [0.25, 4.25): x_i = 0.25 + 4 frac(i g), g the golden ratio (mathfn_numpy.py
// builds the same values).
std::vector<double>& data() {
    static std::vector<double> v = [] {
        std::vector<double> x(size_t(MF_N * MF_N));
        const double g = 0.6180339887498949;
        for (size_t i = 0; i < x.size(); ++i) x[i] = 0.25 + 4.0 * std::fmod(double(i) * g, 1.0);
        return x;
    }();
    return v;
}

void runBuiltin(benchmark::State& state, uint32_t opcode) {
    std::vector<double>& d = data();
    Workspace ws{};
    ws.complexNumbers = 1;
    auto* exec = new ExecState{};
    exec->ws = &ws;
    exec->frame = &exec->frames[0];
    ValueCell stack[4]{};
    VmContext ctx{};
    ctx.ws = &ws;
    ctx.state = exec;
    ctx.stack = stack;
    ctx.frame = exec->frame;
    ctx.opcode = opcode;
    const VmHandler h = vmDispatchTable[opcode].handler;
    for (auto _ : state) {
        ValueCell& c = stack[1];
        c = ValueCell{};
        c.flags = VT_MAT | VF_STATIC;
        c.data = d.data();
        c.size = d.size();
        c.rows = MF_N;
        c.cols = MF_N;
        if (h(ctx, 1) != 1) state.SkipWithError("built-in failed");
        benchmark::DoNotOptimize(c.data);
        free(c.data);
    }
    delete exec;
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * MF_N * MF_N * 8);
}

void BM_Exp(benchmark::State& s) { runBuiltin(s, OPC_EXP); }
void BM_Ln(benchmark::State& s) { runBuiltin(s, OPC_LN); }
void BM_Sqrt(benchmark::State& s) { runBuiltin(s, OPC_SQRT); }
BENCHMARK(BM_Exp)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Ln)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Sqrt)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The memory reference: the same data read once and written once into a new block.
void BM_OnePass(benchmark::State& state) {
    std::vector<double>& d = data();
    for (auto _ : state) {
        auto* out = static_cast<double*>(valBlockAlloc(d.size() * 8));
        std::memcpy(out, d.data(), d.size() * 8);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        free(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * MF_N * MF_N * 8);
}
BENCHMARK(BM_OnePass)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
