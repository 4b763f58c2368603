// Procedure and keyword definitions: the proc/keyword header, endp, the body buffer and the fn
// wrapper that keeps a procedure's state around a function definition.
// Not the locals report (localsreport.h), the local statement or the fn translator (fndef.h).
#pragma once

#include <cstdint>

struct CompileSession;

constexpr int32_t PROC_MAX_ARGS = 1023;   // the argument and return fields have 10 bits
constexpr int32_t PROC_HEADER_WORDS = 8;

// opcode CALLPROC (`proc`) or CALLKEY (`keyword`); 1 when accepted (the code pointer then points
// into the body buffer), else 0.
int32_t transProcHeader(CompileSession* cp, const char** cursor, uint8_t** code, int32_t opcode, int32_t fileId,
                        int32_t line);
// 1 (the code pointer is back in the outer buffer), 0 after an error, -1 when memory ran out.
int32_t transEndp(CompileSession* cp, uint8_t** code, int32_t fileId, int32_t line);
// The fn statement: 0 in a read-only compile, else transFnDefinition's result (-1 for any negative).
int32_t transFnStatement(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
// The argument count of the list at p (after the name), -1 after error 8 or 71; *varargs for `...`.
int32_t procCountArgs(CompileSession* cp, const char* p, int32_t* varargs, int32_t fileId, int32_t line);
// Enters the arguments into the locals table; 1, or 0 after an error.
int32_t procParseArgs(CompileSession* cp, const char** cursor, int32_t fileId, int32_t line);
// Gives up the procedure being compiled: the outer buffer and its labels come back, the body and
// the procedure's tables are freed. *code (when given) returns to the resume position.
void procAbandon(CompileSession* cp, uint8_t** code);
// The definition index of a structure type by name (without case), -1 when there is none.
int32_t procStructDefIndex(const CompileSession* cp, const char* name);
