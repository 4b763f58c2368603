// Trimming the output text: when it happens, which lines stay, and where stored lines move.
// Not the widget: programoutput_test.cpp trims a real editor.
#include "command/outputtrim.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputTrim, FirstKeptLineTable)
{
    struct Case {
        const char* name;
        int lines, buffer;
        bool force;
        int firstKept;
    } const cases[] = {
        {"TimerWaitsForThreeBuffers", 2500, 1000, false, -1},
        {"ThreeBuffersExactlyStay", 3000, 1000, false, -1},
        {"TimerTrimsPastThreeBuffers", 3001, 1000, false, 2001},
        {"ForcedTrimsPastTwoBuffers", 2500, 1000, true, 1500},
        {"ForcedKeepsTwoBuffers", 2000, 1000, true, -1},
        {"NoBufferSizeNeverTrims", 50000, 0, true, -1},
        {"HugeBufferDoesNotOverflow", 100, 2000000000, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outputTrimFirstKept(c.lines, c.buffer, c.force), c.firstKept);
    }
}

TEST(OutputTrim, StoredLinesShiftOrGo)
{
    EXPECT_EQ(outputTrimShiftLine(2499, 1500), 999);
    EXPECT_EQ(outputTrimShiftLine(1500, 1500), 0);
    EXPECT_EQ(outputTrimShiftLine(1499, 1500), -1);
    EXPECT_EQ(outputTrimShiftMarkers({10, 1500, 2499}, 1500), (QSet<int>{0, 999}));
}

} // namespace
