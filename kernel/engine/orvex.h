// The embedding interface: what a host program (desktop, console, package tool) calls.
// Not the interpreter's internal services; those live in the engine's other headers.
#pragma once

#include <cstdint>
#include <cstdio>

#include <pthread.h>

#include "engine/threadslots.h"

struct WorkspaceHandle;
struct ProgramHandle;
struct formatted_error;

constexpr int32_t ORVEX_ERROR_TEXT_LEN = 120;  // buffer of ORVEX_ErrorText
constexpr int32_t ORVEX_PATH_LEN = 1024;       // buffers of the path and name getters
constexpr int32_t ORVEX_HOMEVAR_LEN = 128;     // buffer of ORVEX_GetHomeVarName

extern "C" {

// Set-up and hooks.
int32_t ORVEX_GlobalInit(void);
int32_t ORVEX_GlobalFree(void);
void ORVEX_SetOutputHook(OutputHook hook);
void ORVEX_SetFlushOutputHook(FlushHook hook);
void ORVEX_SetErrorOutputHook(OutputHook hook);
void ORVEX_SetFmtErrorOutputHook(FormattedErrorHook hook);
void ORVEX_SetInputStringHook(InputStringHook hook);
void ORVEX_SetInputCheckHook(InputCharHook hook);
void ORVEX_SetInputCharHook(InputCharHook hook);
void ORVEX_SetInputCharWaitHook(InputCharHook hook);
void ORVEX_SetCursorPositionHook(CursorHook hook);
OutputHook ORVEX_GetOutputHook(void);
OutputHook ORVEX_GetErrorOutputHook(void);
FormattedErrorHook ORVEX_GetFmtErrorOutputHook(void);
void ORVEX_WriteOutput(const char* text);
void ORVEX_WriteError(const char* text);
int32_t ORVEX_GetInputString(char* buffer, int32_t size);

// Home folder and names.
int32_t ORVEX_SetHome(const char* name);
char* ORVEX_GetHome(char* buffer);
int32_t ORVEX_SetHomeVarName(const char* name);
char* ORVEX_GetHomeVarName(char* buffer);
void ORVEX_SetWorkspaceName(WorkspaceHandle* wh, const char* name);
char* ORVEX_GetWorkspaceName(WorkspaceHandle* wh, char* buffer);

// Small entry points.
double ORVEX_MissingValue(void);
int32_t ORVEX_IsMissing(double x);
int32_t ORVEX_MakeFullPath(char* path);
void* ORVEX_Malloc(size_t size);
void* ORVEX_Realloc(void* block, size_t size);
void ORVEX_Exit(int32_t status);

// Engine log and error numbers.
char* ORVEX_ErrorText(char* buffer, int32_t errnum);
int32_t ORVEX_SetError(int32_t errnum);
int32_t ORVEX_GetError(void);
int32_t ORVEX_SetLogFile(const char* name, const char* mode);
char* ORVEX_GetLogFile(char* buffer);
void ORVEX_SetLogStream(FILE* stream);
FILE* ORVEX_GetLogStream(void);

// Program handles' executor choice.
void ORVEX_SetAltExecutor(ProgramHandle* ph);
void ORVEX_ClearAltExecutor(ProgramHandle* ph);

// Interrupts and stop requests. The handle forms return 0, or 495/496 for a bad handle.
void ORVEX_StopAll(void);
void ORVEX_ClearStopAll(void);
int32_t ORVEX_StopWorkspace(WorkspaceHandle* wh);
int32_t ORVEX_ClearStopWorkspace(WorkspaceHandle* wh, int32_t clearPending);
int32_t ORVEX_StopProgram(ProgramHandle* ph);
int32_t ORVEX_ClearStopProgram(ProgramHandle* ph, int32_t clearPending);
int64_t ORVEX_InterruptThread(pthread_t thread);
int32_t ORVEX_CheckInterrupt(WorkspaceHandle* wh, ProgramHandle* ph, pthread_t thread);

// Initialisation and shutdown.
int32_t ORVEX_Initialize(void);
void ORVEX_Shutdown(void);
int32_t ORVEX_GetKernelInfo(char* answer, const char* key);

// Workspaces.
WorkspaceHandle* ORVEX_CreateWorkspace(const char* name);
void ORVEX_FreeWorkspace(WorkspaceHandle* wh);

} // extern "C"
