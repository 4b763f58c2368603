// Detached calls: the call works on its own blocks and hands them back when it ends; a stop request
// returns at once and leaves the caller's arrays as they were while the call finishes on its own;
// a copy that cannot be made refuses the call before it starts.
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "linalgkit/linalgkit.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"

namespace {

// A gate the call waits at until the test opens it.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    void wait() {
        std::unique_lock<std::mutex> hold(lock);
        opened.wait(hold, [this] { return open; });
    }
    void release() {
        const std::lock_guard<std::mutex> hold(lock);
        open = true;
        opened.notify_all();
    }
};

bool neverStop() { return false; }
bool alwaysStop() { return true; }

struct PollScope {
    PanelPoll previous;
    explicit PollScope(PanelPoll poll) : previous(panelInstallPoll(poll)) {}
    ~PollScope() { panelInstallPoll(previous); }
};

// The test build's settings: a positive number in the environment lowers the work from which calls
// run detached (and the others alike); anything else leaves the default.
TEST(DetachedCall, TheTestBuildsSettingLowersTheWorkFromWhichCallsDetach) {
    struct Case {
        const char* value;
        bool detached;
    } cases[] = {{"1", true}, {"8", true}, {"9", false}, {"0", false}, {"-5", false}, {"2x", false}, {"", false}};
    for (const Case& c : cases) {
        setenv("ORVEX_TEST_DETACHED_WORK", c.value, 1);
        EXPECT_EQ(detachedPays(2, 2, 2), c.detached) << '"' << c.value << '"';
    }
    unsetenv("ORVEX_TEST_DETACHED_WORK");
    EXPECT_FALSE(detachedPays(2, 2, 2));
    EXPECT_TRUE(detachedPays(400, 400, 400));
}

TEST(DetachedCall, DirectCallWorksOnTheCallersBlocks) {
    double values[3] = {1, 2, 3};
    auto* block = static_cast<double*>(std::malloc(sizeof(double) * 2));
    double* const held = block;
    DetachedCall call(false);
    call.adopt(&block);
    double* v = call.copy(values, 3);
    EXPECT_EQ(v, values);
    EXPECT_EQ(call.run([=] { v[0] = block[0] = 7; }), 0);
    EXPECT_EQ(block, held);
    EXPECT_EQ(values[0], 7.0);
    std::free(block);
}

TEST(DetachedCall, ResultsComeBackWhenTheCallEnds) {
    const PollScope scope(neverStop);
    double out[2] = {0, 0}, in[2] = {5, 6};
    auto* block = static_cast<double*>(std::malloc(sizeof(double) * 2));
    double* const held = block;
    const int32_t local = MKL_Set_Num_Threads_Local(3);
    DetachedCall call(true);
    call.adopt(&block);
    double* o = call.copy(out, 2);
    double* i = call.copy(in, 2, false);
    ASSERT_NE(o, out);
    ASSERT_NE(i, in);
    int32_t threads = 0;
    int32_t* t = call.copy(&threads, 1);
    std::vector<double> vector(4, 1.0);
    double* elements = vector.data();
    call.adopt(&vector);
    EXPECT_TRUE(vector.empty()) << "the call's for its duration";
    EXPECT_EQ(call.runSteps([=] {
        o[0] = i[0] + i[1];
        i[0] = -1;
        block[0] = 9;
        elements[3] = 4;
        *t = MKL_Get_Max_Threads();
        return int32_t(5);
    }),
              5) << "the job's status";
    ASSERT_EQ(vector.size(), 4u);
    EXPECT_EQ(vector.data(), elements) << "a held vector comes back where it was";
    EXPECT_EQ(vector[3], 4.0);
    MKL_Set_Num_Threads_Local(local);
    EXPECT_EQ(out[0], 11.0);
    EXPECT_EQ(in[0], 5.0) << "a block not marked for copying back";
    EXPECT_EQ(block, held);
    EXPECT_EQ(block[0], 9.0);
    EXPECT_EQ(threads, 3) << "the call runs at the caller's thread count";
    std::free(block);
}

TEST(DetachedCall, AStopReturnsAtOnceAndTheCallFinishesOnItsOwn) {
    detachedWaitIdle(); // the ends of calls before this test
    const PollScope scope(alwaysStop);
    Gate gate;
    double out[2] = {1, 2};
    auto* block = static_cast<double*>(std::malloc(sizeof(double) * 1000));
    std::vector<double> held(1000, 0.0);
    int32_t rc = 0;
    {
        DetachedCall call(true);
        call.adopt(&block);
        double* h = held.data();
        call.adopt(&held);
        double* o = call.copy(out, 2);
        rc = call.run([=, &gate] {
            gate.wait();
            o[0] = 99;
            for (int k = 0; k < 1000; ++k) block[k] = h[k] = k;
        });
        EXPECT_EQ(detachedCallsRunning(), 1);
    }
    EXPECT_EQ(rc, LU_STOPPED);
    EXPECT_EQ(block, nullptr) << "the call frees the adopted block when it ends";
    EXPECT_TRUE(held.empty()) << "a held vector stays the call's";
    gate.release();
    detachedWaitIdle();
    EXPECT_EQ(detachedCallsRunning(), 0);
    EXPECT_EQ(out[0], 1.0) << "a stopped call's results never reach the caller";
}

// A call made on the thread of a detached call runs directly there on the outer call's blocks; a
// poll on that thread reports the outer call abandoned once its caller left at a stop.
TEST(DetachedCall, ACallInsideADetachedCallRunsDirectly) {
    detachedWaitIdle();
    const PollScope scope(neverStop);
    bool onCallThread = false, copied = true, abandonedBefore = true;
    uint64_t startedInside = 0;
    DetachedCall outer(true);
    const uint64_t started = detachedCallsStarted();
    EXPECT_EQ(outer.runSteps([&] {
        onCallThread = detachedOnCallThread();
        abandonedBefore = detachedCallAbandoned();
        double v = 1;
        DetachedCall inner(true);
        copied = inner.copy(&v, 1) != &v;
        inner.run([&v] { v = 2; });
        startedInside = detachedCallsStarted();
        return int32_t(v);
    }),
              2);
    EXPECT_TRUE(onCallThread);
    EXPECT_FALSE(abandonedBefore);
    EXPECT_FALSE(copied) << "the inner call works on the outer call's blocks";
    EXPECT_EQ(startedInside, started + 1) << "no thread of its own";
    EXPECT_FALSE(detachedOnCallThread());
}

TEST(DetachedCall, ACopyThatCannotBeMadeRefusesTheCall) {
    const PollScope scope(neverStop);
    const size_t previous = detachedInstallCopyLimit(2 * sizeof(double));
    double small[2] = {1, 2}, large[3] = {1, 2, 3};
    bool called = false;
    DetachedCall call(true);
    EXPECT_NE(call.copy(small, 2), nullptr);
    EXPECT_EQ(call.copy(large, 3), nullptr);
    EXPECT_EQ(call.run([&called] { called = true; }), LU_NO_MEMORY);
    EXPECT_FALSE(called);
    EXPECT_EQ(detachedCallsRunning(), 0);
    detachedInstallCopyLimit(previous);
}

} // namespace
