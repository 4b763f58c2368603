// Argument checks and result stores shared by the sparse built-ins.
// Not a general argument layer: only the roles and error numbers these built-ins use.
#pragma once

#include <cstdint>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "sparselib/sparsematrix.h"

// Error-code values under trap of the sparse solves (the built-ins and the division operator).
constexpr int32_t SP_TRAP_SINGULAR = 50;   // a singular factorisation
constexpr int32_t SP_TRAP_ITER_LIMIT = 60; // an iteration that did not converge

// One call of a sparse built-in.
struct SparseCall : BuiltinCall {};

// An order read from an argument: NaN, negative and out-of-range values are marked bad.
struct SparseOrder {
    uint64_t value;
    bool bad;
    bool positive() const { return !bad && value != 0; }
};

// Leaves through the error exit with a status through sparseStatusToError.
int32_t spFailStatus(const SparseCall& call, SparseStatus status);
// Error number of an iterative-solver status: stagnation (a breakdown included) and the iteration
// limit both give 580, a singular matrix 48.
int32_t sparseIterStatusToError(uint32_t status);

// The argument roles; each gives 0 or an error number.
int32_t spCheckSparse(const ValueCell* cell, bool referenceFirst);
// The first argument's number: its first element (an empty matrix's placeholder); 71 for a reference.
int32_t spFirstNumber(const ValueCell* cell, double* out);
// A later argument's number, its first or (oneElement) only element; a matrix is released once read.
int32_t spTakeLaterValue(const SparseCall& call, ValueCell* cell, bool oneElement, double* out);
int32_t spToMatrix(ValueCell* cell);
int32_t spCheckEmptySparse(const ValueCell* cell); // 152 for a cell that holds no matrix

SparseOrder spOrder(double d);
// A one-based position converted by truncation less 1; bad values become out-of-range positions.
uint64_t spPosition(double d);

inline SparseMatrix* spMatrixOf(const ValueCell* cell) { return static_cast<SparseMatrix*>(cell->data); }

// Result stores: release the arguments, then fill the first cell.
void spStoreSparse(const SparseCall& call, SparseMatrix* m, uint32_t complexFlag);
void spStoreDense(const SparseCall& call, double* data, uint64_t rows, uint64_t cols, bool complex);
void spReleaseArguments(const SparseCall& call);
// Releases the arguments from the k-th (from 1) on, whatever their kind.
void spReleaseFrom(const SparseCall& call, int32_t k);

// Right-hand sides of the sparse solves, shared by the solver built-ins and the / operator.
// A dense (row order) or sparse n x k value as a new column-order block of n x k doubles, with a
// second n x k block of imaginary parts when wantComplex (zeros for a real value); 0 or an error number.
int32_t spRhsColumns(ValueCell* b, bool wantComplex, double** out);
// The inverse: a column-order n x k block (and its imaginary block) into a new row-order value block;
// null when memory runs out.
double* spColumnsToRows(const double* cols, uint64_t n, uint64_t k, bool complex);
// The dense n x k result replaces the cell's value (released first); static and frame flags cleared.
void spCellTakeDense(Workspace* ws, ValueCell* c, double* data, uint64_t rows, uint64_t cols, bool complex);
