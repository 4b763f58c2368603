// Live handles built by hand, for tests of the calling pattern and the stop requests.
#pragma once

#include "engine/handles.h"
#include "state/workspace.h"

// Pairs a value-initialised body with a live handle: the constructors set up lock, magic and body
// before registering the handle with its stop flag, and the destructors retire the handle before
// destroying its lock.
struct FakeWorkspace {
    WorkspaceBody body{};
    WorkspaceHandle handle{};
    FakeWorkspace() {
        engLockInit(&handle.lock);
        handle.magic = WS_HANDLE_MAGIC;
        handle.body = &body;
        engHandleRegister(&handle, WS_HANDLE_MAGIC, &body.stopFlag);
    }
    ~FakeWorkspace() {
        engHandleRetire(&handle);
        engLockDestroy(&handle.lock);
    }
};

struct FakeProgram {
    ProgramBody body{};
    ProgramHandle handle{};
    explicit FakeProgram(WorkspaceHandle* wh) {
        engLockInit(&handle.lock);
        handle.magic = PROG_HANDLE_MAGIC;
        handle.body = &body;
        // Only the pointer is kept; the destructor leaves the workspace handle alone.
        body.workspaceHandle = wh;
        engHandleRegister(&handle, PROG_HANDLE_MAGIC, &body.stopFlag);
    }
    ~FakeProgram() {
        engHandleRetire(&handle);
        engLockDestroy(&handle.lock);
    }
};
