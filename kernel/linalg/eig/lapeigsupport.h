// Steps that the range, generalized, Schur, QZ, Sylvester and Hessenberg built-ins share: the dense
// matrix test, column-order and interleaved working copies and the blocks of their results.
// Not a kernel: the LAPACK calls live in the built-ins' files and schurkernel.cpp.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "linalg/laconv.h"
#include "linalgkit/linalgkit.h"

struct Workspace;
struct ValueCell;

// The argument marker that the compiler places below the arguments of a variable-count built-in.
bool lapIsMarker(const ValueCell* c);
// An inline scalar becomes a 1x1 matrix; then true when the cell is a dense matrix with data (not
// empty, not a string, string array, sparse matrix, array or structure). *nomem is set when the
// scalar could not be converted.
bool lapDenseMatrix(ValueCell* c, bool* nomem);

// A new malloc'd column-order copy of the real part of the matrix (rows * cols doubles), or null.
double* lapColumnCopy(const ValueCell* c);
// A new malloc'd interleaved copy (cplxSplitToInterleaved with mode), zero imaginary parts for a
// real matrix, with the slack of lapComplexAlloc; or null.
lk_complex16* lapInterleavedCopy(const ValueCell* c, char mode);
// A value block (valBlockAlloc) holding the rows x cols row-order form of the column-order matrix col.
double* lapRowBlock(const double* col, int64_t rows, int64_t cols);
// A value block holding the split row-order form of the rows x cols column-order complex matrix
// (cplxInterleavedToSplit with mode, 'T' or 'H' transposing).
double* lapSplitBlock(const lk_complex16* src, int64_t rows, int64_t cols, char mode);
// The error of a detached call (detachedcall.h) that did not end: ERR_USER_INTERRUPT for a stop,
// else ERR_NOMEM.
int32_t lapDetachedError(int32_t rc);
// Zeroes every element below the subdiagonal of the n x n row-order matrix a.
void lapZeroBelowSubdiagonal(double* a, int64_t n);

// A zeroed malloc'd work array of count elements (at least one); null when memory runs out.
template <typename T>
T* lapAlloc(int64_t count) {
    return static_cast<T*>(std::calloc(size_t(count > 0 ? count : 1), sizeof(T)));
}

// The math kit's complex vector kernels (zgemv without transpose, zdotu, zdotc) can read one stride
// past the last element of a strided vector, whose value they do not use: past the last row of a
// column-order block that is up to one column past its end, where the memory may end. Every complex
// block the math kit reads is allocated with order (the problem's largest dimension) elements more.
inline lk_complex16* lapComplexAlloc(int64_t count, int64_t order) {
    return lapAlloc<lk_complex16>((count > 0 ? count : 1) + (order > 0 ? order : 1));
}

// The WORK array of a LAPACK call: the size its query returned, else fallback elements (none when
// fallback is 0); *lwork receives the size. Null when neither can be had. A complex call passes its
// order as slack: the array has that many elements more than *lwork (lapComplexAlloc).
template <typename T>
T* lapWorkArea(double query, lk_int fallback, lk_int* lwork, int64_t slack = 0) {
    const size_t extra = size_t(slack > 0 ? slack : 0);
    *lwork = laWorkSize(query, 1);
    T* w = static_cast<T*>(std::malloc((size_t(*lwork) + extra) * sizeof(T)));
    if (w || fallback <= 0) return w;
    *lwork = fallback;
    return static_cast<T*>(std::malloc((size_t(*lwork) + extra) * sizeof(T)));
}
