// The run's trap and trace flag words, error-code values and the error built-ins (`trap`, `trace`,
// `trapchk`, `error`, the `errorlog` family). Not the procedure or line trace that reads the trace word.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct CallFrame;
struct FreedBlockSet;

constexpr int32_t ERRORLOG_PIECE = 2045; // characters of a text per written line

// The special doubles that `error` names.
constexpr uint64_t DBL_POS_INF_BITS = 0x7ff0000000000000ull;
constexpr uint64_t DBL_NEG_INF_BITS = 0xfff0000000000000ull;
constexpr uint64_t DBL_POS_INDEF_BITS = 0x7ff8000000000000ull;
constexpr uint64_t DBL_NEG_INDEF_BITS = 0xfff8000000000000ull;

// Writes the error-code value of code: high word 0x7fffffff, low word the code.
void makeErrorCode(double* d, int32_t code);
// Releases the cell's value and makes it the scalar error-code value of code.
void valSetErrorCode(Workspace* ws, ValueCell* c, int32_t code);
// With trap bit 0 set: result becomes the error-code value of code and top is returned unchanged;
// otherwise the error exit with errnum.
int32_t vmTrapError(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* result,
                    int32_t code, int32_t errnum);

// Conversions of the flag built-ins: truncation toward zero; NaN and values out of range give
// the integer indefinite 0x8000000000000000.
int64_t trapToInt64(double x);
uint64_t trapToUInt64(double x); // values from 2^63 up to 2^64 as unsigned

// trap and trace: v, or v and mask; the statement completes even after a wrong argument count.
int32_t stmt_trap(ExecState* exec, ValueCell* stack, const CallFrame* frame, int32_t top);
int32_t stmt_trace(ExecState* exec, ValueCell* stack, const CallFrame* frame, int32_t top);
int32_t intr_trapchk(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
int32_t intr_error(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top);
// The errorlog family: withPosition adds the run's file and line; kind 0 error, 2 information.
int32_t stmt_errorlog(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                      int32_t withPosition, int32_t kind);
