// Compiled source run through the executor: the compiler's words are the executor's words.
#include <gtest/gtest.h>

#include "complisting.h"
#include "core/executor.h"

// A failed compile ends the test at once, with the listing as its message, so run never starts on
// code that did not compile.
TEST(CompileAndRun, ArithmeticAssignmentStoresSeven) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1 + 2*3;"), 0) << s.listingText();
    EXPECT_EQ(s.run(), VM_STATUS_DONE) << s.output;
    EXPECT_EQ(s.globalScalar("x"), 7.0);
}

TEST(CompileAndRun, ExpressionsThroughEveryOperatorFamily) {
    struct Case { const char* text; const char* name; double value; };
    // Several values fix grouping and orientation: 10 - 4 - 3 groups from the left to 3, and
    // (1|2)~(3|4) has rows 1 3 and 2 4, so z[2,1] + z[1,2] is 2 + 3 = 5.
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
        // A new session for each case keeps an earlier y from satisfying a later check.
        CompSession s;
        ASSERT_EQ(s.compileText(c.text), 0) << c.text << ": " << s.listingText();
        EXPECT_EQ(s.run(), VM_STATUS_DONE) << c.text << s.output;
        EXPECT_EQ(s.globalScalar(c.name), c.value) << c.text;
    }
}
