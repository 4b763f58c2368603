// Compiled blocks and loops run through the executor and leave the expected globals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "compiler/program.h"
#include "compiler/symdeclare.h"
#include "complisting.h"
#include "core/dispatch.h"
#include "core/executor.h"
#include "core/freedblocks.h"
#include "core/opcodes.h"
#include "core/symbols.h"
#include "engine/execstate.h"
#include "engine/threadslots.h"

namespace {

std::string runErrors;
void captureError(const char* t) { runErrors += t; }

class RunLoops : public ::testing::Test {
protected:
    CompSession s;
    std::unique_ptr<ExecState> state = std::make_unique<ExecState>();
    std::vector<ValueCell> stack;
    FreedBlockSet* freed = nullptr;
    int32_t stopCode = 0;

    void SetUp() override {
        vmInitDispatch();
        engThreadSlots().errorOutput = captureError;
        engThreadSlots().programOutput = captureError;
        s.ws->lineNumbers = 0;
        freedBlockSetCreate(&freed);
    }
    void TearDown() override {
        engThreadSlots().errorOutput = nullptr;
        engThreadSlots().programOutput = nullptr;
        freedBlockSetDestroy(&freed);
    }

    // Compiles and runs the text; the run status.
    int32_t run(const char* text) {
        s.resetProgram();
        runErrors.clear();
        if (s.compileText(text) != 0) return -100;
        *state = ExecState{};
        state->handle = s.wh;
        state->ws = s.ws;
        state->stopCode = &stopCode;
        state->frame = &state->frames[0];
        stack.assign(size_t(s.ws->stackSize) + 12, ValueCell{});
        int32_t top = 0;
        const uint32_t* code = s.cp->code;
        int32_t status =
            vmExecute(s.wh, s.pb, state.get(), s.cp, code, s.cp->codeLength, code, stack.data(), &freed, &top);
        free(state->loopStack); // the run's loop stack, as the run starter releases it
        state->loopStack = nullptr;
        return status;
    }
    double global(const char* name) {
        CompileSession tmp{};
        tmp.ws = s.ws;
        int64_t off = compSymbolFind(&tmp, name);
        if (off < 0) return -999;
        const ValueCell& c = compSymbolValue(&tmp, off)->cell;
        if (c.data && c.rows == 1 && c.cols == 1) {
            double v;
            memcpy(&v, c.data, sizeof v);
            return v;
        }
        return c.value;
    }
};

TEST_F(RunLoops, ConditionsDoLoopsAndJumps) {
    struct Case { const char* text; const char* name; double value; };
    const Case cases[] = {
        {"x = 5", "x", 5},
        {"x = 5; y = x + 1", "y", 6},
        {"x = 0; do while x < 10; x = x + 1; endo", "x", 10},
        {"x = 0; do until x >= 7; x = x + 2; endo", "x", 8},
        {"x = 0; n = 0; do while x < 10; x = x + 1; if x > 5; break; endif; n = n + 1; endo", "n", 5},
        {"x = 0; n = 0; do while x < 10; x = x + 1; if x < 4; continue; endif; n = n + 1; endo", "n", 7},
        {"a = 2; if a == 1; y = 10; elseif a == 2; y = 20; else; y = 30; endif", "y", 20},
        {"a = 5; if a == 1; y = 10; elseif a == 2; y = 20; else; y = 30; endif", "y", 30},
        {"i = 0; s = 0; top: i = i + 1; s = s + i; if i < 4; goto top; endif", "s", 10},
        {"x = 1; goto skip; x = 2; skip: x = x + 5", "x", 6},
        // Nested do loops with a condition inside.
        {"s = 0; i = 0; do while i < 3; i = i + 1; j = 0; do while j < 4; j = j + 1; if j != 2; s = s + i * j; "
         "endif; endo; endo", "s", 48},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), VM_STATUS_DONE) << c.text << runErrors;
        EXPECT_EQ(global(c.name), c.value) << c.text;
    }
}

TEST_F(RunLoops, NestedForLoops) {
    if (!vmDispatchTable[OPC_ITERINIT].handler || !vmDispatchTable[OPC_ITERATE].handler)
        GTEST_SKIP() << "the counted-loop instructions are not registered in this build";
    struct Case { const char* text; const char* name; double value; };
    const Case cases[] = {
        {"s = 0; for i(1, 3, 1); for j(1, 4, 1); s = s + i * j; endfor; endfor", "s", 60},
        {"s = 0; for i(1, 10, 1); if i > 4; break; endif; s = s + i; endfor", "s", 10},
        {"s = 0; for i(1, 6, 1); if i == 3; continue; endif; s = s + i; endfor", "s", 18},
        {"s = 0; for i(1, 2, 1); for j(1, 2, 1); for k(1, 2, 1); s = s + 100 * i + 10 * j + k; endfor; endfor; "
         "endfor", "s", 1332},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), VM_STATUS_DONE) << c.text << runErrors;
        EXPECT_EQ(global(c.name), c.value) << c.text;
    }
}

} // namespace
