// The registry of live handles and the calling pattern of every interface function that
// takes a handle. Not the handles' bodies, which the workspace and program modules own.
#pragma once

#include <atomic>
#include <cstdint>

#include "state/workspace.h"

// SharedNoWait, ExclusiveNoWait: the mode where that needs no wait, else the enter fails at once
// with 217 (a host's GUI thread, which must never wait on an interpreter thread that may be
// waiting on it).
enum class EngLockMode { Shared, Exclusive, SharedNoWait, ExclusiveNoWait };

// A handle is registered from its creation until its free; only a registered handle of the
// right kind is ever locked, so a freed or foreign pointer is refused without touching it.
int32_t engHandleRegister(const void* handle, uint32_t kind, std::atomic<int32_t>* stopFlag);
// Marks the handle dead (no new users) and waits until its current users have left.
void engHandleRetire(const void* handle);
// Pins a live handle of the kind so that it stays allocated until engHandleUnpin.
bool engHandlePin(const void* handle, uint32_t kind);
void engHandleUnpin(const void* handle);
// Whether any live handle has its stop request set; caller holds interruptMutex.
bool engHandleAnyStopSet();

// Records a failure of the calling pattern (a bad handle, a refused lock): last error and one
// log line without a text.
void engRecordBadHandle(int32_t errnum);

// The held access of ORVEX_WorkspaceLockRead/Write: the calling thread's token, or null.
struct WorkspaceToken {
    WorkspaceHandle* wh;
    EngLockMode mode;
};
const WorkspaceToken* engHeldToken();
// Whether the calling thread holds a token on wh.
bool engHoldsToken(const WorkspaceHandle* wh);

// The calling pattern on a workspace handle: 0 with the lock held, or 495 recorded
// (last error and one log line) with nothing held. Under the thread's token on wh the lock is
// taken again in the token's mode; an exclusive request under a read token is refused (217).
int32_t engWorkspaceEnter(WorkspaceHandle* wh, EngLockMode mode);
void engWorkspaceLeave(WorkspaceHandle* wh);
// The same, with *busy (when given) 1 where a SharedNoWait enter found the workspace taken, else 0.
int32_t engWorkspaceEnterBusy(WorkspaceHandle* wh, EngLockMode mode, int32_t* busy);

// The calling pattern on a program handle and then its workspace handle: 0 with both locks
// held, or 496 / 495 recorded with nothing held; 217 while the thread holds a workspace token
// (a program's lock is always taken before its workspace's).
int32_t engProgramEnter(ProgramHandle* ph, EngLockMode programMode, EngLockMode workspaceMode);
// As engProgramEnter, the workspace locked shared when the program may not assign globals and
// exclusively otherwise (the mode of runs).
int32_t engProgramEnterRun(ProgramHandle* ph, EngLockMode programMode);
int32_t engProgramEnterAlone(ProgramHandle* ph, EngLockMode mode); // the program handle only
void engProgramLeave(ProgramHandle* ph);       // releases both
void engProgramLeaveAlone(ProgramHandle* ph);
