// Small code writers that the translators share: file and line marks, numeric literals, pi and
// the marker's 8-byte part. Not the operand records (codebuf.h).
#pragma once

#include <cstdint>

struct CompileSession;
struct Workspace;

constexpr double COMP_PI = 3.141592653589793;

int32_t codeEmitFileMark(CompileSession* cp, int32_t fileId, int32_t line, uint8_t** code);
int32_t codeEmitLineMark(CompileSession* cp, int32_t line, uint8_t** code);
// 1 when a number was read and written, 0 when the text is not a number, -1 when the buffer
// cannot grow.
int32_t exprEmitNumber(Workspace* ws, CompileSession* cp, const char** cursor, uint8_t** code);
// 1 when the text starts a numeric literal whose value as a 32-bit integer is 0.
int32_t exprIsZeroLiteral(Workspace* ws, const char* text);
uint8_t* codeEmitMarkerDouble(CompileSession* cp, uint8_t* pos, int32_t value);
uint8_t* codeEmitPi(CompileSession* cp, uint8_t* pos);
