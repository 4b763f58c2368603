// Error reports: the run-time reporters and the two line writers.
// Not the formatted_error record (base/fmterror.h), the error-number table, the printf-style
// reporters (messages.h) or the error exit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/fmterror.h"

struct Workspace;
struct ExecState;

// The lines built by writeKernelMessage and writeKernelMessageToFile: a whole record (its message,
// detail and name with the words around them), so no line loses its end.
constexpr int32_t ERR_LINE_LEN = 2 * ERR_TEXT_LEN + ERR_NAME_LEN + 64;
constexpr int32_t ERR_FILE_LINE_LEN = ERR_LINE_LEN;
constexpr int32_t ERR_REPORTS_PER_COUNTER = 3; // later reports of one counter are dropped

// Run-time reporters. The position is the run's source-file id, current line, #srcfile text and
// #srcline line. All return -1. A counter shows at most ERR_REPORTS_PER_COUNTER reports.
int32_t vmReportError(ExecState* exec, const char* fileName, int32_t error, const char* detail,
                      int32_t quote, int32_t fileId, int32_t line, const char* srcFile,
                      int32_t srcLine, int32_t* counter, int32_t kind);
int32_t vmRaiseError(ExecState* exec, const char* fileName, int32_t error, const char* detail,
                     int32_t fileId, int32_t line, const char* srcFile, int32_t srcLine,
                     int32_t* counter);
int32_t vmRaiseWarning(ExecState* exec, const char* fileName, int32_t error, const char* detail,
                       int32_t fileId, int32_t line, const char* srcFile, int32_t srcLine,
                       int32_t* counter);
// A state valid code cannot produce; no counter.
int32_t vmInternalError(Workspace* ws, int32_t code);

// Codes of vmInternalError ("Internal executer error N"); not error numbers.
constexpr int32_t VM_INTERNAL_UNKNOWN_OPERAND = 144;  // an operand code the stack push does not know
constexpr int32_t VM_INTERNAL_OUTPUT_STATEMENT = 175; // an output statement of unknown kind
constexpr int32_t VM_INTERNAL_DLIB_MODE = 190;        // a library-load mode outside the table
constexpr int32_t VM_INTERNAL_REFERENCE_KIND = 202;   // a reference of unknown kind
constexpr int32_t VM_INTERNAL_NO_DIMENSIONS = 204;    // an index list without dimensions or a damaged list
constexpr int32_t VM_INTERNAL_MASSIGN = 299;          // multiple assignment: a non-target without surplus cells

// Line writers: build the line, append it to the error file, then pass the line to the
// error-output hook and the record to the formatted-error hook. Both terminate the record's
// three texts at their last byte first. textLine, when not 0, is the line within program text of
// a record without file and line: the hook's record carries it, the written line does not.
void writeKernelMessage(Workspace* ws, formatted_error* report, int32_t textLine = 0);
void writeKernelMessageToFile(const char* path, formatted_error* report, int32_t textLine = 0);
// The line writeKernelMessage builds for a record, into buf of size bytes (cut to fit); the
// line of a report without a file name (a line within program text) is not written.
void errWorkspaceLine(char* buf, size_t size, const formatted_error* report);

// The reports of kind ERR_KIND_ERROR the two line writers have made in this process, on every
// thread: a batch run that made one has failed, whatever the program did next.
uint64_t errErrorReports();

// Appends text to a file with one write; a file that cannot be opened is skipped.
void errAppendToFile(const char* path, const char* text);

// Copies src into dst of size bytes, cut so that dst stays terminated; null src gives "".
void errCopyBounded(char* dst, size_t size, const char* src);
