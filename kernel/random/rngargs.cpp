// The seed-or-state argument of the random built-ins, the global stream's lock, state vectors and
// the placement of results. Not the draws themselves.
#include "random/rngargs.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "random/rngstream.h"

// Opens, saves and closes the stream behind a random built-in and places its results on the stack.
// rngOpenStateArgument yields either the global stream, with its lock held in the RngDrawStream,
// or a private one made from a seed or state vector. After the draw, exactly one of rngFinishDraw
// and rngDrawFailed should be called: both drop the lock and take over the draw buffer. A private
// stream's new state is returned beside the draws, so the program can continue from it.
int32_t rngStatusToError(int32_t status) {
    switch (status) {
    case RNG_OK: return 0;
    case RNG_STATUS_NO_NUMBERS:
    case RNG_STATUS_QRNG_PERIOD: return ERR_RANDOM_NUMBER_GENERATOR_PERIOD;
    case RNG_STATUS_NO_SKIP: return ERR_SKIP_AHEAD_NOT_SUPPORTED;
    case RNG_STATUS_NOMEM: return ERR_NOMEM;
    case RNG_STATUS_INT_RANGE: return ERR_ARG_RANGE;
    default: return ERR_RANDOM_NUMBER_GENERATOR_STATE;
    }
}

uint32_t rngSeedFromDouble(double x) {
    constexpr double TWO_POW_63 = 9223372036854775808.0;
    // The negated test also catches NaN, for which the cast below would be undefined.
    if (!(x > -TWO_POW_63 && x < TWO_POW_63)) return 0; // no 64-bit integer form
    // The fraction is dropped and the low 32 bits are kept: 3.9 gives 3, -1 gives 4294967295, and
    // 4294967301 gives 5.
    return uint32_t(uint64_t(int64_t(x)));
}

// Any negative value selects the clock, even -0.5. NaN is not below zero and so gives seed 0.
uint32_t rngSeedOrClock(double x) { return x < 0.0 ? uint32_t(std::time(nullptr)) : rngSeedFromDouble(x); }

// Deletes only a private stream, as the global one outlives the call. After rngSaveStreamState the
// pointer is null, so nothing is deleted twice.
RngDrawStream::~RngDrawStream() {
    if (isPrivate && stream) rngDeleteStream(stream);
}

int32_t rngOpenStateArgument(const ValueCell* state, RngDrawStream& ds) {
    if (!state) {
        // The lock stays in ds after the return, so a whole draw runs without another thread
        // taking numbers in between.
        ds.lock = std::unique_lock<std::mutex>(rngMutex);
        ds.stream = rngGlobalLocked();
        if (ds.stream) return 0;
        ds.lock.unlock();
        return ERR_NOMEM;
    }
    // Set before the stream is made, so the destructor cleans up on each later exit.
    ds.isPrivate = true;
    const uint32_t t = valType(state);
    if (t == VT_SCALAR || (t == VT_MAT && state->rows == 1 && state->cols == 1 && state->data && !valIsComplex(state))) {
        const double x = t == VT_SCALAR ? state->value : static_cast<const double*>(state->data)[0];
        if (x > RNG_SEED_MAX) return ERR_ARG_RANGE; // as rndseed: a seed is not taken modulo 2^32
        return rngStatusToError(rngNewStream(&ds.stream, RNG_SFMT19937, rngSeedOrClock(x)));
    }
    // A saved state must be a real column of at least two rows; one element has already been
    // handled as a seed.
    if (t != VT_MAT || state->cols != 1 || state->rows < 2 || !state->data || valIsComplex(state))
        return ERR_RANDOM_NUMBER_GENERATOR_STATE;
    const int32_t st = rngLoadStream(&ds.stream, state->data, uint64_t(state->rows) * sizeof(double));
    return st == RNG_STATUS_NOMEM ? ERR_NOMEM : (st ? ERR_RANDOM_NUMBER_GENERATOR_STATE : 0);
}

void rngReleaseGlobal(RngDrawStream& ds) {
    // The ownership test makes this harmless for private streams and for a second call.
    if (ds.lock.owns_lock()) ds.lock.unlock();
}

int32_t rngImageVector(const RngStream* s, double** vec, uint64_t* rows) {
    const uint64_t bytes = rngStreamSize(s);
    // Rounds up to whole doubles: an image of 2500 bytes takes 313 of them, or 2504 bytes.
    const uint64_t n = (bytes + 7) / 8;
    double* v = static_cast<double*>(std::calloc(n, sizeof(double))); // the bytes after the image stay 0
    if (!v) return ERR_NOMEM;
    // The outputs are set only on success, so a failing call leaves the caller nothing to free.
    if (int32_t st = rngSaveStream(s, v)) {
        std::free(v);
        return rngStatusToError(st);
    }
    *vec = v;
    *rows = n;
    return 0;
}

int32_t rngSaveStreamState(RngDrawStream& ds, double** vec, uint64_t* rows) {
    int32_t err;
    {
        // The mutex is not recursive, so the caller must not hold it here; rngFinishDraw releases
        // it first.
        std::lock_guard<std::mutex> g(rngMutex);
        err = rngImageVector(ds.stream, vec, rows);
    }
    rngDeleteStream(ds.stream);
    ds.stream = nullptr;
    return err;
}

int32_t rngLeaveResults(Workspace* ws, ValueCell* stack, int32_t mark, int32_t n, double* draws, int64_t rows,
                        int64_t cols, double* state, uint64_t stateRows) {
    // With mark = 6 and n = 4, cells 7 to 10 are released, the draws go to 6 and the state to 7.
    // The release must come first because 7 held an argument.
    for (int32_t k = 1; k <= n; ++k) valRelease(ws, stack + mark + k);
    valSetMatrix(stack + mark, draws, rows, cols);
    if (!state) return mark;
    valSetMatrix(stack + mark + 1, state, int64_t(stateRows), 1);
    return mark + 1;
}

int32_t rngFinishDraw(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t mark, int32_t n,
                      RngDrawStream& ds, double* draws, uint64_t rows, uint64_t cols) {
    rngReleaseGlobal(ds);
    double* state = nullptr;
    uint64_t stateRows = 0;
    // The state is saved before any argument is released, so a failure here can still report over
    // the original stack.
    if (ds.isPrivate)
        if (int32_t err = rngSaveStreamState(ds, &state, &stateRows)) {
            std::free(draws);
            return StackWhackError(ws, stack, freed, top, err);
        }
    if (rows * cols == 0) { // a dimension truncated to 0: an empty matrix
        std::free(draws);
        // An empty result still returns the state, in the same slot as for a normal draw.
        for (int32_t k = 1; k <= n; ++k) valRelease(ws, stack + mark + k);
        valSetEmptyMatrix(stack + mark);
        if (!state) return mark;
        valSetMatrix(stack + mark + 1, state, int64_t(stateRows), 1);
        return mark + 1;
    }
    return rngLeaveResults(ws, stack, mark, n, draws, int64_t(rows), int64_t(cols), state, stateRows);
}

int32_t rngDrawFailed(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, RngDrawStream& ds,
                      double* draws, int32_t status) {
    rngReleaseGlobal(ds);
    // Only the buffer is freed here; a private stream is left to the destructor of ds.
    std::free(draws);
    return StackWhackError(ws, stack, freed, top, rngStatusToError(status));
}
