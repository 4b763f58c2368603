// Matrix products of N-dimensional arrays: the plane product, its work buffers, the shape test and
// the three drivers (array x matrix, matrix x array, array x array). Not element-wise N-d arithmetic.
#pragma once

#include <cstdint>

#include "base/errortable.h"
#include "linalgkit/linalgkit.h"

struct ValueCell;

// C (m x n) = A (m x k) B (k x n) for one plane pair; imaginary pointers may be null for a real operand.
// 0, or ERR_TOO_LARGE when the BLAS layer refuses a dimension (C is then not written).
int32_t ndPlaneProduct(const double* aRe, const double* bRe, double* cRe, const double* aIm, const double* bIm,
                    double* cIm, int64_t m, int64_t k, int64_t n, int32_t aComplex, int32_t bComplex,
                    lk_complex16* bufA, lk_complex16* bufB, lk_complex16* bufC, double* bufT);
// The work buffers of ndPlaneProduct for one shape; 0 or 30. Free with ndPlaneProductBuffersFree.
int32_t ndPlaneProductBuffers(int64_t m, int64_t k, int64_t n, int32_t aComplex, int32_t bComplex,
                              lk_complex16** bufA, lk_complex16** bufB, lk_complex16** bufC, double** bufT);
void ndPlaneProductBuffersFree(lk_complex16* bufA, lk_complex16* bufB, lk_complex16* bufC, double* bufT);

// Shapes of an array x array product; 0, 520 for a mismatch, 76 for any other failure.
int32_t ndProductShapes(const ValueCell* left, const ValueCell* right, int64_t* m, int64_t* k, int64_t* n,
                        int64_t* dims, uint64_t* planes, uint64_t* leftPlane, uint64_t* rightPlane,
                        uint64_t* resultPlane, uint64_t* leftElems, uint64_t* rightElems);

// The drivers leave the result in the left cell; 0 or 30.
int32_t ndArrayTimesMatrix(ValueCell* left, ValueCell* right, int64_t m, int64_t k, int64_t n);
int32_t ndMatrixTimesArray(ValueCell* left, ValueCell* right, int64_t m, int64_t k, int64_t n);
int32_t ndArrayTimesArray(ValueCell* left, ValueCell* right, int64_t m, int64_t k, int64_t n, int64_t dims,
                            uint64_t planes, uint64_t leftPlane, uint64_t rightPlane, uint64_t resultPlane,
                            uint64_t leftElems, uint64_t rightElems);
// ndProductShapes, then ndArrayTimesArray.
int32_t ndArrayTimesArrayCells(ValueCell* left, ValueCell* right);
