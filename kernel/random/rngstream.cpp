// The basic generators (SFMT19937, MT19937, MT2203 sets, MRG32K3A, Wichmann-Hill sets, Sobol,
// Niederreiter), the layer's own state image, skip-ahead, and the process-wide stream under rngMutex.
// Not the distributions drawn from the outputs (rngdist.cpp).
//
// State image, little-endian, every field an unsigned 32-bit word:
//   0   magic RNG_IMAGE_MAGIC
//   4   generator id (family set or quasi-random dimension included)
//   8   length of the whole image in bytes
//   12  FNV-1a hash of the bytes from 16 to the end
//   16  the generator's state: MT19937 and SFMT19937 the 624 state words then the index of
//       the next output (0..624); MRG32K3A the six components s10 s11 s12 s20 s21 s22; Sobol
//       the dimension d (1..40), the point p whose coordinates are out, the next coordinate
//       (0..d, d when p is used up), then 40 words: the coordinates of p; Niederreiter the same
//       with d in 1..318 and 318 coordinate words; MT2203 sets the 69 words of the ring (the low
//       five bits of the word at the position cleared) then the position (0..68); Wichmann-Hill
//       sets the four components.
#include "random/rngstream.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include <emmintrin.h>

#include "hashpool/strhash.h"
#include "random/rngmt2203.h"
#include "random/rngnieder.h"
#include "random/rngsobol.h"
#include "random/rngwh.h"

namespace {

constexpr uint32_t RNG_IMAGE_MAGIC = 0x474E5258; // "XRNG"
constexpr uint32_t RNG_HEADER_BYTES = 16;
constexpr int MT_N = 624;                        // state words of MT19937 and SFMT19937
constexpr int MT_M = 397;
// 156 * 4 = 624, so both 19937 twisters fit the same mt array and share the idx logic.
constexpr int SFMT_N128 = 156;                   // 128-bit words of SFMT19937
constexpr int SFMT_POS1 = 122;
constexpr int SFMT_SL1 = 18;
constexpr int SFMT_SL2 = 1;                      // bytes
constexpr int SFMT_SR1 = 11;
constexpr int SFMT_SR2 = 1;                      // bytes
constexpr uint32_t SFMT_MSK[4] = {0xdfffffefu, 0xddfecb7fu, 0xbffaffffu, 0xbffffff6u};
constexpr uint32_t SFMT_PARITY[4] = {0x00000001u, 0x00000000u, 0x00000000u, 0x13c9e684u};
constexpr uint64_t MRG_M1 = 4294967087u;
constexpr uint64_t MRG_M2 = 4294944443u;
constexpr uint64_t MRG_A12 = 1403580u;
// The multipliers ending in N enter the recursion with a minus sign. They are kept positive here,
// and the code that uses them subtracts them or takes modulus minus multiplier.
constexpr uint64_t MRG_A13N = 810728u;
constexpr uint64_t MRG_A21 = 527612u;
constexpr uint64_t MRG_A23N = 1370589u;
// mrgStep returns 1..m1, so dividing by m1 + 1 reaches neither 0 nor 1.
constexpr double MRG_NORM = 1.0 / (double(MRG_M1) + 1.0); // outputs in (0, 1)
constexpr double TWO_POW_M32 = 1.0 / 4294967296.0;
// Skipping the twisters runs the recursion; longer skips are refused rather than run for minutes.
constexpr int64_t RNG_SKIP_RUN_LIMIT = int64_t(1) << 32;

} // namespace

// One layout serves all generators: the id in generator decides which of the other fields mean
// anything, and the rest stay zero from the value-initialisation in rngNewStream and
// rngLoadStream. Functions here branch on that id before touching the state.
struct RngStream {
    uint32_t generator;
    // For MT19937 and SFMT19937 it runs 0..624, where 624 means the block is used up and must be
    // regenerated before the next read. For MT2203 it is the ring position, 0..68.
    int32_t idx;                // twisters: next state word
    // MT2203 uses just the first 69 words.
    uint32_t mt[MT_N];          // twisters' state
    // Two triples, oldest value first: 0..2 are residues modulo MRG_M1, 3..5 residues modulo
    // MRG_M2.
    uint64_t mrg[6];            // MRG32K3A components
    uint64_t wh[WH_COMPONENTS]; // Wichmann-Hill components
    // Not owned and not saved: it follows from the set number, so loading looks it up again.
    const WhComponent* whc;     // and their parameters
    // coord == dim means the current point is used up and the next draw moves on. Point 0, the
    // origin, is only a starting position and is never output.
    uint32_t dim, point, coord; // quasi-random: dimension, current point, its next coordinate
    uint32_t qx[RNG_NIEDER_MAX_DIM];
};

namespace {

uint32_t familyOf(uint32_t g) { return g & RNG_FAMILY_MASK; }
uint32_t setOf(uint32_t g) { return g & ~RNG_FAMILY_MASK; }
bool isQuasi(uint32_t g) { return g == RNG_SOBOL || g == RNG_NIEDER; }
uint32_t quasiMaxDim(uint32_t g) { return g == RNG_SOBOL ? RNG_SOBOL_MAX_DIM : RNG_NIEDER_MAX_DIM; }
uint32_t quasiCoordinate(uint32_t g, uint32_t j, uint32_t p) {
    return g == RNG_SOBOL ? sobolCoordinate(j, p) : niederCoordinate(j, p);
}
uint32_t quasiStep(uint32_t g, uint32_t j, uint32_t p) { return g == RNG_SOBOL ? sobolStep(j, p) : niederStep(j, p); }

// The size depends on the generator alone, not on the dimension in use: a Sobol body is (3 + 40) *
// 4 = 172 bytes even for one dimension. An unknown family gives 0, so ids go through
// builtGenerator first.
uint32_t bodyBytes(uint32_t g) {
    switch (familyOf(g)) {
    case RNG_SFMT19937 & RNG_FAMILY_MASK:
    case RNG_MT19937 & RNG_FAMILY_MASK:
        return (MT_N + 1) * 4;
    case RNG_MRG32K3A & RNG_FAMILY_MASK:
        return 6 * 4;
    case RNG_SOBOL & RNG_FAMILY_MASK:
        return (3 + RNG_SOBOL_MAX_DIM) * 4;
    case RNG_NIEDER & RNG_FAMILY_MASK:
        return (3 + RNG_NIEDER_MAX_DIM) * 4;
    case RNG_MT2203 & RNG_FAMILY_MASK:
        return (MT2203_N + 1) * 4;
    case RNG_WH & RNG_FAMILY_MASK:
        return WH_COMPONENTS * 4;
    default:
        return 0;
    }
}

// Families need a set number in range, so a bare RNG_MT2203 (set 0) is refused. The other ids must
// match exactly: 0x800001 has the family bits of MT19937 but is refused too.
bool builtGenerator(uint32_t g) {
    switch (familyOf(g)) {
    case RNG_MT2203:
        return setOf(g) >= 1 && setOf(g) <= RNG_MT2203_SETS;
    case RNG_WH:
        return setOf(g) >= 1 && setOf(g) <= RNG_WH_SETS;
    default:
        return g == RNG_SFMT19937 || g == RNG_MT19937 || g == RNG_MRG32K3A || g == RNG_SOBOL || g == RNG_NIEDER;
    }
}

// ---- Sobol and Niederreiter: outputs are the coordinates of points 1, 2, ... in turn ----
constexpr uint32_t QUASI_LAST_POINT = 0xFFFFFFFFu;

inline int32_t quasiNext(RngStream* s, uint32_t* out) {
    if (s->coord == s->dim) {
        // Tested before anything changes, so a finished stream keeps returning this status. It
        // also keeps quasiStep from being called with all bits set, where its count of trailing
        // zeros would be undefined.
        if (s->point == QUASI_LAST_POINT) return RNG_STATUS_QRNG_PERIOD;
        // The step is chosen by the old point number, so this must run before point is
        // incremented.
        for (uint32_t j = 0; j < s->dim; ++j) s->qx[j] ^= quasiStep(s->generator, j, s->point);
        ++s->point;
        s->coord = 0;
    }
    *out = s->qx[s->coord++];
    return RNG_OK;
}

// Places the stream after `consumed` outputs.
int32_t quasiSeek(RngStream* s, uint64_t consumed) {
    // Rounds up to the point that holds the last consumed output. With dim = 3 and consumed = 5
    // the stream stands on point 2 with coord = 2, so the third coordinate comes next; consumed =
    // 6 gives point 2 with coord = 3, used up.
    const uint64_t p = consumed % s->dim == 0 ? consumed / s->dim : consumed / s->dim + 1;
    // Refused before any field is written, so a failed seek leaves the stream where it was.
    if (p > QUASI_LAST_POINT) return RNG_STATUS_QRNG_PERIOD;
    s->point = uint32_t(p);
    s->coord = consumed % s->dim == 0 ? s->dim : uint32_t(consumed % s->dim);
    // Computed directly from the point number, so the cost does not grow with the distance
    // skipped.
    for (uint32_t j = 0; j < s->dim; ++j) s->qx[j] = quasiCoordinate(s->generator, j, s->point);
    return RNG_OK;
}

// The inverse of quasiSeek: point 2, coord 2, dim 3 gives 1 * 3 + 2 = 5. Point 0 is handled apart
// because point - 1 would wrap and coord equals dim there.
uint64_t quasiConsumed(const RngStream* s) { return s->point == 0 ? 0 : uint64_t(s->point - 1) * s->dim + s->coord; }

// ---- MT19937 ----
void mtSeed(uint32_t* mt, uint32_t seed) {
    mt[0] = seed;
    // The product wraps modulo 2^32 as the algorithm requires. sfmtSeed uses the same fill for its
    // own 624 words.
    for (int i = 1; i < MT_N; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + uint32_t(i);
}

void mtRegenerate(uint32_t* mt) {
    constexpr uint32_t UPPER = 0x80000000u, LOWER = 0x7fffffffu, MATRIX_A = 0x9908b0dfu;
    // Works in place and must go upwards: from k = 227 on, (k + 397) % 624 refers to words already
    // renewed in this pass, and k = 623 reads the new mt[0].
    for (int k = 0; k < MT_N; ++k) {
        const uint32_t y = (mt[k] & UPPER) | (mt[(k + 1) % MT_N] & LOWER);
        mt[k] = mt[(k + MT_M) % MT_N] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
    }
}

// Applied to outputs only; the state keeps the untempered words, which is why skipping can run the
// recursion alone.
inline uint32_t mtTemper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// ---- SFMT19937: 128-bit words as four 32-bit words, word 0 the lowest (SSE2 lanes 0..3) ----
inline __m128i sfmtRecursion(__m128i a, __m128i b, __m128i c, __m128i d, __m128i mask) {
    // The SL2 and SR2 shifts move the whole 128-bit value by bytes, while SR1 and SL1 shift each
    // 32-bit lane by bits with nothing carried between lanes.
    const __m128i x = _mm_slli_si128(a, SFMT_SL2);
    const __m128i y = _mm_srli_si128(c, SFMT_SR2);
    const __m128i z = _mm_and_si128(_mm_srli_epi32(b, SFMT_SR1), mask);
    const __m128i v = _mm_slli_epi32(d, SFMT_SL1);
    return _mm_xor_si128(_mm_xor_si128(_mm_xor_si128(a, x), _mm_xor_si128(z, y)), v);
}

void sfmtRegenerate(uint32_t* words) {
    __m128i* st = reinterpret_cast<__m128i*>(words); // unaligned loads and stores only
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(SFMT_MSK));
    // The recursion needs the two preceding 128-bit words. For i = 0 these are the last two of the
    // old block, and afterwards r1 and r2 slide along with the results.
    __m128i r1 = _mm_loadu_si128(st + SFMT_N128 - 2), r2 = _mm_loadu_si128(st + SFMT_N128 - 1);
    for (int i = 0; i < SFMT_N128; ++i) {
        // From i = 34 on the index wraps to words already renewed in this pass, so the loop order
        // matters here as well.
        const int j = i + SFMT_POS1 < SFMT_N128 ? i + SFMT_POS1 : i + SFMT_POS1 - SFMT_N128;
        const __m128i r = sfmtRecursion(_mm_loadu_si128(st + i), _mm_loadu_si128(st + j), r1, r2, mask);
        _mm_storeu_si128(st + i, r);
        r1 = r2;
        r2 = r;
    }
}

void sfmtSeed(uint32_t* words, uint32_t seed) {
    mtSeed(words, seed);
    uint32_t inner = 0;
    // Takes the parity of the state bits selected by SFMT_PARITY in the first 128-bit word; the
    // next loop folds the 32 bits of inner down into bit 0.
    for (int i = 0; i < 4; ++i) inner ^= words[i] & SFMT_PARITY[i];
    for (int i = 16; i > 0; i >>= 1) inner ^= inner >> i;
    // Odd parity certifies the full period, so the state is kept as it is.
    if (inner & 1u) return;
    for (int i = 0; i < 4; ++i) // period certification: flip the lowest parity bit
        for (uint32_t work = 1; work != 0; work <<= 1)
            if (work & SFMT_PARITY[i]) {
                // Flipping one selected bit turns the parity odd. With these constants the first
                // one found is bit 0 of words[0].
                words[i] ^= work;
                return;
            }
}

// ---- MRG32K3A ----
inline uint64_t mrgStep(uint64_t* s) {
    // The subtracted product is reduced first and MRG_M1 added, so the unsigned difference cannot
    // drop below zero. The largest product is about 1403580 * 2^32, or 6.0e15, far below 2^64.
    // This relies on the components being below their moduli.
    const uint64_t p1 = (MRG_A12 * s[1] + MRG_M1 - (MRG_A13N * s[0]) % MRG_M1) % MRG_M1; // no 64-bit overflow
    s[0] = s[1];
    s[1] = s[2];
    s[2] = p1;
    const uint64_t p2 = (MRG_A21 * s[5] + MRG_M2 - (MRG_A23N * s[3]) % MRG_M2) % MRG_M2;
    s[3] = s[4];
    s[4] = s[5];
    s[5] = p2;
    // Equal values give m1 rather than 0, which keeps 0 out of the uniform outputs.
    return p1 > p2 ? p1 - p2 : p1 + MRG_M1 - p2; // in 1..m1
}

using Mat3 = uint64_t[3][3];

// The product is built in r and copied at the end, so out may be the same matrix as a or b, as it
// is in mrgAdvance.
void rngMat3Mul(const Mat3 a, const Mat3 b, Mat3 out, uint64_t m) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Entries are below 2^32, so one product fits 64 bits but the sum of three may not.
            unsigned __int128 acc = 0;
            for (int k = 0; k < 3; ++k) acc += (unsigned __int128)a[i][k] * b[k][j];
            r[i][j] = uint64_t(acc % m);
        }
    std::memcpy(out, r, sizeof r);
}

// s (three components) times A^n modulo m.
void mrgAdvance(uint64_t* s, const Mat3 a, uint64_t n, uint64_t m) {
    // Square and multiply: p runs through A, A^2, A^4 and so on, and acc collects the powers whose
    // bit is set in n. For n = 5 acc becomes A^4 * A, and for n = 0 it stays the identity. A
    // 64-bit n takes at most 64 rounds.
    Mat3 p, acc = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::memcpy(p, a, sizeof p);
    while (n) {
        if (n & 1u) rngMat3Mul(p, acc, acc, m);
        rngMat3Mul(p, p, p, m);
        n >>= 1;
    }
    // Every row reads all three old components, so s is overwritten only after the loop.
    uint64_t r[3];
    for (int i = 0; i < 3; ++i) {
        unsigned __int128 v = 0;
        for (int k = 0; k < 3; ++k) v += (unsigned __int128)acc[i][k] * s[k];
        r[i] = uint64_t(v % m);
    }
    std::memcpy(s, r, sizeof r);
}

void mrgSeed(uint64_t* s, uint32_t seed) {
    // The seed becomes the first component; the others start at 1 so that no component is all zero.
    s[0] = seed % MRG_M1;
    // Seeds 0 and 4294967087 both reduce to 0 and so give the same stream as seed 1.
    if (s[0] == 0) s[0] = 1;
    for (int k = 1; k < 6; ++k) s[k] = 1;
}

inline uint32_t twisterNext(RngStream* s) {
    // Blocks are refilled on demand, just before the first read that needs one, so idx may rest at
    // 624 between calls.
    if (s->idx >= MT_N) {
        if (s->generator == RNG_SFMT19937) sfmtRegenerate(s->mt);
        else mtRegenerate(s->mt);
        s->idx = 0;
    }
    const uint32_t w = s->mt[s->idx++];
    // SFMT19937 words are output as they stand; MT19937 words are tempered on the way out.
    return s->generator == RNG_SFMT19937 ? w : mtTemper(w);
}

// memcpy copes with image buffers of any alignment. The bytes are in host order, which is
// little-endian on the x86 targets that have SSE2.
void putWord(unsigned char* p, uint32_t w) { std::memcpy(p, &w, 4); }
uint32_t getWord(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

} // namespace

// On any failure *out is null and nothing is left allocated; on success the caller owns the stream
// and releases it with rngDeleteStream.
int32_t rngNewStream(RngStream** out, uint32_t generator, uint32_t seed) {
    *out = nullptr;
    if (!builtGenerator(generator)) return RNG_STATUS_BAD_GENERATOR;
    RngStream* s = new (std::nothrow) RngStream{};
    if (!s) return RNG_STATUS_NOMEM;
    s->generator = generator;
    if (isQuasi(generator)) {
        if (seed < 1 || seed > quasiMaxDim(generator)) {
            delete s;
            return RNG_STATUS_BAD_ARG;
        }
        s->dim = seed;
        // Position 0 lies within the period, so the status needs no test. It leaves coord equal to
        // dim, and the first draw moves to point 1.
        quasiSeek(s, 0);
    } else if (familyOf(generator) == RNG_MT2203) {
        mt2203Seed(s->mt, &s->idx, setOf(generator), seed);
    } else if (familyOf(generator) == RNG_WH) {
        s->whc = whComponents(setOf(generator));
        whSeed(s->wh, setOf(generator), seed);
    } else if (generator == RNG_MRG32K3A) {
        mrgSeed(s->mrg, seed);
    } else {
        if (generator == RNG_SFMT19937) sfmtSeed(s->mt, seed);
        else mtSeed(s->mt, seed);
        s->idx = MT_N; // the first output regenerates the block
    }
    *out = s;
    return RNG_OK;
}

// Constant for a given generator: 16 + 625 * 4 = 2516 bytes for MT19937, 16 + 172 = 188 for Sobol.
uint64_t rngStreamSize(const RngStream* s) { return RNG_HEADER_BYTES + bodyBytes(s->generator); }

int32_t rngSaveStream(const RngStream* s, void* buf) {
    unsigned char* p = static_cast<unsigned char*>(buf);
    const uint32_t body = bodyBytes(s->generator);
    unsigned char* b = p + RNG_HEADER_BYTES;
    if (isQuasi(s->generator)) {
        putWord(b, s->dim);
        putWord(b + 4, s->point);
        putWord(b + 8, s->coord);
        // Slots past the dimension are written as zeros, which rngLoadStream insists on, so a
        // given position has just one image.
        for (uint32_t j = 0; j < quasiMaxDim(s->generator); ++j) putWord(b + 12 + 4 * j, j < s->dim ? s->qx[j] : 0u);
    } else if (familyOf(s->generator) == RNG_MT2203) {
        // Masks the copy and not the stream itself. The cleared bits influence no later output, so
        // states with the same future save the same bytes.
        for (int k = 0; k < MT2203_N; ++k) putWord(b + 4 * k, k == s->idx ? s->mt[k] & MT2203_UPPER : s->mt[k]);
        putWord(b + MT2203_N * 4, uint32_t(s->idx));
    } else if (familyOf(s->generator) == RNG_WH) {
        for (int k = 0; k < WH_COMPONENTS; ++k) putWord(b + 4 * k, uint32_t(s->wh[k]));
    } else if (s->generator == RNG_MRG32K3A) {
        // The components are residues below 2^32, so the narrowing loses nothing.
        for (int k = 0; k < 6; ++k) putWord(b + 4 * k, uint32_t(s->mrg[k]));
    } else {
        std::memcpy(b, s->mt, MT_N * 4);
        putWord(b + MT_N * 4, uint32_t(s->idx));
    }
    putWord(p, RNG_IMAGE_MAGIC);
    putWord(p + 4, s->generator);
    putWord(p + 8, RNG_HEADER_BYTES + body);
    // Hashes the body from the buffer, so it must come after the body has been written.
    putWord(p + 12, strHash32(reinterpret_cast<const char*>(b), body));
    return RNG_OK;
}

int32_t rngLoadStream(RngStream** out, const void* image, uint64_t bytes) {
    *out = nullptr;
    const unsigned char* p = static_cast<const unsigned char*>(image);
    // The order counts: the null and length tests come first, so the magic is read only when a
    // whole header is present.
    if (!p || bytes < RNG_HEADER_BYTES || getWord(p) != RNG_IMAGE_MAGIC) return RNG_STATUS_BAD_IMAGE;
    const uint32_t g = getWord(p + 4);
    const uint32_t len = getWord(p + 8);
    // The length must be exactly that of the generator, while the buffer may be longer and its
    // tail is ignored. This has to pass before the hash reads len bytes.
    if (!builtGenerator(g) || len != RNG_HEADER_BYTES + bodyBytes(g) || len > bytes) return RNG_STATUS_BAD_IMAGE;
    const unsigned char* b = p + RNG_HEADER_BYTES;
    if (strHash32(reinterpret_cast<const char*>(b), len - RNG_HEADER_BYTES) != getWord(p + 12))
        return RNG_STATUS_BAD_IMAGE;
    RngStream* s = new (std::nothrow) RngStream{};
    if (!s) return RNG_STATUS_NOMEM;
    s->generator = g;
    if (isQuasi(g)) {
        s->dim = getWord(b);
        s->point = getWord(b + 4);
        s->coord = getWord(b + 8);
        // Point 0 is valid only with coord equal to dim, because quasiConsumed counts nothing as
        // consumed there.
        bool bad = s->dim < 1 || s->dim > quasiMaxDim(g) || s->coord > s->dim || (s->point == 0 && s->coord != s->dim);
        // Covers the unused slots too: for a Sobol image with dim = 3, three words must match the
        // point and the other 37 must be zero.
        for (uint32_t j = 0; j < quasiMaxDim(g) && !bad; ++j) // the coordinates must be those of the point
            bad = getWord(b + 12 + 4 * j) != (j < s->dim ? quasiCoordinate(g, j, s->point) : 0u);
        if (bad) {
            delete s;
            return RNG_STATUS_BAD_IMAGE;
        }
        for (uint32_t j = 0; j < s->dim; ++j) s->qx[j] = quasiCoordinate(g, j, s->point);
    } else if (familyOf(g) == RNG_MT2203) {
        for (int k = 0; k < MT2203_N; ++k) s->mt[k] = getWord(b + 4 * k);
        const uint32_t pos = getWord(b + MT2203_N * 4);
        bool live = false; // an all-zero state never leaves zero
        // The low five bits of the word at pos are left out because no output depends on them: a
        // state with nothing else set counts as zero. A pos out of range matches no k here and is
        // refused below.
        for (int k = 0; k < MT2203_N; ++k) live = live || (uint32_t(k) == pos ? s->mt[k] & MT2203_UPPER : s->mt[k]) != 0;
        if (pos >= uint32_t(MT2203_N) || !live) {
            delete s;
            return RNG_STATUS_BAD_IMAGE;
        }
        s->idx = int32_t(pos);
    } else if (familyOf(g) == RNG_WH) {
        s->whc = whComponents(setOf(g));
        bool bad = false;
        for (int k = 0; k < WH_COMPONENTS; ++k) {
            s->wh[k] = getWord(b + 4 * k);
            // Each component must lie in 1..m-1: a multiplicative congruential component at 0
            // would stay there.
            bad = bad || s->wh[k] == 0 || s->wh[k] >= s->whc[k].m;
        }
        if (bad) {
            delete s;
            return RNG_STATUS_BAD_IMAGE;
        }
    } else if (g == RNG_MRG32K3A) {
        for (int k = 0; k < 6; ++k) s->mrg[k] = getWord(b + 4 * k);
        // Each triple is tested by itself, because the recursion is linear and an all-zero triple
        // would stay zero whatever the other holds.
        bool bad = (s->mrg[0] | s->mrg[1] | s->mrg[2]) == 0 || (s->mrg[3] | s->mrg[4] | s->mrg[5]) == 0;
        // mrgStep and mrgAdvance count on residues below the moduli for their overflow bounds.
        for (int k = 0; k < 6; ++k) bad = bad || s->mrg[k] >= (k < 3 ? MRG_M1 : MRG_M2);
        if (bad) {
            delete s;
            return RNG_STATUS_BAD_IMAGE;
        }
    } else {
        std::memcpy(s->mt, b, MT_N * 4);
        const uint32_t idx = getWord(b + MT_N * 4);
        // 624 itself is valid: it marks a used-up block, as in a newly seeded stream.
        if (idx > uint32_t(MT_N)) {
            delete s;
            return RNG_STATUS_BAD_IMAGE;
        }
        s->idx = int32_t(idx);
    }
    *out = s;
    return RNG_OK;
}

// Skips exactly as if n outputs had been drawn. MT2203, Wichmann-Hill and MRG32K3A hand over to
// their own skip routines, the quasi-random generators recompute their position, and the two big
// twisters run the recursion.
int32_t rngSkipAhead(RngStream* s, int64_t n) {
    if (n < 0) return RNG_STATUS_BAD_ARG;
    // The sum cannot wrap: the consumed count is below 2^32 * 318 and n below 2^63.
    if (isQuasi(s->generator)) return quasiSeek(s, quasiConsumed(s) + uint64_t(n));
    if (familyOf(s->generator) == RNG_MT2203) {
        mt2203Skip(s->mt, &s->idx, uint64_t(n));
        return RNG_OK;
    }
    if (familyOf(s->generator) == RNG_WH) {
        whSkip(s->wh, s->whc, uint64_t(n));
        return RNG_OK;
    }
    if (s->generator == RNG_MRG32K3A) {
        // One step of mrgStep as a matrix on (s0, s1, s2): the first two rows shift and the third
        // forms the new value. Minus A13N is written as MRG_M1 - MRG_A13N to keep the entries
        // non-negative. These must change together with mrgStep.
        static const Mat3 A1 = {{0, 1, 0}, {0, 0, 1}, {MRG_M1 - MRG_A13N, MRG_A12, 0}};
        static const Mat3 A2 = {{0, 1, 0}, {0, 0, 1}, {MRG_M2 - MRG_A23N, 0, MRG_A21}};
        mrgAdvance(s->mrg, A1, uint64_t(n), MRG_M1);
        mrgAdvance(s->mrg + 3, A2, uint64_t(n), MRG_M2);
        return RNG_OK;
    }
    if (s->generator == RNG_MT19937 || s->generator == RNG_SFMT19937) {
        if (n > RNG_SKIP_RUN_LIMIT) return RNG_STATUS_NO_SKIP;
        int64_t left = n;
        const int64_t inBlock = MT_N - s->idx;
        // May leave idx at 624; the next draw then regenerates the block.
        if (left <= inBlock) {
            s->idx += int32_t(left);
            return RNG_OK;
        }
        left -= inBlock;
        // Strictly greater, so 1..624 outputs remain for the block generated after the loop. A new
        // stream skipping 1300 has inBlock = 0, runs two blocks here (1300, 676, 52), then a third
        // below and ends with idx = 52.
        while (left > MT_N) { // whole blocks: only the recursion runs
            if (s->generator == RNG_SFMT19937) sfmtRegenerate(s->mt);
            else mtRegenerate(s->mt);
            left -= MT_N;
        }
        if (s->generator == RNG_SFMT19937) sfmtRegenerate(s->mt);
        else mtRegenerate(s->mt);
        s->idx = int32_t(left);
        return RNG_OK;
    }
    return RNG_STATUS_NO_SKIP;
}

void rngDeleteStream(RngStream* s) { delete s; }
uint32_t rngGeneratorOf(const RngStream* s) { return s->generator; }
uint32_t rngDimension(const RngStream* s) { return isQuasi(s->generator) ? s->dim : 1; }

int32_t rngUniform01(RngStream* s, uint64_t n, double* out) {
    if (isQuasi(s->generator)) {
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t w;
            // When the period ends inside the request, the values before i have already been
            // written and consumed.
            if (int32_t st = quasiNext(s, &w)) return st;
            // Every 32-bit word is exact in a double and the scale is a power of two, so nothing
            // rounds and the largest result is 1 - 2^-32.
            out[i] = double(w) * TWO_POW_M32;
        }
        return RNG_OK;
    }
    if (familyOf(s->generator) == RNG_MT2203) {
        for (uint64_t i = 0; i < n; ++i) out[i] = double(mt2203Next(s->mt, &s->idx)) * TWO_POW_M32;
        return RNG_OK;
    }
    if (familyOf(s->generator) == RNG_WH) {
        for (uint64_t i = 0; i < n; ++i) out[i] = whNext(s->wh, s->whc);
        return RNG_OK;
    }
    if (s->generator == RNG_MRG32K3A) {
        for (uint64_t i = 0; i < n; ++i) out[i] = double(mrgStep(s->mrg)) * MRG_NORM;
        return RNG_OK;
    }
    uint64_t i = 0;
    while (i < n) {
        if (s->idx >= MT_N) {
            if (s->generator == RNG_SFMT19937) sfmtRegenerate(s->mt);
            else mtRegenerate(s->mt);
            s->idx = 0;
        }
        // Takes the shorter of what the block still holds and what is still wanted. With idx = 600
        // and n = 100 the passes deliver 24 and then 76.
        uint64_t k = uint64_t(MT_N - s->idx);
        if (k > n - i) k = n - i;
        const uint32_t* w = s->mt + s->idx;
        if (s->generator == RNG_SFMT19937)
            for (uint64_t j = 0; j < k; ++j) out[i + j] = double(w[j]) * TWO_POW_M32;
        else
            for (uint64_t j = 0; j < k; ++j) out[i + j] = double(mtTemper(w[j])) * TWO_POW_M32;
        s->idx += int32_t(k);
        i += k;
    }
    return RNG_OK;
}

int32_t rngBits32(RngStream* s, uint64_t n, uint32_t* out) {
    if (isQuasi(s->generator)) {
        for (uint64_t i = 0; i < n; ++i)
            if (int32_t st = quasiNext(s, out + i)) return st;
        return RNG_OK;
    }
    if (familyOf(s->generator) == RNG_MT2203) {
        for (uint64_t i = 0; i < n; ++i) out[i] = mt2203Next(s->mt, &s->idx);
        return RNG_OK;
    }
    if (familyOf(s->generator) == RNG_WH) {
        for (uint64_t i = 0; i < n; ++i) out[i] = uint32_t(whNext(s->wh, s->whc) * 4294967296.0);
        return RNG_OK;
    }
    if (s->generator == RNG_MRG32K3A) {
        // mrgStep yields 1..m1 rather than full 32-bit words, so the value is rescaled through the
        // uniform; it stays below 2^32 and the cast is in range.
        for (uint64_t i = 0; i < n; ++i) out[i] = uint32_t(double(mrgStep(s->mrg)) * MRG_NORM * 4294967296.0);
        return RNG_OK;
    }
    for (uint64_t i = 0; i < n; ++i) out[i] = twisterNext(s);
    return RNG_OK;
}

// ---- The process-wide stream ----
std::mutex rngMutex;
// Owns its stream; null until the first creation succeeds.
RngStream* rngGlobalStream = nullptr;

void rngInitGlobalStream(uint32_t seed) {
    std::lock_guard<std::mutex> g(rngMutex);
    // The first creation wins, whether it happened here or in rngGlobalLocked, and a later seed is
    // ignored.
    if (rngGlobalStream) return;
    // If this fails the pointer stays null, and rngGlobalLocked tries again with a clock seed.
    rngNewStream(&rngGlobalStream, RNG_SFMT19937, seed);
}

// Takes no lock itself, since std::mutex is not recursive and the caller already holds it. The
// result is null if the allocation fails, and it is valid only until the stream is replaced.
RngStream* rngGlobalLocked() {
    if (!rngGlobalStream) rngNewStream(&rngGlobalStream, RNG_SFMT19937, uint32_t(std::time(nullptr)));
    return rngGlobalStream;
}

// Takes ownership of s, which must not be the current global stream, as that one is deleted here.
// With s null, the next rngGlobalLocked call creates a new stream.
void rngReplaceGlobalLocked(RngStream* s) {
    RngStream* old = rngGlobalStream;
    rngGlobalStream = s;
    rngDeleteStream(old);
}

double rngNextUniform(RngStream* s) {
    if (isQuasi(s->generator)) {
        uint32_t w = 0;
        quasiNext(s, &w); // past the period the last point repeats; block draws report it
        return double(w) * TWO_POW_M32;
    }
    if (familyOf(s->generator) == RNG_MT2203) return double(mt2203Next(s->mt, &s->idx)) * TWO_POW_M32;
    if (familyOf(s->generator) == RNG_WH) return whNext(s->wh, s->whc);
    if (s->generator == RNG_MRG32K3A) return double(mrgStep(s->mrg)) * MRG_NORM;
    // Uses the same idx and scale as rngUniform01, so single and block draws can be mixed and
    // continue one sequence.
    return double(twisterNext(s)) * TWO_POW_M32;
}
