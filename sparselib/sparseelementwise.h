// Element-wise engines of the sparse library: an element function applied position by position to two
// operands (sparse with sparse, sparse with dense, real or complex), with 1x1, row and column broadcasting,
// into one truth value (All), a dense buffer (Dense) or a new sparse matrix (Sparse).
// Not the element functions (sparseelemfn.h) nor the one-line operator wrappers (sparseelemops.h).
#pragma once

#include <cstdint>

#include "sparselib/sparseelemfn.h"
#include "sparselib/sparsematrix.h"

// Result modes. Real engines use 0-2, complex engines 0-4.
constexpr int32_t SPARSE_MODE_ALL = 0;          // one double, cleared to 0.0 at the first zero result
constexpr int32_t SPARSE_MODE_SPARSE = 1;       // put into a new sparse matrix (complex for complex engines)
constexpr int32_t SPARSE_MODE_DENSE = 2;        // rows x cols doubles in row order (two arrays when complex)
constexpr int32_t SPARSE_MODE_SPARSE_REAL = 3;  // complex operands, real sparse result
constexpr int32_t SPARSE_MODE_DENSE_REAL = 4;   // complex operands, real dense result

// A failing complex element function.
constexpr SparseStatus SPARSE_ERR_CALLBACK = 131;

// Largest temporary a Sparse result whose value on two zeros is not zero may pass through, in doubles per
// part: a bigger broadcast result answers 25 (out of memory) instead of asking for an unbounded buffer.
constexpr uint64_t SPARSE_ELEM_DENSE_TEMP_MAX = uint64_t(1) << 31;

// ---- real, two sparse operands ----
SparseStatus sparseApplyAllSS(SparseMatrix* left, SparseMatrix* right, double* result, SparseElemFn fn);
SparseStatus sparseApplyDenseSS(SparseMatrix* left, SparseMatrix* right, double* out, SparseElemFn fn);
SparseStatus sparseApplySparseSS(SparseMatrix* left, SparseMatrix* right, SparseMatrix* out, SparseElemFn fn);
// Dispatcher: out is the double (mode 0), the output matrix (1) or the buffer (2).
SparseStatus sparseApplySS(SparseMatrix* left, SparseMatrix* right, void* out, uint64_t rows, uint64_t cols,
                           SparseElemFn fn, int32_t mode);

// ---- real, a sparse and a dense operand (dense rows dr, columns dc, row order) ----
SparseStatus sparseApplyAllDS(const double* dense, uint64_t dr, uint64_t dc, SparseMatrix* sparse, double* result,
                              SparseElemFn fn);
SparseStatus sparseApplyAllSD(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc, double* result,
                              SparseElemFn fn);
SparseStatus sparseApplyDenseDS(const double* dense, uint64_t dr, uint64_t dc, SparseMatrix* sparse, double* out,
                                SparseElemFn fn);
SparseStatus sparseApplyDenseSD(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc, double* out,
                                SparseElemFn fn);
SparseStatus sparseApplySparseDS(const double* dense, uint64_t dr, uint64_t dc, SparseMatrix* sparse,
                                 SparseMatrix* out, SparseElemFn fn);
SparseStatus sparseApplySparseSD(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc,
                                 SparseMatrix* out, SparseElemFn fn);
SparseStatus sparseApplyMixed(SparseMatrix* sparse, const double* dense, uint64_t dr, uint64_t dc, void* out,
                              uint64_t rows, uint64_t cols, SparseElemFn fn, int32_t denseLeft, int32_t mode);

// ---- complex, two sparse operands ----
SparseStatus sparseApplyAllSSComplex(SparseMatrix* left, SparseMatrix* right, double* result,
                                     SparseElemFnComplex fn);
SparseStatus sparseApplyDenseSSComplex(SparseMatrix* left, SparseMatrix* right, double* outRe, double* outIm,
                                       SparseElemFnComplex fn);
SparseStatus sparseApplySparseSSComplex(SparseMatrix* left, SparseMatrix* right, SparseMatrix* out,
                                        SparseElemFnComplex fn);
SparseStatus sparseApplyDenseRealSSComplex(SparseMatrix* left, SparseMatrix* right, double* out,
                                           SparseElemFnComplex fn);
SparseStatus sparseApplySparseRealSSComplex(SparseMatrix* left, SparseMatrix* right, SparseMatrix* out,
                                            SparseElemFnComplex fn);
SparseStatus sparseApplySSComplex(SparseMatrix* left, SparseMatrix* right, void* out1, double* out2,
                                  uint64_t rows, uint64_t cols, SparseElemFnComplex fn, int32_t mode);

// ---- complex, a sparse and a dense operand (real block dre, imaginary block dim) ----
SparseStatus sparseApplyAllDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                     SparseMatrix* sparse, double* result, SparseElemFnComplex fn);
SparseStatus sparseApplyAllSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                     uint64_t dc, double* result, SparseElemFnComplex fn);
SparseStatus sparseApplyDenseDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                       SparseMatrix* sparse, double* outRe, double* outIm, SparseElemFnComplex fn);
SparseStatus sparseApplyDenseSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                       uint64_t dc, double* outRe, double* outIm, SparseElemFnComplex fn);
SparseStatus sparseApplySparseSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                        uint64_t dc, SparseMatrix* out, SparseElemFnComplex fn);
SparseStatus sparseApplyDenseRealDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                           SparseMatrix* sparse, double* out, SparseElemFnComplex fn);
SparseStatus sparseApplyDenseRealSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                           uint64_t dc, double* out, SparseElemFnComplex fn);
SparseStatus sparseApplySparseRealDSComplex(const double* dre, const double* dim, uint64_t dr, uint64_t dc,
                                            SparseMatrix* sparse, SparseMatrix* out, SparseElemFnComplex fn);
SparseStatus sparseApplySparseRealSDComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                            uint64_t dc, SparseMatrix* out, SparseElemFnComplex fn);
SparseStatus sparseApplyMixedComplex(SparseMatrix* sparse, const double* dre, const double* dim, uint64_t dr,
                                     uint64_t dc, void* out1, double* out2, uint64_t rows, uint64_t cols,
                                     SparseElemFnComplex fn, int32_t denseLeft, int32_t mode);

// ---- public entry points: each forwards to the engine of the same shape and result ----
SparseStatus sparseOpAllDS(const double* d, uint64_t rows, uint64_t cols, SparseMatrix* s, double* out,
                           SparseElemFn fn);
SparseStatus sparseOpAllSD(SparseMatrix* s, const double* d, uint64_t rows, uint64_t cols, double* out,
                           SparseElemFn fn);
SparseStatus sparseOpDenseDS(const double* d, uint64_t rows, uint64_t cols, SparseMatrix* s, double* out,
                             SparseElemFn fn);
SparseStatus sparseOpDenseSD(SparseMatrix* s, const double* d, uint64_t rows, uint64_t cols, double* out,
                             SparseElemFn fn);
SparseStatus sparseOpSparseDS(const double* d, uint64_t rows, uint64_t cols, SparseMatrix* s, SparseMatrix* out,
                              SparseElemFn fn);
SparseStatus sparseOpSparseSD(SparseMatrix* s, const double* d, uint64_t rows, uint64_t cols, SparseMatrix* out,
                              SparseElemFn fn);
SparseStatus sparseOpAllDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                  SparseMatrix* s, double* out, SparseElemFnComplex fn);
SparseStatus sparseOpAllSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                  uint64_t cols, double* out, SparseElemFnComplex fn);
SparseStatus sparseOpDenseDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                    SparseMatrix* s, double* outRe, double* outIm, SparseElemFnComplex fn);
SparseStatus sparseOpDenseSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                    uint64_t cols, double* outRe, double* outIm, SparseElemFnComplex fn);
SparseStatus sparseOpDenseSSComplex(SparseMatrix* s1, SparseMatrix* s2, double* outRe, double* outIm,
                                    SparseElemFnComplex fn);
SparseStatus sparseOpSparseSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                     uint64_t cols, SparseMatrix* out, SparseElemFnComplex fn);
SparseStatus sparseOpDenseRealDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                        SparseMatrix* s, double* out, SparseElemFnComplex fn);
SparseStatus sparseOpDenseRealSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                        uint64_t cols, double* out, SparseElemFnComplex fn);
SparseStatus sparseOpSparseRealDSComplex(const double* dre, const double* dim, uint64_t rows, uint64_t cols,
                                         SparseMatrix* s, SparseMatrix* out, SparseElemFnComplex fn);
SparseStatus sparseOpSparseRealSDComplex(SparseMatrix* s, const double* dre, const double* dim, uint64_t rows,
                                         uint64_t cols, SparseMatrix* out, SparseElemFnComplex fn);
