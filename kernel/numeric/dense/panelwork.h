// What the stepped factorisations share: element access of column-order blocks, blocks that free
// themselves, and orthogonal factors formed by blocks (panelorth.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "linalgkit/linalgkit.h"

namespace panelwork {

// Element (i, j) of the column-order a.
inline double& at(double* a, lk_int lda, lk_int i, lk_int j) { return a[size_t(j) * size_t(lda) + size_t(i)]; }

// A block of n doubles (one at least), null in p when there was no room.
struct Doubles {
    double* p;
    explicit Doubles(lk_int n) : p(static_cast<double*>(std::malloc(sizeof(double) * size_t(n > 0 ? n : 1)))) {}
    ~Doubles() { std::free(p); }
    Doubles(const Doubles&) = delete;
    Doubles& operator=(const Doubles&) = delete;
};

// dorgqr on the m x n a with its k reflectors in columns (Q's leading columns, m >= n >= k), and
// dorglq with them in rows (Q's leading rows, n >= m >= k), by their blocks with a stop poll between
// blocks: 0, LU_STOPPED or LU_NO_MEMORY.
int32_t orgqrBlocks(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, const double* tau);
int32_t orglqBlocks(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, const double* tau);

} // namespace panelwork
