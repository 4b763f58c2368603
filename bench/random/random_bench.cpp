// 10^7 standard normals (rndn) and uniforms (rndu) from one SFMT19937 stream, as the built-ins draw
// them; numpy_compare.sh runs the same counts through NumPy's default generator.
#include <benchmark/benchmark.h>

#include <vector>

#include "random/rngdist.h"
#include "random/rngstream.h"

namespace {

constexpr uint64_t DRAWS = 10000000;

void drawBench(benchmark::State& state, bool normal) {
    RngStream* s = nullptr;
    rngNewStream(&s, RNG_SFMT19937, 42u);
    std::vector<double> out(DRAWS);
    for (auto _ : state) {
        if (normal) rngdGaussian(s, DRAWS, out.data(), 0.0, 1.0);
        else rngdUniform(s, DRAWS, out.data(), 0.0, 1.0);
        benchmark::DoNotOptimize(out.data());
    }
    rngDeleteStream(s);
}

void BM_rndn_1e7(benchmark::State& state) { drawBench(state, true); }
void BM_rndu_1e7(benchmark::State& state) { drawBench(state, false); }

} // namespace

BENCHMARK(BM_rndn_1e7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rndu_1e7)->Unit(benchmark::kMillisecond);
