// The composed report of a failing built-in: its name, the offending argument's position and an
// optional text. Not the stack release that precedes it in the built-ins' error exit.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

struct ExecState;
struct ValueCell;

constexpr size_t VM_INTRINSIC_TEXT_LEN = 1024; // composed text, fitted in 1023 characters

// "st", "nd", "rd" or "th" for a 1-based position (11th, 12th, 13th, 21st, 111th).
const char* vmOrdinalSuffix(int32_t k);

// 1-based position among the n arguments of the call of the cell at index cell - stack; the
// last argument is the top cell.
int32_t vmIntrinsicArgPosition(const ValueCell* stack, const ValueCell* cell, int32_t top, int32_t n);

// Composes ": name" (": OPC(n)" for an opcode without name; nothing for opcode 0), then
// " : kth input" when hasArg, then " : " and the expanded format when one is given; a text too long
// for buf keeps its start and its end (kstrCopyFitted).
void vmComposeIntrinsicText(char* buf, size_t size, int32_t opcode, const char* opName,
                            bool hasArg, int32_t argPos, const char* fmt, va_list ap);

// Reports error with the composed text as an unquoted detail at the run's position with the run's
// counter. -1 for error 0 (nothing reported), else VM_OWN_TEXT.
int32_t vmIntrinsicReportv(ExecState* exec, int32_t opcode, const char* opName, bool hasArg,
                           int32_t argPos, int32_t error, const char* fmt, va_list ap);
int32_t vmIntrinsicReportf(ExecState* exec, int32_t opcode, const char* opName, bool hasArg,
                           int32_t argPos, int32_t error, const char* fmt, ...)
    __attribute__((format(printf, 7, 8)));
