// EISPACK-type eigenvalue kernels: balancing and Hessenberg reduction, the real double-shift and
// complex QR iterations, symmetric and Hermitian tridiagonalisation with the QL iterations.
// Not the LAPACK paths (linalgkit/). Row-order doubles, element (i, j) (1-based) at (i-1)*nm + (j-1);
// a complex matrix is a real and an imaginary array. No kernel allocates or tests its sizes.
#pragma once

#include <cstdint>

#include "base/stoppoll.h"

// The kernels poll baseStopPoll (base/stoppoll.h) once per outer step. The iterations below end
// with ierr = EISP_STOPPED at a stop request; the orthogonal and tridiagonal reductions return
// early with their output partial (eispElmhes leaves the pivots it did not reach as no exchange). A caller that sees EISP_STOPPED, or whose stop poll is raised after a
// kernel, drops the results.
constexpr int64_t EISP_STOPPED = INT64_MIN;

// Balancing by permutations and scaling with powers of 2. Returns 0, or 1 when a NaN or an
// infinity was met (a, scale then partly transformed, low and igh not written).
int eispBalanc(int64_t nm, int64_t n, double* a, int64_t* low, int64_t* igh, double* scale);
// Applies the balancing transformation to the m columns of z (n x m, row stride nm).
void eispBalbak(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale, int64_t m, double* z);
int eispCbal(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low, int64_t* igh, double* scale);
void eispCbabk2(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale, int64_t m, double* zr,
                double* zi);
// Reduction to upper Hessenberg form by stabilised elementary similarities; multipliers stay
// below the subdiagonal, pivot[m-1] holds the row exchanged with row m (m = low+1..igh-1).
void eispElmhes(int64_t nm, int64_t n, int64_t low, int64_t igh, double* a, int64_t* pivot);
// The accumulated transformation of eispElmhes into z (n x n).
void eispEltran(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* a, const int64_t* pivot, double* z);
// Orthogonal reduction to upper Hessenberg form by Householder reflections; the reflectors stay
// below the subdiagonal and in ort (n doubles, overwritten).
void eispOrthes(int64_t nm, int64_t n, int64_t low, int64_t igh, double* a, double* ort);
// The orthogonal transformation of eispOrthes into z (n x n); ort is overwritten.
void eispOrtran(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* a, double* ort, double* z);
// Unitary reduction of a complex matrix to upper Hessenberg form.
void eispCorth(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ar, double* ai, double* ortr, double* orti);

// Eigenvalues of a real upper Hessenberg matrix; ierr 0, or the position whose eigenvalue was
// sought when the budget of 60 n steps ran out.
void eispHqr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr, double* wi, int64_t* ierr);
// Eigenvalues and real-representation eigenvectors; z holds eispEltran's transformation on entry.
void eispHqr2(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr, double* wi, double* z,
              int64_t* ierr);
// hqr2's iteration alone: h becomes the real Schur form (2x2 blocks for complex pairs, the other
// blocks triangular) and its transformations are multiplied into z; ierr as eispHqr.
void eispHqrSchur(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr, double* wi, double* z,
                  int64_t* ierr);
// Real representation (pairs as real and imaginary columns) to complex eigenvectors; zr, zi n x n.
void eispRealToComplexVectors(const double* wi, double* zr, double* zi, int64_t n);

// Symmetric (lower triangle read) to tridiagonal: d diagonal, e subdiagonal in e[1..n-1], e2 squares.
void eispTred1(int64_t nm, int64_t n, double* a, double* d, double* e, double* e2);
void eispTred2(int64_t nm, int64_t n, const double* a, double* d, double* e, double* z);
// Ascending eigenvalues of the tridiagonal matrix; ierr 0, l > 0 (eigenvalue l did not converge
// in 30 iterations) or -1 (no negligible element found: NaN data).
void eispTqlrat(int64_t n, double* d, double* e2, int64_t* ierr);
void eispTql2(int64_t nm, int64_t n, double* d, double* e, double* z, int64_t* ierr);
// Hermitian (lower triangle read, diagonal imaginary parts ignored) to real tridiagonal;
// tau holds n complex numbers as (re, im) pairs.
void eispHtridi(int64_t nm, int64_t n, double* ar, double* ai, double* d, double* e, double* e2, double* tau);
void eispHtribk(int64_t nm, int64_t n, const double* ar, const double* ai, const double* tau, int64_t m, double* zr,
                double* zi);

// Eigenvalues (and eigenvectors) of a complex upper Hessenberg matrix left by eispCorth.
void eispComqr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hr, double* hi, double* wr, double* wi,
               int64_t* ierr);
void eispComqr2(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortr, double* orti, double* hr, double* hi,
                double* wr, double* wi, double* zr, double* zi, int64_t* ierr);
