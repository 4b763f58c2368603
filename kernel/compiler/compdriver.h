// The compile driver: one program, from a source file or program text, into the code words of
// its CompiledProgram. Not the translators, the preprocessor or the autoloader's choices.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/errortable.h"
#include "compiler/compsession.h"

struct CompiledProgram;
struct ProgramHandle;

// Statuses of compOpenSource.
constexpr int32_t SRC_OPEN_OK = 0;
constexpr int32_t SRC_OPEN_MISSING_MEMBER = 2;
constexpr int32_t SRC_OPEN_NOT_FOUND = 14;
constexpr int32_t SRC_OPEN_NO_MEMORY = 30;
constexpr int32_t SRC_OPEN_UNREADABLE = ERR_COULDNT_OPEN; // found, but a folder or not readable: errno says why
constexpr int32_t SRC_OPEN_INVALID_NAME = ERR_INVALID_FILENAME; // there, but its name holds characters no path may

// Kind 2 compiles the named file, kind 1 the text, into the handle's program, in a session of
// its own; 0 on success, else a failure count or 1. kept, when given, receives the session after
// the compile for a look at its tables (else it is freed).
int32_t compCompileProgram(ProgramHandle* ph, int32_t kind, const char* text, const char* fileName,
                           int32_t roCompile, int32_t roExisting, int32_t* interrupted,
                           CompileSessionPtr* kept = nullptr);
// SYSTEM_MEMORY and DEFAULT_MEMORY_CHUNK: 0 or the define error.
int32_t compDefineMemorySizes(CompileSession* cp);
int32_t compCreateNumericDefine(CompileSession* cp, const char* name, uint64_t value);
int32_t compCompileFile(ProgramHandle* ph, CompileSession* cp, const char* fileName);
int32_t compCompileText(ProgramHandle* ph, CompileSession* cp, const char* text);
int32_t compCompileEvalText(ProgramHandle* ph, CompileSession* cp, const char* text);
int32_t compCompileFileStatements(ProgramHandle* ph, CompileSession* cp, int32_t fileId, char* buf,
                                  FILE* file, int32_t* stmtLine, int32_t* currentLine, int32_t maxLen,
                                  uint8_t** code);
// Opens a source file by its name; with entry, name is an entry of the autoloader's table
// (symbol|origin, or #file|symbol|origin for a library member) and names the file to find. With
// anyName (the file a compile was given) a file that is there opens whatever characters its name
// holds; otherwise the name rule of the statements holds (SRC_OPEN_INVALID_NAME).
FILE* compOpenSource(CompileSession* cp, const char* name, int32_t* fileId, int32_t* status, bool entry,
                     bool anyName = false);
// After SRC_OPEN_UNREADABLE: "Couldn't open" with the name and the reason errno gives.
int32_t compFailUnreadable(CompileSession* cp, const char* name, int32_t fileId, int32_t line);
int32_t compCloseSource(CompileSession* cp, FILE* file, int32_t fileId);
int32_t compFinishChecks(CompileSession* cp, const char* fileName);
void compAbandonProc(CompileSession* cp, uint8_t** code);
// Frees the program's code buffer.
void compFreeProgram(CompiledProgram* cp);
