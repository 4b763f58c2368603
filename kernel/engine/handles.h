// The registry of live handles and the calling pattern of every interface function that
// takes a handle. Not the handles' bodies, which the workspace and program modules own.
#pragma once

#include <atomic>
#include <cstdint>

#include "state/workspace.h"

enum class EngLockMode { Shared, Exclusive };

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

// Records a bad handle: last error and one log line without a text.
void engRecordBadHandle(int32_t errnum);

// The calling pattern on a workspace handle: 0 with the lock held, or 495 recorded
// (last error and one log line) with nothing held.
int32_t engWorkspaceEnter(WorkspaceHandle* wh, EngLockMode mode);
void engWorkspaceLeave(WorkspaceHandle* wh);

// The calling pattern on a program handle and then its workspace handle: 0 with both locks
// held, or 496 / 495 recorded with nothing held.
int32_t engProgramEnter(ProgramHandle* ph, EngLockMode programMode, EngLockMode workspaceMode);
// As engProgramEnter, the workspace locked shared when the program may not assign globals and
// exclusively otherwise (the mode of runs).
int32_t engProgramEnterRun(ProgramHandle* ph, EngLockMode programMode);
int32_t engProgramEnterAlone(ProgramHandle* ph, EngLockMode mode); // the program handle only
void engProgramLeave(ProgramHandle* ph);       // releases both
void engProgramLeaveAlone(ProgramHandle* ph);
