// A thread loop of independent numeric work over 8 tasks against the same loop run sequentially.
// Each of the 64 iterations sums a function of a 20,000-element vector into its own element.
#include <benchmark/benchmark.h>

#include "complisting.h"
#include "state/workspace.h"

namespace {

constexpr int32_t kTasks = 8;

const char* const kSequential =
    "b = zeros(64, 1); x = seqa(1, 1, 20000) / 20000;"
    "for i(1, 64, 1); b[i] = sumc(sin(x * i) .* exp(-x)); endfor;";
const char* const kThreaded =
    "b = zeros(64, 1); x = seqa(1, 1, 20000) / 20000;"
    "threadfor i(1, 64, 1); b[i] = sumc(sin(x * i) .* exp(-x)); threadendfor;";

void runProgram(benchmark::State& bs, const char* text) {
    CompSession s;
    s.ws->taskThreads = kTasks;
    if (s.compileText(text) != 0) {
        bs.SkipWithError("the program did not compile");
        return;
    }
    for (auto _ : bs) {
        if (s.run() != 0) {
            bs.SkipWithError("the program failed");
            return;
        }
    }
}

void BM_LoopSequential(benchmark::State& bs) { runProgram(bs, kSequential); }
void BM_ThreadforEightTasks(benchmark::State& bs) { runProgram(bs, kThreaded); }

BENCHMARK(BM_LoopSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadforEightTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
