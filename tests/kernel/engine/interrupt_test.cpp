// Stop requests, run stop codes and the interrupt list.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "base/errortable.h"
#include "engine/engineinit.h"
#include "state/execstate.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "engine/orvex.h"
#include "fake_handles.h"

namespace {
// Interrupt state starts and ends clear; the engine counts as initialised.
struct InterruptFixture : ::testing::Test {
    int32_t savedInit = 0;
    void SetUp() override {
        savedInit = engEngineInitialized.exchange(1);
        engClearInterruptList();
        ORVEX_ClearStopAll();
    }
    void TearDown() override {
        engClearInterruptList();
        ORVEX_ClearStopAll();
        engEngineInitialized.store(savedInit);
    }
};

// The list only compares thread numbers, so made-up numbers serve as other threads.
pthread_t fakeThread(unsigned long n) { return static_cast<pthread_t>(n); }
} // namespace

TEST_F(InterruptFixture, CheckOrderStopAllWorkspaceProgramStopCodeThread) {
    FakeWorkspace ws;
    FakeProgram prog(&ws.handle);
    int32_t stopCode = 0;
    ExecState* state = new ExecState{};
    state->stopCode = &stopCode;
    pthread_t self = pthread_self();

    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), 0);
    ASSERT_EQ(ORVEX_InterruptThread(self), 0);
    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), ENG_INTR_THREAD);
    engSetStopCode(state, ENG_STOP_STOP);
    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), ENG_STOP_STOP);
    ORVEX_StopProgram(&prog.handle);
    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), ENG_INTR_PROGRAM);
    ORVEX_StopWorkspace(&ws.handle);
    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), ENG_INTR_WORKSPACE);
    ORVEX_StopAll();
    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), ENG_INTR_STOP_ALL);
    // The requests are not consumed by the check.
    EXPECT_EQ(engCheckInterrupt(&ws.body, &prog.body, state, self), ENG_INTR_STOP_ALL);

    ORVEX_ClearStopWorkspace(&ws.handle, 1);
    ORVEX_ClearStopProgram(&prog.handle, 1);
    delete state;
}

TEST_F(InterruptFixture, StopWorkspaceConcernsOnlyThatWorkspace) {
    FakeWorkspace a, b;
    ORVEX_StopWorkspace(&a.handle);
    EXPECT_NE(engInterruptFlag(), 0); // process-wide: every run makes the full check
    EXPECT_EQ(engCheckInterrupt(&b.body, nullptr, nullptr, pthread_self()), 0);
    EXPECT_EQ(engCheckInterrupt(&a.body, nullptr, nullptr, pthread_self()), ENG_INTR_WORKSPACE);
    ORVEX_ClearStopWorkspace(&a.handle, 1);
    EXPECT_EQ(engInterruptFlag(), 0);
}

TEST_F(InterruptFixture, PendingFlagRecomputedFromRequestsStillSet) {
    FakeWorkspace ws;
    FakeProgram prog(&ws.handle);
    struct Step {
        const char* what;
        void (*act)(FakeWorkspace&, FakeProgram&);
        int32_t pendingAfter;
    };
    const Step steps[] = {
        {"stop workspace", [](FakeWorkspace& w, FakeProgram&) { ORVEX_StopWorkspace(&w.handle); }, 1},
        {"stop all", [](FakeWorkspace&, FakeProgram&) { ORVEX_StopAll(); }, 1},
        {"clear stop all keeps the workspace request", [](FakeWorkspace&, FakeProgram&) { ORVEX_ClearStopAll(); }, 1},
        {"stop program", [](FakeWorkspace&, FakeProgram& p) { ORVEX_StopProgram(&p.handle); }, 1},
        {"clear workspace keeps the program request",
         [](FakeWorkspace& w, FakeProgram&) { ORVEX_ClearStopWorkspace(&w.handle, 1); }, 1},
        {"clear program", [](FakeWorkspace&, FakeProgram& p) { ORVEX_ClearStopProgram(&p.handle, 1); }, 0},
    };
    for (const Step& s : steps) {
        s.act(ws, prog);
        EXPECT_EQ(engInterruptFlag(), s.pendingAfter) << s.what;
    }
}

TEST_F(InterruptFixture, ListEdgeCases) {
    pthread_t a = fakeThread(0x1001);
    pthread_t self = pthread_self();
    EXPECT_EQ(engClearThreadInterrupt(a), 0);            // empty list
    EXPECT_EQ(engInterruptListFind(pthread_t()), 0);

    EXPECT_EQ(ORVEX_InterruptThread(a), 0);
    int64_t first = engInterruptListFind(a);
    EXPECT_GT(first, 0);
    EXPECT_EQ(ORVEX_InterruptThread(a), first);          // second time: the existing entry's time
    EXPECT_EQ(engClearThreadInterrupt(self), 1);         // no entry in a non-empty list

    // Every new entry sets the pending flag, also when the list was not empty.
    engIntrPending.store(0);
    EXPECT_EQ(ORVEX_InterruptThread(self), 0);
    EXPECT_EQ(engInterruptFlag(), 1);
    EXPECT_EQ(engInterruptListFind(pthread_t()), 2);

    EXPECT_EQ(engClearThreadInterrupt(a), 0);            // first entry removed
    EXPECT_GT(engInterruptListFind(self), 0);
    EXPECT_EQ(engInterruptFlag(), 1);
    EXPECT_EQ(engClearThreadInterrupt(self), 0);         // last entry removed: flag recomputed
    EXPECT_EQ(engInterruptFlag(), 0);
    EXPECT_EQ(engInterruptListFind(pthread_t()), 0);
}

TEST_F(InterruptFixture, RemovingLastEntryKeepsPendingWhileStopAllIsSet) {
    ORVEX_StopAll();
    ASSERT_EQ(ORVEX_InterruptThread(pthread_self()), 0);
    EXPECT_EQ(engClearThreadInterrupt(pthread_self()), 0);
    EXPECT_EQ(engInterruptFlag(), 1); // a Stop is never lost by clearing another request
    EXPECT_EQ(engStopAllRequested(), 1);
}

TEST_F(InterruptFixture, MiddleEntryRemovalKeepsNeighbours) {
    pthread_t a = fakeThread(0x1001), b = fakeThread(0x1002), self = pthread_self();
    ASSERT_EQ(ORVEX_InterruptThread(a), 0);
    ASSERT_EQ(ORVEX_InterruptThread(self), 0);
    ASSERT_EQ(ORVEX_InterruptThread(b), 0);
    EXPECT_EQ(engClearThreadInterrupt(self), 0);
    EXPECT_EQ(engInterruptListFind(pthread_t()), 2);
    EXPECT_GT(engInterruptListFind(a), 0);
    EXPECT_GT(engInterruptListFind(b), 0);
    EXPECT_EQ(engClearThreadInterrupt(pthread_t()), 0); // null thread: every entry
    EXPECT_EQ(engInterruptListFind(pthread_t()), 0);
}

TEST_F(InterruptFixture, NotInitialisedRefusesThreadEntry) {
    engEngineInitialized.store(0);
    EXPECT_EQ(ORVEX_InterruptThread(pthread_self()), -2);
    EXPECT_EQ(engInterruptListFind(pthread_t()), 0);
}

TEST_F(InterruptFixture, StopCodeAndPendingTest) {
    int32_t code = 0;
    ExecState* state = new ExecState{};
    state->stopCode = &code;
    EXPECT_EQ(engInterruptPending(state), 0);
    engSetStopCode(state, ENG_STOP_END);
    EXPECT_EQ(engGetStopCode(state), ENG_STOP_END);
    EXPECT_NE(engInterruptPending(state), 0);
    engClearStopCode(state);
    EXPECT_EQ(engInterruptPending(state), 0);
    ORVEX_StopAll();
    engSetStopCode(state, ENG_STOP_STOP);
    EXPECT_EQ(engCheckInterrupt(nullptr, nullptr, state, pthread_self()), ENG_INTR_STOP_ALL);
    delete state;
}

TEST_F(InterruptFixture, StopRequestsCheckTheirHandles) {
    FakeWorkspace ws;
    WorkspaceHandle foreign{}; // never registered
    ORVEX_SetError(0);
    EXPECT_EQ(ORVEX_StopWorkspace(&foreign), 495);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    EXPECT_EQ(ORVEX_ClearStopWorkspace(nullptr, 1), 495);
    EXPECT_EQ(ORVEX_StopProgram(reinterpret_cast<ProgramHandle*>(&ws.handle)), 496); // wrong kind
    EXPECT_EQ(ORVEX_ClearStopProgram(nullptr, 0), 496);
    EXPECT_EQ(engInterruptFlag(), 0);
}
