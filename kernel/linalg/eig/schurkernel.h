// The LAPACK Schur factorisations (dgees, zgees) and the eigenvalue-selection predicates that every
// Schur and generalized Schur factorisation reorders by. Not the built-ins (schur.cpp, qz.cpp, sylv.cpp).
#pragma once

#include <cstdint>

#include "linalgkit/linalgkit.h"

// Which eigenvalues move to the leading block.
enum SchurSortType : int32_t {
    SCHUR_SORT_NONE = 0,
    SCHUR_SORT_UDI = 1, // inside the unit disk
    SCHUR_SORT_UDO = 2, // outside the unit disk
    SCHUR_SORT_LHP = 3, // left half plane
    SCHUR_SORT_RHP = 4, // right half plane
    SCHUR_SORT_REF = 5, // real
    SCHUR_SORT_CEF = 6, // complex
};
constexpr int32_t SCHUR_SORT_LAST = SCHUR_SORT_CEF;
constexpr int32_t SCHUR_NOMEM = 2147483647; // status of a work area that could not be allocated
constexpr int32_t SCHUR_STOPPED = 2147483646; // status of a run that a stop request ended

// The sort type named by the first three characters of s (any case), or -1.
int32_t schurSortFromString(const char* s, int64_t len);

// The imaginary-part tolerance the predicates compare against: the calling thread's value, set by
// SchurTolScope around each LAPACK call (LAPACK hands the predicates no context).
double schurImagTolerance();
class SchurTolScope {
public:
    explicit SchurTolScope(double tol);
    ~SchurTolScope();
    SchurTolScope(const SchurTolScope&) = delete;
    SchurTolScope& operator=(const SchurTolScope&) = delete;

private:
    double previous_;
};

// The predicate of a sort type for each driver; null for SCHUR_SORT_NONE.
lk_select_d2 schurSelectDgees(int32_t sort);
lk_select_z1 schurSelectZgees(int32_t sort);
lk_select_d3 schurSelectDgges(int32_t sort);
lk_select_z2 schurSelectZgges(int32_t sort);

// Schur form of the n x n column-order malloc'd matrix *a (overwritten by T) with the Schur vectors,
// a new n x n block freed with free(), into *z. 0, SCHUR_NOMEM, SCHUR_STOPPED, or dgees's nonzero
// info (z not written). tol is the calling run's imaginary-part tolerance. Larger matrices go by
// dgees's polled steps on a thread of their own that holds *a: null after a stop.
int32_t schurFactorReal(int64_t n, double** a, double** z, int32_t sort, double tol);
// The same over zgees on interleaved complex data, from order 400 as a detached call (a stop
// request leaves it at once with SCHUR_STOPPED).
int32_t schurFactorComplex(int64_t n, lk_complex16* a, lk_complex16** z, int32_t sort, double tol);
