// Compiled blocks and loops run through the executor and leave the expected globals.
#include <gtest/gtest.h>

#include "complisting.h"
#include "base/errortable.h"
#include "core/executor.h"

namespace {

// Runs small loop and branch programs from source text to result, so compiler and executor are
// checked together. run clears the previous program, compiles the text and executes it; the tests
// then compare a global or search the printed output. One session serves all cases of a test, so
// the programs set their variables before they read them.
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
    // The counts show where a jump lands. With break, n grows for x = 1 to 5 and the pass with x =
    // 6 leaves before the count: 5. With continue, x = 1 to 3 skip it and 4 to 10 do not: 7. In
    // the nested loops j = 2 is left out, so each i adds i * (1 + 3 + 4), in all 6 * 8 = 48.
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
    // The products sum to (1 + 2 + 3) * (1 + 2 + 3 + 4) = 60, and continue takes 3 from 21. In the
    // triple loop each counter sums to 12 over 8 passes, so 1200 + 120 + 12 = 1332; a mix-up of
    // two counters would usually still add up, but a lost pass would not.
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

namespace {

// for and threadfor share one entry rule: the same bounds give the same error, or run (the passes
// counted where the main flow prints them).
TEST_F(RunLoops, ForAndThreadforRefuseTheSameBounds) {
    struct Case { const char* bounds; int32_t err; int32_t passes; };
    // A NaN or missing bound is refused even where the loop would be empty, as in 3, 0, 0/0.
    // Infinite bounds are refused only if the loop would have to step towards or from them without
    // end. At 2^53 adding 1 rounds back to 2^53, so the counter could not move, and this gives the
    // same error as a zero step.
    const Case cases[] = {
        {"0, 0/0, 1", ERR_ARGUMENT_CONTAINS_NANS, 0},
        {"0/0, 1, 1", ERR_ARGUMENT_CONTAINS_NANS, 0},
        {"miss(0, 0), 1, 1", ERR_ARGUMENT_CONTAINS_NANS, 0},
        {"0, 3, 0/0", ERR_ARGUMENT_CONTAINS_NANS, 0},
        {"3, 0, 0/0", ERR_ARGUMENT_CONTAINS_NANS, 0},
        {"0, 3, 0", ERR_ZERO_ILLEGAL_LOOP_INCREMENT, 0},
        {"0, 1/0, 1", ERR_INVALID_INPUT_NAN_INF, 0},
        {"-1/0, 0, 1", ERR_INVALID_INPUT_NAN_INF, 0},
        {"0, -1/0, -1", ERR_INVALID_INPUT_NAN_INF, 0},
        {"1/0, -1/0, -1", ERR_INVALID_INPUT_NAN_INF, 0},
        {"2^53, 2^53 + 4, 1", ERR_ZERO_ILLEGAL_LOOP_INCREMENT, 0},
        {"1/0, 0, 1", 0, 0},  // empty: start past the stop
        {"0, -1/0, 1", 0, 0},
        {"1/0, 1/0, 1", 0, 1}, // start at the stop needs no step
        {"0, 5, 1/0", 0, 1},   // the step passes the stop at once
        {"1, 3, 1", 0, 3},
    };
    for (const Case& c : cases) {
        for (const char* loop : {"for", "threadfor"}) {
            const std::string end = std::string(loop) == "for" ? "endfor" : "threadendfor";
            const std::string text = "call sysstate(42, 8); " + std::string(loop) + " i(" + c.bounds +
                                     "); print \"pass\"; " + end + "; print \"after\";";
            const int32_t status = run(text.c_str());
            size_t passes = 0;
            // The word after does not contain pass, so the final print cannot raise the count.
            for (size_t at = s.output.find("pass"); at != std::string::npos; at = s.output.find("pass", at + 1))
                ++passes;
            if (c.err) {
                EXPECT_NE(status, VM_STATUS_DONE) << loop << " " << c.bounds;
                // The status only tells that the run failed, so the error number is looked for in
                // the output.
                const std::string number = "V0" + std::to_string(c.err);
                EXPECT_NE(s.output.find(number), std::string::npos) << loop << " " << c.bounds << ": " << s.output;
                EXPECT_EQ(s.output.find("after"), std::string::npos) << loop << " " << c.bounds;
            } else {
                EXPECT_EQ(status, VM_STATUS_DONE) << loop << " " << c.bounds << ": " << s.output;
                EXPECT_NE(s.output.find("after"), std::string::npos) << loop << " " << c.bounds;
            }
            if (end == "endfor") {
                EXPECT_EQ(passes, size_t(c.passes)) << c.bounds << ": " << s.output;
            }
        }
    }
}

} // namespace
