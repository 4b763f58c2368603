// What the batch walk and the command loop share: finding a program file along src_path, the
// translator's temporary file, loading compiled files, and running the held program.
// Not the decisions of either caller (messages, exit codes).
#pragma once

#include <cstdint>

#include "engine/consoleapi.h"

struct WorkspaceHandle;
struct ProgramHandle;

constexpr const char* CONSOLE_COMPILED_EXT = ".ocg";
constexpr const char* CONSOLE_TRANS_PREFIX = "trans";

// true when the name's extension (from its last '.') is ".ocg", compared without case.
bool consoleIsCompiledName(const char* name);

// true when a file of that name exists and its extension names a source or compiled program;
// such a file is never taken as a log.
bool consoleIsProgramFile(const char* name);

// A new empty file "trans..." in the tmp_path folder; 0, or 1 with dest "" when none can be made.
int32_t consoleTransTempName(WorkspaceHandle* wh, char* dest, int32_t size);

// Translates the dataloop source into out: 0, or nonzero after the errors went to the error hook.
int32_t consoleTranslateFile(const char* out, const char* in);

// With the translator on, translates source into a new temporary file whose name goes into
// temp (size bytes); "" when the translator is off. false after the failure went to the error
// hook, with no temporary file left.
bool consoleTranslateIfOn(WorkspaceHandle* wh, const char* source, char* temp, int32_t size);

// Loads a compiled program file; null after the reason went to the error hook.
ProgramHandle* consoleLoadCompiled(WorkspaceHandle* wh, const char* path);

// Runs the held program and clears the stop request; the run's result.
int32_t consoleRunHeld();

// true for the results that end a run normally (0, END, STOP).
inline bool consoleRunSucceeded(int32_t r) { return r == 0 || r == ERR_PROGRAM_TERMINATED_END || r == ERR_PROGRAM_TERMINATED_STOP; }
