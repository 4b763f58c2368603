// Vector maths: element loops over the C library, parallel over blocks of long inputs.
#include "numeric/special/vml.h"

#include <cmath>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace {

// Below this many elements one thread does the whole block.
constexpr int64_t VML_PARALLEL_MIN = 1 << 16;
constexpr int64_t VML_GRAIN = 1 << 14;

template <double (*F)(double)>
void loop(int64_t lo, int64_t hi, const double* a, double* y) {
    for (int64_t i = lo; i < hi; ++i) y[i] = F(a[i]);
}

template <double (*F)(double)>
void apply(int64_t n, const double* a, double* y) {
    if (n <= 0) return;
    if (n < VML_PARALLEL_MIN) {
        loop<F>(0, n, a, y);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, n, VML_GRAIN),
                      [a, y](const tbb::blocked_range<int64_t>& r) { loop<F>(r.begin(), r.end(), a, y); });
}

double cExp(double x) { return std::exp(x); }
double cLn(double x) { return std::log(x); }
double cLog10(double x) { return std::log10(x); }

} // namespace

void vdExp(int64_t n, const double* a, double* y) { apply<cExp>(n, a, y); }
void vdLn(int64_t n, const double* a, double* y) { apply<cLn>(n, a, y); }
void vdLog10(int64_t n, const double* a, double* y) { apply<cLog10>(n, a, y); }
