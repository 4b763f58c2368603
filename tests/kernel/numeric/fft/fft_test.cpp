// The mixed-radix FFT engine against a direct DFT, its length rules and its real mode.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/globallocks.h"
#include "base/stoppoll.h"
#include "numeric/fft/fft.h"

// The largest block asked of malloc while `watchAllocations` is on (not counted where the
// sanitizer owns malloc).
static std::atomic<bool> watchAllocations{false};
static std::atomic<size_t> largestAllocation{0};
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" void* __libc_malloc(size_t n);
extern "C" void* malloc(size_t n) {
    if (watchAllocations.load(std::memory_order_relaxed)) {
        size_t had = largestAllocation.load(std::memory_order_relaxed);
        while (n > had && !largestAllocation.compare_exchange_weak(had, n)) {}
    }
    return __libc_malloc(n);
}
#endif

namespace {

using cplx = std::complex<long double>;

// Direct DFT with the engine's conventions: forward scaled by 1/N with exp(-...), inverse unscaled.
std::vector<cplx> directDft(const std::vector<cplx>& x, int32_t direction) {
    const uint64_t n = x.size();
    const long double sign = direction == FFT_FORWARD ? -1.0L : 1.0L;
    std::vector<cplx> y(n), w(n);
    for (uint64_t t = 0; t < n; ++t) {
        const long double a = sign * 2.0L * 3.14159265358979323846264338327950288L * (long double)t / (long double)n;
        w[t] = cplx(std::cos(a), std::sin(a));
    }
    for (uint64_t k = 0; k < n; ++k) {
        cplx s = 0;
        for (uint64_t j = 0; j < n; ++j) s += x[j] * w[k * j % n];
        y[k] = direction == FFT_FORWARD ? s / (long double)n : s;
    }
    return y;
}

std::vector<cplx> randomSequence(uint64_t n, uint32_t seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<cplx> x(n);
    for (auto& v : x) v = cplx(d(g), d(g));
    return x;
}

// rows sequences of length n in the split layout; row r is seq[r].
std::vector<double> split(const std::vector<std::vector<cplx>>& seq, uint64_t stride) {
    const uint64_t rows = seq.size();
    std::vector<double> data(2 * rows * stride, 0.0);
    for (uint64_t r = 0; r < rows; ++r)
        for (uint64_t i = 0; i < seq[r].size(); ++i) {
            data[r * stride + i] = double(seq[r][i].real());
            data[rows * stride + r * stride + i] = double(seq[r][i].imag());
        }
    return data;
}

double maxError(const std::vector<double>& data, const std::vector<std::vector<cplx>>& want, uint64_t stride) {
    const uint64_t rows = want.size();
    double err = 0;
    for (uint64_t r = 0; r < rows; ++r)
        for (uint64_t i = 0; i < want[r].size(); ++i) {
            const cplx got(data[r * stride + i], data[rows * stride + r * stride + i]);
            err = std::max(err, double(std::abs(got - want[r][i])));
        }
    return err;
}

// Every combination of stages: single factors, prime powers, the 7, and a few longer ones.
const uint64_t kLengths[] = {2,  3,  4,  5,  6,  7,  8,   9,   10,  12,  14,   15,  16,  25,  27,
                             30, 32, 60, 84, 125, 210, 243, 420, 625, 630, 1024, 3072, 2000};

TEST(FftEngine, MatchesDirectDftInBothDirectionsAndOnSeveralRows) {
    for (uint64_t n : kLengths) {
        for (int32_t dir : {FFT_FORWARD, FFT_INVERSE}) {
            // One sequence, then three rows of a matrix (row stride n).
            for (uint64_t rows : {uint64_t(1), uint64_t(3)}) {
                if (rows > 1 && n > 210) continue; // the direct DFT is slow; the row stride shows on short rows
                std::vector<std::vector<cplx>> in, want;
                for (uint64_t r = 0; r < rows; ++r) {
                    in.push_back(randomSequence(n, uint32_t(n * 7 + r)));
                    want.push_back(directDft(in.back(), dir));
                }
                std::vector<double> data = split(in, n);
                ASSERT_EQ(fftMixedRadix(data.data(), rows, n, dir, 0), 0);
                const double scale = dir == FFT_FORWARD ? 1.0 : double(n);
                EXPECT_LT(maxError(data, want, n), 1e-14 * scale * std::log2(double(n) + 1) * 4)
                    << "n=" << n << " dir=" << dir << " rows=" << rows;
            }
        }
    }
}

TEST(FftEngine, ColumnIsOneSequence) {
    const uint64_t n = 12;
    std::vector<std::vector<cplx>> in{randomSequence(n, 5)};
    std::vector<std::vector<cplx>> want{directDft(in[0], FFT_FORWARD)};
    std::vector<double> data = split(in, n);
    ASSERT_EQ(fftMixedRadix(data.data(), n, 1, FFT_FORWARD, 0), 0); // n x 1: one sequence
    EXPECT_LT(maxError(data, want, n), 1e-15);
}

TEST(FftEngine, LengthOneConstantAndImpulse) {
    double one[2] = {2.5, -1.5};
    ASSERT_EQ(fftMixedRadix(one, 1, 1, FFT_FORWARD, 0), 0);
    EXPECT_EQ(one[0], 2.5);
    EXPECT_EQ(one[1], -1.5);
    ASSERT_EQ(fftMixedRadix(one, 1, 1, FFT_INVERSE, 0), 0);
    EXPECT_EQ(one[0], 2.5);
    EXPECT_EQ(one[1], -1.5);

    for (uint64_t n : {uint64_t(6), uint64_t(16), uint64_t(210)}) {
        std::vector<double> c(2 * n, 0.0);
        for (uint64_t i = 0; i < n; ++i) c[i] = 3.0;
        ASSERT_EQ(fftMixedRadix(c.data(), 1, n, FFT_FORWARD, 0), 0);
        EXPECT_NEAR(c[0], 3.0, 1e-14);
        for (uint64_t i = 1; i < 2 * n; ++i) EXPECT_NEAR(c[i], 0.0, 1e-14) << "n=" << n << " i=" << i;

        std::vector<double> imp(2 * n, 0.0);
        imp[0] = 1.0;
        ASSERT_EQ(fftMixedRadix(imp.data(), 1, n, FFT_INVERSE, 0), 0);
        for (uint64_t i = 0; i < n; ++i) {
            EXPECT_NEAR(imp[i], 1.0, 1e-14);
            EXPECT_NEAR(imp[n + i], 0.0, 1e-14);
        }
    }
}

TEST(FftEngine, GoodLengths) {
    struct Case {
        uint64_t n, want;
    };
    const Case good[] = {{0, 0},    {1, 1},   {7, 7},     {10, 10},   {11, 12},   {13, 14},   {17, 18},
                         {43, 45},  {97, 100}, {99, 100}, {121, 125}, {49, 50},   {343, 350}, {98, 100},
                         {1025, 1050}, {1 << 20, 1 << 20}};
    for (const Case& c : good) EXPECT_EQ(fftGoodLength(c.n), c.want) << c.n;
    const Case real[] = {{0, 0},   {1, 2},   {7, 8},   {19, 20}, {20, 20},
                         {21, 24}, {43, 48}, {47, 48}, {97, 100}, {98, 100}};
    for (const Case& c : real) EXPECT_EQ(rfftGoodLength(c.n), c.want) << c.n;
}

// A real row of length 2N in the N+1 slot layout of real mode.
std::vector<double> realPacked(const std::vector<double>& x, uint64_t rows) {
    const uint64_t n = x.size() / rows / 2, stride = n + 1;
    std::vector<double> data(2 * rows * stride, 0.0);
    for (uint64_t r = 0; r < rows; ++r)
        for (uint64_t i = 0; i < n; ++i) {
            data[r * stride + i] = x[r * 2 * n + 2 * i];
            data[rows * stride + r * stride + i] = x[r * 2 * n + 2 * i + 1];
        }
    return data;
}

TEST(FftEngine, RealModeLengthOne) {
    double d[4] = {5.0, 0.0, 3.0, 0.0}; // x = (5, 3): re slots (5, -), im slots (3, -)
    ASSERT_EQ(fftMixedRadix(d, 1, 1, FFT_FORWARD, 1), 0);
    EXPECT_EQ(d[0], 4.0);
    EXPECT_EQ(d[1], 1.0);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(d[3], 0.0);
    ASSERT_EQ(fftMixedRadix(d, 1, 1, FFT_INVERSE, 1), 0);
    EXPECT_EQ(d[0], 5.0);
    EXPECT_EQ(d[2], 3.0);
}

TEST(FftEngine, RealModeMatchesDirectDftAndRoundTrips) {
    for (uint64_t n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 30, 64, 105}) {
        const uint64_t rows = 2, stride = n + 1;
        std::vector<double> x(rows * 2 * n);
        std::mt19937_64 g(n);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (double& v : x) v = dist(g);
        std::vector<double> data = realPacked(x, rows);
        ASSERT_EQ(fftMixedRadix(data.data(), rows, n, FFT_FORWARD, 1), 0);
        for (uint64_t r = 0; r < rows; ++r) {
            std::vector<cplx> row(2 * n);
            for (uint64_t i = 0; i < 2 * n; ++i) row[i] = x[r * 2 * n + i];
            const std::vector<cplx> want = directDft(row, FFT_FORWARD);
            for (uint64_t k = 0; k <= n; ++k) {
                const cplx got(data[r * stride + k], data[rows * stride + r * stride + k]);
                EXPECT_LT(double(std::abs(got - want[k])), 1e-15 * 8) << "n=" << n << " k=" << k;
            }
            EXPECT_EQ(data[rows * stride + r * stride], 0.0);     // Im X(0)
            EXPECT_EQ(data[rows * stride + r * stride + n], 0.0); // Im X(N)
        }
        ASSERT_EQ(fftMixedRadix(data.data(), rows, n, FFT_INVERSE, 1), 0);
        const std::vector<double> want = realPacked(x, rows);
        for (uint64_t r = 0; r < rows; ++r)
            for (uint64_t i = 0; i < n; ++i) {
                EXPECT_NEAR(data[r * stride + i], want[r * stride + i], 1e-13) << "n=" << n;
                EXPECT_NEAR(data[rows * stride + r * stride + i], want[rows * stride + r * stride + i], 1e-13);
            }
    }
}

} // namespace

namespace {

// A recursive radix-2 transform in long double with the engine's conventions (unscaled).
void referencePow2(std::vector<cplx>& x, int32_t direction) {
    const uint64_t n = x.size();
    if (n == 1) return;
    std::vector<cplx> even(n / 2), odd(n / 2);
    for (uint64_t i = 0; i < n / 2; ++i) even[i] = x[2 * i], odd[i] = x[2 * i + 1];
    referencePow2(even, direction);
    referencePow2(odd, direction);
    const long double sign = direction == FFT_FORWARD ? -1.0L : 1.0L;
    for (uint64_t k = 0; k < n / 2; ++k) {
        const long double a = sign * 2.0L * 3.14159265358979323846264338327950288L * (long double)k / (long double)n;
        const cplx t = cplx(std::cos(a), std::sin(a)) * odd[k];
        x[k] = even[k] + t;
        x[k + n / 2] = even[k] - t;
    }
}

} // namespace

// A reference for n = 3 * 2^k: the three decimated subsequences by referencePow2, then one
// radix-3 combination in long double (unscaled).
std::vector<cplx> referenceThreeTimesPow2(const std::vector<cplx>& x, int32_t direction) {
    const uint64_t n = x.size(), h = n / 3;
    std::vector<std::vector<cplx>> part(3, std::vector<cplx>(h));
    for (uint64_t i = 0; i < h; ++i)
        for (int r = 0; r < 3; ++r) part[r][i] = x[3 * i + r];
    for (auto& p : part) referencePow2(p, direction);
    const long double sign = direction == FFT_FORWARD ? -1.0L : 1.0L;
    std::vector<cplx> y(n);
    for (uint64_t k = 0; k < n; ++k) {
        cplx sum = 0;
        for (int r = 0; r < 3; ++r) {
            const long double a = sign * 2.0L * 3.14159265358979323846264338327950288L * (long double)(r * k % n) /
                                  (long double)n;
            sum += cplx(std::cos(a), std::sin(a)) * part[r][k % h];
        }
        y[k] = sum;
    }
    return y;
}

TEST(FftEngine, LongPowersOfTwoThroughBlockedPassesAndCachedTables) {
    // Lengths beyond the block of short passes (4096), each transformed twice in both directions:
    // the second call takes its twiddles from the cache and gives the same bits. From 65536 on the
    // bit reversal goes by blocks and the long passes by chunks of columns.
    for (uint64_t n : {uint64_t(8192), uint64_t(32768), uint64_t(65536), uint64_t(131072)}) {
        for (int32_t dir : {FFT_FORWARD, FFT_INVERSE}) {
            std::vector<cplx> in = randomSequence(n, uint32_t(n + dir)), want = in;
            referencePow2(want, dir);
            if (dir == FFT_FORWARD)
                for (auto& v : want) v /= (long double)n;
            std::vector<double> first = split({in}, n), second = first;
            ASSERT_EQ(fftMixedRadix(first.data(), 1, n, dir, 0), 0);
            ASSERT_EQ(fftMixedRadix(second.data(), 1, n, dir, 0), 0);
            EXPECT_EQ(first, second) << "n=" << n;
            const double scale = dir == FFT_FORWARD ? 1.0 : double(n);
            EXPECT_LT(maxError(first, {want}, n), 1e-14 * scale * std::log2(double(n)) * 4) << "n=" << n;
        }
    }
}

TEST(FftEngine, LongPowerOfTwoStageBesideAFactorThree) {
    // The power-of-two stage of 3 * 65536 gathers every third element, wrapping past the end.
    const uint64_t n = 3 * 65536;
    for (int32_t dir : {FFT_FORWARD, FFT_INVERSE}) {
        const std::vector<cplx> in = randomSequence(n, uint32_t(7 + dir));
        std::vector<cplx> want = referenceThreeTimesPow2(in, dir);
        if (dir == FFT_FORWARD)
            for (auto& v : want) v /= (long double)n;
        std::vector<double> data = split({in}, n);
        ASSERT_EQ(fftMixedRadix(data.data(), n, 1, dir, 0), 0); // a column is one sequence
        const double scale = dir == FFT_FORWARD ? 1.0 : double(n);
        EXPECT_LT(maxError(data, {want}, n), 1e-14 * scale * std::log2(double(n)) * 4) << "dir=" << dir;
    }
}

namespace {

// The engine's result with the given parallel threshold (1: every stage on the pool as far as it
// splits; UINT64_MAX: all serial), on a copy of data.
std::vector<double> transformedWith(uint64_t threshold, std::vector<double> data, uint64_t rows, uint64_t cols,
                                    int32_t direction, int32_t realMode) {
    fftSetParallelThreshold(threshold);
    const int32_t rc = fftMixedRadix(data.data(), rows, cols, direction, realMode);
    fftSetParallelThreshold(0);
    EXPECT_EQ(rc, 0);
    return data;
}

} // namespace

// On the pool the stages give the serial results bit for bit: powers of two, of three and of five,
// mixed lengths around the length where a sub-transform is split within, one long sequence and
// several rows, complex and real mode, both directions.
TEST(FftEngine, ParallelStagesGiveTheSerialBits) {
    struct Case {
        const char* what;
        uint64_t rows, cols;
        int32_t realMode;
    };
    const Case cases[] = {
        {"2^16, split within", 1, uint64_t(1) << 16, 0},
        {"2^15, below the split length", 1, uint64_t(1) << 15, 0},
        {"2^20", 1, uint64_t(1) << 20, 0},
        {"3 * 2^15: three radix-2 sub-transforms on the pool", 1, 3 * (uint64_t(1) << 15), 0},
        {"3 * 2^16: three split radix-2 sub-transforms", 1, 3 * (uint64_t(1) << 16), 0},
        {"7 * 2^16 with the single radix-7 factor", 1, 7 * (uint64_t(1) << 16), 0},
        {"3^11: radix-3 split within", 1, 177147, 0},
        {"5^7: radix-5 split within", 1, 78125, 0},
        {"3^10 * 2: radix-3 below the split length, single 2", 1, 118098, 0},
        {"2^9 * 3^3 * 5^2 * 7", 1, 512 * 27 * 25 * 7, 0},
        {"40 rows of 3000", 40, 3000, 0},
        {"5 rows of 2^16", 5, uint64_t(1) << 16, 0},
        {"real mode, 2^17 halves", 1, uint64_t(1) << 17, 1},
        {"real mode, 3 * 5^7 halves", 1, 3 * 78125, 1},
        {"real mode, 300 rows of 750", 300, 750, 1},
    };
    for (const Case& c : cases) {
        const uint64_t stride = c.realMode ? c.cols + 1 : c.cols;
        std::vector<double> data(2 * c.rows * stride);
        std::mt19937_64 g(c.cols + c.rows);
        std::uniform_real_distribution<double> dist(-1.0, 1.0);
        for (double& v : data) v = dist(g);
        if (c.realMode)
            for (uint64_t r = 0; r < 2 * c.rows; ++r) data[r * stride + c.cols] = 0.0;
        for (int32_t direction : {FFT_FORWARD, FFT_INVERSE}) {
            const std::vector<double> serial = transformedWith(UINT64_MAX, data, c.rows, c.cols, direction, c.realMode);
            const std::vector<double> pooled = transformedWith(1, data, c.rows, c.cols, direction, c.realMode);
            ASSERT_EQ(serial.size(), pooled.size());
            EXPECT_EQ(std::memcmp(serial.data(), pooled.data(), sizeof(double) * serial.size()), 0)
                << c.what << (direction == FFT_FORWARD ? " forward" : " inverse");
        }
    }
}

namespace {
std::atomic<int> pollsBeforeStop{0};
bool stopAtChosenPoll() { return --pollsBeforeStop <= 0; }
} // namespace

TEST(FftEngine, AStopWhileALongStageComputesItsTwiddlesEndsItBeforeItsScratch) {
    // Poll 2 is the first of the twiddles' computation (poll 1 comes before the stage). A stopped
    // table is not cached: the next transform of a cached length is still right.
    for (uint64_t n : {uint64_t(1) << 17, uint64_t(1) << 21}) {
        std::vector<cplx> in = randomSequence(n, uint32_t(n)), want = in;
        std::vector<double> data = split({in}, n);
        const StopRequestTest previous = baseSetStopRequestTest(stopAtChosenPoll);
        interruptPending.store(1);
        pollsBeforeStop = 2;
        largestAllocation = 0;
        watchAllocations = true;
        EXPECT_EQ(fftMixedRadix(data.data(), 1, n, FFT_INVERSE, 0), FFT_STOPPED) << "n=" << n;
        watchAllocations = false;
        interruptPending.store(0);
        baseSetStopRequestTest(previous);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        EXPECT_LT(largestAllocation.load(), sizeof(double) * 2 * n) << "n=" << n;
#endif
        if (n > uint64_t(1) << 20) continue; // not a cached length
        referencePow2(want, FFT_INVERSE);
        data = split({in}, n);
        ASSERT_EQ(fftMixedRadix(data.data(), 1, n, FFT_INVERSE, 0), 0);
        EXPECT_LT(maxError(data, {want}, n), 1e-14 * double(n) * std::log2(double(n)) * 4) << "n=" << n;
    }
}
