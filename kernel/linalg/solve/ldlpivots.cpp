// Pivot vectors of the symmetric indefinite factor: pair ends and the check of a stored copy.
#include "linalg/solve/ldlpivots.h"

#include <cmath>

void ldlPairEnds(const lk_int* ipiv, int64_t n, lk_int* closes) {
    for (int64_t k = 0; k < n; ++k)
        closes[k] = k > 0 && ipiv[k] < 0 && ipiv[k] == ipiv[k - 1] && !closes[k - 1] ? 1 : 0;
}

bool ldlPivotsFromRow(const double* row, int64_t n, lk_int* ipiv) {
    for (int64_t k = 0; k < n; ++k) {
        const double p = row[k];
        if (!(std::fabs(p) >= 1.0 && std::fabs(p) < double(n) + 1.0)) return false; // NaN fails too
        ipiv[k] = lk_int(std::trunc(p));
    }
    for (int64_t k = 0; k < n; ++k) {
        if (ipiv[k] > 0) continue;
        if (k + 1 >= n || ipiv[k + 1] != ipiv[k]) return false;
        ++k; // the pair's second entry
    }
    return true;
}
