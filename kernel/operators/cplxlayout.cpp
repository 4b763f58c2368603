// Split-to-interleaved and interleaved-to-split complex copies, with transposition and conjugation.
// Not the BLAS calls that consume them.
#include "operators/cplxlayout.h"

// Element (i, j) is read at i * cols + j of each part; transposed, it lands at j * rows + i. For 2
// x 3 under 'T', element (0, 1) goes from index 1 to index 2. A null im writes +0.0 even under
// 'H', because the sign applies only to values that are read.
void cplxSplitToInterleaved(char mode, const double* re, const double* im, lk_complex16* dst, uint64_t rows,
                            uint64_t cols) {
    const bool trans = mode == 'T' || mode == 't' || mode == 'H' || mode == 'h';
    const double sign = (mode == 'H' || mode == 'h') ? -1.0 : 1.0;
    for (uint64_t i = 0; i < rows; ++i)
        for (uint64_t j = 0; j < cols; ++j) {
            const uint64_t s = i * cols + j;
            const uint64_t d = trans ? j * rows + i : s;
            dst[d].re = re[s];
            dst[d].im = im ? (sign < 0 ? -im[s] : im[s]) : 0.0;
        }
}

void cplxInterleavedToSplitPair(char mode, double* re, double* im, const lk_complex16* src, uint64_t width,
                                uint64_t height) {
    const bool trans = mode == 'T' || mode == 't' || mode == 'H' || mode == 'h';
    const bool conj = mode == 'H' || mode == 'h';
    if (!trans) {
        // Without transposition only the product width * height matters, so the two may be given
        // in either order here.
        for (uint64_t k = 0; k < width * height; ++k) {
            re[k] = src[k].re;
            im[k] = src[k].im;
        }
        return;
    }
    // Source column order, height x width: element (i, j) at j * height + i.
    for (uint64_t i = 0; i < height; ++i)
        for (uint64_t j = 0; j < width; ++j) {
            // For height 2 and width 3, element (1, 0) is read from src[1] and written to index 3.
            const lk_complex16& z = src[j * height + i];
            re[i * width + j] = z.re;
            im[i * width + j] = conj ? -z.im : z.im;
        }
}

// The imaginary block starts width * height doubles into dst, which must hold twice that many.
void cplxInterleavedToSplit(char mode, double* dst, const lk_complex16* src, uint64_t width, uint64_t height) {
    cplxInterleavedToSplitPair(mode, dst, dst + width * height, src, width, height);
}
