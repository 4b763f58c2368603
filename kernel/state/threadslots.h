// Per-thread interpreter slots: the last error number, the output, input and error hooks,
// and the run context that foreign callbacks read. Not the embedding interface that installs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/hooktypes.h"

struct formatted_error;
struct WorkspaceHandle;
struct ProgramBody;
struct ExecState;
struct CompiledProgram;
struct ValueCell;


struct EngineThreadSlots {
    int32_t lastError;
    OutputHook programOutput;
    OutputHook errorOutput;
    FormattedErrorHook formattedError;
    FlushHook flushOutput;
    InputStringHook inputString;
    InputCharHook inputChar;
    InputCharHook inputCharWait;
    InputCharHook inputCheck;
    CursorHook cursorPosition;
    // The run context of the last run on this thread, for foreign callbacks.
    WorkspaceHandle* workspace;
    ProgramBody* program;
    ExecState* state;
    CompiledProgram* compiled;
    const uint32_t* const* runPc; // the running loop's code pointer as its handlers see it
    ValueCell* stack;
    int32_t* top;
    void* foreign;
    int32_t taskDepth; // thread tasks running on this thread, one inside another when run in place
};

// The calling thread's slots.
EngineThreadSlots& engThreadSlots();

void engPutOutput(const char* text);
void engPutError(const char* text);
void engPutFormattedError(const formatted_error* report);
void engFlushOutput();
int engInputChar();
int engInputCharWait();
int engInputString(char* buffer, int size);
int engInputCheck();
int engCursorPosition();
int32_t engSetLastError(int32_t err);

// The dispatchers under their interface names.
inline void engPutFmtError(const formatted_error* report) { engPutFormattedError(report); }
inline int32_t engGetInputString(char* buffer, int32_t size) { return engInputString(buffer, size); }
inline int32_t engGetInputChar() { return engInputChar(); }
inline int32_t engGetInputCharWait() { return engInputCharWait(); }
inline uint32_t engGetCursorPosition() { return uint32_t(engCursorPosition()); }

// The default hooks that ORVEX_GlobalInit installs on its thread.
void engStdoutHook(const char* text);
void engStderrHook(const char* text);
int engStdinStringHook(char* buffer, int size);
