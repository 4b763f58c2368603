// The printer spool and the run's output file as the bottom of the interpreter writes to them (trace,
// traceback, the symbol listing, messages, the end of a program). The output subsystem registers the
// writers; the first call below runs its registration. Not the writers themselves (output/).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

struct OutputSinkOps {
    // The printer spool's writer: 0, 1 when the spool cannot be created, 2 when the printer cannot be opened.
    int32_t (*printerWrite)(Workspace* ws, ExecState* st, const char* text, int32_t field, int64_t len) = nullptr;
    // The output file's writer: 1, or 0 when a write fell short.
    int32_t (*fileWrite)(Workspace* ws, ExecState* st, int32_t handle, const char* text, int32_t field,
                         int64_t len) = nullptr;
    // Closes the output file: 1 (also with none open), or -1 after the report.
    int32_t (*fileClose)(Workspace* ws, ExecState* st) = nullptr;
};

// Enters the non-null writers of ops; called by the output subsystem's registration.
void outSinkRegister(const OutputSinkOps& ops);
// The registered writers' results; a negative length writes the whole terminated text.
int32_t outSinkPrinterWrite(Workspace* ws, ExecState* st, const char* text, int32_t field, int64_t len);
int32_t outSinkFileWrite(Workspace* ws, ExecState* st, int32_t handle, const char* text, int32_t field, int64_t len);
int32_t outSinkFileClose(Workspace* ws, ExecState* st);
