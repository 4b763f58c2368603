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

// Whether the matrix keeps a structure class that stores only part of it (a diagonal apart, one half).
bool sparseHasStructureClass(const SparseMatrix* m);
// A new finalised general copy of a matrix with a structure class, in *out; null in *out for a
// general matrix, which needs none. 0, or the status of the failed copy (nothing left allocated).
SparseStatus sparseGeneralCopy(const SparseMatrix* src, SparseMatrix** out);
// Ends the building of m after its stores gave st: on 0 finalises it (an untouched matrix too) into
// *out; on any failure frees it and returns the status.
SparseStatus sparseFinishBuilt(SparseMatrix* m, SparseStatus st, SparseMatrix** out);
