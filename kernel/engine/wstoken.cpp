// Held access to a workspace: a read or write token over its engine lock that outlives one call,
// one per thread. Not the calling pattern of single calls (handles.cpp).
#include <new>

#include "base/errortable.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"

namespace {
thread_local WorkspaceToken* heldToken = nullptr; // the calling thread's token

WorkspaceToken* lockWorkspace(WorkspaceHandle* wh, EngLockMode mode) {
    if (heldToken) {
        engRecordBadHandle(ERR_LOCK_VIOLATION);
        return nullptr;
    }
    auto* token = new (std::nothrow) WorkspaceToken{wh, mode};
    if (!token) {
        engSetError(ERR_NOMEM);
        return nullptr;
    }
    if (engWorkspaceEnter(wh, mode) != 0) { // 495 recorded
        delete token;
        return nullptr;
    }
    heldToken = token;
    return token;
}

int32_t unlockWorkspace(WorkspaceToken* token, EngLockMode mode) {
    if (!token || token != heldToken || token->mode != mode) {
        engRecordBadHandle(ERR_LOCK_VIOLATION);
        return ERR_LOCK_VIOLATION;
    }
    heldToken = nullptr;
    engWorkspaceLeave(token->wh);
    delete token;
    return 0;
}
} // namespace

const WorkspaceToken* engHeldToken() { return heldToken; }

bool engHoldsToken(const WorkspaceHandle* wh) { return heldToken && heldToken->wh == wh; }

extern "C" WorkspaceToken* ORVEX_WorkspaceLockRead(WorkspaceHandle* wh) {
    return lockWorkspace(wh, EngLockMode::Shared);
}

extern "C" WorkspaceToken* ORVEX_WorkspaceLockWrite(WorkspaceHandle* wh) {
    return lockWorkspace(wh, EngLockMode::Exclusive);
}

extern "C" int32_t ORVEX_WorkspaceUnlockRead(WorkspaceToken* token) {
    return unlockWorkspace(token, EngLockMode::Shared);
}

extern "C" int32_t ORVEX_WorkspaceUnlockWrite(WorkspaceToken* token) {
    return unlockWorkspace(token, EngLockMode::Exclusive);
}
