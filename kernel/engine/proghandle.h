// Program handles: creating them by compiling into a workspace, the nested compile of a running
// program, and freeing them. Not the runs (progrun.h) nor the compiler itself.
#pragma once

#include <cstdint>

#include "engine/handles.h"

struct WorkspaceHandle;
struct ProgramHandle;

constexpr int32_t PROG_NAME_LEN = 1024; // file-name buffer of a compile

// Fills a new handle's compiled program; 0 or an error number.
using ProgFill = int32_t (*)(ProgramHandle* ph, const void* arg, int32_t readOnly, int32_t noGlobalAssign);

// A new handle linked to the workspace and registered, its own lock free: 0, or 30 with nothing left.
int32_t progHandleCreate(WorkspaceHandle* wh, ProgramHandle** out);
// Frees a handle that no other thread can know yet (a failed creation).
void progHandleDiscard(ProgramHandle* ph);

// The creation of a handle under the workspace lock of the given mode, filled by fill; null with
// the last error set on failure.
ProgramHandle* engCreateProgram(WorkspaceHandle* wh, EngLockMode mode, ProgFill fill, const void* arg,
                                int32_t readOnly, int32_t noGlobalAssign);

// Compiles into a prepared handle under compileMutex: 0, 511 (failed) or 530 (interrupted).
int32_t engFileCompile(ProgramHandle* ph, const char* fileName, int32_t readOnly, int32_t noGlobalAssign);
int32_t engTextCompile(ProgramHandle* ph, const char* text, int32_t readOnly, int32_t noGlobalAssign);

// The compile of the run and library statements inside a running program: takes no lock.
// The nested load of the run statement: a compiled file into a new program of the workspace the
// running program holds locked already; null with the error recorded.
ProgramHandle* engNestedLoadCompiled(WorkspaceHandle* wh, const char* path);
ProgramHandle* engNestedFileCompile(WorkspaceHandle* wh, const char* fileName, int32_t readOnly,
                                    int32_t noGlobalAssign, const char* defsFile);

// The workspace name a compiled program file records (PROGFILE_NAME_LEN bytes): 0 or an error number.
int32_t engReadProgramFileHeader(const char* path, char* name);
