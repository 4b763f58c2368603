// Fuzz target: compiling arbitrary text in a fresh workspace, then running what compiled when
// its code holds only words that compute in memory (no calls, files, processes or system calls).
// Jumps and loops run only in the libFuzzer build, whose executor stops every run after a
// bounded number of instructions; the corpus replay of the other builds leaves them out.
#include <cstdint>
#include <cstdio>
#include <string>

#include "complisting.h"
#include "fuzzrun.h"
#include "core/dispatch.h"
#include "state/threadslots.h"

namespace {

constexpr size_t MAX_SOURCE = 1 << 17; // longer texts only repeat what shorter ones reach

void discard(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_SOURCE) return 0;
    static const bool ready = [] {
        vmInitDispatch();
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char*>(data), size);
    EngineThreadSlots saved = engThreadSlots();
    engThreadSlots().programOutput = discard;
    engThreadSlots().errorOutput = discard;
    {
        CompSession s;
        if (s.compileText(text.c_str()) == 0 && s.cp->code && fuzzRunnable(s.listing())) fuzzRun(s);
    }
    engThreadSlots() = saved;
    return 0;
}
