// Compile errors: the report of one error or warning with its file and line, at most three per
// compile. Not the run-time reporters of the executors.
#pragma once

#include <cstdint>

struct CompileSession;
struct SourceFileTable;

constexpr int32_t COMP_MESSAGES_MAX = 3;    // later messages of a compile are counted, not written
constexpr int32_t COMP_DETAIL_MAX = 2047;
constexpr int32_t COMP_FILENAME_MAX = 1023;

void compReportError(SourceFileTable* files, const char* errorFile, int32_t err, const char* detail,
                     int32_t fileId, int32_t line, const char* srcFileName, int32_t srcLine,
                     int32_t* counter, int32_t fileMode, int32_t kind);

// The same with the position data of the compiled program; no error is counted.
void compError(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line);
void compReportWarning(CompileSession* cp, int32_t err, const char* detail, int32_t fileId,
                       int32_t line);
// Counts an error and reports it; returns 0 (a translator's result after a reported error).
int32_t compFail(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line);
// compFail with a detail that carries its own quotes: written as it is.
int32_t compFailUnquoted(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line);
// "Internal compiler error %d" to the error file; returns 1.
int32_t compInternalError(const char* errorFile, int32_t number);
// The file name of a report at fileId (the current source name for 0) into dest.
char* compSourceName(const CompileSession* cp, int32_t fileId, char* dest, int32_t size);
