// The calling pattern: a handle is checked against the registry before its lock is taken,
// so freed, foreign and wrong-kind handles give 495 / 496 and one log line, never a crash.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "state/program.h"
#include "base/errortable.h"
#include "engine/handles.h"
#include "engine/orvex.h"
#include "engine_test_env.h"
#include "fake_handles.h"

namespace {
size_t countOccurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}
} // namespace

TEST(Handles, BadWorkspaceHandlesGive495AndOneLogLine) {
    auto freed = std::make_unique<FakeWorkspace>();
    WorkspaceHandle* dangling = &freed->handle;
    freed.reset(); // retired and released: the pointer is never read again
    WorkspaceHandle foreign{};
    foreign.magic = WS_HANDLE_MAGIC; // looks right, was never created
    FakeWorkspace live;
    WorkspaceHandle* cases[] = {nullptr, dangling, &foreign,
                                reinterpret_cast<WorkspaceHandle*>(&live.body)};
    for (WorkspaceHandle* h : cases) {
        std::string before = readWholeFile(engineLogPath());
        ORVEX_SetError(0);
        EXPECT_EQ(engWorkspaceEnter(h, EngLockMode::Shared), 495);
        EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
        std::string added = readWholeFile(engineLogPath()).substr(before.size());
        EXPECT_EQ(countOccurrences(added, "0495 Workspace inactive or corrupt :\n"), 1u) << added;
    }
    EXPECT_EQ(engWorkspaceEnter(&live.handle, EngLockMode::Exclusive), 0);
    engWorkspaceLeave(&live.handle);
}

TEST(Handles, GoodProgramWithBadWorkspaceGives495) {
    auto ws = std::make_unique<FakeWorkspace>();
    FakeProgram prog(&ws->handle);
    ASSERT_EQ(engProgramEnter(&prog.handle, EngLockMode::Shared, EngLockMode::Exclusive), 0);
    engProgramLeave(&prog.handle);
    ws.reset();
    ORVEX_SetError(0);
    EXPECT_EQ(engProgramEnter(&prog.handle, EngLockMode::Shared, EngLockMode::Shared), 495);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    EXPECT_EQ(engLockCounts(&prog.handle.lock).readers, 0); // released again
    EXPECT_EQ(engProgramEnter(nullptr, EngLockMode::Shared, EngLockMode::Shared), 496);
}

TEST(Handles, AltExecutorNullDoesNothingBadGives496) {
    ORVEX_SetError(0);
    ORVEX_SetAltExecutor(nullptr);
    EXPECT_EQ(ORVEX_GetError(), 0);
    FakeWorkspace ws;
    FakeProgram prog(&ws.handle);
    CompiledProgram compiled{};
    prog.body.compiled = &compiled;
    ORVEX_SetAltExecutor(&prog.handle);
    EXPECT_EQ(compiled.altExecutor, 1);
    ORVEX_ClearAltExecutor(&prog.handle);
    EXPECT_EQ(compiled.altExecutor, 0);
    ORVEX_SetAltExecutor(reinterpret_cast<ProgramHandle*>(&ws.handle));
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_INACTIVE_CORRUPT);
}

TEST(Handles, RetireWaitsForCallsInsideThenRefusesNewOnes) {
    auto ws = std::make_unique<FakeWorkspace>();
    WorkspaceHandle* h = &ws->handle;
    ASSERT_EQ(engWorkspaceEnter(h, EngLockMode::Shared), 0);
    std::atomic<bool> retired{false};
    std::thread freer([&] {
        engHandleRetire(h);
        retired = true;
    });
    // Once retiring has begun no new user gets in.
    while (engHandlePin(h, WS_HANDLE_MAGIC)) {
        engHandleUnpin(h);
        std::this_thread::yield();
    }
    EXPECT_FALSE(retired.load());
    engWorkspaceLeave(h);
    freer.join();
    EXPECT_TRUE(retired.load());
    ws->handle.magic = PROG_HANDLE_FREED;
    EXPECT_EQ(engWorkspaceEnter(h, EngLockMode::Shared), 495);
}
