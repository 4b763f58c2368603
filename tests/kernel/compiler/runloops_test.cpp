// Compiled blocks and loops run through the executor and leave the expected globals.
#include <gtest/gtest.h>

#include "complisting.h"
#include "base/errortable.h"
#include "core/executor.h"

namespace {

class RunLoops : public ::testing::Test {
protected:
    CompSession s;
    void SetUp() override { s.ws->lineNumbers = 0; }
    // Compiles and runs the text; the run status (-100 when it does not compile).
    int32_t run(const char* text) {
        s.resetProgram();
        if (s.compileText(text) != 0) return -ERR_INTERNAL;
        return s.run();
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
        EXPECT_EQ(run(c.text), VM_STATUS_DONE) << c.text << s.output;
        EXPECT_EQ(s.globalScalar(c.name), c.value) << c.text;
    }
}

TEST_F(RunLoops, NestedForLoops) {
    struct Case { const char* text; const char* name; double value; };
    const Case cases[] = {
        {"s = 0; for i(1, 3, 1); for j(1, 4, 1); s = s + i * j; endfor; endfor", "s", 60},
        {"s = 0; for i(1, 10, 1); if i > 4; break; endif; s = s + i; endfor", "s", 10},
        {"s = 0; for i(1, 6, 1); if i == 3; continue; endif; s = s + i; endfor", "s", 18},
        {"s = 0; for i(1, 2, 1); for j(1, 2, 1); for k(1, 2, 1); s = s + 100 * i + 10 * j + k; endfor; endfor; "
         "endfor", "s", 1332},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.text), VM_STATUS_DONE) << c.text << s.output;
        EXPECT_EQ(s.globalScalar(c.name), c.value) << c.text;
    }
}

} // namespace
