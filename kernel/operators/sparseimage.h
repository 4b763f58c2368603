// Element-wise arithmetic with sparse operands computed over dense images of the operands.
// Not the sparse library's element-wise routines: a stand-in with their results until those land.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

// left op right (EwOp) where either is sparse; the other may be sparse, dense or a scalar cell.
// sparseResult: build a sparse result (else a dense one). 0 or an error number; on an error the
// operands are untouched.
int32_t sparseImageOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right, bool sparseResult);
