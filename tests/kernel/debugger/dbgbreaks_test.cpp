// The breakpoint tables' hit rules: a period N stops on the N-th pass and every N-th after, at
// lines and calls alike, and passes that a jump only counts start the count again.
#include <gtest/gtest.h>

#include <vector>

#include "debugger/dbgbreaks.h"

namespace {

constexpr int32_t kFile = 4;
constexpr int32_t kLine = 12;
constexpr int64_t kSymbol = 640;

struct Tables {
    DbgBreakTables t{};
    ~Tables() { dbgBreakFree(t); }
};

// The passes from 1 on that hit: passes on other lines or files between them count for nothing.
std::vector<int32_t> linePassesThatStop(DbgBreakTables& t, int32_t passes) {
    std::vector<int32_t> stops;
    for (int32_t pass = 1; pass <= passes; ++pass) {
        EXPECT_FALSE(dbgBreakLineHit(t, kFile, kLine + 1, true));
        EXPECT_FALSE(dbgBreakLineHit(t, kFile + 1, kLine, true));
        if (dbgBreakLineHit(t, kFile, kLine, true)) stops.push_back(pass);
    }
    return stops;
}

std::vector<int32_t> callsThatStop(DbgBreakTables& t, int32_t calls) {
    std::vector<int32_t> stops;
    for (int32_t call = 1; call <= calls; ++call) {
        EXPECT_FALSE(dbgBreakProcHit(t, kSymbol + 8));
        if (dbgBreakProcHit(t, kSymbol)) stops.push_back(call);
    }
    return stops;
}

TEST(BreakTables, PeriodNStopsOnTheNthPassAndEachNthAfter) {
    const struct {
        int32_t period;  // as set
        int32_t every;   // as stored
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {7, 7}, {0, 1}, {-3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        const std::vector<int32_t> expected{c.every, 2 * c.every, 3 * c.every};
        Tables line;
        ASSERT_EQ(dbgBreakSetLine(line.t, kFile, kLine, c.period), 1);
        EXPECT_EQ(linePassesThatStop(line.t, 3 * c.every + c.every - 1), expected);
        Tables whole; // line 0: every line of the file
        ASSERT_EQ(dbgBreakSetLine(whole.t, kFile + 1, 0, c.period), 1);
        std::vector<int32_t> stops;
        for (int32_t pass = 1; pass <= 3 * c.every; ++pass)
            if (dbgBreakLineHit(whole.t, kFile + 1, pass, true)) stops.push_back(pass);
        EXPECT_EQ(stops, expected);
        Tables proc;
        ASSERT_EQ(dbgBreakSetProc(proc.t, "f", kSymbol, c.period), 1);
        EXPECT_EQ(callsThatStop(proc.t, 3 * c.every + c.every - 1), expected);
    }
}

TEST(BreakTables, CountedPassesRestartTheCountWithoutStopping) {
    Tables x;
    ASSERT_EQ(dbgBreakSetLine(x.t, kFile, kLine, 2), 1);
    EXPECT_FALSE(dbgBreakLineHit(x.t, kFile, kLine, false));
    EXPECT_FALSE(dbgBreakLineHit(x.t, kFile, kLine, false)); // the 2nd pass: counted, no stop
    EXPECT_EQ(x.t.lineBreaks[0].hits, 0);
    EXPECT_FALSE(dbgBreakLineHit(x.t, kFile, kLine, true));
    EXPECT_TRUE(dbgBreakLineHit(x.t, kFile, kLine, true));
}

TEST(BreakTables, EveryProcedureEntryOfTheCalledSymbolIsCounted) {
    Tables x;
    ASSERT_EQ(dbgBreakSetProc(x.t, "f", kSymbol, 1), 1);
    ASSERT_EQ(dbgBreakSetProc(x.t, "g", kSymbol, 2), 2); // another name of the same symbol
    EXPECT_TRUE(dbgBreakProcHit(x.t, kSymbol));
    EXPECT_EQ(x.t.procBreaks[1].hits, 1);
    EXPECT_TRUE(dbgBreakProcHit(x.t, kSymbol));
    EXPECT_EQ(x.t.procBreaks[1].hits, 0);
    EXPECT_EQ(dbgBreakSetProc(x.t, "h", -1, 1), -1); // no procedure
    EXPECT_EQ(dbgBreakSetLine(x.t, 0, kLine, 1), -1);  // a file the workspace has not read
}

} // namespace
