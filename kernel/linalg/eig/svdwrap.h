// The LAPACK singular value decompositions dgesdd and dgesvd with their workspace queries, for the SVD built-ins and norm.
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

// dgesdd on the column-order m x n block a (LDA = m), overwritten; s holds min(m, n) values and
// iwork 8 min(m, n) integers. 0, or ERR_NOMEM without the second call; *info is LAPACK's.
int32_t svdDgesdd(const char* jobz, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu, double* vt,
                  int64_t ldvt, lk_int* iwork, lk_int* info);
// dgesvd on the column-order m x n block a (LDA = m), overwritten, with its workspace query; as svdDgesdd.
int32_t svdDgesvd(const char* jobu, const char* jobvt, double* a, int64_t m, int64_t n, double* s, double* u,
                  int64_t ldu, double* vt, int64_t ldvt, lk_int* info);
