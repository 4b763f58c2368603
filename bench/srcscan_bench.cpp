// Benchmark: the source scanner over generated texts of growing length; time should grow linearly.
#include <benchmark/benchmark.h>

#include <string>

#include "parser/scanresult.h"

namespace {

// A text of n statements of the common kinds, with comments, strings, indexes and a procedure.
std::string makeSource(int64_t n) {
    std::string text;
    for (int64_t i = 0; i < n; ++i) {
        switch (i % 6) {
        case 0: text += "x" + std::to_string(i % 97) + " = a[1:3, 2] .* b' + 0x1F; // note\n"; break;
        case 1: text += "print \"value \" y[i j] z;\n"; break;
        case 2: text += "/* block /* nested */ comment */ if x > 2 and y ne 3; z = { 1 2 3 }; endif;\n"; break;
        case 3: text += "proc (1) = f" + std::to_string(i) + "(a, b); local c; c = a + b; retp(c); endp;\n"; break;
        case 4: text += "load m = c:\\data\\m.fmt; output file = out.txt on;\n"; break;
        default: text += "#define N" + std::to_string(i % 50) + " 10\ns.member = sqrt(N1) ~ seqa(1, 1, 5);\n"; break;
        }
    }
    return text;
}

void BM_SrcScan(benchmark::State& state) {
    const std::string text = makeSource(state.range(0));
    for (auto _ : state) {
        ScanResult* r = srcScan(nullptr, "<bench>", text.c_str(), text.size());
        benchmark::DoNotOptimize(r);
        srcScanResultFree(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.SetComplexityN(static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SrcScan)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);

} // namespace
