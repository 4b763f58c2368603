// The registry of live handles and the calling pattern: pin, lock, check the magic number,
// run the body, unlock, unpin. A bad handle is recorded only after every lock is released.
#include "engine/handles.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <unordered_map>

#include "state/enginelog.h"
#include "state/interrupts.h"
#include "base/errortable.h"
#include "engine/engineerror.h"
#include "engine/orvexhost.h"
#include "state/program.h"

namespace {
// One entry per registered handle address. Pins count the users between engHandlePin and
// engHandleUnpin; dead stops new pins while engHandleRetire waits for the count to reach 0. A null
// stopFlag means the handle has no stop request to test.
struct HandleEntry {
    uint32_t kind;
    bool dead;
    int32_t pins;
    std::atomic<int32_t>* stopFlag;
};

// Guards the table and the fields of its entries. It is held briefly for bookkeeping, not while a
// handle's own lock is awaited.
std::mutex registryMutex;
std::condition_variable registryIdle;
std::unordered_map<const void*, HandleEntry>& registry() {
    // Built on first use, so registering a handle during static initialization does not depend on
    // the order in which files are initialized.
    static auto* table = new std::unordered_map<const void*, HandleEntry>(); // outlives exit handlers
    return *table;
}


// False when a lock that must not wait was not free.
bool lockIn(EngineLock* lock, EngLockMode mode) {
    // The two NoWait modes can fail; the blocking modes return true once the lock is held.
    if (mode == EngLockMode::SharedNoWait) return engLockTryShared(lock);
    if (mode == EngLockMode::ExclusiveNoWait) return engLockTryExclusive(lock);
    if (mode == EngLockMode::Shared)
        engLockShared(lock);
    else
        engLockExclusive(lock);
    return true;
}
} // namespace

void engRecordBadHandle(int32_t errnum) {
    engSetError(errnum);
    mtengLog(errnum, nullptr);
}

int32_t engHandleRegister(const void* handle, uint32_t kind, std::atomic<int32_t>* stopFlag) {
    try {
        std::lock_guard<std::mutex> g(registryMutex);
        // Registering an address again replaces its entry and resets the pin count to 0, so an
        // address may be reused once its old handle has been retired.
        registry()[handle] = HandleEntry{kind, false, 0, stopFlag};
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return 0;
}

void engHandleRetire(const void* handle) {
    std::unique_lock<std::mutex> g(registryMutex);
    auto it = registry().find(handle);
    if (it == registry().end()) return;
    // Set before waiting, so the pin count can only fall from here on. The calling thread must not
    // hold a pin on this handle itself, or the wait never ends.
    it->second.dead = true;
    registryIdle.wait(g, [&] {
        // The wait gives up the mutex, and the entry may be erased meanwhile, so it is looked up
        // afresh instead of using the earlier iterator.
        auto e = registry().find(handle);
        return e == registry().end() || e->second.pins == 0;
    });
    registry().erase(handle);
}

bool engHandlePin(const void* handle, uint32_t kind) {
    if (!handle) return false;
    std::lock_guard<std::mutex> g(registryMutex);
    auto it = registry().find(handle);
    // A dead entry or one of another kind is refused without reading the memory behind the handle.
    if (it == registry().end() || it->second.dead || it->second.kind != kind) return false;
    ++it->second.pins;
    return true;
}

void engHandleUnpin(const void* handle) {
    std::lock_guard<std::mutex> g(registryMutex);
    auto it = registry().find(handle);
    if (it == registry().end()) return;
    // Waking is needed only for a dead entry. Retire sets dead under this same mutex before it
    // waits, so no wake-up is lost.
    if (--it->second.pins == 0 && it->second.dead) registryIdle.notify_all();
}

bool engHandleAnyStopSet() {
    // Taken while the caller holds interruptMutex, so code holding registryMutex must not go on to
    // take interruptMutex.
    std::lock_guard<std::mutex> g(registryMutex);
    for (const auto& [h, e] : registry())
        if (!e.dead && e.stopFlag && e.stopFlag->load(std::memory_order_relaxed) != 0) return true;
    return false;
}

namespace {
// Installed with the registry itself: a stop flag can be set only through a registered handle.
[[maybe_unused]] const bool anyStopTestInstalled = (engSetAnyStopTest(engHandleAnyStopSet), true);
} // namespace

namespace {
// The mode to take wh's lock in under the thread's token: the token's own when it is on wh and
// exclusive, else the asked one; false when an exclusive lock is asked under a read token.
bool modeUnderToken(const WorkspaceHandle* wh, EngLockMode* mode) {
    const WorkspaceToken* t = engHeldToken();
    if (!t || t->wh != wh) return true;
    // Under an exclusive token a Shared or SharedNoWait request becomes Exclusive. Under a read
    // token shared requests pass unchanged, while Exclusive and ExclusiveNoWait are refused.
    if (t->mode == EngLockMode::Exclusive) *mode = EngLockMode::Exclusive;
    const bool exclusive = *mode == EngLockMode::Exclusive || *mode == EngLockMode::ExclusiveNoWait;
    return !(t->mode == EngLockMode::Shared && exclusive);
}
} // namespace

int32_t engWorkspaceEnter(WorkspaceHandle* wh, EngLockMode mode) {
    // Compares the pointer with the token's without reading through it, as the handle has not been
    // pinned yet.
    if (!modeUnderToken(wh, &mode)) {
        engRecordBadHandle(ERR_LOCK_VIOLATION);
        return ERR_LOCK_VIOLATION;
    }
    // The pin must precede the lock, because the lock lives inside the handle and must stay
    // allocated while the thread waits on it.
    if (!engHandlePin(wh, WS_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return ERR_WORKSPACE_INACTIVE_CORRUPT;
    }
    if (!lockIn(&wh->lock, mode)) {
        engHandleUnpin(wh);
        // A busy workspace sets the last error but writes no log line, unlike the bad handle
        // paths.
        engSetError(ERR_LOCK_VIOLATION);
        return ERR_LOCK_VIOLATION;
    }
    // The magic number is read under the lock because it may have changed while this thread was
    // waiting.
    if (wh->magic != WS_HANDLE_MAGIC) {
        engLockRelease(&wh->lock);
        engHandleUnpin(wh);
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return ERR_WORKSPACE_INACTIVE_CORRUPT;
    }
    return 0;
}

int32_t engWorkspaceEnterBusy(WorkspaceHandle* wh, EngLockMode mode, int32_t* busy) {
    const int32_t entered = engWorkspaceEnter(wh, mode);
    const bool noWait = mode == EngLockMode::SharedNoWait || mode == EngLockMode::ExclusiveNoWait;
    // An exclusive request refused under a read token returns the same code, so the mode is tested
    // too: a plain Exclusive request never reports busy.
    if (busy) *busy = entered == ERR_LOCK_VIOLATION && noWait ? 1 : 0;
    return entered;
}

void engWorkspaceLeave(WorkspaceHandle* wh) {
    // The lock goes first. Once unpinned, the handle may be freed by a thread waiting in
    // engHandleRetire, and the lock with it.
    engLockRelease(&wh->lock);
    engHandleUnpin(wh);
}

int32_t engProgramEnterAlone(ProgramHandle* ph, EngLockMode mode) {
    // Any workspace token refuses the enter, even one on a workspace unrelated to this program.
    if (engHeldToken()) {
        engRecordBadHandle(ERR_LOCK_VIOLATION);
        return ERR_LOCK_VIOLATION;
    }
    if (!engHandlePin(ph, PROG_HANDLE_MAGIC)) {
        engRecordBadHandle(ERR_PROGRAM_INACTIVE_CORRUPT);
        return ERR_PROGRAM_INACTIVE_CORRUPT;
    }
    lockIn(&ph->lock, mode);
    if (ph->magic != PROG_HANDLE_MAGIC) {
        engLockRelease(&ph->lock);
        engHandleUnpin(ph);
        engRecordBadHandle(ERR_PROGRAM_INACTIVE_CORRUPT);
        return ERR_PROGRAM_INACTIVE_CORRUPT;
    }
    return 0;
}

void engProgramLeaveAlone(ProgramHandle* ph) {
    engLockRelease(&ph->lock);
    engHandleUnpin(ph);
}

namespace {
int32_t enterWorkspaceOf(ProgramHandle* ph, EngLockMode workspaceMode);
}

int32_t engProgramEnter(ProgramHandle* ph, EngLockMode programMode, EngLockMode workspaceMode) {
    int32_t rc = engProgramEnterAlone(ph, programMode);
    if (rc != 0) return rc;
    // On failure enterWorkspaceOf has already left the program handle, so its result is returned
    // as it is.
    return enterWorkspaceOf(ph, workspaceMode);
}

int32_t engProgramEnterRun(ProgramHandle* ph, EngLockMode programMode) {
    int32_t rc = engProgramEnterAlone(ph, programMode);
    if (rc != 0) return rc;
    // Read with the program lock held. Without a body or compiled code the workspace is taken
    // exclusively, the stricter choice.
    const CompiledProgram* cp = ph->body ? ph->body->compiled : nullptr;
    return enterWorkspaceOf(ph, cp && cp->roExisting ? EngLockMode::Shared : EngLockMode::Exclusive);
}

namespace {
// The second half of the program calling pattern: the program handle is held on entry.
int32_t enterWorkspaceOf(ProgramHandle* ph, EngLockMode workspaceMode) {
    // A program without a body yields a null workspace handle, which engHandlePin refuses, so it
    // ends as an inactive workspace error.
    WorkspaceHandle* wh = ph->body ? ph->body->workspaceHandle : nullptr;
    if (!engHandlePin(wh, WS_HANDLE_MAGIC)) {
        engProgramLeaveAlone(ph);
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return ERR_WORKSPACE_INACTIVE_CORRUPT;
    }
    lockIn(&wh->lock, workspaceMode);
    if (wh->magic != WS_HANDLE_MAGIC) {
        engWorkspaceLeave(wh);
        engProgramLeaveAlone(ph);
        engRecordBadHandle(ERR_WORKSPACE_INACTIVE_CORRUPT);
        return ERR_WORKSPACE_INACTIVE_CORRUPT;
    }
    return 0;
}
} // namespace

void engProgramLeave(ProgramHandle* ph) {
    // Fetched before anything is released, since the body may be read only while the program is
    // held.
    WorkspaceHandle* wh = ph->body->workspaceHandle;
    engWorkspaceLeave(wh);
    engProgramLeaveAlone(ph);
}

extern "C" void ORVEX_SetAltExecutor(ProgramHandle* ph) {
    // A null handle is ignored silently, whereas a non-null bad one is recorded by the enter.
    if (!ph || engProgramEnterAlone(ph, EngLockMode::Exclusive) != 0) return;
    if (ph->body->compiled) ph->body->compiled->altExecutor = 1;
    engProgramLeaveAlone(ph);
}

extern "C" void ORVEX_ClearAltExecutor(ProgramHandle* ph) {
    if (!ph || engProgramEnterAlone(ph, EngLockMode::Exclusive) != 0) return;
    if (ph->body->compiled) ph->body->compiled->altExecutor = 0;
    engProgramLeaveAlone(ph);
}
