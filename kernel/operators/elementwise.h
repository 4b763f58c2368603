// The element-by-element arithmetic operators + - .* ./ on scalars, matrices and strings, and their
// hand-offs to the N-d and sparse variants. Not the kernels (ewkernels.h) nor the variants themselves.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

// Error numbers of the operators.
constexpr int32_t OPE_NOMEM = 30;      // "Insufficient memory"
constexpr int32_t OPE_CONFORM36 = 36;  // "Matrices are not conformable"
constexpr int32_t OPE_TOOLARGE = 37;   // "Result too large."
constexpr int32_t OPE_TYPE = 71;       // "Type mismatch"
constexpr int32_t OPE_MISSING = 105;   // "Bad expression or missing arguments"
constexpr int32_t OPE_UNSET = 152;     // "Variable not initialized"
constexpr int32_t OPE_TYPE165 = 165;   // "Type mismatch or missing arguments"
constexpr int32_t OPE_CONFORM = 520;   // "Arguments not conformable"
constexpr int32_t OPE_NOTIMPL = 20;    // "Not implemented yet"

// left (in: left operand, out: result), right consumed; 0 or an error number.
int32_t op_plus(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_minus(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotmult(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotdiv(Workspace* ws, ValueCell* left, ValueCell* right);

// The dense case of one operator (EwOp) on two dense operands (matrices or scalar cells).
int32_t ewDense(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
