// The LAPACK singular value decompositions dgesdd and dgesvd with their workspace queries, for the SVD built-ins and norm.
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"
#include "numeric/dense/paneleig.h"

// dgesdd on the column-order m x n block a (LDA = m), overwritten; s holds min(m, n) values and
// iwork 8 min(m, n) integers. 0, or ERR_NOMEM without the second call; *info is LAPACK's. Larger
// matrices go by svdPanelled (ERR_USER_INTERRUPT too).
int32_t svdDgesdd(const char* jobz, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu, double* vt,
                  int64_t ldvt, lk_int* iwork, lk_int* info);
// dgesvd on the column-order m x n block a (LDA = m), overwritten, with its workspace query; as svdDgesdd.
int32_t svdDgesvd(const char* jobu, const char* jobvt, double* a, int64_t m, int64_t n, double* s, double* u,
                  int64_t ldu, double* vt, int64_t ldvt, lk_int* info);

// Whether the m x n SVD goes by the polled steps of svdPanelled rather than one call.
bool svdByPanels(int64_t m, int64_t n);
// The results of dgesdd (driver DivideAndConquer; ujob 'N' or 'A') or of dgesvd (QrIteration; ujob
// 'N', 'S', 'O' or 'A' with VT in full) by the polled steps. 0, ERR_NOMEM or ERR_USER_INTERRUPT (a
// stop request: the outputs are left part way); *info is the driver's.
int32_t svdPanelled(SvdDriver driver, char ujob, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu,
                    double* vt, int64_t ldvt, lk_int* info);
