// rfft, rfftn, rfftnp, rfftp (real data to full or half spectra) and rffti, rfftip (back to real
// data). Not the complex transforms (fftdriver.cpp) nor the engine (numeric/fft.h).
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "linalg/fft/ffthandlers.h"
#include "numeric/fft/fft.h"
#include "numeric/fft/fftfor.h"

namespace {

// The real R x C matrix of the cell as its half spectrum layout: rows padded by the rule, each row
// of L values (padded) split into even positions (real block) and odd positions (imaginary block)
// of R x (L/2 + 1). 0 or ERR_NOMEM.
int32_t rfftPackReal(Workspace* ws, ValueCell* c, int32_t rule) {
    const uint64_t rows = uint64_t(c->rows), cols = uint64_t(c->cols);
    const uint64_t newRows = fftPadLength(rows, rule);
    uint64_t len = rule == FFT_PAD_GOOD ? rfftGoodLength(cols) : fftPadLength(cols, FFT_PAD_POW2);
    if (len < 2) len = 2;
    const uint64_t half = len / 2 + 1, n = newRows * half;
    double* block = static_cast<double*>(valBlockAlloc(sizeof(double) * 2 * size_t(n)));
    if (!block) return ERR_NOMEM;
    for (uint64_t at : {uint64_t(0), n}) // the rows added by the padding
        std::memset(block + at + rows * half, 0, sizeof(double) * size_t((newRows - rows) * half));
    const double* src = static_cast<const double*>(c->data);
    const uint64_t pairs = (cols + 1) / 2; // of each row; the last may lack its odd position
    FftStop stopped;
    fftFor(fftParallel(n), rows * pairs, FFT_COPY_PIECE, [&](uint64_t begin, uint64_t end) {
        if (stopped()) return;
        for (uint64_t i = begin / pairs; i * pairs < end; ++i) {
            const double* x = src + i * cols;
            double* re = block + i * half;
            double* im = re + n;
            const uint64_t first = i * pairs < begin ? begin - i * pairs : 0;
            const uint64_t last = end - i * pairs < pairs ? end - i * pairs : pairs;
            for (uint64_t t = first; t < last; ++t) {
                re[t] = x[2 * t];
                im[t] = 2 * t + 1 < cols ? x[2 * t + 1] : 0.0;
            }
            if (last == pairs) { // the padding of the row
                std::memset(re + pairs, 0, sizeof(double) * size_t(half - pairs));
                std::memset(im + pairs, 0, sizeof(double) * size_t(half - pairs));
            }
        }
    });
    if (stopped.status()) {
        std::free(block);
        return ERR_USER_INTERRUPT;
    }
    fftAdoptBlock(ws, c, block, newRows, half, true);
    return 0;
}

// The R x L full spectrum of the cell's R x (L/2 + 1) half spectrum by conjugate symmetry:
// element (i, L-k) = conj(element ((R-i) mod R, k)). 0 or ERR_NOMEM.
int32_t rfftUnpack(Workspace* ws, ValueCell* c) {
    const uint64_t rows = uint64_t(c->rows), half = uint64_t(c->cols), len = 2 * (half - 1);
    const uint64_t n = rows * len, packed = rows * half;
    double* block = static_cast<double*>(valBlockAlloc(sizeof(double) * 2 * size_t(n)));
    if (!block) return ERR_NOMEM;
    const double* src = static_cast<const double*>(c->data);
    FftStop stopped;
    fftFor(fftParallel(n), rows * half, FFT_COPY_PIECE, [&](uint64_t begin, uint64_t end) {
        if (stopped()) return;
        for (uint64_t i = begin / half; i * half < end; ++i) {
            const uint64_t first = i * half < begin ? begin - i * half : 0;
            const uint64_t last = end - i * half < half ? end - i * half : half;
            const uint64_t mirror = (rows - i) % rows;
            std::memcpy(block + i * len + first, src + i * half + first, sizeof(double) * size_t(last - first));
            std::memcpy(block + n + i * len + first, src + packed + i * half + first,
                        sizeof(double) * size_t(last - first));
            for (uint64_t k = first > 1 ? first : 1; k < last && k < half - 1; ++k) {
                block[i * len + len - k] = src[mirror * half + k];
                block[n + i * len + len - k] = -src[packed + mirror * half + k];
            }
        }
    });
    if (stopped.status()) {
        std::free(block);
        return ERR_USER_INTERRUPT;
    }
    block[n] = 0.0;
    block[n + half - 1] = 0.0;
    fftAdoptBlock(ws, c, block, rows, len, true);
    return 0;
}

// The first `keep` columns of each row of a full spectrum as a complex block of its own.
int32_t rfftKeepHalf(Workspace* ws, ValueCell* c, uint64_t keep) {
    const uint64_t rows = uint64_t(c->rows), cols = uint64_t(c->cols), n = rows * keep, old = rows * cols;
    double* block = static_cast<double*>(valBlockAlloc(sizeof(double) * 2 * size_t(n)));
    if (!block) return ERR_NOMEM;
    const double* src = static_cast<const double*>(c->data);
    const bool complex = valIsComplex(c);
    for (uint64_t i = 0; i < rows; ++i) {
        std::memcpy(block + i * keep, src + i * cols, sizeof(double) * size_t(keep));
        if (complex) std::memcpy(block + n + i * keep, src + old + i * cols, sizeof(double) * size_t(keep));
        else std::memset(block + n + i * keep, 0, sizeof(double) * size_t(keep));
    }
    block[n] = 0.0;
    block[n + keep - 1] = 0.0;
    fftAdoptBlock(ws, c, block, rows, keep, true);
    return 0;
}

// The real R x 2H data of the cell's R x (H+1) real-mode rows: z(t) gives positions 2t and 2t+1.
int32_t rfftUnpackReal(Workspace* ws, ValueCell* c) {
    const uint64_t rows = uint64_t(c->rows), slots = uint64_t(c->cols), h = slots - 1, n = rows * slots;
    double* block = static_cast<double*>(valBlockAlloc(sizeof(double) * 2 * size_t(rows * h)));
    if (!block) return ERR_NOMEM;
    const double* src = static_cast<const double*>(c->data);
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t t = 0; t < h; ++t) {
            block[i * 2 * h + 2 * t] = src[i * slots + t];
            block[i * 2 * h + 2 * t + 1] = src[n + i * slots + t];
        }
    fftAdoptBlock(ws, c, block, rows, 2 * h, false);
    return 0;
}

int32_t rfftForward(Workspace* ws, ValueCell* x, int32_t rule, bool fullForm) {
    if (int32_t err = rfftPackReal(ws, x, rule)) return err;
    double* data = static_cast<double*>(x->data);
    const uint64_t rows = uint64_t(x->rows), half = uint64_t(x->cols);
    if (int32_t err = fftEngineError(fftMixedRadix(data, rows, half - 1, FFT_FORWARD, 1))) return err;
    if (rows > 1) {
        if (int32_t err = fftColumns(data, rows, half, FFT_FORWARD)) return err;
    }
    if (fullForm && half > 2) return rfftUnpack(ws, x);
    return 0;
}

int32_t rfftInverse(Workspace* ws, ValueCell* x, bool fullForm) {
    if (fullForm) {
        const uint64_t cols = uint64_t(x->cols);
        uint64_t keep = rfftGoodLength(cols) / 2 + 1;
        if (keep > cols) keep = (cols + (cols & 1)) / 2 + 1;
        if (int32_t err = rfftKeepHalf(ws, x, keep)) return err;
    }
    if (int32_t err = fftPadMatrix(ws, x, FFT_PAD_GOOD, true)) return err;
    double* data = static_cast<double*>(x->data);
    const uint64_t rows = uint64_t(x->rows), slots = uint64_t(x->cols);
    if (rows > 1) {
        if (int32_t err = fftColumns(data, rows, slots, FFT_INVERSE)) return err;
    }
    if (int32_t err = fftEngineError(fftMixedRadix(data, rows, slots - 1, FFT_INVERSE, 1))) return err;
    return rfftUnpackReal(ws, x);
}

} // namespace

int32_t rfftDriver(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                   int32_t direction, int32_t rule, bool fullForm) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (fftIsArgMarker(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_SCALAR) return top;
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    const bool single = x->rows == 1 && x->cols == 1;
    if (direction == FFT_FORWARD) {
        if (valIsComplex(x)) return StackWhackError(ws, stack, freed, top, ERR_NOT_REAL);
        if (single) return top;
    } else if (single) {
        const double* d = static_cast<const double*>(x->data);
        if (valIsComplex(x) && !(d[1] == 0.0)) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
        const double re = d[0];
        valReleaseAny(ws, x);
        valSetScalar(x, re);
        return top;
    }
    const bool column = x->cols == 1; // transformed as a row, turned back at the end
    if (column) x->cols = x->rows, x->rows = 1;
    const int32_t err = direction == FFT_FORWARD ? rfftForward(ws, x, rule, fullForm) : rfftInverse(ws, x, fullForm);
    if (column) x->rows = x->cols, x->cols = 1;
    if (err) return StackWhackError(ws, stack, freed, top, err);
    return top;
}

MAT_BUILTIN(intr_rfft) {
    (void)st;
    return rfftDriver(ws, stack, freed, frame, top, FFT_FORWARD, FFT_PAD_POW2, true);
}

MAT_BUILTIN(intr_rffti) {
    (void)st;
    return rfftDriver(ws, stack, freed, frame, top, FFT_INVERSE, FFT_PAD_GOOD, true);
}

MAT_BUILTIN(intr_rfftip) {
    (void)st;
    return rfftDriver(ws, stack, freed, frame, top, FFT_INVERSE, FFT_PAD_GOOD, false);
}

MAT_BUILTIN(intr_rfftn) {
    (void)st;
    return rfftDriver(ws, stack, freed, frame, top, FFT_FORWARD, FFT_PAD_GOOD, true);
}

MAT_BUILTIN(intr_rfftnp) {
    (void)st;
    return rfftDriver(ws, stack, freed, frame, top, FFT_FORWARD, FFT_PAD_GOOD, false);
}

MAT_BUILTIN(intr_rfftp) {
    (void)st;
    return rfftDriver(ws, stack, freed, frame, top, FFT_FORWARD, FFT_PAD_POW2, false);
}
