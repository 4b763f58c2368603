// Long built-ins poll for a stop inside their loops: a stop raised at a chosen poll of the
// statement ends the run with the stop error and leaves the assigned variable unchanged. Not the
// pending request at a built-in's start nor the panels of the factorisations (stoppoll_test.cpp).
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "base/errortable.h"
#include "base/stoppoll.h"
#include "engine/consoleapi.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "state/interrupts.h"
#include "progs_fixture.h"

namespace {

// The registered stop test with a stop request raised (from another thread, as a host does) at
// its n-th call. With the pending flag forced, every poll of a loop reaches it.
std::atomic<int> pollsLeft{0};
StopRequestTest registeredTest = nullptr;
bool stopAtAChosenPoll() {
    if (--pollsLeft == 0) std::thread([] { ORVEX_StopAll(); }).join();
    return registeredTest();
}

struct PollCase {
    const char* name;
    std::string statement; // assigns r from the long built-in
    int poll;              // the poll the stop comes at: more than the built-in made before
};

using BuiltinStops = HostWorkspace;

TEST_F(BuiltinStops, AStopAtAPollInsideTheLoopLeavesTheTargetUnchanged) {
    const std::string dir = makeTestFolder("builtinstops");
    writeWholeFile(dir + "a.txt", std::string(300000, 'a'));
    ASSERT_EQ(run(("d = seqa(1, 1, 300000); lim = seqa(1000, 1000, 300); sa = ntos(d % 977);"
                   "c = ftocv(d % 100, 1, 0); tens = d % 10; d1 = d[1:1000]; d2 = d[1:20000]; t = getf(\"" + dir + "a.txt\", 0);"
                   "rndseed 9; w = rndu(20, 1200); v = rndu(1200, 20);"
                   "declare sparse matrix spa; ii = seqa(1, 1, 1000); bb = ones(1000, 1);"
                   "spa = spcreate(1000, 1000, 4 * bb | -bb[2:1000] | -bb[2:1000], ii | ii[1:999] | ii[2:1000],"
                   "ii | ii[2:1000] | ii[1:999]);"
                   "sd = ntos(d); f = rndn(2^16, 1); px = rndu(3000, 1); py = rndu(3000, 1);"
                   "jl = seqa(1, 1, 300000) ~ d; jr = seqa(300000, -1, 300000) ~ d;")
                      .c_str()),
              0)
        << lastRunErrors;
    const PollCase cases[] = {
        {"sleep in slices", "r = sleep(5);", 3},
        {"counts", "r = counts(d, lim);", 3},
        {"unique through the hash table", "r = unique(tens, 1);", 4},
        {"unique of a string array", "r = unique(sa);", 3},
        {"ftocv", "r = ftocv(d, 1, 0);", 3},
        {"$+ of character elements", "r = c $+ c;", 3},
        {"$+ of a string array", "r = sa $+ \"x\";", 3},
        {"conv", "r = conv(d1, d2, 0, 0);", 3},
        {"__regex_replace of one long string", "r = __regex_replace(t, \"a\", \"b\");", 3},
        {"__regex_replace of a string array", "r = __regex_replace(sa, \"1\", \"x\");", 3},
        {"americanbinomcall", "r = americanbinomcall(100, 90|100, 0.05, 0, 1, 0.2, 3000);", 3},
        {"a product by depth slices", "r = w * v;", 3},
        {"spconjgradsol's iterations", "r = spconjgradsol(spa, bb, 1e-300, 1000);", 3},
        {"spbiconjgradsol's iterations", "r = spbiconjgradsol(spa, bb, 1e-300, 1000);", 3},
        {"unique of distinct strings: the key sort", "r = unique(sd);", 20},
        {"fft within one long stage", "r = fft(f);", 20},
        {"delaunay's insertions", "r = delaunay(px, py);", 5},
        {"outerjoin's rows", "r = outerjoin(jl, 1, jr, 1, \"full\");", 8},
        {"spsol's detached factorisation", "r = spsol(bb, spa);", 1},
        {"asdf's labels of a string array", "r = asdf(sa);", 3},
        {"sortindmc's records", "r = sortindmc(jl ~ d, 1|1|1);", 3},
    };
    const double previousWork = panelInstallStepWork(1.0); // products sliced at small orders
    const double previousDetached = detachedInstallMinWork(1.0); // solves detached at small orders
    for (const PollCase& c : cases) {
        ASSERT_EQ(run("r = -1;"), 0);
        ProgramHandle* ph = ORVEX_CompileString(wh, c.statement.c_str(), 0, 0);
        ASSERT_NE(ph, nullptr) << c.name;
        takeHookErrors();
        pollsLeft = c.poll;
        registeredTest = baseSetStopRequestTest(stopAtAChosenPoll);
        engIntrPending.store(1);
        EXPECT_EQ(ORVEX_Execute(ph), ERR_USER_INTERRUPT) << c.name;
        baseSetStopRequestTest(registeredTest);
        EXPECT_LE(pollsLeft.load(), 0) << c.name << ": fewer polls than " << c.poll;
        ORVEX_ClearStopAll();
        ORVEX_FreeProgram(ph);
        takeHookErrors();
        EXPECT_EQ(global("r"), -1.0) << c.name;
    }
    panelInstallStepWork(previousWork);
    detachedInstallMinWork(previousDetached);
    detachedWaitIdle();
}

// The caller's poll while a detached call runs raises a stop request; the call itself never gets
// past its start.
std::atomic<bool> stopRaised{false};
bool pollStoppingTheRunningCall() {
    if (!stopRaised && detachedCallsRunning() > 0) {
        std::thread([] { ORVEX_StopAll(); }).join();
        stopRaised = true;
    }
    return engStopPoll();
}
void neverStart() {
    for (;;) pause();
}

// The console ends the process at once with its status when a stop left a math-kit call running,
// instead of waiting for the call at the exit (the alarm ends a process that waits).
TEST_F(BuiltinStops, TheConsoleEndsWithoutWaitingForAStoppedCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(60);
            run("rndseed 3; m = rndu(100, 100) + eye(100) * 100; r = -1;");
            panelInstallStepWork(1.0);
            detachedInstallMinWork(1.0);
            detachedInstallStartHook(neverStart);
            panelInstallPoll(pollStoppingTheRunningCall);
            const int32_t rc = run("r = inv(m);");
            consoleEndWithoutWaiting(rc == ERR_USER_INTERRUPT && global("r") == -1.0 ? 7 : 8);
            std::exit(rc == ERR_USER_INTERRUPT && global("r") == -1.0 ? 7 : 8);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
