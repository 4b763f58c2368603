// The sparse matrix record: creation, assembly start, finalisation, properties and freeing.
// Not element stores or readers of the contents beyond the nonzero count.
#include "sparselib/sparsematrix.h"

#include <cmath>
#include <cstdlib>

namespace {

// The smallest double too large for uint64_t. It is exactly representable, whereas UINT64_MAX
// would round up to this same value as a double.
constexpr double TWO_POW_64 = 18446744073709551616.0;

SparseMatrix* newMatrix(uint64_t rows, uint64_t cols, bool complex) {
    // Zeroed memory matters: it leaves the class SPARSE_GENERAL, nzDiag 0, and the diagonal and
    // both index buffers null, so sparseFree can release a matrix at any stage.
    auto* m = static_cast<SparseMatrix*>(std::calloc(1, sizeof(SparseMatrix)));
    if (!m) return nullptr;
    // A matrix with no rows or no columns is valid and keeps vectors null, so code that walks the
    // vectors must test for that.
    if (rows != 0 && cols != 0) {
        m->vectors = complex ? sparseVectorSetNewComplex(rows, cols) : sparseVectorSetNew(rows, cols);
        if (!m->vectors) {
            std::free(m);
            return nullptr;
        }
    }
    m->cols = cols;
    // The main diagonal's length: 3 for a 3 by 5 matrix.
    m->diagLen = rows < cols ? rows : cols;
    m->state = SPARSE_STATE_NEW;
    m->flags = complex ? SPARSE_FLAG_COMPLEX : 0;
    m->rows = rows;
    return m;
}

// Allocates the zero-filled separate diagonal of n entries when the class needs one.
SparseStatus allocDiag(SparseMatrix* m, uint64_t n) {
    // Without a separate diagonal this succeeds and leaves diag as it is, so callers need not test
    // the class first.
    if (!sparseHasSeparateDiag(m)) return 0;
    uint64_t parts = sparseDiagParts(m);
    std::free(m->diag);
    m->diag = nullptr;
    // An empty diagonal is success with diag null, not a memory failure.
    if (n == 0) return 0;
    // Dividing keeps the test itself from wrapping. A complex symmetric matrix with n = 3 has
    // parts = 2, hence 6 doubles or 48 bytes.
    if (n > SIZE_MAX / (parts * sizeof(double))) return SPARSE_ERR_DIAG_MEMORY;
    m->diag = static_cast<double*>(std::calloc(size_t(n * parts), sizeof(double)));
    return m->diag ? 0 : SPARSE_ERR_DIAG_MEMORY;
}

// Starts assembly, refusing a non-square matrix whose class keeps a separate diagonal. Every
// failure returns before the state changes, so the matrix stays in SPARSE_STATE_NEW and its
// properties can still be set.
SparseStatus beginStrict(SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    if (m->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    if (sparseHasSeparateDiag(m)) {
        if (m->rows != m->cols) return SPARSE_ERR_CONFORM;
        SparseStatus st = allocDiag(m, m->rows);
        if (st) return st;
        m->diagLen = m->rows;
    }
    m->state = SPARSE_STATE_ASSEMBLING;
    return 0;
}

// Unlike beginStrict, accepts a rectangular matrix of any class: a 3 by 5 lower triangular one
// gets a diagonal of 3 entries, matching the diagLen set by newMatrix.
SparseStatus beginLenient(SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    if (m->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    SparseStatus st = allocDiag(m, m->rows < m->cols ? m->rows : m->cols);
    if (st) return st;
    m->state = SPARSE_STATE_ASSEMBLING;
    return 0;
}

// Closes a matrix that is new or being assembled; a second call fails with SPARSE_ERR_STATE. The
// complex argument chooses the vector routines and is not compared with the matrix's flag, so the
// caller must pass the kind the vectors were built for.
SparseStatus finalize(SparseMatrix* m, bool complex) {
    if (!m) return SPARSE_ERR_NULL;
    if (m->state == SPARSE_STATE_NEW) {
        // Assembly was never begun, so the diagonal may not exist yet; it is made here,
        // zero-filled, by the lenient rule.
        if (!m->diag) {
            SparseStatus st = allocDiag(m, m->rows < m->cols ? m->rows : m->cols);
            if (st) return st;
        }
    } else if (m->state != SPARSE_STATE_ASSEMBLING) {
        return SPARSE_ERR_STATE;
    }
    if (m->vectors) {
        // Growth is geometric, so every vector is trimmed: a finished matrix holds no spare capacity.
        if (!sparseIsDeferred(m)) {
            // A deferred matrix skips this step and can reach the final state uncompacted, which
            // is why sparseCompactForRead also tests the deferred flag.
            if (complex) sparseVectorSetCompactComplex(m->vectors);
            else sparseVectorSetCompact(m->vectors);
        }
        if (complex) sparseVectorSetTrimComplex(m->vectors);
        else sparseVectorSetTrim(m->vectors);
    }
    m->state = SPARSE_STATE_FINAL;
    return 0;
}

} // namespace

// Examples: 2.9 gives 2, -0.5 gives 0, -1.0 gives UINT64_MAX.
uint64_t sparseIndexFromDouble(double d) {
    if (!(d > -1.0) || !(d < TWO_POW_64)) return UINT64_MAX; // NaN fails both tests
    return d < 1.0 ? 0 : uint64_t(d);
}

SparseMatrix* sparseNewReal(uint64_t rows, uint64_t cols) { return newMatrix(rows, cols, false); }
SparseMatrix* sparseNewComplex(uint64_t rows, uint64_t cols) { return newMatrix(rows, cols, true); }

SparseStatus sparseFree(SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    // The flag selects how the vectors are released, so it must still match how they were built;
    // sparseSetProperty refuses a change that would break this.
    if (sparseIsComplex(m)) sparseVectorSetFreeComplex(m->vectors);
    else sparseVectorSetFree(m->vectors);
    std::free(m->diag);
    std::free(m->rowIndexBuffer);
    std::free(m->colIndexBuffer);
    std::free(m);
    return 0;
}

SparseStatus sparseFinalize(SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    return sparseIsComplex(m) ? sparseFinalizeComplex(m) : sparseFinalizeReal(m);
}
SparseStatus sparseFinalizeReal(SparseMatrix* m) { return finalize(m, false); }
SparseStatus sparseFinalizeComplex(SparseMatrix* m) { return finalize(m, true); }

namespace {

// Folds n values into s, which accumulates over calls. A NaN or infinity clears finite without
// setting nonzero; -0.0 counts as zero.
void summarise(SparseValueSummary& s, const double* v, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
        if (!std::isfinite(v[i])) s.finite = false;
        else if (v[i] != 0.0) s.nonzero = true;
    }
}

} // namespace

SparseValueSummary sparseValueSummary(const SparseMatrix* m) {
    SparseValueSummary s;
    if (!m) return s;
    // The length includes both blocks of a complex diagonal: diagLen 3 reads 6 doubles for a
    // complex symmetric matrix, but 3 for a complex Hermitian one.
    if (m->diag && sparseHasSeparateDiag(m)) summarise(s, m->diag, m->diagLen * sparseDiagParts(m));
    for (uint64_t r = 0; m->vectors && r < m->vectors->count; ++r) {
        if (sparseIsComplex(m)) {
            const SparseComplexVector* v = sparseSetVectorComplex(m->vectors, r);
            summarise(s, v->re, v->count);
            summarise(s, v->im, v->count);
        } else {
            const SparseRealVector* v = sparseSetVector(m->vectors, r);
            summarise(s, v->values, v->count);
        }
    }
    return s;
}

// Yes-or-no properties answer 1 or 0. A null matrix or unknown code also gives 0, so 0 alone does
// not show that the code was recognised.
uint64_t sparseGetProperty(const SparseMatrix* m, int32_t code) {
    if (!m) return 0;
    uint32_t cls = sparseClass(m);
    switch (code) {
    case SPARSE_PROP_GENERAL: return cls == SPARSE_GENERAL;
    case SPARSE_PROP_SYMMETRIC: return sparseClassIsSymmetric(cls);
    case SPARSE_PROP_HERMITIAN: return sparseClassIsHermitian(cls);
    case SPARSE_PROP_LOWER: return cls == SPARSE_LOWER;
    case SPARSE_PROP_UPPER: return cls == SPARSE_UPPER;
    case SPARSE_PROP_COMPLEX: return sparseIsComplex(m);
    case SPARSE_PROP_REAL: return !sparseIsComplex(m);
    case SPARSE_PROP_ROWS: return m->rows;
    case SPARSE_PROP_COLS: return m->cols;
    case SPARSE_PROP_NNZ: {
        if (m->state == SPARSE_STATE_NEW) return 0;
        uint64_t t = m->vectors ? m->vectors->total : 0;
        // These classes count each vector entry twice, for itself and its mirror image, and the
        // diagonal once. With t = 4 and nzDiag = 3 the result is 11; a triangular matrix gives 7
        // and a general one 4. A real matrix of a Hermitian class has no separate diagonal and
        // falls through to plain t.
        bool mirrored = sparseClassIsSymmetric(cls) || (sparseIsComplex(m) && sparseClassIsHermitian(cls));
        if (mirrored) return 2 * t + m->nzDiag;
        if (sparseClassIsTriangular(cls)) return t + m->nzDiag;
        return t;
    }
    case SPARSE_PROP_STATE4: return m->state == SPARSE_STATE_UNUSED;
    case SPARSE_PROP_STATE1: return m->state == SPARSE_STATE_NEW;
    case SPARSE_PROP_STATE2: return m->state == SPARSE_STATE_ASSEMBLING;
    case SPARSE_PROP_STATE3: return m->state == SPARSE_STATE_FINAL;
    case SPARSE_PROP_COMPACT: return !sparseIsDeferred(m);
    case SPARSE_PROP_DEFERRED: return sparseIsDeferred(m);
    default: return 0;
    }
}

SparseStatus sparseSetProperty(SparseMatrix* m, int32_t code) {
    if (!m) return SPARSE_ERR_NULL;
    // Class and kind determine whether a diagonal exists and its size, so they are fixed once
    // assembly may have allocated it.
    if (m->state != SPARSE_STATE_NEW) return SPARSE_ERR_STATE;
    switch (code) {
    case SPARSE_PROP_GENERAL: sparseSetClass(m, SPARSE_GENERAL); return 0;
    case SPARSE_PROP_SYMMETRIC: sparseSetClass(m, SPARSE_SYMMETRIC); return 0;
    case SPARSE_PROP_HERMITIAN: sparseSetClass(m, SPARSE_HERMITIAN); return 0;
    case SPARSE_PROP_LOWER: sparseSetClass(m, SPARSE_LOWER); return 0;
    case SPARSE_PROP_UPPER: sparseSetClass(m, SPARSE_UPPER); return 0;
    case SPARSE_PROP_COMPLEX: // the vectors were built for one kind: the flag may not contradict them
        // Asking for the kind the matrix already has succeeds; only a matrix without vectors, one
        // with no rows or columns, can switch.
        if (!sparseIsComplex(m) && m->vectors) return SPARSE_ERR_ARGUMENT;
        m->flags |= SPARSE_FLAG_COMPLEX;
        return 0;
    case SPARSE_PROP_REAL:
        if (sparseIsComplex(m) && m->vectors) return SPARSE_ERR_ARGUMENT;
        m->flags &= ~SPARSE_FLAG_COMPLEX;
        return 0;
    case SPARSE_PROP_COMPACT: m->flags &= ~SPARSE_FLAG_DEFERRED; return 0;
    case SPARSE_PROP_DEFERRED: m->flags |= SPARSE_FLAG_DEFERRED; return 0;
    default: return SPARSE_ERR_ARGUMENT;
    }
}

// The 0 returned for null is not one of the defined states.
int32_t sparseGetState(const SparseMatrix* m) { return m ? m->state : 0; }
// Writes the field alone: no transition is checked, no diagonal allocated and no vector compacted,
// unlike the begin and finalise calls.
void sparseSetState(SparseMatrix* m, int32_t state) {
    if (m) m->state = state;
}

// The real and complex entry points share one body, since the diagonal's size follows from the
// matrix's own flag.
SparseStatus sparseBeginAssembly(SparseMatrix* m) { return beginStrict(m); }
SparseStatus sparseBeginAssemblyComplex(SparseMatrix* m) { return beginStrict(m); }
SparseStatus sparseBeginAssemblyLenient(SparseMatrix* m) { return beginLenient(m); }
SparseStatus sparseBeginAssemblyLenientComplex(SparseMatrix* m) { return beginLenient(m); }

void sparseCompactForRead(SparseMatrix* m) {
    if (!m || !m->vectors) return;
    // A finalised matrix without the deferred flag was compacted by finalize, so nothing is left
    // to do; a deferred one is compacted here in any state.
    if (m->state != SPARSE_STATE_ASSEMBLING && !sparseIsDeferred(m)) return;
    if (sparseIsComplex(m)) sparseVectorSetCompactComplex(m->vectors);
    else sparseVectorSetCompact(m->vectors);
}
