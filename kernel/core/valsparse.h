// Sparse value cells: release, copy, the complex form, and the sparse library's statuses as errors.
// Not the sparse built-ins (sparse/) nor the sparse library itself (sparselib/).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct FreedBlockSet;
struct SparseMatrix;
struct ValueCell;

// ---- Release. ----
void valReleaseSparse(ValueCell* c);
int32_t valFreeSparse(ValueCell* c);
int32_t sparseValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c);

// ---- Copies. ----
int32_t valCopySparse(ValueCell* c);
int32_t sparseToComplex(SparseMatrix* real, SparseMatrix** out);

// ---- Sparse status. ----
int32_t sparseStatusToError(uint32_t status);
int32_t sparseTrapResult(ExecState* exec, ValueCell* stack, FreedBlockSet** setVar, int32_t top,
                         ValueCell* result, int32_t code, int32_t err);
