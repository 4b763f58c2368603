// The stop requests of the embedding interface: all, workspace, program, thread.
// Not the stop codes and the interrupt list they set (state/interrupts.h).
#include "state/interrupts.h"

#include <atomic>
#include <mutex>

#include "core/errortable.h"
#include "engine/engineinit.h"
#include "engine/handles.h"
#include "engine/orvex.h"
#include "state/globallocks.h"
#include "state/workspace.h"

// Raises and drops stop flags at three levels, engine-wide, workspace and program, and queues an
// interrupt for a single thread. A stop stores its own flag and then engIntrPending, both under
// interruptMutex, so a recompute under the same lock sees the two together. The handle forms pin
// the handle before they touch its body and unpin it once the mutex is released.
extern "C" void ORVEX_StopAll(void) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    engStopAll.store(1);
    engIntrPending.store(1);
}

extern "C" void ORVEX_ClearStopAll(void) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    engStopAll.store(0);
    // The pending mark is not simply zeroed, because a workspace or program stop may still be set.
    engRecomputePending();
}

extern "C" int32_t ORVEX_StopWorkspace(WorkspaceHandle* wh) {
    // A failed pin leaves nothing to unpin, so this path returns at once with the flags untouched.
    if (!engHandlePin(wh, WS_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return 495;
    }
    {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        wh->body->stopFlag.store(1);
        engIntrPending.store(1);
    }
    engHandleUnpin(wh);
    return 0;
}

extern "C" int32_t ORVEX_ClearStopWorkspace(WorkspaceHandle* wh, int32_t clearPending) {
    if (!engHandlePin(wh, WS_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return 495;
    }
    {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        wh->body->stopFlag.store(0);
        // With clearPending 0 the flag drops but engIntrPending stays as it was.
        if (clearPending) engRecomputePending();
    }
    engHandleUnpin(wh);
    return 0;
}

extern "C" int32_t ORVEX_StopProgram(ProgramHandle* ph) {
    if (!engHandlePin(ph, PROG_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_PROGRAM_INACTIVE_CORRUPT);
        return 496;
    }
    {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        ph->body->stopFlag.store(1);
        engIntrPending.store(1);
    }
    engHandleUnpin(ph);
    return 0;
}

extern "C" int32_t ORVEX_ClearStopProgram(ProgramHandle* ph, int32_t clearPending) {
    if (!engHandlePin(ph, PROG_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_PROGRAM_INACTIVE_CORRUPT);
        return 496;
    }
    {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        ph->body->stopFlag.store(0);
        if (clearPending) engRecomputePending();
    }
    engHandleUnpin(ph);
    return 0;
}

extern "C" int64_t ORVEX_InterruptThread(pthread_t thread) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    // Tested under the lock; before initialisation the list is left alone and the caller gets -2.
    if (!engEngineInitialized.load()) return -2;
    return engInterruptListAdd(thread);
}

extern "C" int32_t ORVEX_CheckInterrupt(WorkspaceHandle* wh, ProgramHandle* ph, pthread_t thread) {
    // Unlike the stop calls, a handle that can't be pinned is no error here: the check runs with a
    // null body in its place.
    bool wsPinned = engHandlePin(wh, WS_HANDLE_MAGIC);
    bool progPinned = engHandlePin(ph, PROG_HANDLE_MAGIC);
    int32_t r = engCheckInterrupt(wsPinned ? wh->body : nullptr, progPinned ? ph->body : nullptr, nullptr, thread);
    // Only what was pinned is unpinned, and only after the check has used the bodies.
    if (progPinned) engHandleUnpin(ph);
    if (wsPinned) engHandleUnpin(wh);
    return r;
}
