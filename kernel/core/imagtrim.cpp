// Trimming of complex values whose imaginary parts lie within the run's tolerance.
// Not complex arithmetic; only the test of the imaginary half and the shrink to the real half.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "state/execstate.h"

double swapImagTolerance(ExecState* exec, double tolerance) {
    double old = exec->linalg.imagTol;
    exec->linalg.imagTol = tolerance;
    return old;
}

// Keeps the first `words` words of a complex block as a real one; false when memory runs out.
static bool keepRealHalf(ValueCell* c, uint64_t words) {
    void* block;
    if (valOwnsBlock(c)) {
        block = realloc(c->data, words ? words * 8 : 8);
        if (!block) return false;
    } else {
        block = malloc(words ? words * 8 : 8);
        if (!block) return false;
        memcpy(block, c->data, words * 8);
        c->flags &= ~VF_OWNERSHIP;
    }
    c->data = block;
    c->size = words;
    c->flags &= ~VF_COMPLEX;
    return true;
}

int32_t matDropZeroImag(ExecState* exec, ValueCell* c) {
    if (!valIsComplex(c)) return 1;
    double tol = exec->linalg.imagTol;
    uint64_t n = c->size / 2;
    uint64_t count = uint64_t(c->rows) * uint64_t(c->cols);
    if (count > n) count = n;
    const double* imag = static_cast<const double*>(c->data) + n;
    for (uint64_t k = 0; k < count; ++k)
        if (std::fabs(imag[k]) > tol) return 0; // NaN compares false: it does not keep the value complex
    return keepRealHalf(c, n) ? 1 : 0;
}

// Whether the largest of count imaginary parts is within tol of the largest part of any element.
static bool imagNegligible(const double* re, const double* imag, uint64_t count, double tol) {
    double size = 0, largest = 0;
    for (uint64_t k = 0; k < count; ++k) {
        size = std::fmax(size, std::fmax(std::fabs(re[k]), std::fabs(imag[k])));
        largest = std::fmax(largest, std::fabs(imag[k]));
    }
    return !(largest > tol * size); // fmax passes over NaN, as the absolute test does
}

int32_t matDropRelativeImag(ExecState* exec, ValueCell* c) {
    if (!valIsComplex(c)) return 1;
    const uint64_t n = c->size / 2;
    const uint64_t count = std::min<uint64_t>(uint64_t(c->rows) * uint64_t(c->cols), n);
    const double* re = static_cast<const double*>(c->data);
    if (!imagNegligible(re, re + n, count, exec->linalg.imagTol)) return 0;
    return keepRealHalf(c, n) ? 1 : 0;
}

int32_t arrayDropRelativeImag(ExecState* exec, ValueCell* c) {
    if (!valIsComplex(c)) return 1;
    const uint64_t dims = c->rows > 0 ? uint64_t(c->rows) : 0;
    if (dims > c->size) return 0;
    const uint64_t half = (c->size - dims) / 2;
    const double* re = static_cast<const double*>(c->data) + dims;
    if (!imagNegligible(re, re + half, half, exec->linalg.imagTol)) return 0;
    return keepRealHalf(c, dims + half) ? 1 : 0;
}

int32_t arrayDropZeroImag(ExecState* exec, ValueCell* c) {
    if (!valIsComplex(c)) return 1;
    uint64_t dims = c->rows > 0 ? uint64_t(c->rows) : 0;
    if (dims > c->size) return 0;
    uint64_t half = (c->size - dims) / 2;
    if (c->size - dims > 1) {
        double tol = exec->linalg.imagTol;
        const double* imag = static_cast<const double*>(c->data) + dims + half;
        for (uint64_t k = 0; k < half; ++k)
            if (std::fabs(imag[k]) > tol) return 0;
    }
    return keepRealHalf(c, dims + half) ? 1 : 0;
}
