// Dense real matrix products: the own kernels, the method switch and the transposed products A'B.
// Not the BLAS wrappers (matblas.cpp). Every element is one accumulator summed in increasing depth,
// so the direct, column-packed, panel and adaptive kernels agree bit for bit.
#include "numeric/dense/matmul.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "state/workspace.h"
#include "core/mattranspose.h"

// 4080 doubles take 32640 bytes, which leaves 128 bytes of the 32 KiB for everything else in the
// frame.
constexpr uint64_t MUL_STACK_DOUBLES = 4080;  // scratch kept on the stack (a 32 KiB frame)
// Must be at least MUL_ALIGN - 1, the furthest that rounding the pointer up can move it.
constexpr uint64_t MUL_HEAP_SLACK = 128;      // bytes added to a heap scratch block for aligning
// The alignments have to be powers of two, since the rounding works with a bit mask.
constexpr uintptr_t MUL_ALIGN = 32;
constexpr uint64_t MUL_ADAPTIVE_DIRECT = 2048; // k*n up to which the adaptive kernel stays direct
constexpr uint64_t MUL_PAGE_DOUBLES = 2048;    // page size of the adaptive estimate
constexpr uintptr_t MUL_TRANS_ALIGN = 128;

namespace {

// Unrolled by four but still one accumulator: four partial sums would add in another order and
// round differently, which would break the bit-for-bit agreement of the kernels.
inline double dotUnit(const double* a, const double* b, uint64_t k) {
    double s = 0.0;
    uint64_t l = 0;
    // Written as l + 4 <= k because k - 4 would wrap for an unsigned k below 4.
    for (; l + 4 <= k; l += 4) {
        s += a[l] * b[l];
        s += a[l + 1] * b[l + 1];
        s += a[l + 2] * b[l + 2];
        s += a[l + 3] * b[l + 3];
    }
    for (; l < k; ++l) s += a[l] * b[l];
    return s;
}

// Adds in the same order as dotUnit, but steps through b by stride; with stride n it walks one
// column of a row-order matrix in place.
inline double dotStrided(const double* a, const double* b, uint64_t stride, uint64_t k) {
    double s = 0.0;
    uint64_t l = 0;
    for (; l + 4 <= k; l += 4) {
        s += a[l] * b[l * stride];
        s += a[l + 1] * b[(l + 1) * stride];
        s += a[l + 2] * b[(l + 2) * stride];
        s += a[l + 3] * b[(l + 3) * stride];
    }
    for (; l < k; ++l) s += a[l] * b[l * stride];
    return s;
}

// Scratch of the packing kernels: the stack up to MUL_STACK_DOUBLES, else an aligned heap block.
struct MulScratch {
    alignas(MUL_ALIGN) double stack[MUL_STACK_DOUBLES];
    // The address as allocated, which is what free needs, not the aligned one. It stays null while
    // the stack array is used. A second heap request on the same object would overwrite it, so
    // each kernel calls get once.
    void* raw = nullptr;

    // Null means no memory. The result points into this object or its block, so it is valid only
    // while the object lives.
    double* get(uint64_t count, bool allowStack = true) {
        if (allowStack && count <= MUL_STACK_DOUBLES) return stack;
        if (count > (UINT64_MAX - MUL_HEAP_SLACK) / sizeof(double)) return nullptr;
        raw = valBlockAlloc(count * sizeof(double) + MUL_HEAP_SLACK);
        if (!raw) return nullptr;
        // Rounds up to the next multiple of 32: 0x1010 becomes 0x1020, and an aligned address
        // stays put.
        uintptr_t p = (reinterpret_cast<uintptr_t>(raw) + MUL_ALIGN - 1) & ~(MUL_ALIGN - 1);
        return reinterpret_cast<double*>(p);
    }
    ~MulScratch() { std::free(raw); }
};

// Needs no scratch memory, which makes it the fallback when a packing kernel gets no buffer. A
// depth of 0 writes zeros.
void mulDirect(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n) {
    for (uint64_t i = 0; i < m; ++i) {
        const double* a = A + i * k;
        for (uint64_t j = 0; j < n; ++j) C[i * n + j] = dotStrided(a, B + j, n, k);
    }
}

// Copies column j of B into col (k doubles) once and reuses it for all m rows of A, so the strided
// reads of B happen once per column instead of once per element.
void mulColumns(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n, double* col) {
    for (uint64_t j = 0; j < n; ++j) {
        for (uint64_t l = 0; l < k; ++l) col[l] = B[l * n + j];
        for (uint64_t i = 0; i < m; ++i) C[i * n + j] = dotUnit(A + i * k, col, k);
    }
}

} // namespace

void matMulNaive(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n) {
    mulDirect(A, B, C, m, k, n);
}

void matMulColumnPacked(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n) {
    MulScratch scratch;
    double* col = scratch.get(k);
    if (!col) { // no buffer: the direct loop gives the same numbers
        mulDirect(A, B, C, m, k, n);
        return;
    }
    mulColumns(A, B, C, m, k, n, col);
}

// Packs w columns of B side by side, each a contiguous run of k doubles, then takes every row of A
// across the whole panel before moving on.
void matMulPanel(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n, uint64_t w) {
    if (w == 0 || w >= n) { // a zero width cannot make progress
        mulDirect(A, B, C, m, k, n);
        return;
    }
    MulScratch scratch;
    // w is below n here, so k * w is less than the element count of B.
    double* buf = scratch.get(k * w);
    if (!buf) {
        mulDirect(A, B, C, m, k, n);
        return;
    }
    for (uint64_t j0 = 0; j0 < n; j0 += w) {
        // The last panel may be narrower: n = 10 and w = 4 give columns 0-3, 4-7 and 8-9.
        uint64_t j1 = j0 + w < n ? j0 + w : n;
        for (uint64_t j = j0; j < j1; ++j) {
            double* p = buf + (j - j0) * k;
            for (uint64_t l = 0; l < k; ++l) p[l] = B[l * n + j];
        }
        for (uint64_t i = 0; i < m; ++i) {
            const double* a = A + i * k;
            for (uint64_t j = j0; j < j1; ++j) C[i * n + j] = dotUnit(a, buf + (j - j0) * k, k);
        }
    }
}

// Splits both the columns and the depth, so an element is built from partial sums, one per depth
// slice. When k exceeds depthBlock, its rounding can therefore differ from that of the other
// kernels.
void matMulBlocked(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n,
                   uint64_t colBlock, uint64_t depthBlock) {
    if (colBlock == 0 || depthBlock == 0) {
        mulDirect(A, B, C, m, k, n);
        return;
    }
    // Blocks larger than the matrix are one block: clamping keeps the buffer size finite.
    if (colBlock > n) colBlock = n;
    if (depthBlock > k) depthBlock = k;
    // The slices add into C, so it must start at zero; for k = 0 this already is the whole result.
    std::memset(C, 0, sizeof(double) * m * n);
    if (k == 0 || n == 0 || m == 0) return;
    MulScratch scratch;
    double* buf = scratch.get(colBlock * depthBlock, false);
    if (!buf) {
        mulDirect(A, B, C, m, k, n);
        return;
    }
    for (uint64_t c0 = 0; c0 < n; c0 += colBlock) {
        uint64_t c1 = c0 + colBlock < n ? c0 + colBlock : n;
        for (uint64_t l0 = 0; l0 < k; l0 += depthBlock) {
            uint64_t l1 = l0 + depthBlock < k ? l0 + depthBlock : k;
            uint64_t lb = l1 - l0;
            for (uint64_t j = c0; j < c1; ++j) {
                // Columns sit depthBlock apart even in a shorter last slice; the read below has to
                // use the same spacing and stop after lb elements.
                double* p = buf + (j - c0) * depthBlock;
                for (uint64_t l = l0; l < l1; ++l) p[l - l0] = B[l * n + j];
            }
            for (uint64_t i = 0; i < m; ++i) {
                const double* a = A + i * k + l0;
                for (uint64_t j = c0; j < c1; ++j) C[i * n + j] += dotUnit(a, buf + (j - c0) * depthBlock, lb);
            }
        }
    }
}

void matMulAdaptive(const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n) {
    // This also catches k = 0, for which k - 1 in the page estimate would wrap.
    if (k * n <= MUL_ADAPTIVE_DIRECT) {
        mulDirect(A, B, C, m, k, n);
        return;
    }
    // Pages touched by one column of B against those of one row of A, shared over the m rows.
    uint64_t c = (n * (k - 1) + 1 + MUL_PAGE_DOUBLES - 1) / MUL_PAGE_DOUBLES;
    uint64_t d = (k + MUL_PAGE_DOUBLES - 1) / MUL_PAGE_DOUBLES;
    // Packing must save more pages than its copy costs per row of A. For k = n = 100, c is 5 and d
    // is 1: one row gives 5 > 6 and stays direct, two rows give 5 > 3.5 and pack. With m = 0 the
    // right side is infinite, so the direct loop runs and does nothing.
    if (double(c) > double(d) + double(c) / double(m)) {
        MulScratch scratch;
        double* col = scratch.get(k);
        if (col) {
            mulColumns(A, B, C, m, k, n, col);
            return;
        }
    }
    mulDirect(A, B, C, m, k, n);
}

// Forms each element on its own by walking column i of A and column j of B in steps of m and n.
void matTransMulStrided(const double* A, const double* B, double* C, uint64_t k, uint64_t m, uint64_t n) {
    for (uint64_t i = 0; i < m; ++i) {
        for (uint64_t j = 0; j < n; ++j) {
            const double* a = A + i;
            const double* b = B + j;
            double s = 0.0;
            uint64_t l = 0;
            for (; l + 4 <= k; l += 4) {
                s += a[l * m] * b[l * n];
                s += a[(l + 1) * m] * b[(l + 1) * n];
                s += a[(l + 2) * m] * b[(l + 2) * n];
                s += a[(l + 3) * m] * b[(l + 3) * n];
            }
            for (; l < k; ++l) s += a[l * m] * b[l * n];
            C[i * n + j] = s;
        }
    }
}

// Adds up the outer products of row l of A with row l of B, so B and C are read along their rows.
// Every element still takes its terms in increasing l, as in matTransMulStrided. With k = 0 the
// cleared C is the result.
void matTransMulAxpy(const double* A, const double* B, double* C, uint64_t k, uint64_t m, uint64_t n) {
    std::memset(C, 0, sizeof(double) * m * n);
    for (uint64_t l = 0; l < k; ++l) {
        const double* b = B + l * n;
        for (uint64_t i = 0; i < m; ++i) {
            double a = A[l * m + i];
            double* c = C + i * n;
            uint64_t j = 0;
            for (; j + 4 <= n; j += 4) {
                c[j] += a * b[j];
                c[j + 1] += a * b[j + 1];
                c[j + 2] += a * b[j + 2];
                c[j + 3] += a * b[j + 3];
            }
            for (; j < n; ++j) c[j] += a * b[j];
        }
    }
}

// Turns A into the row-order m x k matrix T, so that A'B becomes an ordinary product T * B for
// matMulAdaptive.
int32_t matTransMulAdaptive(const double* A, const double* B, uint64_t scratch, uint64_t k, uint64_t m, uint64_t n,
                            double* C) {
    if (scratch < k * m) scratch = k * m; // the transpose needs k*m doubles whatever the caller passed
    if (scratch > (UINT64_MAX - MUL_TRANS_ALIGN) / sizeof(double)) return 1;
    void* raw = valBlockAlloc(scratch * sizeof(double) + MUL_TRANS_ALIGN);
    if (!raw) return 1;
    double* T = reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(raw) + MUL_TRANS_ALIGN - 1) &
                                          ~(MUL_TRANS_ALIGN - 1));
    matTransposeCopy(A, k, m, T);
    matMulAdaptive(T, B, C, m, k, n);
    std::free(raw);
    return 0;
}

int64_t matMultiplyChoice(uint64_t m, uint64_t k, uint64_t n) {
    // The elements of A, B and C together. The size limits come first, then the panel tests: cubes
    // of side 10 (300) go naive, 14 (588) column, 64 (m*n = 4096) panel and 120 (43200) blocked. A
    // long depth can reach the panel with a small C: m = 10, k = 1000, n = 20 gives 30200.
    uint64_t s = m * n + k * (m + n);
    if (s < MUL_NAIVE_BELOW) return MUL_METHOD_NAIVE;
    if (s > MUL_BLOCKED_ABOVE) return MUL_METHOD_BLOCKED;
    if (m * n >= MUL_PANEL_FROM_MN || s >= MUL_PANEL_FROM_S) return MUL_METHOD_PANEL;
    return MUL_METHOD_COLUMN;
}

// A tuning value of 0 cannot work (sysstate stores whatever it is given): the default stands in.
static uint64_t mulTuning(uint64_t v, uint64_t def) { return v ? v : def; }

void matMultiplyAuto(Workspace* ws, const double* A, const double* B, double* C, uint64_t m, uint64_t k, uint64_t n,
                     int64_t method) {
    // A missing workspace is treated like a stored 0, so the kernels below get the defaults in
    // both cases.
    uint64_t w = mulTuning(ws ? ws->mulPanelWidth : 0, WS_DEFAULT_MUL_PANEL_WIDTH);
    uint64_t cb = mulTuning(ws ? ws->mulBlockCols : 0, WS_DEFAULT_MUL_BLOCK_COLS);
    uint64_t db = mulTuning(ws ? ws->mulBlockDepth : 0, WS_DEFAULT_MUL_BLOCK_DEPTH);
    // Has to be resolved before the switch, where code 0 would otherwise land in the default
    // branch.
    if (method == MUL_METHOD_AUTO) method = matMultiplyChoice(m, k, n);
    switch (method) {
    case MUL_METHOD_NAIVE: matMulNaive(A, B, C, m, k, n); break;
    case MUL_METHOD_COLUMN: matMulColumnPacked(A, B, C, m, k, n); break;
    case MUL_METHOD_PANEL: matMulPanel(A, B, C, m, k, n, w); break;
    case MUL_METHOD_BLOCKED: matMulBlocked(A, B, C, m, k, n, cb, db); break;
    // Any other code, negative ones included, runs the adaptive kernel instead of failing.
    default: matMulAdaptive(A, B, C, m, k, n); break;
    }
}
