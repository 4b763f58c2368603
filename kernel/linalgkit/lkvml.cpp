// The vector-mathematics calls of the math kit as loops over libm.
#include <cmath>

#include "linalgkit/linalgkit.h"

void vdPowx(lk_int n, const double* a, double b, double* r) {
    for (lk_int i = 0; i < n; ++i) r[i] = std::pow(a[i], b);
}

void vdSub(lk_int n, const double* a, const double* b, double* r) {
    for (lk_int i = 0; i < n; ++i) r[i] = a[i] - b[i];
}
