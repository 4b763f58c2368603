// Translators of the open and create statements, and the file-name reader and operand writer
// that output, comlog and use share. Not the run-time handlers of the data-file subsystem.
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t DATASET_NAME_BUF = 256; // names of open and create, extension included

// Modes and flags of the words after OPENF and CREATF.
constexpr int32_t OPEN_MODE_READ = 0, OPEN_MODE_APPEND = 1, OPEN_MODE_UPDATE = 2;
constexpr int32_t CREATE_USING = 1, CREATE_WITH = 2, CREATE_COMPLEX = 4;
constexpr int32_t HANDLE_CLOSE_VALUE = 100; // INTSCAL after the handle target

int32_t transOpen(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);
int32_t transCreate(CompileSession* cp, const char** cursor, uint8_t** code, int32_t fileId, int32_t line);

// A double-quoted or bare file name into dest (size bytes: at most 1,000 characters, or size - 1
// when smaller). 1, or 0 after error 13.
int32_t transReadFileName(CompileSession* cp, const char** cursor, char* dest, int32_t size, int32_t fileId,
                          int32_t line);
// kind STRCON_ORVEX: the name as a string constant; any other kind: the variable operand with ref.
// 1, or 0 when the code buffer cannot grow.
int32_t codeEmitFileNameOperand(CompileSession* cp, uint8_t** code, int32_t kind, int64_t ref, const char* name,
                                int32_t fileId, int32_t line);
