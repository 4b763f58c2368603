// Sparse operands of + - .* ./ : result kind, real/complex forms, conformability and release.
// Not the element walks: the sparse library's element-wise wrappers (sparselib/sparseelemops.h) do those.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

// Cases of the operator handlers; op is an EwOp. 0 or an error number.
int32_t sparseSparseOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
int32_t sparseScalarOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
int32_t sparseDenseOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
int32_t scalarSparseOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);
int32_t denseSparseOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right);

int32_t plusDenseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t plusSparseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t plusSparseDense(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t minusDenseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t minusSparseDense(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t minusSparseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t dotMultDenseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t dotMultSparseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t dotMultSparseDense(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t dotDivDenseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t dotDivSparseSparse(Workspace* ws, ValueCell* left, ValueCell* right);
int32_t dotDivSparseDense(Workspace* ws, ValueCell* left, ValueCell* right);

// Sparse left cell with a scalar right cell: the sparse-scalar cases of .* and ./.
int32_t sparseTimesScalar(ValueCell* left, ValueCell* right);
int32_t sparseDivScalar(ValueCell* left, ValueCell* right);
