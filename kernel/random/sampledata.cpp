// sampledata: a random sample of a matrix's rows, with or without replacement, from the global
// stream; the sample keeps the population's column metadata. Not the draw built-ins.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "random/rngargs.h"
#include "random/rngdist.h"
#include "random/rngstream.h"
#include "random/rndhandlers.h"
#include "core/argmarker.h"

namespace {

// Checks the operands above an argument marker, picks row numbers by one of three methods, copies
// those rows into a new block and leaves the result in the marker's slot. Sampling with
// replacement takes the draws as they come; without it, a sample above 0.4 of the rows uses a
// partial shuffle and a smaller one rejects repeats. The samplers fill a vector the handler has
// already sized, and hold rngMutex only while drawing. Inputs are released only once the result
// block is filled.
constexpr double SHUFFLE_FRACTION = 0.4;        // samples above this share of the rows are shuffled
constexpr uint64_t ROW_INDEX_LIMIT = uint64_t(INT32_MAX); // row indices are drawn as 32-bit integers

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// n row indices in [0, rows) under rngMutex.
int32_t drawIndices(uint64_t n, uint64_t rows, std::vector<int32_t>& out) {
    // Sized before the lock is taken; a failed allocation throws to the handler, which turns it
    // into ERR_NOMEM.
    out.resize(n);
    std::lock_guard<std::mutex> g(rngMutex);
    RngStream* s = rngGlobalLocked();
    if (!s) return ERR_NOMEM;
    // The narrowing of rows is exact because the handler has already refused counts above
    // ROW_INDEX_LIMIT.
    return rngStatusToError(rngiUniform(s, n, out.data(), 0, int32_t(rows)));
}

// Rows are contiguous: with 3 columns, chosen row 2 is elements 6 to 8.
void copyRows(const double* x, uint64_t cols, const uint64_t* chosen, uint64_t size, double* out) {
    if (cols == 1) {
        for (uint64_t i = 0; i < size; ++i) out[i] = x[chosen[i]];
        return;
    }
    for (uint64_t i = 0; i < size; ++i) std::memcpy(out + i * cols, x + chosen[i] * cols, cols * sizeof(double));
}

int32_t sampleRowsWithReplacement(uint64_t rows, uint64_t size, std::vector<uint64_t>& chosen) {
    std::vector<int32_t> u;
    if (int32_t err = drawIndices(size, rows, u)) return err;
    for (uint64_t i = 0; i < size; ++i) chosen[i] = uint64_t(u[i]);
    return 0;
}

// Keeps the first size distinct rows in draw order. At most 0.4 of the rows are ever taken, so a
// uniform draw is new with probability of at least 0.6 and the loop ends quickly.
int32_t sampleRowsByRejection(uint64_t rows, uint64_t size, std::vector<uint64_t>& chosen) {
    const uint64_t n = size + size / 2; // floor(1.5 size)
    // One bit per row: row 70 is bit 6 of word 2. The extra word covers a row count that is not a
    // multiple of 32.
    std::vector<uint32_t> seen(rows / 32 + 1, 0u);
    std::vector<int32_t> cand;
    uint64_t got = 0;
    uint64_t batch = n;
    while (got < size) {
        if (int32_t err = drawIndices(batch, rows, cand)) return err;
        for (uint64_t k = 0; k < batch && got < size; ++k) {
            const uint64_t r = uint64_t(cand[k]);
            uint32_t& w = seen[r / 32];
            const uint32_t bit = 1u << (r % 32);
            if (w & bit) continue;
            w |= bit;
            chosen[got++] = r;
        }
        // For size 10, n is 15; if the first batch gives 9 distinct rows, the next draws 6. While
        // rows are still needed, got is below n, so the batch is at least 1.
        batch = n > got ? n - got : 1;
    }
    return 0;
}

// Partial Fisher-Yates from the end: the first m entries are the rows not yet taken. With 5 rows
// and u = 0.5 twice, step one picks row 2 and moves row 4 into its place, so step two, with m = 4,
// picks row 4.
int32_t sampleRowsByShuffle(uint64_t rows, uint64_t size, std::vector<uint64_t>& chosen) {
    std::vector<double> u(size);
    {
        std::lock_guard<std::mutex> g(rngMutex);
        RngStream* s = rngGlobalLocked();
        if (!s) return ERR_NOMEM;
        if (int32_t st = rngdUniform(s, size, u.data(), 0.0, 1.0)) return rngStatusToError(st);
    }
    std::vector<uint64_t> index(rows);
    for (uint64_t i = 0; i < rows; ++i) index[i] = i;
    for (uint64_t k = 0; k < size; ++k) {
        const uint64_t m = rows - k;
        uint64_t r = uint64_t(double(m) * u[k]);
        // The product can round up to m when u is close to 1; the clamp keeps the pick among the
        // untaken rows.
        if (r >= m) r = m - 1;
        std::swap(index[r], index[m - 1]);
        chosen[k] = index[m - 1];
    }
    return 0;
}

} // namespace

MAT_BUILTIN(intr_sampledata) {
    const int32_t d = valFindArgMarker(2, 3, int32_t(OPC_SAMPLEDATA), frame, stack, top);
    if (d < 0) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    // d counts the arguments, so with top 12 and d 3 the marker is at 9 and the inputs at 10, 11
    // and 12.
    const int32_t mark = top - d;
    ValueCell* x = stack + mark + 1;
    if (valType(x) == VT_MAT && valIsEmpty(x)) return fail(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    if (valType(x) == VT_MAT && valIsComplex(x)) return fail(ws, stack, freed, top, ERR_NOT_REAL);
    if (valType(x) == VT_SCALAR)
        if (valScalarToMatrix(x)) return fail(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) != VT_MAT || !x->data) {
        reportErrorf(ws, "'sampleData' : input 1 must be a matrix\n");
        return fail(ws, stack, freed, top, ERR_INPUT_1_WRONG_TYPE);
    }
    uint64_t size = 0;
    if (valGetPositiveSize(stack + mark + 2, &size) || size == 0) {
        reportErrorf(ws, "'sampleData' : second input 'size' must be a positive integer\n");
        return fail(ws, stack, freed, top, ERR_INPUT_MUST_POSITIVE_INTEGER);
    }
    // A call with two arguments keeps 0, which means without replacement.
    int32_t replace = 0;
    if (d == 3 && valGetInt(stack + mark + 3, &replace)) {
        reportErrorf(ws, "sampleData : third input 'replace' must be 0 or 1\n");
        return fail(ws, stack, freed, top, ERR_INPUT_3_WRONG_TYPE);
    }
    const uint64_t rows = uint64_t(x->rows), cols = uint64_t(x->cols);
    // Both samplers without replacement rely on this: rejection would never find enough distinct
    // rows, and the shuffle would run out of entries.
    if (!replace && size > rows) {
        reportErrorf(ws, "'sampleData' : without replacement, sample size cannot be larger than population size\n");
        return fail(ws, stack, freed, top, ERR_INPUT_2_INVALID);
    }
    // Row indices are 32-bit draws; larger populations are refused rather than sampled wrongly.
    if (rows > ROW_INDEX_LIMIT) return fail(ws, stack, freed, top, ERR_TOO_LARGE);
    // Keeps size * cols * sizeof(double) from wrapping in the allocation below.
    if (cols && size > UINT64_MAX / sizeof(double) / cols) return fail(ws, stack, freed, top, ERR_NOMEM);
    std::vector<uint64_t> chosen;
    int32_t err = 0;
    double* out = nullptr;
    try {
        chosen.resize(size);
        if (replace) err = sampleRowsWithReplacement(rows, size, chosen);
        else if (double(size) > SHUFFLE_FRACTION * double(rows)) err = sampleRowsByShuffle(rows, size, chosen);
        else err = sampleRowsByRejection(rows, size, chosen);
    } catch (const std::bad_alloc&) {
        err = ERR_NOMEM;
    }
    if (!err) {
        // Asks for at least one element, so a null pointer can only mean failure.
        out = static_cast<double*>(std::malloc(sizeof(double) * (size * cols != 0 ? size * cols : 1)));
        if (!out) err = ERR_NOMEM;
    }
    if (err) return fail(ws, stack, freed, top, err);
    copyRows(static_cast<const double*>(x->data), cols, chosen.data(), size, out);
    // Starts at 2 because input 1 is moved into the marker's slot, not released here.
    for (int32_t k = 2; k <= d; ++k) valRelease(ws, stack + mark + k);
    ValueCell* r = stack + mark;
    *r = *x; // the marker owns nothing; the population's cell moves down with its metadata
    // Read before the release and set again after valSetMatrix, so the result stays marked as
    // carrying metadata.
    const bool keepMeta = (r->flags & VF_METADATA) != 0;
    valReleaseEx(ws, r, 0);
    valSetMatrix(r, out, int64_t(size), int64_t(cols));
    if (keepMeta) r->flags |= VF_METADATA;
    return mark;
}
