// One call of a built-in: what every handler receives, its arguments by position, and the small
// vocabulary of argument readers (first element, one element, strict scalar, integer in range, string).
// Not the error exits or count checks, which read the run state (core/builtinargs.h).
#pragma once

#include <cstdint>

#include "values/valuecell.h"

// Cell of argument k (from 1) of n; the last argument is the top cell.
inline ValueCell* builtinArg(ValueCell* stack, int32_t top, int32_t n, int32_t k) { return stack + (top - n + k); }

// What a handler receives and where its arguments lie. The subsystems' call records extend it.
// Made only by builtinCallOf: the constructor keeps a record that extends it from being
// brace-initialised field by field, where a changed field list would still compile.
struct BuiltinCall {
    BuiltinCall() = default;
    BuiltinCall(Workspace* w, ExecState* s, ValueCell* v, FreedBlockSet** f, CallFrame* fr, int32_t t, int32_t op,
                int32_t n)
        : ws(w), st(s), stack(v), freed(f), frame(fr), top(t), opcode(op), args(n) {}

    Workspace* ws = nullptr;
    ExecState* st = nullptr;
    ValueCell* stack = nullptr;
    FreedBlockSet** freed = nullptr;
    CallFrame* frame = nullptr;
    int32_t top = 0;
    int32_t opcode = 0;
    int32_t args = 0; // arguments, the last at the top

    ValueCell* arg(int32_t k) const { return builtinArg(stack, top, args, k); } // k from 1
    // Index of the first argument's cell, where a result usually lands.
    int32_t firstIndex() const { return top - args + 1; }
};

// What a number reader lets through besides real, non-empty matrices and inline scalars. The
// built-ins have differed here, and each keeps its own choice.
enum ArgAccept : uint32_t {
    ARG_PLAIN = 0,
    ARG_REAL = 1u << 0,  // a complex matrix is refused (else it counts by its first real part)
    ARG_EMPTY = 1u << 1, // an empty matrix gives its placeholder NaN (else it is refused)
};

// First element: an inline scalar, or a matrix's first element. 0, or err for anything else.
int32_t argFirstElement(const ValueCell* c, int32_t err, double* out, uint32_t accept = ARG_PLAIN);
// One element: an inline scalar, or a 1x1 matrix. 0; typeErr for what is no number (another
// kind, a matrix without elements or refused by accept); shapeErr for a matrix of other orders.
int32_t argOneElement(const ValueCell* c, int32_t typeErr, int32_t shapeErr, double* out,
                      uint32_t accept = ARG_PLAIN);
// The same with one error for both.
inline int32_t argOneElement(const ValueCell* c, int32_t err, double* out, uint32_t accept = ARG_PLAIN) {
    return argOneElement(c, err, err, out, accept);
}
// One element, each failure its own error: a reference (of any kind), another kind than a scalar
// or matrix, a matrix that is not one readable element (other orders, no data, refused by accept).
int32_t argOneElementNoRef(const ValueCell* c, int32_t referenceErr, int32_t kindErr, int32_t matrixErr, double* out,
                           uint32_t accept = ARG_PLAIN);
// Strict scalar: an inline scalar only; 0 or err.
int32_t argStrictScalar(const ValueCell* c, int32_t err, double* out);

// How a number becomes an integer.
enum class ArgRound { Truncate, Nearest }; // toward zero; to nearest with halves away from zero

// Integer in range: one element (as argOneElement, both failures typeErr) made an integer and
// kept within lo..hi; rangeErr for NaN or a value outside.
int32_t argIntegerInRange(const ValueCell* c, ArgRound round, double lo, double hi, int32_t typeErr,
                          int32_t rangeErr, int64_t* out, uint32_t accept = ARG_PLAIN);
// The same for a number already read: 0 or rangeErr.
int32_t argRoundInRange(double x, ArgRound round, double lo, double hi, int32_t rangeErr, int64_t* out);

// What a string reader lets through besides a string with text.
enum ArgText : uint32_t {
    ARG_STRING_ONLY = 0,
    ARG_TEXTLESS = 1u << 0, // a string without a block reads as ""
    ARG_ELEMENT = 1u << 1,  // a one-element string array gives its element
};

// String: the text of a string argument; 0 or err.
int32_t argString(const ValueCell* c, int32_t err, const char** out, uint32_t accept = ARG_STRING_ONLY);
