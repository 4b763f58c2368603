// fft, ffti and fftn: transforms of complex (or real) vectors and matrices, rows then columns, and
// the padding and column helpers the real transforms share. Not the real transforms (rfftdriver.cpp).
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "base/stoppoll.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "linalg/fft/ffthandlers.h"
#include "numeric/fft/fft.h"
#include "numeric/fft/fftfor.h"

uint64_t fftPadLength(uint64_t n, int32_t rule) {
    if (rule == FFT_PAD_GOOD) return fftGoodLength(n);
    uint64_t m = 1;
    while (m < n) m *= 2;
    return m;
}

bool fftIsArgMarker(const ValueCell* c) {
    constexpr uint32_t marks = VF_COMPLEX | VF_EMPTY;
    return valType(c) == VT_SCALAR && (c->flags & marks) == marks;
}

void fftAdoptBlock(Workspace* ws, ValueCell* c, double* block, uint64_t rows, uint64_t cols, bool complex) {
    valReleaseAny(ws, c);
    valSetMatrix(c, block, int64_t(rows), int64_t(cols));
    if (complex) {
        c->flags |= VF_COMPLEX;
        c->size *= 2;
    }
}

int32_t fftPadMatrix(Workspace* ws, ValueCell* c, int32_t rule, bool extraColumn) {
    const uint64_t rows = uint64_t(c->rows), cols = uint64_t(c->cols);
    const uint64_t extra = extraColumn ? 1 : 0;
    const uint64_t newRows = fftPadLength(rows, rule), newCols = fftPadLength(cols - extra, rule) + extra;
    const uint64_t n = newRows * newCols, old = rows * cols;
    double* block = static_cast<double*>(valBlockAlloc(sizeof(double) * 2 * size_t(n)));
    if (!block) return ERR_NOMEM;
    const double* src = static_cast<const double*>(c->data);
    const bool complex = valIsComplex(c);
    FftStop stopped;
    if (newCols == cols) { // only rows added: each block is one run, copied in pieces on the pool
        fftFor(fftParallel(n), 2 * n, FFT_COPY_PIECE, [&](uint64_t begin, uint64_t end) {
            for (uint64_t at = begin; at < end;) {
                if (stopped()) return;
                const uint64_t plane = at < n ? 0 : n, off = at - plane;
                const uint64_t stop = std::min({end, plane + n, at + FFT_COPY_PIECE}) - plane;
                const uint64_t have = complex || plane == 0 ? old : 0;
                const uint64_t copied = off < have ? std::min(stop, have) : off;
                const double* from = src + (plane ? old : 0) + off;
                if (copied > off) std::memcpy(block + plane + off, from, sizeof(double) * size_t(copied - off));
                if (stop > copied) std::memset(block + plane + copied, 0, sizeof(double) * size_t(stop - copied));
                at = plane + stop;
            }
        });
    } else {
        std::memset(block, 0, sizeof(double) * 2 * size_t(n));
        StopPollSteps poll;
        for (uint64_t i = 0; i < rows; ++i) {
            if (poll(int64_t(cols))) {
                stopped.raised.store(true);
                break;
            }
            std::memcpy(block + i * newCols, src + i * cols, sizeof(double) * size_t(cols));
            if (complex) std::memcpy(block + n + i * newCols, src + old + i * cols, sizeof(double) * size_t(cols));
        }
    }
    if (stopped.status()) {
        std::free(block);
        return ERR_USER_INTERRUPT;
    }
    fftAdoptBlock(ws, c, block, newRows, newCols, true);
    return 0;
}

namespace {

// Both blocks (real, imaginary) of the rows x cols matrix at src into dst, transposed: when
// parallel, bands of rows of either block on the pool, each band asking for a stop first (false
// then, dst unfinished). Every element is copied, bits unchanged.
bool transposePlanes(const double* src, uint64_t rows, uint64_t cols, double* dst, bool parallel) {
    const uint64_t n = rows * cols;
    if (!parallel) {
        matTransposeCopy(src, rows, cols, dst);
        matTransposeCopy(src + n, rows, cols, dst + n);
        return true;
    }
    const uint64_t bands = (rows + MAT_TRANSPOSE_TILE_ROWS - 1) / MAT_TRANSPOSE_TILE_ROWS;
    FftStop stopped;
    fftFor(true, 2 * bands, 1, [&](uint64_t begin, uint64_t end) {
        for (uint64_t item = begin; item < end; ++item) {
            if (stopped()) return;
            const uint64_t plane = item / bands * n, first = item % bands * MAT_TRANSPOSE_TILE_ROWS;
            matTransposeRows(src + plane, rows, cols, dst + plane, first,
                             std::min(rows, first + MAT_TRANSPOSE_TILE_ROWS));
        }
    });
    return !stopped.status();
}

} // namespace

int32_t fftColumns(double* data, uint64_t rows, uint64_t cols, int32_t direction) {
    const uint64_t n = rows * cols;
    double* t = static_cast<double*>(std::malloc(sizeof(double) * 2 * size_t(n)));
    if (!t) return ERR_NOMEM;
    const bool parallel = fftParallel(n);
    // A stop in the second transpose leaves data partly transformed: the caller's cell is dropped.
    int32_t rc = transposePlanes(data, rows, cols, t, parallel) ? fftMixedRadix(t, cols, rows, direction, 0) : FFT_STOPPED;
    if (rc == 0 && !transposePlanes(t, cols, rows, data, parallel)) rc = FFT_STOPPED;
    std::free(t);
    return fftEngineError(rc);
}

int32_t fftEngineError(int32_t rc) { return rc == 0 ? 0 : rc == FFT_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM; }

int32_t fftDriver(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                  int32_t direction, int32_t rule) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (fftIsArgMarker(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    dfDetachMetainfo(ws, x);
    if (int32_t err = fftPadMatrix(ws, x, rule, false)) return StackWhackError(ws, stack, freed, top, err);
    double* data = static_cast<double*>(x->data);
    const uint64_t rows = uint64_t(x->rows), cols = uint64_t(x->cols);
    if (int32_t err = fftEngineError(fftMixedRadix(data, rows, cols, direction, 0)))
        return StackWhackError(ws, stack, freed, top, err);
    if (rows > 1 && cols > 1) {
        if (int32_t err = fftColumns(data, rows, cols, direction))
            return StackWhackError(ws, stack, freed, top, err);
    }
    return top;
}

MAT_BUILTIN(intr_fft) {
    (void)st;
    return fftDriver(ws, stack, freed, frame, top, FFT_FORWARD, FFT_PAD_POW2);
}

MAT_BUILTIN(intr_ffti) {
    (void)st;
    return fftDriver(ws, stack, freed, frame, top, FFT_INVERSE, FFT_PAD_GOOD);
}

MAT_BUILTIN(intr_fftn) {
    (void)st;
    return fftDriver(ws, stack, freed, frame, top, FFT_FORWARD, FFT_PAD_GOOD);
}
