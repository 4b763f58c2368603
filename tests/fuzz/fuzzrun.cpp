// The runnable-word check and the run of fuzzed code, shared by the compile and program-file
// targets. Not part of the interpreter.
#include "fuzzrun.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_set>

#include "complisting.h"
#include "core/dispatch.h"
#include "core/executor.h"
#include "core/stackwhack.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "values/freedblocks.h"
#include "values/valuecell.h"

namespace {

// Stands in for both output slots of the thread, so a run's prints and error texts are dropped.
void discard(const char*) {}

} // namespace

bool fuzzRunnable(const std::vector<std::string>& listing, const std::vector<std::string>& extra) {
    static const std::unordered_set<std::string> allowed = {
#include "fuzz_runnable.inc"
#ifdef ORVEX_FUZZ_STEP_LIMIT
        "GOTO", "GOSUB", "RET", "IF", "WHILE", "UNTIL", "ITERINIT", "ITERATE", "ITERVAL", "ENDITER", "ITERBREAK",
        "CHKINTR",
#endif
    };
    for (const std::string& line : listing) {
        // A line without a space gives npos, and substr then takes the whole line as the word.
        std::string word = line.substr(0, line.find(' '));
        size_t plus = word.find('+');
        // "MAT+OP_TARGET 3" is looked up as "MAT"; extra is compared after this cut too, so an
        // entry in it that holds a plus never matches.
        if (plus != std::string::npos) word.erase(plus); // operand variants: MAT+OP_TARGET
        if (allowed.count(word)) continue;
        bool more = false;
        for (const std::string& e : extra) more = more || e == word;
        if (!more) return false;
    }
    return true;
}

void fuzzRun(CompSession& s) {
    vmInitDispatch();
    // The slots outlive the run, so they are copied whole here and put back as the last step.
    EngineThreadSlots saved = engThreadSlots();
    engThreadSlots().programOutput = discard;
    engThreadSlots().errorOutput = discard;
    int32_t stopCode = 0;
    auto state = std::make_unique<ExecState>();
    state->handle = s.wh;
    state->ws = s.ws;
    state->stopCode = &stopCode;
    // Points into the state's own array, so the state must stay where it is during the run.
    state->frame = &state->frames[0];
    state->linalg.imagTol = s.ws->imagTol;
    std::vector<ValueCell> stack(size_t(s.ws->stackSize) + 12);
    FreedBlockSet* freed = nullptr;
    freedBlockSetCreate(&freed);
    int32_t top = 0;
    vmExecute(s.wh, s.pb, state.get(), s.cp, s.cp->code, s.cp->codeLength, s.cp->code, stack.data(), &freed, &top);
    // Needs the freed-block set, so it comes before the set is destroyed.
    if (top > 0) StackWhack(s.ws, stack.data(), &freed, top); // what the run left belongs to its caller
    freedBlockSetDestroy(&freed);
    free(state->loopStack); // the run's loop stack, as the run starter releases it
    engThreadSlots() = saved;
}

CompSession* fuzzCompiledOnce(const std::string& program) {
    static std::map<std::string, std::unique_ptr<CompSession>> compiled; // null: does not compile
    // A new key starts as null and stays null when the compile fails, so a program that fails is
    // not compiled again.
    auto [at, added] = compiled.try_emplace(program);
    if (added) {
        auto s = std::make_unique<CompSession>();
        if (s->compileText(program.c_str()) == 0 && s->cp->code) at->second = std::move(s);
    }
    // Owned by the static map, which never erases an entry: callers must not delete it.
    return at->second.get();
}
