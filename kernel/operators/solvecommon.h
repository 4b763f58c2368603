// Shared pieces of the division operator's solvers: error numbers, trap codes, the trap exit and
// result allocation. Not the solvers themselves.
#pragma once

#include <cstdint>

#include "base/errortable.h"
#include "core/trap.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;

constexpr int32_t SOLVE_TRAP_SINGULAR = 41;  // error-code value of a singular dense system
constexpr int32_t SOLVE_TRAP_NOT_PD = 40;    // of normal equations that are not positive definite
constexpr int64_t SOLVE_BLOCK = 16;          // block size of the blocked LU of the complex embeddings

// A solver's failure that trap may turn into an error-code value.
struct SolveFailure {
    int32_t code; // error-code value under trap
    int32_t err;  // error number otherwise
};

// out becomes an owned divisor.cols x dividend.cols matrix (complex when either is); 0, 37 or 30.
int32_t solveAllocResult(const ValueCell* dividend, const ValueCell* divisor, ValueCell* out);

// Copies of a cell's data when it does not own it; a real matrix given a zero imaginary block.
int32_t solveMakeComplex(ValueCell* c);

// The transpose of the row-order rows x cols src into dst (the column-order copy), a big one by
// matTransposePolled: 0 or ERR_USER_INTERRUPT (dst part way).
int32_t solveTranspose(const double* src, int64_t rows, int64_t cols, double* dst);
// The same into a new block *out: 0, ERR_NOMEM or ERR_USER_INTERRUPT (*out null then).
int32_t solveColumnOrder(const double* src, int64_t rows, int64_t cols, double** out);
