// The legacy generators kept for reproducible sequences: the workspace's linear congruential
// generator and its statements, the explicit-state LCG, KISS+Monster and dSFMT built-ins.
// Not the stream layer's generators (rngstream.cpp).
//
// KissMonsterState, 500 doubles = 4000 bytes, little-endian, unsigned 32-bit words unless said:
//   0-7 double divisor   8 s   12 a1   16 a2   20 copy of a2   24 k   28 s before the last step
//   32 carry   36 latest subtract-with-borrow word   40 reserved   44 borrow b   48 i   52 j
//   56-3735 T[0..919]   3736-3991 zero   3992-3999 double seed
// DsfmtState, 385 doubles = 3080 bytes: dSFMT-19937's 3072 state bytes, the next index as a
// signed 32-bit integer, 4 bytes of padding.
#define DSFMT_MEXP 19937
#include <dSFMT.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/symbols.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "random/rngargs.h"
#include "random/rngstream.h"
#include "random/rndhandlers.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/builtincall.h"

namespace {

// Fills matrices with draws from three generators and hands the advanced state back to the caller
// or the workspace. A drawing built-in checks its stack cells, allocates its buffers, draws, and
// only then releases the arguments and puts the results in their place, so a failure returns
// before any generator word is stored. The workspace's seed, multiplier and increment are shared
// state under lcgMutex; the explicit-state LCG reads only the last two, and KISS+Monster and dSFMT
// work purely from their argument. LCG and KISS+Monster normals both go through kinderRamage,
// which uses a varying number of uniforms per normal.
constexpr double TWO_POW_M32 = 1.0 / 4294967296.0;
constexpr double MAX_ELEMENTS = 9007199254740992.0; // 2^53
constexpr int KM_LAGS = 920;
constexpr uint32_t KM_LAG_OFFSET = 64;            // i runs this many places ahead of j
constexpr int KM_STATE_DOUBLES = 500;
// The extra element is the 128-bit word that dSFMT keeps behind its DSFMT_N generated ones: (191 +
// 1) * 16 = 3072 bytes.
constexpr int DSFMT_STATE_BYTES = (DSFMT_N + 1) * 16;
constexpr int DSFMT_STATE_DOUBLES = 385;
constexpr int LCG_STATE_ROWS = 4;

// The workspace generator's three words are read and written under this lock, so threads of one
// workspace never draw from a torn or duplicated seed.
std::mutex lcgMutex;

// Built-ins return this value directly as their own result. It knows nothing of buffers from
// malloc, so callers free theirs first.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// ---- Kinderman-Ramage normals over any uniform source ----
template <class Uniform>
double kinderRamage(Uniform& next, bool correctedRegion1) {
    // A is where the tail begins and HALF_A2 is A * A / 2, the exponent of the normal density at
    // that point.
    constexpr double A = 2.216035867166471, HALF_A2 = 2.455407482284126;
    // The normal density less the triangle that the first branch samples. At t = 0 the two cancel,
    // as 0.180025 * 2.216036 = 0.398942.
    auto g = [](double t) { return 0.398942280401433 * std::exp(-t * t / 2.0) - 0.180025191068563 * (A - std::fabs(t)); };
    const double u1 = next();
    if (u1 < 0.884070402298758) {
        // The triangle covers about 88% of the draws and costs two uniforms. u1 is reused after
        // scaling: 0.884070 * 1.131132 is 1, so the result runs from -A (both uniforms 0) up to A.
        const double u2 = next();
        return A * (u2 + 1.13113163544418 * u1 - 1.0);
    }
    if (u1 >= 0.973310954173898) {
        double t, ub;
        // Tail beyond A, by rejection. Since -log(ua) is not negative, t is at least HALF_A2 and z
        // at least A.
        do {
            const double ua = next();
            t = HALF_A2 - std::log(ua);
            ub = next();
        } while (ub * ub * t > HALF_A2);
        const double z = std::sqrt(2.0 * t);
        // u1 is reused for the sign: 0.986655 is the midpoint of 0.973311 and 1, so both tails are
        // equally likely.
        return u1 >= 0.986655477086949 ? -z : z;
    }
    double base, slope, lim1, lim2;
    bool region1 = false;
    // The remaining range of u1 picks one of three regions between the triangle and the density;
    // each has its own line for t and its own acceptance limits.
    if (u1 >= 0.958720824790463) base = A, slope = -0.63083480192196, lim1 = 0.755591531667601, lim2 = 0.034240503750111;
    else if (u1 >= 0.911312780288703)
        base = 0.479727404222441, slope = 1.10547366102207, lim1 = 0.87283497667179, lim2 = 0.049264496373128;
    else
        base = 0.479727404222441, slope = -0.59550713801594, lim1 = 0.805577924423817, lim2 = 0.053377549506886,
        region1 = true;
    for (;;) {
        const double ua = next(), ub = next();
        // The smaller uniform places t on the region's line and the larger one serves the quick
        // acceptance test below.
        const double t = base + slope * std::fmin(ua, ub);
        // In region 1, t turns negative once both uniforms exceed 0.479727 / 0.595507 = 0.805578.
        // The corrected variant redraws the pair; the other goes on to the density test, so the
        // two sequences can part here.
        if (region1 && correctedRegion1 && t < 0.0) continue;
        // The cheap limit is tried first and g(t), with its exponential, only when that fails. The
        // order of ua and ub gives the sign, so no further uniform is used.
        if (std::fmax(ua, ub) <= lim1 || lim2 * std::fabs(ub - ua) <= g(t)) return ub < ua ? t : -t;
    }
}

// ---- Linear congruential generator ----
enum class LcgKind { Integer = 1, Uniform = 2, Normal = 3 };

// Unsigned 32-bit arithmetic wraps, which is the reduction modulo 2^32. With x = 1, m = 5, c = 3
// the draws are 8 and 43, and 43 is returned as the state to continue from.
uint32_t rngLcgIntegers(double* out, uint64_t n, uint32_t x, uint32_t m, uint32_t c) {
    for (uint64_t i = 0; i < n; ++i) out[i] = double(x = m * x + c);
    return x;
}

uint32_t rngLcgUniforms(double* out, uint64_t n, uint32_t x, uint32_t m, uint32_t c) {
    // Scaling by 2^-32 is exact in a double and gives values in [0, 1): 0 can occur, 1 cannot.
    for (uint64_t i = 0; i < n; ++i) out[i] = double(x = m * x + c) * TWO_POW_M32;
    return x;
}

uint32_t rngLcgNormals(double* out, uint64_t n, uint32_t x, uint32_t m, uint32_t c, bool corrected) {
    // The lambda advances x by reference, so the value returned below counts the uniforms used by
    // rejected pairs too.
    auto next = [&]() { return double(x = m * x + c) * TWO_POW_M32; };
    for (uint64_t i = 0; i < n; ++i) out[i] = kinderRamage(next, corrected);
    return x;
}

// r and c of the legacy built-ins: scalar or 1x1 (41), below 1 refused (104), r*c at most 2^53 (37).
int32_t legacySize(const ValueCell* rc, const ValueCell* cc, uint64_t* rows, uint64_t* cols, int32_t notScalar,
                   bool refuseSmall) {
    double v[2];
    const ValueCell* cells[2] = {rc, cc};
    for (int k = 0; k < 2; ++k) {
        const ValueCell* c = cells[k];
        // Both cells are read before either is range-checked, so a wrong type in c is reported
        // ahead of a small r. Whatever code argOneElement gives, the caller's own code is
        // returned.
        if (argOneElement(c, notScalar, &v[k], ARG_REAL | ARG_EMPTY)) return notScalar;
    }
    for (int k = 0; k < 2; ++k) {
        // Written as a negated comparison so that NaN also lands here.
        if (!(v[k] >= 1.0)) {
            if (refuseSmall) return ERR_ARGUMENT_MUST_POSITIVE;
            v[k] = v[k] >= 0.0 ? std::trunc(v[k]) : 0.0; // NaN and negatives: 0
        }
        // Fractions are dropped: 2.9 rows become 2.
        v[k] = std::trunc(v[k]);
    }
    // The single limits matter when the other size is 0: 0 * 1e300 passes the product test, yet
    // 1e300 does not fit the uint64_t conversion below.
    if (v[0] * v[1] > MAX_ELEMENTS || v[0] > MAX_ELEMENTS || v[1] > MAX_ELEMENTS) return ERR_TOO_LARGE;
    *rows = uint64_t(v[0]);
    *cols = uint64_t(v[1]);
    return 0;
}

// Three arguments (r, c, state or seed), r not a reference, then r and c as legacySize reads them.
int32_t legacyThreeArgs(const CallFrame* frame, const ValueCell* stack, int32_t top, uint64_t* rows, uint64_t* cols,
                        int32_t notScalar, bool refuseSmall) {
    if (matCheckCount(frame, top, 3) || (stack[top - 2].flags & VF_REFERENCE)) return ERR_MISSING_ARGS;
    return legacySize(stack + top - 2, stack + top - 1, rows, cols, notScalar, refuseSmall);
}

// A request for 0 draws still gets one element, so null means only that memory ran out. The 2^53
// limit from legacySize keeps the byte count within 64 bits.
double* allocDraws(uint64_t n) { return static_cast<double*>(std::malloc(sizeof(double) * (n ? n : 1))); }

// One-result built-ins from the workspace generator: the result replaces the first argument.
int32_t lcgFill(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, LcgKind kind,
                bool corrected) {
    if (matCheckCount(frame, top, 2) || (stack[top - 1].flags & VF_REFERENCE))
        return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    uint64_t rows = 0, cols = 0;
    if (int32_t err = legacySize(stack + top - 1, stack + top, &rows, &cols, ERR_NOT_SCALAR, true))
        return fail(ws, stack, freed, top, err);
    // Allocated before the lock is taken, so running out of memory leaves the workspace seed where
    // it was.
    double* out = allocDraws(rows * cols);
    if (!out) return fail(ws, stack, freed, top, ERR_NOMEM);
    {
        // Held for the whole fill: the seed is read, advanced and stored as one step, so two
        // threads cannot receive the same run of draws.
        std::lock_guard<std::mutex> g(lcgMutex);
        const uint32_t m = ws->lcgMultiplier, c = ws->lcgIncrement;
        ws->lcgSeed = kind == LcgKind::Uniform ? rngLcgUniforms(out, rows * cols, ws->lcgSeed, m, c)
                                               : rngLcgNormals(out, rows * cols, ws->lcgSeed, m, c, corrected);
    }
    // The arguments can go now because the sizes were already copied out. Cell top - 1 must be
    // released before it is overwritten with the result.
    valRelease(ws, stack + top);
    valRelease(ws, stack + top - 1);
    valSetMatrix(stack + top - 1, out, int64_t(rows), int64_t(cols));
    return top - 1;
}

// Two results: the draws in the first argument's cell, the new state in the second's.
int32_t leaveTwo(Workspace* ws, ValueCell* stack, int32_t top, double* out, uint64_t rows, uint64_t cols, double* state,
                 int64_t stateRows) {
    // Callers must have finished reading the state argument, since its cell is released first.
    // Three arguments become two results, hence top - 1.
    valRelease(ws, stack + top);
    valRelease(ws, stack + top - 1);
    valRelease(ws, stack + top - 2);
    valSetMatrix(stack + top - 2, out, int64_t(rows), int64_t(cols));
    valSetMatrix(stack + top - 1, state, stateRows, 1);
    return top - 1;
}

int32_t rngLcgStateBuiltin(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                           LcgKind kind) {
    uint64_t rows = 0, cols = 0;
    if (int32_t err = legacyThreeArgs(frame, stack, top, &rows, &cols, ERR_NOT_SCALAR, true))
        return fail(ws, stack, freed, top, err);
    const ValueCell* s = stack + top;
    uint32_t x, m, c, seed;
    {
        // Only a snapshot of the two constants is needed; the drawing runs outside the lock
        // because this built-in never touches the workspace seed.
        std::lock_guard<std::mutex> g(lcgMutex);
        m = ws->lcgMultiplier;
        c = ws->lcgIncrement;
    }
    double first = 0.0;
    // Must succeed before the data pointer is used below; first also serves as the seed when the
    // argument has neither state shape.
    if (int32_t e = argFirstElement(s, ERR_TYPE_MISMATCH, &first, ARG_REAL)) return fail(ws, stack, freed, top, e);
    const double* v = static_cast<const double*>(s->data);
    double seedCarried;
    // A 4x1 vector is a state returned by an earlier call: x, multiplier, increment, and the
    // original seed, which is passed through unchanged. Feeding it back continues the sequence
    // exactly.
    if (valType(s) == VT_MAT && s->rows == LCG_STATE_ROWS && s->cols == 1) {
        x = rngSeedFromDouble(v[0]);
        m = rngSeedFromDouble(v[1]);
        c = rngSeedFromDouble(v[2]);
        seedCarried = v[3];
    } else if (valType(s) == VT_MAT && s->rows == 3 && s->cols == 1) {
        // A 3x1 vector starts a new sequence with its own multiplier and increment. The seed
        // recorded is the word actually used, not the argument as given.
        x = seed = rngSeedOrClock(v[0]);
        m = rngSeedFromDouble(v[1]);
        c = rngSeedFromDouble(v[2]);
        seedCarried = double(seed);
    } else {
        // Any other accepted shape supplies just its first element as seed, and the workspace's
        // multiplier and increment apply.
        x = seed = rngSeedOrClock(first);
        seedCarried = double(seed);
    }
    double* out = allocDraws(rows * cols);
    double* state = static_cast<double*>(std::malloc(sizeof(double) * LCG_STATE_ROWS));
    // Either allocation may have failed; freeing a null pointer does nothing, so both are freed
    // without a test.
    if (!out || !state) {
        std::free(out);
        std::free(state);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    const uint64_t n = rows * cols;
    x = kind == LcgKind::Integer ? rngLcgIntegers(out, n, x, m, c)
        : kind == LcgKind::Uniform ? rngLcgUniforms(out, n, x, m, c)
                                   : rngLcgNormals(out, n, x, m, c, true);
    // x is the last word drawn, not the next one, because the generators step before they output.
    // Each 32-bit word is exact in a double.
    state[0] = double(x);
    state[1] = double(m);
    state[2] = double(c);
    state[3] = seedCarried;
    return leaveTwo(ws, stack, top, out, rows, cols, state, LCG_STATE_ROWS);
}

// ---- KISS+Monster ----
struct KissMonster {
    // Used for uniform draws only; integers ignore it and normals scale by 2^-32.
    double divisor;
    // a2copy, sPrev, lastW and reserved never influence a draw. They are kept so that the state
    // image has all its words.
    uint32_t s, a1, a2, a2copy, k, sPrev, carry, lastW, reserved, b, i, j;
    uint32_t T[KM_LAGS];
    double seed;
};

// Steps 3 to 5 of the generator: add with carry, xorshift, congruential; returns v and s0.
inline uint32_t kmMix(KissMonster& st, uint32_t* s0) {
    // Widened to 64 bits before adding, so the carry out of a1 + a2 is kept.
    const uint64_t sum = uint64_t(st.a1) + st.a2;
    const uint64_t wide = (sum << 17) + st.carry; // below 2^51: no overflow
    // The low 32 bits are the output and the rest is the next carry. On the first seeding step the
    // sum is 438081182, giving v = 758906880 and a carry of 13369.
    const uint32_t v = uint32_t(wide);
    st.carry = uint32_t(wide >> 32);
    st.a1 = st.a2;
    st.a2 = v;
    *s0 = st.s;
    // The caller needs s from before this step as well, so it was saved in s0 first.
    st.s ^= st.s << 13;
    st.s ^= st.s >> 17;
    st.s ^= st.s << 5;
    st.k = 69069u * st.k + 1234567u;
    return v;
}

inline uint32_t kmNext(KissMonster& st) {
    // Both indexes walk downwards and wrap, which keeps i 64 places ahead of j. From the seeded i
    // = 64, j = 0 the first draw uses i = 63, j = 919.
    st.j = st.j == 0 ? KM_LAGS - 1 : st.j - 1;
    st.i = st.i == 0 ? KM_LAGS - 1 : st.i - 1;
    const uint32_t ti = st.T[st.i];
    // Subtract with borrow, modulo 2^32. T[j] is replaced by the result, so the table is both
    // history and state.
    const uint32_t w = ti - st.T[st.j] - st.b;
    st.T[st.j] = w;
    // A result above ti shows that the subtraction wrapped: 5 - 7 gives 4294967294, so the next
    // step subtracts one more.
    st.b = w > ti ? 1u : 0u;
    st.lastW = w;
    uint32_t s0;
    const uint32_t v = kmMix(st, &s0);
    st.sPrev = s0;
    // Combines k, v, w and both the old and new s, modulo 2^32. Changing any term or the order of
    // the steps above changes every reproducible sequence.
    return (st.k ^ v) + w + s0 + st.s;
}

// Only s depends on x0; the other starting words are fixed.
void rngKissMonsterSeed(KissMonster& st, uint32_t x0, bool divisorFlag) {
    std::memset(&st, 0, sizeof st);
    st.s = x0;
    st.a1 = 75645113u;
    st.a2 = 362436069u;
    st.carry = 0;
    st.k = 380116160u;
    // Filling the table steps the same mixing words that later draws use, and they carry on from
    // here without being reset.
    for (int n = 0; n < KM_LAGS; ++n) {
        uint32_t s0;
        const uint32_t v = kmMix(st, &s0);
        st.T[n] = (st.k ^ v) + s0 + st.s;
        st.sPrev = s0;
    }
    // These are positions before a step: kmNext decrements both before it reads the table.
    st.i = KM_LAG_OFFSET;
    st.j = 0;
    st.b = 0;
    st.reserved = 0;
    st.lastW = 0;
    // Taken after the loop, when a2 has its final seeded value.
    st.a2copy = st.a2;
    // With 4294967295 the largest word gives exactly 1.0, so the interval is closed; with
    // 4294967296 uniforms stay below 1.
    st.divisor = divisorFlag ? 4294967295.0 : 4294967296.0;
    st.seed = double(x0);
}

void kmToBytes(const KissMonster& st, unsigned char* p) {
    // Clears the gap between the table's end at 3736 and the seed at 3992, so equal states give
    // equal bytes.
    std::memset(p, 0, KM_STATE_DOUBLES * 8);
    std::memcpy(p, &st.divisor, 8);
    // a2 is written twice on purpose: drawing does not refresh the a2copy field, so the current a2
    // is the value to save.
    const uint32_t words[12] = {st.s, st.a1, st.a2, st.a2, st.k, st.sPrev, st.carry, st.lastW, st.reserved, st.b, st.i, st.j};
    std::memcpy(p + 8, words, sizeof words);
    std::memcpy(p + 56, st.T, sizeof st.T);
    std::memcpy(p + 3992, &st.seed, 8);
}

// Fills st before judging it, so after a false return its contents must not be used.
bool kmFromBytes(KissMonster& st, const unsigned char* p) {
    std::memcpy(&st.divisor, p, 8);
    uint32_t words[12];
    std::memcpy(words, p + 8, sizeof words);
    st.s = words[0], st.a1 = words[1], st.a2 = words[2], st.a2copy = words[3], st.k = words[4], st.sPrev = words[5];
    st.carry = words[6], st.lastW = words[7], st.reserved = words[8], st.b = words[9], st.i = words[10], st.j = words[11];
    std::memcpy(st.T, p + 56, sizeof st.T);
    std::memcpy(&st.seed, p + 3992, 8);
    // kmNext indexes T with i and j, so both must be below 920. The comparison on the divisor also
    // refuses NaN.
    return st.i < uint32_t(KM_LAGS) && st.j < uint32_t(KM_LAGS) && st.b <= 1 && st.divisor > 0.0;
}

int32_t rngKissMonsterBuiltin(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                              LcgKind kind) {
    uint64_t rows = 0, cols = 0;
    if (int32_t err = legacyThreeArgs(frame, stack, top, &rows, &cols, ERR_NOT_SCALAR, true))
        return fail(ws, stack, freed, top, err);
    const ValueCell* sc = stack + top;
    KissMonster* st = static_cast<KissMonster*>(std::malloc(sizeof(KissMonster)));
    if (!st) return fail(ws, stack, freed, top, ERR_NOMEM);
    const uint32_t t = valType(sc);
    // Each factor is widened first, so the product is formed in 64 bits.
    const uint64_t elems = t == VT_MAT ? uint64_t(sc->rows) * uint64_t(sc->cols) : 1;
    int32_t err = 0;
    if (t == VT_SCALAR) {
        rngKissMonsterSeed(*st, rngSeedOrClock(sc->value), false);
    } else if (t != VT_MAT || !sc->data || valIsComplex(sc)) {
        // Has to come before the branches below, which read the data as plain doubles.
        err = ERR_TYPE_MISMATCH;
    } else if (sc->rows == KM_STATE_DOUBLES && sc->cols == 1) {
        // The 500x1 shape alone marks a saved state; its doubles are a byte image, not numbers to
        // convert.
        if (!kmFromBytes(*st, static_cast<const unsigned char*>(sc->data))) err = ERR_RANDOM_NUMBER_GENERATOR_STATE;
    } else if (elems == 1 || elems == 2) {
        const double* v = static_cast<const double*>(sc->data);
        // A second element of 1 after truncation, such as 1.5, selects the divisor 4294967295; any
        // other value keeps 4294967296.
        rngKissMonsterSeed(*st, rngSeedOrClock(v[0]), elems == 2 && std::trunc(v[1]) == 1.0);
    } else {
        err = ERR_RANDOM_NUMBER_GENERATOR_STATE;
    }
    const uint64_t n = rows * cols;
    // Allocation is skipped once an error is set, so the first error is the one reported and the
    // cleanup below frees nulls.
    double* out = err ? nullptr : allocDraws(n);
    double* state = err ? nullptr : static_cast<double*>(std::malloc(sizeof(double) * KM_STATE_DOUBLES));
    if (!err && (!out || !state)) err = ERR_NOMEM;
    if (err) {
        std::free(st);
        std::free(out);
        std::free(state);
        return fail(ws, stack, freed, top, err);
    }
    if (kind == LcgKind::Integer) {
        for (uint64_t i = 0; i < n; ++i) out[i] = double(kmNext(*st));
    } else if (kind == LcgKind::Uniform) {
        for (uint64_t i = 0; i < n; ++i) out[i] = double(kmNext(*st)) / st->divisor;
    } else {
        // Uses the fixed 2^-32 scale and kinderRamage without the region 1 correction, unlike the
        // explicit-state LCG normals.
        auto next = [&]() { return double(kmNext(*st)) * TWO_POW_M32; };
        for (uint64_t i = 0; i < n; ++i) out[i] = kinderRamage(next, false);
    }
    // Saved after the draws, so passing the result back resumes at the next word.
    kmToBytes(*st, reinterpret_cast<unsigned char*>(state));
    std::free(st);
    return leaveTwo(ws, stack, top, out, rows, cols, state, KM_STATE_DOUBLES);
}

// The statements' one value: 0..4294967295.
int32_t statementValue(const CallFrame* frame, ValueCell* stack, int32_t top, uint32_t* out) {
    // frame->top is the level below the arguments, so the difference is the number passed.
    if (top - frame->top != 1) return ERR_PARAM_COUNT;
    double x;
    const ValueCell* c = stack + top;
    if (int32_t e = argFirstElement(c, ERR_ARG_TYPE, &x)) return e;
    // Negated so that NaN is refused. The bounds also make the conversion below well defined; it
    // truncates, so 3.7 becomes 3.
    if (!(x >= 0.0 && x <= RNG_SEED_MAX)) return ERR_ARG_RANGE;
    *out = uint32_t(x);
    return 0;
}

// Selects which workspace word a statement sets; all four share the same value check.
enum class LcgWord { Seed, Multiplier, Increment, Modulus };

int32_t lcgStatement(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, LcgWord w) {
    uint32_t v = 0;
    if (int32_t err = statementValue(frame, stack, top, &v)) return fail(ws, stack, freed, top, err);
    if (w == LcgWord::Seed) {
        // The new global stream is made first and swapped in only on success: a failure leaves
        // both the old stream and the old workspace seed.
        RngStream* s = nullptr;
        // Setting the seed also restarts the global stream as an SFMT19937 stream with the same
        // value.
        if (rngNewStream(&s, RNG_SFMT19937, v)) return fail(ws, stack, freed, top, ERR_FAILED_SET_RNG_GLOBAL);
        {
            // rngMutex guards the global stream and is released before lcgMutex is taken, so the
            // two are never held together here.
            std::lock_guard<std::mutex> g(rngMutex);
            rngReplaceGlobalLocked(s);
        }
    }
    {
        std::lock_guard<std::mutex> g(lcgMutex);
        if (w == LcgWord::Seed) ws->lcgSeed = v;
        else if (w == LcgWord::Multiplier) ws->lcgMultiplier = v;
        else if (w == LcgWord::Increment) ws->lcgIncrement = v;
        // The modulus is 2^32 by construction of the 32-bit arithmetic: rndmod checks its value only.
    }
    // A statement leaves nothing on the stack: its one argument is dropped.
    valRelease(ws, stack + top);
    return top - 1;
}

// The variable that pushed rndus' seed: the instruction just before the built-in's opcode is a
// global (OPC_MAT, a byte offset into the value table) or local (OPC_LMAT, a frame slot) push,
// its 64-bit operand right before the opcode and its opcode word before that, with or without
// one padding word. Null when it is neither or its operand lies outside the table or frame.
ValueCell* seedVariable(VmContext& ctx, int32_t* isLocal) {
    // pc already stands past the built-in's opcode, so pc[-1] is that opcode and pc[-3] and pc[-2]
    // hold the operand.
    const uint32_t* pc = *ctx.pc;
    // Three argument pushes precede the opcode in its own code block (a procedure's block is not
    // the program's), so five words back stay inside it; the program's block is checked as well.
    const bool inProgram = pc >= ctx.codeStart && pc < ctx.codeStart + ctx.codeLength / CODE_WORD_BYTES;
    // pc[-5] is the furthest word read below.
    if (inProgram && pc - ctx.codeStart < 5) return nullptr;
    const uint32_t w16 = pc[-4], w20 = pc[-5];
    auto pushKind = [](uint32_t w) { return w == OPC_MAT || w == OPC_LMAT; };
    // The push opcode is at pc[-4] without padding or at pc[-5] with it. When both words look like
    // a push, the padded reading wins; when neither does, the kind fails both tests below.
    const uint32_t kind = pushKind(w16) && pushKind(w20) ? w20 : pushKind(w16) ? w16 : w20;
    int64_t operand;
    // Copied bytewise because a 32-bit code word need not lie on an 8-byte boundary.
    std::memcpy(&operand, pc - 3, sizeof operand);
    if (kind == OPC_MAT) {
        const int64_t limit = int64_t(ctx.ws->symbolCount) * SYM_VALUE_BYTES;
        // The offset must hit the start of a table entry below the symbol count; offset 0 is
        // refused too.
        if (operand <= 0 || operand % SYM_VALUE_BYTES != 0 || operand >= limit) return nullptr;
        *isLocal = 0;
        return &reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ctx.ws->values) + operand)->cell;
    }
    if (kind == OPC_LMAT) {
        const int64_t row = int64_t(ctx.frame->argBase) + operand;
        // Frame slots count from 1, so slot 1 is argBase + 1, and the last usable row is
        // frame->top.
        if (operand <= 0 || row > ctx.frame->top) return nullptr;
        *isLocal = 1;
        return ctx.stack + row;
    }
    return nullptr;
}

int32_t lcgSeededFill(VmContext& ctx, int32_t top, LcgKind kind) {
    Workspace* ws = ctx.ws;
    ValueCell* stack = ctx.stack;
    FreedBlockSet** freed = ctx.freed;
    if (matCheckCount(ctx.frame, top, 3) || (stack[top - 2].flags & VF_REFERENCE))
        return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    const ValueCell* arg = stack + top;
    // Whether the value came from a variable is decided by the instruction that pushed it.
    const bool belongs = valType(arg) == VT_SCALAR || (valType(arg) == VT_MAT && arg->data && !valIsEmpty(arg));
    if (!belongs) return fail(ws, stack, freed, top, ERR_SEED_NOT_UPDATED);
    const double v = valType(arg) == VT_SCALAR ? arg->value : static_cast<const double*>(arg->data)[0];
    // Checked before the conversion to uint32_t further down; the negated form refuses NaN.
    if (!(v >= 0.0 && v <= RNG_SEED_MAX)) return fail(ws, stack, freed, top, ERR_SEED_OUT_RANGE);
    uint64_t rows = 0, cols = 0;
    if (int32_t err = legacySize(stack + top - 2, stack + top - 1, &rows, &cols, ERR_NOT_SCALAR, true))
        return fail(ws, stack, freed, top, err);
    int32_t isLocal = 0;
    // The stack cell supplies only the value. The variable itself has to be found because the
    // advanced seed is written back into it.
    ValueCell* var = seedVariable(ctx, &isLocal);
    const uint32_t vt = var ? valType(var) : 0;
    if (!var || (vt != VT_SCALAR && (vt != VT_MAT || !var->data || valIsEmpty(var))))
        return fail(ws, stack, freed, top, ERR_SEED_NOT_UPDATED);
    double* slot = vt == VT_SCALAR ? &var->value : static_cast<double*>(var->data);
    // Confirms that the variable found still holds the value on the stack; otherwise its contents
    // are left alone.
    if (*slot != v) return fail(ws, stack, freed, top, ERR_SEED_NOT_UPDATED);
    // Obtained before the variable is touched, so a failure here leaves it unchanged.
    double* out = allocDraws(rows * cols);
    if (!out) return fail(ws, stack, freed, top, ERR_NOMEM);
    if (vt == VT_MAT && isLocal && !asgHolds(var, ctx.state->callDepth)) {
        // A local whose block is static or another depth's: this depth gets its own copy first.
        double* copy = static_cast<double*>(std::malloc(var->size * sizeof(double)));
        if (!copy) {
            std::free(out);
            return fail(ws, stack, freed, top, ERR_NOMEM);
        }
        std::memcpy(copy, var->data, var->size * sizeof(double));
        var->data = copy;
        // Replaces the ownership and depth marks with those of this call depth, matching the new
        // block. The other flags stay.
        var->flags = (var->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK)) | asgFrameMarks(ctx.state->callDepth);
        slot = copy;
    }
    uint32_t x;
    {
        std::lock_guard<std::mutex> g(lcgMutex);
        const uint32_t m = ws->lcgMultiplier, c = ws->lcgIncrement;
        // Drawing starts from the variable's value, not from the workspace seed; a fraction is
        // dropped.
        x = uint32_t(v);
        x = kind == LcgKind::Uniform ? rngLcgUniforms(out, rows * cols, x, m, c)
                                     : rngLcgNormals(out, rows * cols, x, m, c, true);
        // The last word goes to the workspace as well as to the variable. With x = 1, m = 5, c = 3
        // and two uniforms, both end up as 43.
        ws->lcgSeed = x;
    }
    *slot = double(x);
    // Three arguments give one result, so the new top is top - 2, unlike the built-ins that also
    // return a state.
    valRelease(ws, stack + top);
    valRelease(ws, stack + top - 1);
    valRelease(ws, stack + top - 2);
    valSetMatrix(stack + top - 2, out, int64_t(rows), int64_t(cols));
    return top - 2;
}

// ---- dSFMT ----
struct DsfmtRecord {
    dsfmt_t state;
};

} // namespace

MAT_BUILTIN(intr_priv_rndu) { return lcgFill(ws, stack, freed, frame, top, LcgKind::Uniform, true); }
MAT_BUILTIN(intr_priv_rndn) { return lcgFill(ws, stack, freed, frame, top, LcgKind::Normal, true); }
// Differs from rndn only in kinderRamage's region 1 handling; both advance the same workspace
// seed.
MAT_BUILTIN(intr_priv_rndng10) { return lcgFill(ws, stack, freed, frame, top, LcgKind::Normal, false); }
MAT_BUILTIN(intr_rndlci) { return rngLcgStateBuiltin(ws, stack, freed, frame, top, LcgKind::Integer); }
MAT_BUILTIN(intr_rndlcu) { return rngLcgStateBuiltin(ws, stack, freed, frame, top, LcgKind::Uniform); }
MAT_BUILTIN(intr_rndlcn) { return rngLcgStateBuiltin(ws, stack, freed, frame, top, LcgKind::Normal); }
MAT_BUILTIN(intr_rndkmi) { return rngKissMonsterBuiltin(ws, stack, freed, frame, top, LcgKind::Integer); }
MAT_BUILTIN(intr_rndkmu) { return rngKissMonsterBuiltin(ws, stack, freed, frame, top, LcgKind::Uniform); }
MAT_BUILTIN(intr_rndkmn) { return rngKissMonsterBuiltin(ws, stack, freed, frame, top, LcgKind::Normal); }
MAT_BUILTIN(stmt_rndseed) { return lcgStatement(ws, stack, freed, frame, top, LcgWord::Seed); }
MAT_BUILTIN(stmt_rndmult) { return lcgStatement(ws, stack, freed, frame, top, LcgWord::Multiplier); }
MAT_BUILTIN(stmt_rndcon) { return lcgStatement(ws, stack, freed, frame, top, LcgWord::Increment); }
MAT_BUILTIN(stmt_rndmod) { return lcgStatement(ws, stack, freed, frame, top, LcgWord::Modulus); }

// Passes the whole context because seedVariable needs the program counter, the frame and the
// symbol table.
int32_t intr_rndus(VmContext& ctx, int32_t top) { return lcgSeededFill(ctx, top, LcgKind::Uniform); }
int32_t intr_rndns(VmContext& ctx, int32_t top) { return lcgSeededFill(ctx, top, LcgKind::Normal); }

MAT_BUILTIN(intr_rndmtu) {
    uint64_t rows = 0, cols = 0;
    // r or c below 1 give an empty result here (the other legacy built-ins refuse them).
    if (int32_t err = legacyThreeArgs(frame, stack, top, &rows, &cols, ERR_INCORRECT_INPUT_INPUTS_1, false))
        return fail(ws, stack, freed, top, err);
    const ValueCell* sc = stack + top;
    // dSFMT's state may be accessed with 128-bit instructions and needs 16-byte alignment. The
    // size is rounded up because aligned_alloc expects a multiple of the alignment.
    DsfmtRecord* rec = static_cast<DsfmtRecord*>(std::aligned_alloc(16, (sizeof(DsfmtRecord) + 15) / 16 * 16));
    if (!rec) return fail(ws, stack, freed, top, ERR_NOMEM);
    int32_t err = 0;
    const uint32_t t = valType(sc);
    if (t == VT_SCALAR) {
        dsfmt_init_gen_rand(&rec->state, rngSeedOrClock(sc->value));
    } else if (t != VT_MAT || !sc->data || valIsComplex(sc)) {
        err = ERR_TYPE_MISMATCH;
    } else if (sc->cols != 1) {
        err = ERR_INCORRECT_INPUT_STATE_VECTOR;
    } else if (sc->rows == 1) {
        dsfmt_init_gen_rand(&rec->state, rngSeedOrClock(static_cast<const double*>(sc->data)[0]));
    } else if (sc->rows == DSFMT_STATE_DOUBLES) {
        const unsigned char* p = static_cast<const unsigned char*>(sc->data);
        // The status words are restored as raw bytes; converting them as doubles would lose the
        // bit patterns.
        std::memcpy(rec->state.status, p, DSFMT_STATE_BYTES);
        int32_t idx;
        std::memcpy(&idx, p + DSFMT_STATE_BYTES, 4);
        // DSFMT_N64 itself is allowed: it means the block is used up, and the next draw generates
        // a new one.
        if (idx < 0 || idx > DSFMT_N64) err = ERR_RANDOM_NUMBER_GENERATOR_STATE;
        rec->state.idx = idx;
    } else {
        err = ERR_RANDOM_NUMBER_GENERATOR_STATE;
    }
    const uint64_t n = rows * cols;
    double* out = err ? nullptr : allocDraws(n);
    // calloc leaves the 4 padding bytes after the index at zero.
    double* state = err ? nullptr : static_cast<double*>(std::calloc(DSFMT_STATE_DOUBLES, sizeof(double)));
    if (!err && (!out || !state)) err = ERR_NOMEM;
    if (err) {
        std::free(rec);
        std::free(out);
        std::free(state);
        return fail(ws, stack, freed, top, err);
    }
    // Uniforms in [0, 1). The library advances idx and regenerates its block when needed, so
    // single draws continue a restored state correctly.
    for (uint64_t i = 0; i < n; ++i) out[i] = dsfmt_genrand_close_open(&rec->state);
    unsigned char* p = reinterpret_cast<unsigned char*>(state);
    std::memcpy(p, rec->state.status, DSFMT_STATE_BYTES);
    const int32_t idx = rec->state.idx;
    std::memcpy(p + DSFMT_STATE_BYTES, &idx, 4);
    std::free(rec);
    // No draws were made, so the state returned is the one just seeded or restored. The layout
    // matches leaveTwo: an empty matrix first, then the state.
    if (n == 0) {
        std::free(out);
        valRelease(ws, stack + top);
        valRelease(ws, stack + top - 1);
        valRelease(ws, stack + top - 2);
        valSetEmptyMatrix(stack + top - 2);
        valSetMatrix(stack + top - 1, state, DSFMT_STATE_DOUBLES, 1);
        return top - 1;
    }
    return leaveTwo(ws, stack, top, out, rows, cols, state, DSFMT_STATE_DOUBLES);
}
