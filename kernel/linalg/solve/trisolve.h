// Forward and back substitution in place with triangular factors, real or complex, and the row
// order of a lower factor whose rows are permuted. Not the built-ins that check their arguments.
// Matrices are row order; a complex n x n matrix holds its real parts, then its imaginary parts
// (offset n*n); a complex n x k right-hand side likewise (offset n*k). No zero-divisor test.
#pragma once

#include <cstdint>

// (re, im) = (a + ib) / (c + id) by Smith's method; a real divisor has d = 0.
void complexDivSmith(double* re, double* im, double a, double b, double c, double d);

// l x = b and u x = b for n x n triangular l or u and n x k b; x overwrites b. Only the triangle and
// the diagonal are read. A complex triangular matrix needs a complex b.
void triSolveLower(double* b, const double* l, int64_t n, int64_t k, bool bComplex, bool lComplex);
void triSolveUpper(double* b, const double* u, int64_t n, int64_t k, bool bComplex, bool uComplex);

// Results of lusolRowOrder.
constexpr int32_t LUSOL_ORDER_OK = 0;
constexpr int32_t LUSOL_ZERO_ROW = 1; // a row of l has no nonzero element: no row order exists

// The row order of a row-permuted lower triangular l: each row's key is the column of its last
// nonzero element (a NaN counts as nonzero); rows sorted by key, equal keys in row order. pairs
// holds 2n entries; on success its first n are the order. A row without a nonzero is refused.
int32_t lusolRowOrder(int64_t* pairs, const double* l, int64_t n);
// qsort comparison of two (key, row) pairs: by key, then by row.
int lusolKeyCompare(const void* p, const void* q);

// l u x = b, b already reordered so that its row j belongs to row order[j] of l: forward
// substitution with l's rows in that order, then back substitution with u. l or u complex needs b complex.
void lusolSolve(double* b, const double* l, const double* u, int64_t n, int64_t k, bool bComplex, bool lComplex,
                bool uComplex, const int64_t* order);
