// The stages of the mixed-radix FFT: one prime power of the length per stage, in place and
// self-sorting through the prime factor index map. Not the engine's order of stages, its scaling
// or the real split step (fftengine.cpp).
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "base/stoppoll.h"
#include "values/blockalloc.h"
#include "numeric/fft/fft.h"
#include "numeric/fft/fftfor.h"

namespace {

constexpr double FFT_TWO_PI = 6.283185307179586;
constexpr double SIN_PI_3 = 0.8660254037844386; // sin(2 pi/3)
constexpr uint32_t FFT_MAX_DIGITS = 64;         // digits of a power of a prime in 64 bits
// Shortest sub-transform that a parallel stage splits within (its gather, passes and put-back);
// shorter ones go to the pool whole, several to a task.
constexpr uint64_t FFT_INNER_MIN_LENGTH = uint64_t(1) << 16;
// Elements of the sub-transforms a whole-sub-transform task takes at least.
constexpr uint64_t FFT_TASK_MIN_ELEMENTS = uint64_t(1) << 14;

// Items (butterflies, elements copied) of a stage's loops between two of its stop polls: well under
// a millisecond.
constexpr uint64_t FFT_POLL_ITEMS = 4096;

// Where a stage finds row `row`: real parts at re, imaginary parts at re + imOff.
struct Rows {
    uint64_t stride, imOff;
    Rows(uint64_t N, uint64_t rows, int32_t realMode) : stride(realMode ? N + 1 : N), imOff(rows * stride) {}
};

// The exponent r of the stage's root exp(2 pi i r / n_f).
uint64_t stageRoot(uint64_t M, uint64_t nf, int32_t direction) {
    const uint64_t m = M % nf;
    return direction == FFT_FORWARD ? nf - m : m;
}

// ---- p-point transforms with the root exp(2 pi i r / p), in place on (xr, xi). ----

struct Bfly2 {
    static constexpr int P = 2;
    explicit Bfly2(uint64_t) {}
    void operator()(double* xr, double* xi) const {
        const double ar = xr[0], ai = xi[0];
        xr[0] = ar + xr[1];
        xi[0] = ai + xi[1];
        xr[1] = ar - xr[1];
        xi[1] = ai - xi[1];
    }
};

struct Bfly3 {
    static constexpr int P = 3;
    double s;
    explicit Bfly3(uint64_t r) : s(r % 3 == 1 ? SIN_PI_3 : -SIN_PI_3) {}
    void operator()(double* xr, double* xi) const {
        const double tr = xr[1] + xr[2], ti = xi[1] + xi[2];
        const double mr = xr[0] - 0.5 * tr, mi = xi[0] - 0.5 * ti;
        const double dr = s * (xr[1] - xr[2]), di = s * (xi[1] - xi[2]);
        xr[0] += tr;
        xi[0] += ti;
        xr[1] = mr - di;
        xi[1] = mi + dr;
        xr[2] = mr + di;
        xi[2] = mi - dr;
    }
};

struct Bfly5 {
    static constexpr int P = 5;
    double s2, s1, c; // sin(4 pi r/5), sin(2 pi r/5), (cos(2 pi r/5) - cos(4 pi r/5))/2
    explicit Bfly5(uint64_t r) {
        static constexpr double A = 0.5877852522924731, B = 0.9510565162951535, C = 0.5590169943749475;
        switch (r % 5) {
        case 1: s2 = A, s1 = B, c = C; break;
        case 2: s2 = -B, s1 = A, c = -C; break;
        case 3: s2 = B, s1 = -A, c = -C; break;
        default: s2 = -A, s1 = -B, c = C; break;
        }
    }
    void operator()(double* xr, double* xi) const {
        const double a1r = xr[1] + xr[4], a1i = xi[1] + xi[4], b1r = xr[1] - xr[4], b1i = xi[1] - xi[4];
        const double a2r = xr[2] + xr[3], a2i = xi[2] + xi[3], b2r = xr[2] - xr[3], b2i = xi[2] - xi[3];
        const double sr = a1r + a2r, si = a1i + a2i;
        const double mr = xr[0] - 0.25 * sr, mi = xi[0] - 0.25 * si;
        const double dr = c * (a1r - a2r), di = c * (a1i - a2i);
        const double u1r = mr + dr, u1i = mi + di, u2r = mr - dr, u2i = mi - di;
        const double v1r = s1 * b1r + s2 * b2r, v1i = s1 * b1i + s2 * b2i;
        const double v2r = s2 * b1r - s1 * b2r, v2i = s2 * b1i - s1 * b2i;
        xr[0] += sr;
        xi[0] += si;
        xr[1] = u1r - v1i, xi[1] = u1i + v1r;
        xr[4] = u1r + v1i, xi[4] = u1i - v1r;
        xr[2] = u2r - v2i, xi[2] = u2i + v2r;
        xr[3] = u2r + v2i, xi[3] = u2i - v2r;
    }
};

struct Bfly7 {
    static constexpr int P = 7;
    double cs[7], sn[7]; // cos and sin of k theta, theta = 2 pi r/7
    explicit Bfly7(uint64_t r) {
        const double theta = FFT_TWO_PI * double(r % 7) / 7.0;
        cs[0] = 1.0, sn[0] = 0.0;
        for (int k = 1; k <= 3; ++k) {
            cs[k] = std::cos(k * theta), sn[k] = std::sin(k * theta);
            cs[7 - k] = cs[k], sn[7 - k] = -sn[k];
        }
    }
    void operator()(double* xr, double* xi) const {
        double ar[4], ai[4], br[4], bi[4];
        for (int l = 1; l <= 3; ++l) {
            ar[l] = xr[l] + xr[7 - l], ai[l] = xi[l] + xi[7 - l];
            br[l] = xr[l] - xr[7 - l], bi[l] = xi[l] - xi[7 - l];
        }
        // cos t + cos 2t + cos 3t = -1/2: the real parts from the centre and two differences.
        const double cr = xr[0] - 0.5 * ar[3], ci = xi[0] - 0.5 * ai[3];
        const double d1r = ar[1] - ar[3], d1i = ai[1] - ai[3], d2r = ar[2] - ar[3], d2i = ai[2] - ai[3];
        double yr[7], yi[7];
        yr[0] = xr[0] + ar[1] + ar[2] + ar[3];
        yi[0] = xi[0] + ai[1] + ai[2] + ai[3];
        for (int j = 1; j <= 3; ++j) {
            const double c1 = cs[j % 7], c2 = cs[(2 * j) % 7];
            const double pr = cr + d1r * c1 + d2r * c2, pi = ci + d1i * c1 + d2i * c2;
            double qr = 0.0, qi = 0.0;
            for (int l = 1; l <= 3; ++l) {
                const double s = sn[(j * l) % 7];
                qr += br[l] * s, qi += bi[l] * s;
            }
            yr[j] = pr - qi, yi[j] = pi + qr;
            yr[7 - j] = pr + qi, yi[7 - j] = pi - qr;
        }
        for (int j = 0; j < 7; ++j) xr[j] = yr[j], xi[j] = yi[j];
    }
};

// A single factor p: every k gathers the p positions (p k + j M) mod N and transforms them; the
// positions of the k partition the row, so the (row, k) items go on the pool in any order.
template <class B>
int32_t singleStage(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t realMode, const B& bf) {
    constexpr int P = B::P;
    const Rows lay(N, rows, realMode);
    FftStop stop;
    fftFor(fftParallel(rows * N), rows * M, FFT_TASK_MIN_ITEMS, [&](uint64_t begin, uint64_t end) {
        for (uint64_t row = begin / M; row * M < end; ++row) {
            double* re = data + row * lay.stride;
            double* im = re + lay.imOff;
            const uint64_t first = row * M < begin ? begin - row * M : 0;
            const uint64_t last = end - row * M < M ? end - row * M : M;
            uint64_t base = P * first;
            for (uint64_t k = first; k < last; ++k, base += P) {
                if ((k - first) % FFT_POLL_ITEMS == 0 && stop()) return;
                uint64_t pos[P];
                double xr[P], xi[P];
                uint64_t q = base; // P k < P M = N
                for (int j = 0; j < P; ++j) {
                    pos[j] = q;
                    xr[j] = re[q], xi[j] = im[q];
                    q += M;
                    if (q >= N) q -= N;
                }
                bf(xr, xi);
                for (int j = 0; j < P; ++j) re[pos[j]] = xr[j], im[pos[j]] = xi[j];
            }
        }
    });
    return stop.status();
}

// The positions of one sub-transform in digit-reversed order of base P over m digits.
template <int P>
struct DigitReversed {
    uint32_t digit[FFT_MAX_DIGITS] = {};
    uint64_t top, rev = 0;
    // At position j0: the digits of j0, lowest first, weigh top, top / P, ... in rev.
    DigitReversed(uint64_t nf, uint64_t j0) : top(nf / P) {
        for (uint64_t i = 0, w = top; j0; ++i, j0 /= P, w /= P) {
            digit[i] = uint32_t(j0 % P);
            rev += digit[i] * w;
        }
    }
    void next() {
        uint64_t w = top;
        int i = 0;
        while (digit[i] == P - 1) {
            digit[i++] = 0;
            rev -= (P - 1) * w;
            w /= P;
        }
        ++digit[i];
        rev += w;
    }
};

// The powers 1..P-1 of the stage's root at the exponents e = 0..count-1: tab[2(q-1)] the cosines and
// tab[2(q-1)+1] the sines of power q.
struct Twiddles {
    double* block = nullptr;
    double* tab[8] = {};
    ~Twiddles() { std::free(block); }
    bool allocate(int arrays, uint64_t count) {
        block = static_cast<double*>(std::malloc(sizeof(double) * size_t(arrays) * size_t(count ? count : 1)));
        if (!block) return false;
        for (int a = 0; a < arrays; ++a) tab[a] = block + uint64_t(a) * count;
        return true;
    }
};

// w(j) = exp(2 pi i j mu / nf), j = 0..nf/2, into wc (cosines) and ws (sines): powers of two
// directly, the rest by bisection. False at a stop request (polled by steps, a step weighing the
// cache lines its stride spans: the first steps of a long table each touch new pages), the values
// part way.
bool radix2Fill(double* wc, double* ws, uint64_t nf, uint64_t mu) {
    const uint64_t h = nf / 2;
    wc[0] = 1.0, ws[0] = 0.0;
    const double unit = FFT_TWO_PI / double(nf);
    double angle = unit;
    for (uint64_t j = 1; j <= h; j *= 2) {
        const double a = mu == 1 ? angle : double(uint64_t((unsigned __int128)(mu % nf) * j % nf)) * unit;
        wc[j] = std::cos(a), ws[j] = std::sin(a);
        angle += angle;
    }
    StopPollSteps poll;
    if (nf >= 8) {
        for (uint64_t g = nf / 8; g >= 1; g /= 2) {
            const double f = 1.0 / (2.0 * wc[g]);
            const int64_t weight = int64_t(std::min<uint64_t>(STOP_POLL_STEPS, g / 4 + 1));
            for (uint64_t j = 3 * g; j < h; j += 2 * g) {
                if (poll(weight)) return false;
                wc[j] = (wc[j - g] + wc[j + g]) * f;
                ws[j] = (ws[j - g] + ws[j + g]) * f;
            }
        }
    }
    return true;
}

// Where the twiddles of pass L (L = 4, 8, ..., nf) start in a stage's runs: pass L holds w(step t),
// step = nf / L, at t = 0..L/2-1 (slot 0 unused), the passes one after the other, nf - 2 slots in all.
inline uint64_t runOffset(uint64_t L) { return L / 2 - 2; }
inline uint64_t runSlots(uint64_t nf) { return nf >= 4 ? nf - 2 : 0; }

// The radix-2 pass runs of the last few (nf, mu) pairs, shared by every run: a program that
// transforms one length over and over computes them once.
struct Radix2Table {
    uint64_t nf = 0, mu = 0;
    std::shared_ptr<const double[]> values; // runSlots(nf) cosines, then as many sines
};
constexpr int FFT_CACHED_TABLES = 4; // forward and inverse of two lengths
// Longest stage whose runs are kept: 16 MiB a stage. A longer one is computed per call, which
// costs little beside its transform, and is never held after it.
constexpr uint64_t FFT_CACHED_MAX_LENGTH = uint64_t(1) << 20;
std::mutex radix2CacheMutex;
Radix2Table radix2Cache[FFT_CACHED_TABLES];
int radix2CacheNext = 0;

// The pass runs of (nf, mu), from the cache or computed into it; null without memory or, with
// *stopped set, at a stop request (polled by steps of the computation; nothing is cached).
std::shared_ptr<const double[]> radix2Table(uint64_t nf, uint64_t mu, bool* stopped) {
    *stopped = false;
    {
        std::lock_guard<std::mutex> lock(radix2CacheMutex);
        for (const Radix2Table& t : radix2Cache)
            if (t.values && t.nf == nf && t.mu == mu) return t.values;
    }
    // Every slot of both blocks is written below: neither is cleared first. Data blocks, so that
    // long ones get huge pages: fewer faults, and a quick release.
    const uint64_t slots = runSlots(nf);
    const std::unique_ptr<double, decltype(&std::free)> w(
        static_cast<double*>(valBlockAlloc(sizeof(double) * size_t(2 * (nf / 2 + 1)))), &std::free);
    if (!w) return nullptr;
    std::shared_ptr<double[]> v;
    try {
        v = std::shared_ptr<double[]>(static_cast<double*>(valBlockAlloc(sizeof(double) * size_t(2 * slots))),
                                      &std::free);
    } catch (const std::bad_alloc&) { // the block is freed
        return nullptr;
    }
    if (!v) return nullptr;
    double* wc = w.get();
    double* ws = w.get() + nf / 2 + 1;
    if (!radix2Fill(wc, ws, nf, mu)) return *stopped = true, nullptr;
    double* rc = v.get();
    double* rs = v.get() + slots;
    StopPollSteps poll;
    for (uint64_t L = 4; L <= nf; L *= 2) {
        const uint64_t at = runOffset(L), step = nf / L;
        for (uint64_t t0 = 0; t0 < L / 2; t0 += FFT_POLL_ITEMS) {
            const uint64_t t1 = std::min(L / 2, t0 + FFT_POLL_ITEMS);
            if (poll(int64_t(t1 - t0))) return *stopped = true, nullptr;
            for (uint64_t t = t0; t < t1; ++t) rc[at + t] = wc[step * t], rs[at + t] = ws[step * t];
        }
    }
    if (nf > FFT_CACHED_MAX_LENGTH) return v;
    std::lock_guard<std::mutex> lock(radix2CacheMutex);
    radix2Cache[radix2CacheNext] = Radix2Table{nf, mu, v};
    radix2CacheNext = (radix2CacheNext + 1) % FFT_CACHED_TABLES;
    return v;
}

// P = 3 or 5: nf/P entries of the root's powers 1..P-1 at e = 0, mu, 2 mu, ... modulo nf.
bool radixOddTable(Twiddles& tw, int P, uint64_t nf, uint64_t mu, bool inner) {
    const uint64_t n = nf / P;
    if (!tw.allocate(2 * (P - 1), n)) return false;
    const double unit = FFT_TWO_PI / double(nf);
    fftFor(inner, n, FFT_TASK_MIN_ITEMS, [&](uint64_t begin, uint64_t end) {
        uint64_t e = uint64_t((unsigned __int128)begin * mu % nf);
        for (uint64_t t = begin; t < end; ++t) {
            const double c = std::cos(double(e) * unit), s = std::sin(double(e) * unit);
            tw.tab[0][t] = c, tw.tab[1][t] = s;
            double pc = c, ps = s;
            for (int q = 2; q < P; ++q) {
                const double nc = pc * c - ps * s, ns = pc * s + ps * c;
                pc = nc, ps = ns;
                tw.tab[2 * (q - 1)][t] = pc, tw.tab[2 * (q - 1) + 1][t] = ps;
            }
            e += mu;
            if (e >= nf) e -= nf;
        }
    });
    return true;
}

// The butterfly loops also built for AVX2 processors, picked when the program starts: the same
// operations on wider registers (no fused multiply-add), so the same bits. Not under the thread
// sanitizer: the clones' resolvers run while the loader relocates the program, before the
// sanitizer's runtime is up, and their instrumented entries crash it; the default build stays.
#if defined(__SANITIZE_THREAD__)
#define FFT_WIDE_CLONES
#else
#define FFT_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// One radix-2 butterfly at t with the twiddle (tc[t], ts[t]) applied to the second element.
inline void butterfly2(double* __restrict ar, double* __restrict ai, double* __restrict cr, double* __restrict ci,
                       const double* __restrict tc, const double* __restrict ts, uint64_t t) {
    const double xr = cr[t] * tc[t] - ci[t] * ts[t], xi = cr[t] * ts[t] + ci[t] * tc[t];
    cr[t] = ar[t] - xr, ci[t] = ai[t] - xi;
    ar[t] += xr, ai[t] += xi;
}

// One radix-2 butterfly with the twiddle 1 (no product, so that infinities stay as they are).
inline void butterflyOne(double* ar, double* ai, double* cr, double* ci) {
    const double xr = *cr, xi = *ci;
    *cr = *ar - xr, *ci = *ai - xi;
    *ar += xr, *ai += xi;
}

// One radix-2 butterfly with the twiddle (c, s) applied to the second element.
inline void butterflyW(double* ar, double* ai, double* cr, double* ci, double c, double s) {
    const double xr = *cr * c - *ci * s, xi = *cr * s + *ci * c;
    *cr = *ar - xr, *ci = *ai - xi;
    *ar += xr, *ai += xi;
}

// Butterflies of n pairs side by side, each with its own twiddle (c[k], s[k]); the runs do not
// overlap, so the loop goes two or four pairs at a time.
inline void butterflyRun(double* __restrict ar, double* __restrict ai, double* __restrict cr, double* __restrict ci,
                         const double* __restrict c, const double* __restrict s, uint64_t n) {
#pragma GCC ivdep
    for (uint64_t k = 0; k < n; ++k) {
        const double xr = cr[k] * c[k] - ci[k] * s[k], xi = cr[k] * s[k] + ci[k] * c[k];
        cr[k] = ar[k] - xr, ci[k] = ai[k] - xi;
        ar[k] += xr, ai[k] += xi;
    }
}

// One radix-2 pass of length L over the blocks of [begin, end), with the pass's twiddles w(step t)
// in the contiguous run (tc, ts), t = 1..L/2-1, so that the butterfly loop walks memory in order.
FFT_WIDE_CLONES void radix2Pass(double* __restrict sr, double* __restrict si, uint64_t begin, uint64_t end, uint64_t L,
                const double* __restrict tc, const double* __restrict ts) {
    const uint64_t sub = L / 2;
    for (uint64_t b = begin; b < end; b += L) {
        double* __restrict ar = sr + b;
        double* __restrict ai = si + b;
        double* __restrict cr = sr + b + sub;
        double* __restrict ci = si + b + sub;
        butterflyOne(ar, ai, cr, ci);
        butterflyRun(ar + 1, ai + 1, cr + 1, ci + 1, tc + 1, ts + 1, sub - 1);
    }
}

// Elements of the blocks that go through every short pass while they are in the cache: 64 KiB of
// real and imaginary parts.
constexpr uint64_t FFT_PASS_BLOCK = 4096;

// Columns of a chunk of the long passes (64 doubles of each part per row), and the fewest rows for
// which the passes go by chunks rather than sweeping the sub-transform once per pass.
constexpr uint64_t FFT_LONG_CHUNK = 64;
constexpr uint64_t FFT_LONG_MIN_ROWS = 16;

// Doubles of the chunk buffer the long passes of a length-nf sub-transform need.
uint64_t radix2ChunkWords(uint64_t nf) { return 2 * FFT_LONG_CHUNK * (nf / FFT_PASS_BLOCK + 1); }

// The twiddle runs of a stage (see runOffset): cosines rc, sines rs.
struct PassRuns {
    const double* rc;
    const double* rs;
};

// The passes L = 2 block .. nf by chunks of columns. With j = row * block + col, every such pass pairs
// elements of one column, so each chunk of columns is copied out, goes through all the long passes
// while it is in the cache and is put back; here the columns [colBegin, colEnd). chunk holds
// radix2ChunkWords(nf) doubles. Polls stop before each chunk.
FFT_WIDE_CLONES void radix2LongPasses(double* __restrict sr, double* __restrict si, uint64_t nf, uint64_t block, PassRuns runs,
                      double* __restrict chunk, uint64_t colBegin, uint64_t colEnd, FftStop& stop) {
    constexpr uint64_t W = FFT_LONG_CHUNK;
    const uint64_t R = nf / block;
    double* br = chunk;
    double* bi = chunk + R * W;
    for (uint64_t col0 = colBegin; col0 < colEnd; col0 += W) {
        if (stop()) return;
        for (uint64_t r = 0; r < R; ++r) {
            std::memcpy(br + r * W, sr + r * block + col0, sizeof(double) * W);
            std::memcpy(bi + r * W, si + r * block + col0, sizeof(double) * W);
        }
        for (uint64_t Lr = 2; Lr <= R; Lr *= 2) {
            const uint64_t half = Lr / 2, at = runOffset(Lr * block);
            for (uint64_t g = 0; g < R; g += Lr) {
                for (uint64_t tr = 0; tr < half; ++tr) {
                    double* ar = br + (g + tr) * W;
                    double* ai = bi + (g + tr) * W;
                    double* cr = br + (g + tr + half) * W;
                    double* ci = bi + (g + tr + half) * W;
                    const double* c = runs.rc + at + tr * block + col0;
                    const double* s = runs.rs + at + tr * block + col0;
                    const uint64_t w = tr == 0 && col0 == 0 ? 1 : 0; // t = 0 takes no twiddle
                    if (w) butterflyOne(ar, ai, cr, ci);
                    butterflyRun(ar + w, ai + w, cr + w, ci + w, c + w, s + w, W - w);
                }
            }
        }
        for (uint64_t r = 0; r < R; ++r) {
            std::memcpy(sr + r * block + col0, br + r * W, sizeof(double) * W);
            std::memcpy(si + r * block + col0, bi + r * W, sizeof(double) * W);
        }
    }
}

// The radix-2 passes of a sub-transform gathered in bit-reversed order. The passes up to length
// FFT_PASS_BLOCK touch only their block, so each block goes through all of them at once; the
// longer passes then go by chunks of columns, or for few rows sweep the whole sub-transform one by
// one. Every butterfly is the same as in pass-by-pass order, so the blocks and the chunks go on the
// pool when inner (each task with a chunk of its own). chunk holds radix2ChunkWords(nf). False
// when a task's chunk cannot be allocated. Polls stop before each block and each chunk.
bool radix2Passes(double* __restrict sr, double* __restrict si, uint64_t nf, PassRuns runs, double* __restrict chunk,
                  bool inner, FftStop& stop) {
    const uint64_t block = nf < FFT_PASS_BLOCK ? nf : FFT_PASS_BLOCK;
    fftFor(inner, nf / block, 1, [&](uint64_t begin, uint64_t end) {
        for (uint64_t b0 = begin * block; b0 < end * block; b0 += block) {
            if (stop()) return;
            for (uint64_t b = b0; b < b0 + block; b += 2) butterflyOne(sr + b, si + b, sr + b + 1, si + b + 1);
            for (uint64_t L = 4; L <= block; L *= 2)
                radix2Pass(sr, si, b0, b0 + block, L, runs.rc + runOffset(L), runs.rs + runOffset(L));
        }
    });
    if (nf / block >= FFT_LONG_MIN_ROWS) {
        if (!inner) {
            radix2LongPasses(sr, si, nf, block, runs, chunk, 0, block, stop);
            return true;
        }
        std::atomic<bool> failed{false};
        fftFor(true, block / FFT_LONG_CHUNK, 1, [&](uint64_t begin, uint64_t end) {
            double* own = static_cast<double*>(std::malloc(sizeof(double) * size_t(radix2ChunkWords(nf))));
            if (!own) {
                failed.store(true, std::memory_order_relaxed);
                return;
            }
            radix2LongPasses(sr, si, nf, block, runs, own, begin * FFT_LONG_CHUNK, end * FFT_LONG_CHUNK, stop);
            std::free(own);
        });
        return !failed.load();
    }
    for (uint64_t L = 2 * block; L <= nf; L *= 2)
        radix2Pass(sr, si, 0, nf, L, runs.rc + runOffset(L), runs.rs + runOffset(L));
    return true;
}

// The radix-P passes of a sub-transform gathered in digit-reversed order, with the stage's twiddles.
// The nf/P butterflies of a pass touch P elements each, none shared, so when inner they go on the
// pool, the passes one after the other. Polls stop every FFT_POLL_ITEMS butterflies.
template <class B>
void radixPasses(const B& bf, const Twiddles& tw, double* sr, double* si, uint64_t nf, bool inner, FftStop& stop) {
    constexpr int P = B::P;
    for (uint64_t L = P; L <= nf; L *= P) {
        const uint64_t sub = L / P, step = nf / L;
        fftFor(inner, nf / P, FFT_TASK_MIN_ITEMS, [&](uint64_t begin, uint64_t end) {
            uint64_t b = begin / sub * L, t = begin % sub;
            for (uint64_t item = begin; item < end; ++item) {
                if ((item - begin) % FFT_POLL_ITEMS == 0 && stop()) return;
                const uint64_t e = step * t;
                double xr[P], xi[P];
                for (int p = 0; p < P; ++p) xr[p] = sr[b + t + p * sub], xi[p] = si[b + t + p * sub];
                if (e != 0) { // the twiddle 1 is skipped
                    for (int p = 1; p < P; ++p) {
                        const double c = tw.tab[P == 2 ? 0 : 2 * (p - 1)][e];
                        const double s = tw.tab[P == 2 ? 1 : 2 * (p - 1) + 1][e];
                        const double r = xr[p] * c - xi[p] * s;
                        xi[p] = xr[p] * s + xi[p] * c;
                        xr[p] = r;
                    }
                }
                bf(xr, xi);
                for (int p = 0; p < P; ++p) sr[b + t + p * sub] = xr[p], si[b + t + p * sub] = xi[p];
                if (++t == sub) t = 0, b += L;
            }
        });
    }
}

// The blocked bit reversal: sides of 2^FFT_REV_BITS, so a block of both parts (16 KiB) stays in the
// first-level cache while its runs are read and written whole. Below FFT_REV_MIN_DIGITS a block has
// no middle part, and the plain gather serves.
constexpr uint32_t FFT_REV_BITS = 5;
constexpr uint32_t FFT_REV_MIN_DIGITS = 2 * FFT_REV_BITS;

uint64_t reverseBits(uint64_t v, uint32_t bits) {
    uint64_t r = 0;
    for (uint32_t i = 0; i < bits; ++i, v >>= 1) r = (r << 1) | (v & 1);
    return r;
}

// Slot j of (sr, si) takes element base + M rev(j) (mod N) of (re, im), nf = 2^m, m >= 2 FFT_REV_BITS.
// With j = (a, b, c) split into high, middle and low bits, rev(j) = (rev c, rev b, rev a): each
// block of a fixed middle part is read in runs of consecutive c and written in runs of rev a. The
// blocks write apart, so when inner they go on the pool. Polls stop before each block.
void gatherBitReversed(const double* __restrict re, const double* __restrict im, double* __restrict sr,
                       double* __restrict si, uint64_t base, uint64_t M, uint64_t N, uint32_t m, bool inner,
                       FftStop& stop) {
    constexpr uint64_t Q = uint64_t(1) << FFT_REV_BITS;
    const uint32_t mid = m - 2 * FFT_REV_BITS, hiShift = m - FFT_REV_BITS;
    uint64_t rq[Q];
    for (uint64_t c = 0; c < Q; ++c) rq[c] = reverseBits(c, FFT_REV_BITS);
    fftFor(inner, uint64_t(1) << mid, 1, [&](uint64_t begin, uint64_t end) {
        alignas(64) double br[Q * Q], bi[Q * Q];
        for (uint64_t b = begin; b < end; ++b) {
            if (stop()) return;
            for (uint64_t a = 0; a < Q; ++a) {
                uint64_t src = base + M * ((a << hiShift) | (b << FFT_REV_BITS)); // below 2N
                if (src >= N) src -= N;
                for (uint64_t c = 0; c < Q; ++c) {
                    br[c * Q + rq[a]] = re[src], bi[c * Q + rq[a]] = im[src];
                    src += M;
                    if (src >= N) src -= N;
                }
            }
            const uint64_t rb = reverseBits(b, mid) << FFT_REV_BITS;
            for (uint64_t c = 0; c < Q; ++c) {
                const uint64_t d = (rq[c] << hiShift) | rb;
                std::memcpy(sr + d, br + c * Q, sizeof br[0] * Q);
                std::memcpy(si + d, bi + c * Q, sizeof bi[0] * Q);
            }
        }
    });
}

// Slot j of (sr, si) takes element base + M rev(j) (mod N), rev the digit reversal of base P over
// nf = P^m: it is its own inverse, so the writes run in order and only the reads jump. Polls stop
// every FFT_POLL_ITEMS elements.
template <int P>
void gatherDigitReversed(const double* re, const double* im, double* sr, double* si, uint64_t base, uint64_t M,
                         uint64_t N, uint64_t nf, bool inner, FftStop& stop) {
    fftFor(inner, nf, FFT_TASK_MIN_ITEMS * 4, [&](uint64_t begin, uint64_t end) {
        DigitReversed<P> rev(nf, begin);
        for (uint64_t j = begin; j < end; ++j) {
            if ((j - begin) % FFT_POLL_ITEMS == 0 && stop()) return;
            uint64_t q = base + rev.rev * M; // both below N
            if (q >= N) q -= N;
            sr[j] = re[q], si[j] = im[q];
            if (j + 1 < end) rev.next();
        }
    });
}

// Slot j of (sr, si) back to element base + j M (mod N) of (re, im). Polls stop every
// FFT_POLL_ITEMS elements of a strided put-back.
void scatterNatural(double* re, double* im, const double* sr, const double* si, uint64_t base, uint64_t M,
                    uint64_t N, uint64_t nf, bool inner, FftStop& stop) {
    fftFor(inner, nf, FFT_TASK_MIN_ITEMS * 4, [&](uint64_t begin, uint64_t end) {
        if (M == 1) {
            std::memcpy(re + begin, sr + begin, sizeof(double) * (end - begin));
            std::memcpy(im + begin, si + begin, sizeof(double) * (end - begin));
            return;
        }
        uint64_t q = uint64_t((base + (unsigned __int128)begin * M) % N);
        for (uint64_t j = begin; j < end; ++j) {
            if ((j - begin) % FFT_POLL_ITEMS == 0 && stop()) return;
            re[q] = sr[j], im[q] = si[j];
            q += M;
            if (q >= N) q -= N;
        }
    });
}

// One prime power nf = P^m: each of the M sub-transforms of every row is gathered in digit-reversed
// order, transformed by radix-P passes with the stage's twiddles and put back in natural order. The
// sub-transforms touch disjoint elements: on a long enough transform, long ones are split within
// (one after the other) and short ones go to the pool whole, each task with a scratch of its own.
template <class B>
int32_t powerStage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows, int32_t direction,
                   int32_t realMode) {
    constexpr int P = B::P;
    if (m > FFT_MAX_DIGITS) return 0;
    const bool parallel = fftParallel(rows * N);
    const bool inner = parallel && nf >= FFT_INNER_MIN_LENGTH;
    const uint64_t mu = stageRoot(M, nf, direction);
    Twiddles tw;
    std::shared_ptr<const double[]> table2;
    if constexpr (P == 2) {
        bool stopped = false;
        table2 = radix2Table(nf, mu, &stopped);
        if (!table2) return stopped ? FFT_STOPPED : FFT_NO_MEMORY;
    } else if (!radixOddTable(tw, P, nf, mu, inner)) {
        return FFT_NO_MEMORY;
    }
    // The gathered sub-transform, and for radix 2 the long passes' chunk.
    const uint64_t words = P == 2 ? 2 * nf + radix2ChunkWords(nf) : 2 * nf;
    const B bf(mu);
    const Rows lay(N, rows, realMode);
    // Sub-transform `sub` (row sub / M, k = sub % M) through the scratch; false without memory.
    // Short ones poll stop by their elements, long ones within their loops.
    FftStop stop;
    auto transform = [&](uint64_t sub, double* scratch, bool split) {
        double* re = data + sub / M * lay.stride;
        double* im = re + lay.imOff;
        const uint64_t base = sub % M * nf;
        double* sr = scratch;
        double* si = scratch + nf;
        if (P == 2 && m >= FFT_REV_MIN_DIGITS) gatherBitReversed(re, im, sr, si, base, M, N, m, split, stop);
        else gatherDigitReversed<P>(re, im, sr, si, base, M, N, nf, split, stop);
        if constexpr (P == 2) {
            if (!radix2Passes(sr, si, nf, PassRuns{table2.get(), table2.get() + runSlots(nf)}, scratch + 2 * nf,
                              split, stop))
                return false;
        } else {
            radixPasses(bf, tw, sr, si, nf, split, stop);
        }
        if (!stop.raised.load(std::memory_order_relaxed)) scatterNatural(re, im, sr, si, base, M, N, nf, split, stop);
        return true;
    };
    const uint64_t subs = rows * M;
    std::atomic<bool> failed{false};
    const uint64_t perTask = nf < FFT_TASK_MIN_ELEMENTS ? FFT_TASK_MIN_ELEMENTS / nf : 1;
    fftFor(parallel && !inner, subs, perTask, [&](uint64_t begin, uint64_t end) {
        double* scratch = static_cast<double*>(valBlockAlloc(sizeof(double) * size_t(words)));
        if (!scratch) {
            failed.store(true, std::memory_order_relaxed);
            return;
        }
        StopPollSteps steps;
        for (uint64_t sub = begin; sub < end && !failed.load(std::memory_order_relaxed); ++sub) {
            if (stop(steps, nf)) break;
            if (!transform(sub, scratch, inner)) failed.store(true, std::memory_order_relaxed);
        }
        std::free(scratch);
    });
    return failed.load() ? FFT_NO_MEMORY : stop.status();
}

} // namespace

int32_t fftRadix2Stage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows,
                       int32_t direction, int32_t realMode) {
    return powerStage<Bfly2>(data, N, M, nf, m, rows, direction, realMode);
}

int32_t fftRadix3Stage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows,
                       int32_t direction, int32_t realMode) {
    return powerStage<Bfly3>(data, N, M, nf, m, rows, direction, realMode);
}

int32_t fftRadix5Stage(double* data, uint64_t N, uint64_t M, uint64_t nf, uint32_t m, uint64_t rows,
                       int32_t direction, int32_t realMode) {
    return powerStage<Bfly5>(data, N, M, nf, m, rows, direction, realMode);
}

int32_t fftRadix2Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t realMode) {
    return singleStage(data, N, M, rows, realMode, Bfly2(1));
}

int32_t fftRadix3Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t direction, int32_t realMode) {
    return singleStage(data, N, M, rows, realMode, Bfly3(stageRoot(M, 3, direction)));
}

int32_t fftRadix5Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t direction, int32_t realMode) {
    return singleStage(data, N, M, rows, realMode, Bfly5(stageRoot(M, 5, direction)));
}

int32_t fftRadix7Single(double* data, uint64_t N, uint64_t M, uint64_t rows, int32_t direction, int32_t realMode) {
    return singleStage(data, N, M, rows, realMode, Bfly7(stageRoot(M, 7, direction)));
}
