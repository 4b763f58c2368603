// Fuzz target: compiling arbitrary text in a fresh workspace, then running what compiled when
// its code holds only words that compute in memory (no calls, files, processes or system calls).
// Jumps and loops run only in the libFuzzer build, whose executor stops every run after a
// bounded number of instructions; the corpus replay of the other builds leaves them out.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "complisting.h"
#include "core/dispatch.h"
#include "core/executor.h"
#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

constexpr size_t MAX_SOURCE = 1 << 17; // longer texts only repeat what shorter ones reach

void discard(const char*) {}

// Words whose handlers stay in memory: operands, constants, operators, assignments, line
// records, markers and print, and with a step limit the jumps and loops. Anything else (a call,
// a file) keeps the run out.
bool runnable(const std::vector<std::string>& listing) {
    static const std::unordered_set<std::string> allowed = {
#include "fuzz_runnable.inc"
#ifdef ORVEX_FUZZ_STEP_LIMIT
        "GOTO", "GOSUB", "RET", "IF", "WHILE", "UNTIL", "ITERINIT", "ITERATE", "ITERVAL", "ENDITER", "ITERBREAK",
        "CHKINTR",
#endif
    };
    for (const std::string& line : listing) {
        std::string word = line.substr(0, line.find(' '));
        size_t plus = word.find('+');
        if (plus != std::string::npos) word.erase(plus); // operand variants: MAT+OP_TARGET
        if (!allowed.count(word)) return false;
    }
    return true;
}

void run(CompSession& s) {
    int32_t stopCode = 0;
    auto state = std::make_unique<ExecState>();
    state->handle = s.wh;
    state->ws = s.ws;
    state->stopCode = &stopCode;
    state->frame = &state->frames[0];
    state->linalg.imagTol = s.ws->imagTol;
    std::vector<ValueCell> stack(size_t(s.ws->stackSize) + 12);
    FreedBlockSet* freed = nullptr;
    freedBlockSetCreate(&freed);
    int32_t top = 0;
    vmExecute(s.wh, s.pb, state.get(), s.cp, s.cp->code, s.cp->codeLength, s.cp->code, stack.data(), &freed, &top);
    if (top > 0) StackWhack(s.ws, stack.data(), &freed, top); // what the run left belongs to its caller
    freedBlockSetDestroy(&freed);
    free(state->loopStack); // the run's loop stack, as the run starter releases it
}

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
        if (s.compileText(text.c_str()) == 0 && s.cp->code && runnable(s.listing())) run(s);
    }
    engThreadSlots() = saved;
    return 0;
}
