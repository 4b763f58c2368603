// The element-by-element arithmetic operators + - .* ./ on scalars, matrices and strings, and their
// hand-offs to the N-d and sparse variants. Not the kernels (ewkernels.h) nor the variants themselves.
#pragma once

#include <cstdint>

#include "base/errortable.h"

struct Workspace;
struct ValueCell;

// left (in: left operand, out: result), right consumed; 0 or an error number.
int32_t op_plus(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_minus(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotmult(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t op_dotdiv(Workspace* ws, ValueCell* left, ValueCell* right);

// The dense case of one operator (EwOp) on two dense operands (matrices or scalar cells).
int32_t ewDense(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
