// What the stepped factorisations share: element access of column-order blocks and blocks that
// free themselves.
#pragma once

#include <cstddef>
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

} // namespace panelwork
