// The mixed-radix FFT engine: the length rules, the order of the stages, the forward scaling and the
// split step of real mode. Not the stages themselves (fftstages.cpp).
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "base/stoppoll.h"
#include "numeric/fft/fft.h"
#include "numeric/fft/fftfor.h"

namespace {

constexpr uint64_t FFT_SMALL_LENGTH = 10;  // fftGoodLength leaves n up to this unchanged
constexpr uint64_t RFFT_SMALL_LENGTH = 20; // rfftGoodLength leaves even n up to this unchanged
constexpr double FFT_PI = 3.141592653589793;

// True when n has no prime factors but 2, 3, 5 and at most one 7.
bool goodLength(uint64_t n) {
    if (n == 0) return false;
    while (n % 2 == 0) n /= 2;
    while (n % 3 == 0) n /= 3;
    while (n % 5 == 0) n /= 5;
    return n == 1 || n == 7;
}

uint32_t countFactor(uint64_t& n, uint64_t p, uint64_t& power) {
    uint32_t count = 0;
    power = 1;
    while (n % p == 0) {
        n /= p;
        power *= p;
        ++count;
    }
    return count;
}

std::atomic<uint64_t> parallelThreshold{FFT_PARALLEL_DEFAULT};

} // namespace

uint64_t fftParallelThreshold() { return parallelThreshold.load(std::memory_order_relaxed); }

void fftSetParallelThreshold(uint64_t elements) {
    parallelThreshold.store(elements ? elements : FFT_PARALLEL_DEFAULT, std::memory_order_relaxed);
}

uint64_t fftGoodLength(uint64_t n) {
    if (n <= FFT_SMALL_LENGTH) return n;
    while (!goodLength(n)) ++n;
    return n;
}

uint64_t rfftGoodLength(uint64_t n) {
    const uint64_t m = n + (n & 1);
    if (m <= RFFT_SMALL_LENGTH) return m;
    uint64_t h = m / 2;
    while (!goodLength(h)) ++h;
    return 2 * h;
}

int32_t fftRealSplit(double* data, uint64_t rows, uint64_t N, int32_t direction) {
    const uint64_t stride = N + 1, imOff = rows * stride;
    if (N == 1) {
        for (uint64_t row = 0; row < rows; ++row) {
            double* re = data + row * stride;
            double* im = re + imOff;
            const double a = re[0], b = im[0];
            if (direction == FFT_FORWARD) {
                re[0] = (a + b) * 0.5, re[1] = (a - b) * 0.5;
                im[0] = 0.0, im[1] = 0.0;
            } else {
                re[0] = a + re[1], im[0] = a - re[1];
                re[1] = 0.0, im[1] = 0.0;
            }
        }
        return 0;
    }
    // v(j) = exp(i j phi), j = 0..N/2: doubled angles directly, the entries between by products.
    const uint64_t count = N / 2 + 1;
    double* vc = static_cast<double*>(std::malloc(sizeof(double) * 2 * size_t(count)));
    if (!vc) return FFT_NO_MEMORY;
    double* vs = vc + count;
    const double phi = direction == FFT_FORWARD ? -FFT_PI / double(N) : FFT_PI / double(N);
    vc[0] = 1.0, vs[0] = 0.0;
    if (count > 1) vc[1] = std::cos(phi), vs[1] = std::sin(phi);
    for (uint64_t i = 2; i < count; i *= 2) {
        vc[i] = std::cos(double(i) * phi), vs[i] = std::sin(double(i) * phi);
        const uint64_t end = 2 * i < count ? 2 * i : count;
        for (uint64_t j = i + 1; j < end; ++j) {
            vc[j] = vc[i] * vc[j - i] - vs[i] * vs[j - i];
            vs[j] = vc[i] * vs[j - i] + vs[i] * vc[j - i];
        }
    }
    const bool forward = direction == FFT_FORWARD;
    for (uint64_t row = 0; row < rows; ++row) {
        double* re = data + row * stride;
        double* im = re + imOff;
        if (forward) {
            const double a = re[0], b = im[0];
            re[0] = (a + b) * 0.5, re[N] = (a - b) * 0.5;
            im[0] = 0.0, im[N] = 0.0;
        } else {
            const double x0 = re[0], xn = re[N];
            re[0] = x0 + xn, im[0] = x0 - xn;
            re[N] = 0.0, im[N] = 0.0;
        }
    }
    // With A = slot k and B = conj(slot N-k): P = A + B, D = A - B, Q = -i v D (forward) or
    // i v D (inverse); slot k gets P + Q and slot N-k gets conj(P - Q), scaled by 1/4 forward. The
    // pair (k, N-k) is touched by item k alone, so items go on the pool in any order.
    const double sign = forward ? -1.0 : 1.0, scale = forward ? 0.25 : 1.0;
    const uint64_t half = N / 2;
    fftFor(fftParallel(rows * N), rows * half, FFT_TASK_MIN_ITEMS, [&](uint64_t begin, uint64_t end) {
        for (uint64_t row = begin / half; row * half < end; ++row) {
            double* re = data + row * stride;
            double* im = re + imOff;
            const uint64_t first = row * half < begin ? begin - row * half : 0;
            const uint64_t last = end - row * half < half ? end - row * half : half;
            for (uint64_t k = first + 1; k <= last; ++k) {
                const uint64_t j = N - k;
                const double ar = re[k], ai = im[k], br = re[j], bi = -im[j];
                const double pr = ar + br, pi = ai + bi, dr = ar - br, di = ai - bi;
                const double vdr = vc[k] * dr - vs[k] * di, vdi = vc[k] * di + vs[k] * dr; // v D
                const double qr = -sign * vdi, qi = sign * vdr;                          // +-i v D
                re[k] = (pr + qr) * scale, im[k] = (pi + qi) * scale;
                if (j != k) re[j] = (pr - qr) * scale, im[j] = -(pi - qi) * scale;
            }
        }
    });
    std::free(vc);
    return 0;
}

int32_t fftMixedRadix(double* data, uint64_t rows, uint64_t cols, int32_t direction, int32_t realMode) {
    uint64_t N = cols, seqs = rows;
    if (!realMode && (rows == 1 || cols == 1)) N = rows * cols, seqs = 1;
    if (N == 0 || seqs == 0) return 0;
    uint64_t rest = N, p2, p3, p5, p7;
    const uint32_t a = countFactor(rest, 2, p2), b = countFactor(rest, 3, p3), c = countFactor(rest, 5, p5);
    const uint32_t d = countFactor(rest, 7, p7);
    if (rest != 1 || d > 1) return 0; // not a length of the rule: left untransformed
    if (realMode && direction == FFT_INVERSE) {
        if (int32_t rc = fftRealSplit(data, seqs, N, FFT_INVERSE)) return rc;
    }
    if (baseStopPoll()) return FFT_STOPPED;
    if (a == 1) {
        if (int32_t rc = fftRadix2Single(data, N, N / 2, seqs, realMode)) return rc;
    } else if (a >= 2) {
        if (int32_t rc = fftRadix2Stage(data, N, N / p2, p2, a, seqs, direction, realMode)) return rc;
    }
    if (baseStopPoll()) return FFT_STOPPED;
    if (b == 1) {
        if (int32_t rc = fftRadix3Single(data, N, N / 3, seqs, direction, realMode)) return rc;
    } else if (b >= 2) {
        if (int32_t rc = fftRadix3Stage(data, N, N / p3, p3, b, seqs, direction, realMode)) return rc;
    }
    if (baseStopPoll()) return FFT_STOPPED;
    if (c == 1) {
        if (int32_t rc = fftRadix5Single(data, N, N / 5, seqs, direction, realMode)) return rc;
    } else if (c >= 2) {
        if (int32_t rc = fftRadix5Stage(data, N, N / p5, p5, c, seqs, direction, realMode)) return rc;
    }
    if (baseStopPoll()) return FFT_STOPPED;
    if (d == 1) {
        if (int32_t rc = fftRadix7Single(data, N, N / 7, seqs, direction, realMode)) return rc;
    }
    if (baseStopPoll()) return FFT_STOPPED;
    if (direction == FFT_INVERSE) return 0;
    const double scale = 1.0 / double(N);
    const bool parallel = fftParallel(seqs * N);
    if (!realMode) {
        fftFor(parallel, 2 * seqs * N, FFT_TASK_MIN_ITEMS * 16, [&](uint64_t begin, uint64_t end) {
            for (uint64_t i = begin; i < end; ++i) data[i] *= scale;
        });
        return 0;
    }
    fftFor(parallel, 2 * seqs * N, FFT_TASK_MIN_ITEMS * 16, [&](uint64_t begin, uint64_t end) {
        for (uint64_t row = begin / N; row * N < end; ++row) { // the rows of both blocks
            double* x = data + row * (N + 1);
            const uint64_t first = row * N < begin ? begin - row * N : 0;
            const uint64_t last = end - row * N < N ? end - row * N : N;
            for (uint64_t i = first; i < last; ++i) x[i] *= scale;
        }
    });
    return fftRealSplit(data, seqs, N, FFT_FORWARD);
}
