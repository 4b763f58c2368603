// A thread loop of independent numeric work over 8 tasks and over 1 task against the same loop run
// sequentially. Each of the 64 iterations runs a scalar loop of its own and stores the sum in its own
// element. One task shows what a thread loop's body costs against the serial body (the same
// guarded scalar statements run in both), eight tasks the speed-up.
#include <benchmark/benchmark.h>

#include "complisting.h"
#include "state/workspace.h"

namespace {


// b starts as 64 zeros; each iteration runs its own scalar loop of 20,000 steps.
const char* const kSequential =
    "b = 0; for k(1, 63, 1); b = b | 0; endfor;"
    "for i(1, 64, 1); s = 0; for k(1, 20000, 1); s = s + k * i; endfor; b[i] = s; endfor;";
const char* const kThreaded =
    "b = 0; for k(1, 63, 1); b = b | 0; endfor;"
    "threadfor i(1, 64, 1); s = 0; for k(1, 20000, 1); s = s + k * i; endfor; b[i] = s; threadendfor;";

void runProgram(benchmark::State& bs, const char* text, int32_t tasks) {
    CompSession s;
    s.ws->taskThreads = tasks;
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

void BM_LoopSequential(benchmark::State& bs) { runProgram(bs, kSequential, 8); }
void BM_ThreadforOneTask(benchmark::State& bs) { runProgram(bs, kThreaded, 1); }
void BM_ThreadforEightTasks(benchmark::State& bs) { runProgram(bs, kThreaded, 8); }

BENCHMARK(BM_LoopSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadforOneTask)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadforEightTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
