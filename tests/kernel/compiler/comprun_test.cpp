// Compiled source run through the executor: the compiler's words are the executor's words.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "complisting.h"
#include "core/dispatch.h"
#include "core/executor.h"
#include "core/freedblocks.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "core/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include <cstdio>
#include "state/workspace.h"

namespace {

// Runs the session's compiled program on a fresh stack; the executor's status.
int32_t runCompiled(CompSession& s, int32_t& top) {
    vmInitDispatch();
    engThreadSlots().errorOutput = [](const char* t) { std::fputs(t, stderr); };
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
    top = 0;
    int32_t status = vmExecute(s.wh, s.pb, state.get(), s.cp, s.cp->code, s.cp->codeLength, s.cp->code,
                               stack.data(), &freed, &top);
    freedBlockSetDestroy(&freed);
    return status;
}

double globalScalar(CompSession& s, const char* name) {
    SymbolValue* v = symValueByOffset(s.ws, symFind(s.ws, name));
    if (!v) return -1;
    double d = 0;
    return valGetDouble(&v->cell, &d) == 0 ? d : -2;
}

} // namespace

TEST(CompileAndRun, ArithmeticAssignmentStoresSeven) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1 + 2*3;"), 0) << s.listingText();
    int32_t top = -1;
    EXPECT_EQ(runCompiled(s, top), VM_STATUS_DONE);
    EXPECT_EQ(globalScalar(s, "x"), 7.0);
}

TEST(CompileAndRun, ExpressionsThroughEveryOperatorFamily) {
    struct Case { const char* text; const char* name; double value; };
    const Case cases[] = {
        {"y = (4 - 1) / 2;", "y", 1.5},
        {"y = 2^3 - -1;", "y", 9.0},
        {"y = 10 - 4 - 3;", "y", 3.0},
        {"y = 3 > 2;", "y", 1.0},
        {"y = (1 == 2) or (2 .<= 2);", "y", 1.0},
        {"a = 5; b = a * a; y = b - a;", "y", 20.0},
        {"z = 1~2~3; y = z[2];", "y", 2.0},
        {"z = (1|2)~(3|4); y = z[2,1] + z[1,2];", "y", 5.0},
        {"z = 4~5~6; y = z[2:3]; y = y[2];", "y", 6.0},
        {"y = ((1~2) .* (3~4)) * (1|1);", "y", 11.0},
    };
    for (const Case& c : cases) {
        CompSession s;
        ASSERT_EQ(s.compileText(c.text), 0) << c.text << ": " << s.listingText();
        int32_t top = -1;
        EXPECT_EQ(runCompiled(s, top), VM_STATUS_DONE) << c.text;
        EXPECT_EQ(globalScalar(s, c.name), c.value) << c.text;
    }
}
