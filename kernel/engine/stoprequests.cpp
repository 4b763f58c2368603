// The stop requests of the embedding interface: all, workspace, program, thread.
// Not the stop codes and the interrupt list they set (state/interrupts.h).
#include "state/interrupts.h"

#include <atomic>
#include <mutex>

#include "base/errortable.h"
#include "engine/engineinit.h"
#include "engine/handles.h"
#include "engine/orvex.h"
#include "base/globallocks.h"
#include "base/stoppoll.h"
#include "state/workspace.h"

extern "C" void ORVEX_StopAll(void) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    engStopAll.store(1);
    engIntrPending.store(1);
    baseWakeStopWaiters();
}

extern "C" int32_t ORVEX_StopAllFromSignal(void) {
    static_assert(std::atomic<int32_t>::is_always_lock_free);
    const int32_t pending = engStopAll.exchange(1) != 0 ? 1 : 0; // no lock: the handler may interrupt its holder
    engIntrPending.store(1);
    baseWakeStopWaiters();
    return pending;
}

extern "C" void ORVEX_ClearStopAll(void) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    engStopAll.store(0);
    engRecomputePending();
}

namespace {
// Sets or clears the stop flag of a workspace or program; a set flag is pending at once, a cleared
// one leaves the pending flag to the caller's choice. 0, or the handle's error number.
template <class Handle>
int32_t setHandleStop(Handle* h, uint32_t magic, int32_t badHandle, bool stop, int32_t clearPending) {
    if (!engHandlePin(h, magic)) {
        engRecordBadHandle(badHandle);
        return badHandle;
    }
    {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        h->body->stopFlag.store(stop ? 1 : 0);
        if (stop) engIntrPending.store(1);
        else if (clearPending) engRecomputePending();
    }
    engHandleUnpin(h);
    if (stop) baseWakeStopWaiters();
    return 0;
}
} // namespace

extern "C" int32_t ORVEX_StopWorkspace(WorkspaceHandle* wh) {
    return setHandleStop(wh, WS_HANDLE_MAGIC, ERR_WORKSPACE_INACTIVE_CORRUPT, true, 0);
}

extern "C" int32_t ORVEX_ClearStopWorkspace(WorkspaceHandle* wh, int32_t clearPending) {
    return setHandleStop(wh, WS_HANDLE_MAGIC, ERR_WORKSPACE_INACTIVE_CORRUPT, false, clearPending);
}

extern "C" int32_t ORVEX_StopProgram(ProgramHandle* ph) {
    return setHandleStop(ph, PROG_HANDLE_MAGIC, ERR_PROGRAM_INACTIVE_CORRUPT, true, 0);
}

extern "C" int32_t ORVEX_ClearStopProgram(ProgramHandle* ph, int32_t clearPending) {
    return setHandleStop(ph, PROG_HANDLE_MAGIC, ERR_PROGRAM_INACTIVE_CORRUPT, false, clearPending);
}

extern "C" int64_t ORVEX_InterruptThread(pthread_t thread) {
    std::lock_guard<std::recursive_mutex> g(interruptMutex);
    if (!engEngineInitialized.load()) return -2;
    return engInterruptListAdd(thread);
}

extern "C" int32_t ORVEX_CheckInterrupt(WorkspaceHandle* wh, ProgramHandle* ph, pthread_t thread) {
    bool wsPinned = engHandlePin(wh, WS_HANDLE_MAGIC);
    bool progPinned = engHandlePin(ph, PROG_HANDLE_MAGIC);
    int32_t r = engCheckInterrupt(wsPinned ? wh->body : nullptr, progPinned ? ph->body : nullptr, nullptr, thread);
    if (progPinned) engHandleUnpin(ph);
    if (wsPinned) engHandleUnpin(wh);
    return r;
}
