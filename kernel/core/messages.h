// Printf-style reporters, the error log, the engine-log formatter and the output hook wrappers.
// Not the record writers themselves (errors.h).
#pragma once

#include <cstdint>

#include "base/errortable.h"

#ifndef ORVEX_PRINTF
#define ORVEX_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

struct Workspace;
struct ExecState;

constexpr int32_t ERRLOG_BUFFER_LEN = 2048; // error_log expands into this many bytes
constexpr int32_t ENGLOG_TEXT_MAX = 3999;   // longest text engLogf sends to the engine log

// Error of kind 0 without number: "error : " and the text.
void reportErrorf(Workspace* ws, const char* fmt, ...) ORVEX_PRINTF(2, 3);
// Information: the text and a line end.
void reportMessagef(Workspace* ws, const char* fmt, ...) ORVEX_PRINTF(2, 3);
// The warning of a writer whose write failed while its status went to the program, which goes on:
// the built-in (by its opcode), the file and the reason, err an errno value (0 when none is known); a file that
// is no regular file is named as what it is.
void reportWriteFailure(Workspace* ws, int32_t opcode, const char* file, int err);
// The message of a writer that another program's write of the same file kept waiting past its
// wait: the built-in, what could not be done ("write", "open") and the file.
constexpr const char* FILE_BUSY_TEXT = "Error in '%s': could not %s file '%s': it is being written by another program\n";
// The message of a second handle for writing that would append beside the program's own handle
// of the same file: the built-in, the file, what the new handle was for and what the open one is
// for ("appending", "updating").
constexpr const char* FILE_OPEN_HERE_TEXT =
    "Error in '%s': cannot open file '%s' for %s: this program has it open for %s\n";
// A record of the given kind without number, written to path with the file layout.
void reportErrorToFile(const char* path, int32_t kind, const char* fmt, ...) ORVEX_PRINTF(3, 4);
// A record from its parts (null texts stay empty), written to path with the file layout.
void reportMessageToFile(const char* path, const char* message, const char* detail,
                         const char* name, int32_t line, int32_t kind, int32_t errnum);
// The text unchanged to the error file and the error-output hook; an overlong text writes
// nothing and logs error 502 to the engine log.
void error_log(Workspace* ws, const char* fmt, ...) ORVEX_PRINTF(2, 3);
// The text to the engine log with error number 0.
void engLogf(const char* fmt, ...) ORVEX_PRINTF(1, 2);

// Hook wrappers.
int32_t writeOutputText(const char* text);  // program output; 1
int32_t writeErrorText(const char* text);   // error output; 1
int32_t flushOutput(int32_t unused);        // output flush; 0

// Formats up to OUTF_LEN - 1 bytes to the program output, when the workspace has the screen on.
constexpr int32_t OUTF_LEN = 1024;
int32_t outf(Workspace* ws, ExecState* state, const char* format, ...) ORVEX_PRINTF(3, 4);
