// The library's own sparse Cholesky (A = L L') and LDL' (A = L D L') factorisations: left-looking
// column algorithms over a compressed-column copy of the lower triangle. Not SuperLU's LU (slu_interface.h).
#pragma once

#include <cstdint>
#include <mutex>

#include "sparselib/sparsematrix.h"

// The row lists of the factorisations live in one process-wide pool: every call of sparseCholesky
// and sparseLdl runs under this lock, which the callers (the spchol and spldl built-ins) take.
extern std::mutex sparseCholMutex;

constexpr int32_t CHOL_CSC_KIND = 2048;         // kind word of a new compressed-column record
constexpr int32_t CHOL_CSC_FACTOR_BITS = 5;     // bits 0 and 2, set on a factor
constexpr int32_t CHOL_POOL_START = 1000;       // first capacity and growth step of the row-list pool
constexpr double CHOL_POOL_GROWTH = 1.25;       // each later step is the previous one times this
constexpr int32_t CHOL_FACTOR_START = 1000;     // first capacity of a factor's entries
constexpr int32_t CHOL_FACTOR_MIN_GROWTH = 8192; // a factor grows by at least this many entries

// Compressed columns with 32-bit zero-based indices.
struct SparseCscMatrix {
    int32_t columns;
    int32_t rows;
    int32_t kind;
    int32_t capacity; // slots of rowIndex and values
    int32_t* start;   // columns + 1 entries
    int32_t* rowIndex;
    double* values;
};

SparseCscMatrix* cholCscNew(int32_t rows, int32_t columns, int32_t capacity);
void cholCscFree(SparseCscMatrix* m);

// The lower triangle of A (a real, square, finalised matrix of any class) as compressed columns,
// rows ascending in each column; entries above the diagonal are kept. 0, 7 or 25.
SparseStatus cholToCsc(const SparseMatrix* a, SparseCscMatrix** csc);
// The factors as compressed columns, the diagonal first in each column; null in *factor with
// status 41 for a pivot that is not positive (Cholesky) or zero (LDL'), 25 when memory runs out.
SparseStatus cholFactorCsc(const SparseCscMatrix* a, double dropTol, bool modified, SparseCscMatrix** factor);
SparseStatus ldlFactorCsc(const SparseCscMatrix* a, SparseCscMatrix** factor);

// L with A = L L' for the symmetric matrix given by A's lower triangle: a new finalised record.
// 0; 41 (not positive definite); 4, 7, 22 for a complex, non-square or unfinalised A; 25 memory.
SparseStatus sparseCholesky(const SparseMatrix* a, SparseMatrix** l);
// L unit lower triangular (its unit diagonal last in each row) and D diagonal; as above, 41 for
// a zero D(i).
SparseStatus sparseLdl(const SparseMatrix* a, SparseMatrix** l, SparseMatrix** d);

// The pool's capacity at the end of the last factorisation (a read-only view for the tests).
int32_t cholRowListsLastCapacity();
