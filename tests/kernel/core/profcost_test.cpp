// What a summed profile takes out of a thread's times for its records: the cost of the thread's
// own records as its latest probes measure it, and at a join what the joined tasks' records cost
// the waiting thread. Figures made up, no clock read for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/profrecords.h"
#include "core/profsummary.h"
#include "state/threadtask.h"

namespace {

constexpr int64_t MS = 1000000; // ns

struct JoinCase {
    const char* what;
    std::vector<ProfTaskFigures> tasks; // start, end, cpu, queued, cost, measured, thread
    int64_t nowNs;
    int64_t lostNs;
};

TEST(CollectorJoin, WhatTheTasksRecordsCostTheWaitingThread) {
    const JoinCase cases[] = {
        {"eight tasks side by side, each on a processor of its own",
         {{10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 1}, {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 2},
          {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 3}, {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 4},
          {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 5}, {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 6},
          {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 7}, {10 * MS, 110 * MS, 100 * MS, 0, 40 * MS, 0, 8}},
         111 * MS, 40 * MS},
        {"tasks sharing too few processors: their records took as long as the tasks waited for one",
         {{10 * MS, 110 * MS, 50 * MS, 50 * MS, 20 * MS, 0, 1}, {10 * MS, 110 * MS, 50 * MS, 50 * MS, 20 * MS, 0, 2}},
         110 * MS, 40 * MS},
        {"tasks run one after another on one thread add up",
         {{10 * MS, 60 * MS, 50 * MS, 0, 20 * MS, 0, 7}, {60 * MS, 110 * MS, 50 * MS, 0, 20 * MS, 0, 7},
          {10 * MS, 30 * MS, 20 * MS, 0, 5 * MS, 0, 8}},
         110 * MS, 40 * MS},
        {"tasks that sleep most of the time cost only their records, once",
         {{10 * MS, 1010 * MS, 10 * MS, 0, 5 * MS, 0, 1}, {10 * MS, 1010 * MS, 10 * MS, 0, 5 * MS, 0, 2}},
         1010 * MS, 5 * MS},
        {"a task done early without its records leaves the wait to a task that had none",
         {{1 * MS, 100 * MS, 99 * MS, 0, 50 * MS, 0, 1}, {1 * MS, 80 * MS, 79 * MS, 0, 0, 0, 2}}, 100 * MS, 20 * MS},
        {"what a task's own join or writes cost it, measured as it passed, is not stretched by its waits",
         {{10 * MS, 210 * MS, 20 * MS, 20 * MS, 110 * MS, 100 * MS, 1}}, 210 * MS, 120 * MS},
        {"waits for a processor unknown: the records' own time",
         {{10 * MS, 110 * MS, 50 * MS, -1, 20 * MS, 0, 1}}, 110 * MS, 20 * MS},
        {"never more than a task's time, nor the span from the first start",
         {{100 * MS, 110 * MS, 5 * MS, 5 * MS, 30 * MS, 0, 1}}, 105 * MS, 5 * MS},
        {"tasks that never ran cost nothing", {{0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}}, 50 * MS, 0},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(profJoinCostNs(c.tasks.data(), c.tasks.size(), c.nowNs), c.lostNs) << c.what;
}

// The calibration of a run measured its records on a processor running at half speed for the
// moment; the thread's probes at its ticks measure them at full speed: its records cost what the
// probes say, one probe the scheduler interrupted or one lone fast probe counting for nothing,
// and calls in proportion.
TEST(CollectorCost, ThreadRecordsCostWhatItsLatestProbesMeasure) {
    const int64_t slowLine = 9 << PROF_COST_SHIFT, slowCall = 18 << PROF_COST_SHIFT;
    const int64_t savedLine = profRecordCostFx.exchange(slowLine), savedCall = profCallCostFx.exchange(slowCall);
    ThreadSummary s;
    s.lineCostFx = slowLine;
    s.callCostFx = slowCall;
    for (int64_t& p : s.probeFx) p = slowLine;
    const int64_t fast = (45 << PROF_COST_SHIFT) / 10; // 4.5 ns
    for (int32_t i = 0; i < PROF_PROBE_SLOTS; ++i) profTakeProbe(s, i == 1 ? 40 * fast : fast);
    EXPECT_EQ(s.lineCostFx, fast);
    profTakeProbe(s, fast / 2); // among fast ones
    EXPECT_EQ(s.lineCostFx, fast);
    EXPECT_EQ(s.callCostFx, 2 * fast);
    // A million records at 4.5 ns: 4.5 ms out of the thread's times, not 4 ms.
    s.probes = false; // no probe of its own
    for (int32_t i = 0; i < 1000000; ++i) profLineSumAt(s, 1, uint32_t(i % 3) + 1);
    EXPECT_EQ(s.costFx >> PROF_COST_SHIFT, 4500000);
    profRecordCostFx.store(savedLine);
    profCallCostFx.store(savedCall);
}

// While the ticker's time stands, the line records share one time: none of them takes less than
// nothing. The line that meets the next tick takes the tick's time less the cost of every record
// taken on the tick, so that the lines add up to the time net of the records. Lines 1 and 2
// alternate 100 times at 100 ns a record on one tick; the tick then moves by 1 ms while line 2 is
// current.
TEST(CollectorCost, TheRecordsOfATickShareItsTimeAndTheNextTickIsNetOfTheirCost) {
    const bool live = profTickerLive.exchange(true);
    const int64_t tick = profTickNs.exchange(10 * MS), base = profTimeBaseNs.exchange(0),
                  excluded = profExcludedNs.exchange(0);
    ThreadSummary s;
    s.lineCostFx = int64_t(100) << PROF_COST_SHIFT;
    for (int32_t i = 0; i < 100; ++i) {
        profLineSumAt(s, 1, 1);
        profLineSumAt(s, 1, 2);
    }
    profTickNs.store(11 * MS);
    profLineSumAt(s, 1, 1);
    EXPECT_EQ(s.lines[1][1].ns, 0);
    EXPECT_EQ(s.lines[1][2].ns, MS - 200 * 100);
    EXPECT_EQ(s.lines[1][1].visits, 101);
    profTickerLive.store(live);
    profTickNs.store(tick);
    profTimeBaseNs.store(base);
    profExcludedNs.store(excluded);
}

// A loop's records on one tick, many more than a tick of a fast loop holds, do not read the clock
// by their count: the line that meets the tick takes the tick's time, a sample in time. Five
// lines alternate 20000 times while the tick stands; it then moves while line 3 is current.
TEST(CollectorCost, AFastLoopsLinesAreTimedByTheTickNotByTheirCount) {
    const bool live = profTickerLive.exchange(true);
    const int64_t now = profClockNs();
    const int64_t tick = profTickNs.exchange(now), base = profTimeBaseNs.exchange(0),
                  excluded = profExcludedNs.exchange(0);
    ThreadSummary s;
    for (int32_t i = 0; i < 20000; ++i)
        for (uint32_t line = 1; line <= 5; ++line) profLineSumAt(s, 1, line);
    profLineSumAt(s, 1, 1);
    profLineSumAt(s, 1, 2);
    profLineSumAt(s, 1, 3);
    profTickNs.store(now + 10 * MS);
    profLineSumAt(s, 1, 4);
    for (uint32_t line : {1u, 2u, 4u, 5u}) EXPECT_EQ(s.lines[1][line].ns, 0) << line;
    EXPECT_EQ(s.lines[1][3].ns, 10 * MS);
    profTickerLive.store(live);
    profTickNs.store(tick);
    profTimeBaseNs.store(base);
    profExcludedNs.store(excluded);
}

} // namespace
