// Triplet arrays in and out of sparse matrices.
// Not the element stores themselves: setting goes through sparsePutElement, export reads the stored layout.
#include "sparselib/sparsetriplets.h"

#include <cstdlib>

#include "sparselib/sparseassembly.h"

namespace {

// Any base other than SPARSE_BASE_ZERO counts as one-based. Imports subtract this offset and
// exports add it.
uint64_t baseOffset(int32_t base) { return base == SPARSE_BASE_ZERO ? 0 : 1; }

SparseStatus checkSet(SparseMatrix* m, const void* values, const void* rows, const void* cols, bool complex) {
    if (!m) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_MISSING;
    if (sparseIsComplex(m) != complex) return complex ? SPARSE_ERR_REAL : SPARSE_ERR_COMPLEX;
    // A new matrix is put into assembly by its first import, while one already assembling just
    // receives more elements. The state is read again below, so a matrix in any other state is
    // refused.
    if (m->state == SPARSE_STATE_NEW) {
        SparseStatus st = complex ? sparseBeginAssemblyComplex(m) : sparseBeginAssembly(m);
        if (st) return st;
    }
    if (m->state != SPARSE_STATE_ASSEMBLING) return SPARSE_ERR_STATE;
    return 0;
}

// Writes triplets in the export order, never more than cap of them; re and im are the value blocks.
template <bool Complex>
void exportTriplets(const SparseMatrix* m, uint64_t o, uint64_t cap, double* re, double* im, uint64_t* rows,
                    uint64_t* cols) {
    uint64_t k = 0;
    auto put = [&](double vr, double vi, uint64_t r, uint64_t c) {
        // Elements beyond cap are dropped silently, which keeps the writes inside the caller's
        // arrays whatever the stored layout yields.
        if (k >= cap) return;
        re[k] = vr;
        // The real exports pass a null im, so this store must stay out of the real instantiation.
        if constexpr (Complex) im[k] = vi;
        rows[k] = r + o;
        cols[k] = c + o;
        ++k;
    };
    uint32_t cls = sparseClass(m);
    bool hermitian = Complex && sparseClassIsHermitian(cls);
    if (m->nzDiag != 0 && m->diag) {
        // A Hermitian diagonal is read as real parts only, while any other complex diagonal has
        // its imaginary parts diagLen places further on.
        bool twoParts = Complex && !hermitian;
        for (uint64_t i = 0; i < m->diagLen; ++i) {
            double dr = m->diag[i];
            double di = twoParts ? m->diag[m->diagLen + i] : 0.0;
            // An entry is left out only if both parts are zero, so 0+2i is still written.
            if (!(sparseIsZero(dr) && sparseIsZero(di))) put(dr, di, i, i);
        }
    }
    const SparseVectorSet* set = m->vectors;
    if (!set || set->total == 0) return;
    // Walks the stored vectors once. mirrored swaps row and column, and conjugate flips the
    // imaginary sign.
    auto walk = [&](bool mirrored, bool conjugate) {
        for (uint64_t r = 0; r < set->count; ++r) {
            if constexpr (Complex) {
                const SparseComplexVector* v = sparseSetVectorComplex(set, r);
                for (uint64_t e = 0; e < v->count; ++e) {
                    double vi = conjugate ? -v->im[e] : v->im[e];
                    if (mirrored) put(v->re[e], vi, v->indices[e], r);
                    else put(v->re[e], vi, r, v->indices[e]);
                }
            } else {
                const SparseRealVector* v = sparseSetVector(set, r);
                for (uint64_t e = 0; e < v->count; ++e) {
                    if (mirrored) put(v->values[e], 0.0, v->indices[e], r);
                    else put(v->values[e], 0.0, r, v->indices[e]);
                }
            }
        }
    };
    // Lower matrices store columns, so vector 1 with index 3 means element (3, 1) and only the
    // mirrored walk applies. Symmetric and Hermitian classes need both walks: 2+3i at (0, 2) is
    // written in the first, and its partner at (2, 0) in the second, as 2-3i if Hermitian.
    if (cls != SPARSE_LOWER) walk(false, false);
    if (sparseClassIsSymmetric(cls) || cls == SPARSE_LOWER) walk(true, false);
    else if (hermitian) walk(true, true);
}

// The double-index forms export into temporary index arrays and convert.
SparseStatus toDoubleIndices(uint64_t n, const uint64_t* ri, const uint64_t* ci, double* rows, double* cols) {
    for (uint64_t k = 0; k < n; ++k) {
        // A double represents integers exactly up to 2^53; larger indices may be rounded.
        rows[k] = double(ri[k]);
        cols[k] = double(ci[k]);
    }
    return 0;
}

struct IndexPair {
    uint64_t* rows = nullptr;
    uint64_t* cols = nullptr;
    // Also covers a half-finished alloc, where rows was obtained and cols is still null.
    ~IndexPair() {
        std::free(rows);
        std::free(cols);
    }
    bool alloc(uint64_t n) {
        // One byte is requested for n = 0 because malloc(0) may return null, which would be taken
        // for a failure. The product may wrap for a huge n, but the next test returns before it is
        // used.
        size_t bytes = n ? size_t(n) * sizeof(uint64_t) : 1;
        if (n > SIZE_MAX / sizeof(uint64_t)) return false;
        rows = static_cast<uint64_t*>(std::malloc(bytes));
        if (!rows) return false;
        cols = static_cast<uint64_t*>(std::malloc(bytes));
        return cols != nullptr;
    }
};

} // namespace

SparseStatus sparseSetTriplets(SparseMatrix* m, uint64_t n, const double* values, const double* rows,
                               const double* cols, int32_t base) {
    SparseStatus st = checkSet(m, values, rows, cols, false);
    if (st) return st;
    uint64_t o = baseOffset(base);
    for (uint64_t k = 0; k < n; ++k) {
        st = sparsePutElement(m, values[k], sparseIndexFromDouble(rows[k]) - o, sparseIndexFromDouble(cols[k]) - o);
        // Stops at the first refused element; the triplets already put stay in the matrix.
        if (st) return st;
    }
    return 0;
}

SparseStatus sparseSetTripletsComplex(SparseMatrix* m, uint64_t n, const double* values, const double* rows,
                                      const double* cols, int32_t base) {
    SparseStatus st = checkSet(m, values, rows, cols, true);
    if (st) return st;
    uint64_t o = baseOffset(base);
    for (uint64_t k = 0; k < n; ++k) {
        // values holds n real parts and then n imaginary parts: with n = 4, triplet 1 is values[1]
        // + values[5]i.
        st = sparsePutElementComplex(m, values[k], values[n + k], sparseIndexFromDouble(rows[k]) - o,
                                     sparseIndexFromDouble(cols[k]) - o);
        if (st) return st;
    }
    return 0;
}

SparseStatus sparseSetTripletsComplexU64(SparseMatrix* m, uint64_t n, const double* values, const uint64_t* rows,
                                         const uint64_t* cols, int32_t base) {
    SparseStatus st = checkSet(m, values, rows, cols, true);
    if (st) return st;
    uint64_t o = baseOffset(base);
    for (uint64_t k = 0; k < n; ++k) {
        // The subtraction is unsigned, so a row or column of 0 with a one-based offset wraps to
        // the largest uint64_t value before it is passed on.
        st = sparsePutElementComplex(m, values[k], values[n + k], rows[k] - o, cols[k] - o);
        if (st) return st;
    }
    return 0;
}

SparseStatus sparseGetTripletsU64(const SparseMatrix* m, int32_t base, double* values, uint64_t* rows,
                                  uint64_t* cols) {
    if (!m) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_MISSING;
    if (sparseIsComplex(m)) return SPARSE_ERR_COMPLEX;
    // The element count serves as the cap, so each of the three arrays needs room for that many
    // entries.
    exportTriplets<false>(m, baseOffset(base), sparseGetProperty(m, SPARSE_PROP_NNZ), values, nullptr, rows, cols);
    return 0;
}

SparseStatus sparseGetTriplets(const SparseMatrix* m, int32_t base, double* values, double* rows, double* cols) {
    if (!m) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_MISSING;
    if (sparseIsComplex(m)) return SPARSE_ERR_COMPLEX;
    uint64_t n = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // The export writes integer indices, so they go through temporary arrays that are released on
    // return.
    IndexPair tmp;
    if (!tmp.alloc(n)) return SPARSE_ERR_MEMORY;
    exportTriplets<false>(m, baseOffset(base), n, values, nullptr, tmp.rows, tmp.cols);
    return toDoubleIndices(n, tmp.rows, tmp.cols, rows, cols);
}

SparseStatus sparseGetTripletsComplexU64(const SparseMatrix* m, int32_t base, uint64_t n, double* values,
                                         uint64_t* rows, uint64_t* cols) {
    if (!m) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_MISSING;
    if (!sparseIsComplex(m)) return SPARSE_ERR_REAL;
    uint64_t nnz = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // n is both the limit and the start of the imaginary block. With n = 10 and 6 elements,
    // imaginary parts go to values[10] to values[15] and values[6] to values[9] stay untouched.
    // With n = 4, just the first four in export order are written.
    exportTriplets<true>(m, baseOffset(base), n < nnz ? n : nnz, values, values + n, rows, cols);
    return 0;
}

SparseStatus sparseGetTripletsComplex(const SparseMatrix* m, int32_t base, uint64_t n, double* values,
                                      double* rows, double* cols) {
    if (!m) return SPARSE_ERR_NULL;
    if (!values || !rows || !cols) return SPARSE_ERR_MISSING;
    if (!sparseIsComplex(m)) return SPARSE_ERR_REAL;
    uint64_t nnz = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // Sizes the temporary arrays by what can be written, yet the imaginary block below still
    // starts at values + n, not at values + cap.
    uint64_t cap = n < nnz ? n : nnz;
    IndexPair tmp;
    if (!tmp.alloc(cap)) return SPARSE_ERR_MEMORY;
    exportTriplets<true>(m, baseOffset(base), cap, values, values + n, tmp.rows, tmp.cols);
    return toDoubleIndices(cap, tmp.rows, tmp.cols, rows, cols);
}
