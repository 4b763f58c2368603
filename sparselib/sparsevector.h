// Sparse vectors and vector sets: the per-row storage of a sparse matrix, and small complex helpers.
// Not the matrix record or its lifecycle (sparsematrix.h); only single vectors, whole sets and complex arithmetic.
#pragma once

#include <cstdint>

using SparseStatus = int32_t;

// Operation codes of the complex dot and scaled-addition helpers.
constexpr int32_t SPARSE_OP_CONJ = 191;     // conjugate each stored value
constexpr int32_t SPARSE_OP_AS_STORED = 192;

// Growth floor of a full vector; beyond it a vector doubles, so appends cost amortised O(1).
constexpr uint64_t SPARSE_VECTOR_MIN_GROWTH = 4;

struct SparseRealVector {
    uint64_t length;   // index bound: every stored index is below it
    uint64_t capacity; // slots allocated in both arrays
    uint64_t count;    // stored entries
    double* values;
    uint64_t* indices;
};

struct SparseComplexVector {
    uint64_t length;
    uint64_t capacity;
    uint64_t count;
    double* re;
    double* im;
    uint64_t* indices;
};

struct SparseVectorSet {
    uint64_t count;  // number of vectors (rows)
    uint64_t length; // index bound of every vector (cols)
    uint64_t total;  // stored entries; exact after a compaction
    void** vectors;  // SparseRealVector* or SparseComplexVector*, by the matrix kind
};

inline SparseRealVector* sparseSetVector(const SparseVectorSet* s, uint64_t i) {
    return static_cast<SparseRealVector*>(s->vectors[i]);
}
inline SparseComplexVector* sparseSetVectorComplex(const SparseVectorSet* s, uint64_t i) {
    return static_cast<SparseComplexVector*>(s->vectors[i]);
}

inline bool sparseIsZero(double x) { return x == 0.0; } // true for +0 and -0, false for NaN

// Real vectors.
SparseRealVector* sparseVectorNew(uint64_t length, uint64_t capacity);
void sparseVectorFree(SparseRealVector* v);
SparseStatus sparseVectorPush(SparseRealVector* v, double value, uint64_t index);
SparseStatus sparseVectorReserve(SparseRealVector* v, uint64_t length, uint64_t capacity);
void sparseVectorTrim(SparseRealVector* v);
SparseStatus sparseVectorAssign(SparseRealVector* v, double value, uint64_t index);
SparseStatus sparseVectorAssignDeferred(SparseRealVector* v, double value, uint64_t index);
void sparseVectorCompact(SparseRealVector* v);
void sparseVectorScale(SparseRealVector* v, double s);
double sparseVectorDot(const SparseRealVector* v, const double* x);
double sparseVectorDotStrided(const SparseRealVector* v, const double* x, uint64_t stride);
void sparseVectorAxpy(double s, const SparseRealVector* v, double* y);
void sparseVectorAxpyStrided(double s, const SparseRealVector* v, double* y, uint64_t stride);

// Complex vectors.
SparseComplexVector* sparseVectorNewComplex(uint64_t length, uint64_t capacity);
void sparseVectorFreeComplex(SparseComplexVector* v);
SparseStatus sparseVectorPushComplex(SparseComplexVector* v, double re, double im, uint64_t index);
SparseStatus sparseVectorReserveComplex(SparseComplexVector* v, uint64_t length, uint64_t capacity);
void sparseVectorTrimComplex(SparseComplexVector* v);
SparseStatus sparseVectorAssignComplex(SparseComplexVector* v, double re, double im, uint64_t index);
SparseStatus sparseVectorAssignDeferredComplex(SparseComplexVector* v, double re, double im, uint64_t index);
void sparseVectorCompactComplex(SparseComplexVector* v);
void sparseVectorDotComplex(int32_t op, const SparseComplexVector* v, const double* xRe, const double* xIm,
                            uint64_t stride, double* re, double* im);
void sparseVectorAxpyComplex(int32_t op, double sRe, double sIm, const SparseComplexVector* v, double* yRe,
                             double* yIm, uint64_t stride);

// Heap sort of an index array carrying its companions (ascending; the order fixes duplicate sums).
void sparseIndexSort(uint64_t* keys, uint64_t n, double* a, double* b, uint64_t* c);

// Vector sets.
SparseVectorSet* sparseVectorSetNew(uint64_t count, uint64_t length);
// Bytes a new set of count empty vectors takes at least: its table and the vectors' records.
inline uint64_t sparseVectorSetBytes(uint64_t count, bool complex) {
    const uint64_t each = sizeof(void*) + (complex ? sizeof(SparseComplexVector) : sizeof(SparseRealVector));
    return count > UINT64_MAX / each ? UINT64_MAX : count * each;
}
SparseVectorSet* sparseVectorSetNewComplex(uint64_t count, uint64_t length);
void sparseVectorSetFree(SparseVectorSet* set);
void sparseVectorSetFreeComplex(SparseVectorSet* set);
void sparseVectorSetFreeCount(SparseVectorSet* set, uint64_t n);
SparseStatus sparseVectorSetPush(SparseVectorSet* set, double value, uint64_t v, uint64_t index);
SparseStatus sparseVectorSetPushComplex(SparseVectorSet* set, double re, double im, uint64_t v, uint64_t index);
void sparseVectorSetCompact(SparseVectorSet* set);
void sparseVectorSetCompactComplex(SparseVectorSet* set);
void sparseVectorSetTrim(SparseVectorSet* set);
void sparseVectorSetTrimComplex(SparseVectorSet* set);
void sparseVectorSetScale(SparseVectorSet* set, double s);
SparseVectorSet* sparseVectorSetTranspose(const SparseVectorSet* set);
SparseVectorSet* sparseVectorSetTransposeComplex(const SparseVectorSet* set);
SparseVectorSet* sparseVectorSetConjTranspose(const SparseVectorSet* set);

// Complex arithmetic.
void complexAddTo(double re, double im, double* accRe, double* accIm);
void complexMul(double a, double b, double c, double d, double* re, double* im);
void complexMulInPlace(double a, double b, double* re, double* im);
void complexDiv(double a, double b, double c, double d, double* re, double* im);
