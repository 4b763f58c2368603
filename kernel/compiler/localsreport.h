// The locals report of a procedure (compiler_trace symbol mode, or a body with `local *`) and the
// sorted reference lists it reads. Not the procedure translator itself.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t REPORT_WRAP_COLUMN = 40;   // name lists continue on a new line from here
constexpr int32_t REPORT_REF_WRAP = 68;      // reference lines continue from here
constexpr int32_t REPORT_REF_INDENT = 51;

// Kinds of a local reference line beside the local's type code.
constexpr int32_t REF_KIND_LABEL_DEF = 1;
constexpr int32_t REF_KIND_LABEL_USE = 2;

// The head written at a proc or keyword statement.
void procReportHead(CompileSession* cp, int32_t keyword, int32_t args, int32_t returns, int32_t fileId,
                    int32_t line);
// The report at endp; the locals table is left unchanged.
void procLocalsReport(CompileSession* cp);
// The two reference sections, as text.
void procReportGlobalRefs(CompileSession* cp, char** text);
void procReportLocalRefs(CompileSession* cp, char** text);

// One reference line into the procedure's sorted list files; 0, or 1 after error 295.
int32_t compGlobalsListAdd(CompileSession* cp, const char* name, int32_t line, int32_t fileId);
int32_t compLocalsListAdd(CompileSession* cp, const char* name, int32_t line, int32_t kind, int32_t fileId);
