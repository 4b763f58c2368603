// Element-by-element conformability and the pointer steps of a walk over two operands.
// Not the operators themselves; every element-wise built-in that walks two operands calls this.
#pragma once

#include <cstdint>

#include "base/errortable.h"

struct Workspace;
struct ExecState;

// Operand k is rows_k x cols_k in row order. The caller sets outer to the result rows and inner to
// the result columns, walks outer rows of inner elements, advances pointer k by step k after each
// element and by adjust k after each row. Returns 0, or 36 after reporting the error at the run's line.
int32_t exeBroadcastStrides(Workspace* ws, ExecState* exec, int64_t rows1, int64_t cols1, int64_t rows2,
                            int64_t cols2, int64_t* adjust1, int64_t* step1, int64_t* adjust2, int64_t* step2,
                            int64_t* outer, int64_t* inner);
