// Building sparse matrices out of others: copy, placement at an offset, transposition, concatenation, scaling.
// Not arithmetic between elements (products live in sparseproduct.h).
#pragma once

#include <cstdint>

#include "sparselib/sparsematrix.h"

SparseStatus sparsePlace(int32_t op, double s, const SparseMatrix* src, SparseMatrix* target, uint64_t rowOff,
                         uint64_t colOff);
SparseStatus sparsePlaceAt(const SparseMatrix* src, SparseMatrix* target, uint64_t rowOff, uint64_t colOff);
SparseStatus sparsePlaceComplex(int32_t op, double sRe, double sIm, const SparseMatrix* src, SparseMatrix* target,
                                uint64_t rowOff, uint64_t colOff);

SparseStatus sparseCopy(SparseMatrix* target, const SparseMatrix* src);
SparseStatus sparseCopyComplex(SparseMatrix* target, const SparseMatrix* src);

SparseStatus sparseTransposeInPlace(int32_t op, SparseMatrix* m);
SparseStatus sparseTransposeInPlaceComplex(int32_t op, SparseMatrix* m);
SparseStatus sparseTransposeInto(int32_t op, const SparseMatrix* src, SparseMatrix* target);
SparseStatus sparseTransposeIntoComplex(int32_t op, const SparseMatrix* src, SparseMatrix* target);

SparseStatus sparseHCat(const SparseMatrix* left, const SparseMatrix* right, SparseMatrix* target);
SparseStatus sparseHCatComplex(int32_t opL, double sLRe, double sLIm, const SparseMatrix* left, int32_t opR,
                               double sRRe, double sRIm, const SparseMatrix* right, SparseMatrix* target);
SparseStatus sparseVCatComplex(int32_t opL, double sLRe, double sLIm, const SparseMatrix* left, int32_t opR,
                               double sRRe, double sRIm, const SparseMatrix* right, SparseMatrix* target);
SparseStatus sparseVCat(const SparseMatrix* top, const SparseMatrix* bottom, SparseMatrix* target);

SparseStatus sparseScale(double s, SparseMatrix* m);
