// The common error exit of handlers: releases every live value-stack cell's heap data, each shared block once.
// Not the error report; the executor reports the number that StackWhackError returns.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;

// Text passed to the error-output hook when no temporary set can be made.
extern const char* const STACKWHACK_NOMEM_TEXT;

// Base index of a value stack: the low 32 bits of cell 0's size slot.
int32_t vmStackBase(const ValueCell* stack);

// Releases the live cells from top down to base + 1. Never fails towards its caller.
void StackWhack(Workspace* ws, ValueCell* stack, FreedBlockSet** setVar, int32_t top);
// StackWhack, then -|code|, or -1 for code 0 (the error has been reported already) and for
// ERR_USER_INTERRUPT (a built-in stopped by a stop request, which the executor then reports).
int32_t StackWhackError(Workspace* ws, ValueCell* stack, FreedBlockSet** setVar, int32_t top, int32_t code);

struct ExecState;

// The built-ins' richer exit: releases the stack like StackWhackError, then reports error with a
// text naming the built-in (opcode 0: none), the offending argument (null: none) and an optional
// printf-style text. -1 for error 0 (nothing reported), else VM_OWN_TEXT.
int32_t vmIntrinsicErrorf(ExecState* exec, int32_t opcode, const ValueCell* arg, int32_t n, ValueCell* stack,
                          FreedBlockSet** setVar, int32_t top, int32_t error, const char* fmt, ...)
    __attribute__((format(printf, 9, 10)));
int32_t vmIntrinsicError(ExecState* exec, int32_t opcode, const ValueCell* arg, int32_t n, ValueCell* stack,
                         FreedBlockSet** setVar, int32_t top, int32_t error);
