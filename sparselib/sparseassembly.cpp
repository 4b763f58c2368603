// Element assembly: where an element of each structure class is stored, and how stores and replacements check it.
// Not compaction (done at finalisation) nor any reading of the matrix.
#include "sparselib/sparseassembly.h"

namespace {

// Checked a + b * c for the block extents; false on overflow.
bool extentWithin(uint64_t off, uint64_t n, uint64_t step, uint64_t limit) {
    // Dividing instead of multiplying keeps the test itself from wrapping. A step of 0 skips the
    // division and gives a span of 0.
    if (step != 0 && n > UINT64_MAX / step) return false;
    uint64_t span = n * step;
    if (off > UINT64_MAX - span) return false;
    return off + span <= limit;
}

} // namespace

// Adds x to diagonal entry i and keeps nzDiag equal to the number of nonzero diagonal entries. The
// entry is tested before and after the sum, so 0 + 2 raises the count by one, 2 + (-2) lowers it
// again, and 2 + 3 leaves it alone.
SparseStatus sparseDiagAdd(SparseMatrix* m, uint64_t i, double x) {
    if (!m->diag || i >= m->diagLen) return SPARSE_ERR_MISSING;
    double& d = m->diag[i];
    if (sparseIsZero(d)) ++m->nzDiag;
    d += x;
    if (sparseIsZero(d)) --m->nzDiag;
    return 0;
}

// Complex counterpart of sparseDiagAdd. An entry counts once in nzDiag, and it is zero only when
// both of its parts are.
SparseStatus sparseDiagAddComplex(SparseMatrix* m, uint64_t i, double re, double im) {
    if (!m->diag || i >= m->diagLen) return SPARSE_ERR_MISSING;
    // A Hermitian diagonal is real, so a nonzero imaginary part is refused before anything
    // changes, and the real part goes through the real routine, which touches no imaginary half.
    if (sparseClassIsHermitian(sparseClass(m))) {
        if (!sparseIsZero(im)) return SPARSE_ERR_DIAG_REAL; // a NaN part is not zero either
        return sparseDiagAdd(m, i, re);
    }
    double& dr = m->diag[i];
    // The diagonal holds all real parts first and then all imaginary parts: with diagLen 3, entry
    // 1 has its parts at positions 1 and 4.
    double& di = m->diag[m->diagLen + i];
    if (sparseIsZero(dr) && sparseIsZero(di)) ++m->nzDiag;
    dr += re;
    di += im;
    if (sparseIsZero(dr) && sparseIsZero(di)) --m->nzDiag;
    return 0;
}

// Routes one element to its place by structure class: the diagonal of symmetric and triangular
// classes goes to the separate array, the rest to a vector of the set. It does not check that the
// matrix is real; sparseSetElement and sparseStoreDenseBlock do that before calling.
SparseStatus sparsePutElement(SparseMatrix* m, double x, uint64_t row, uint64_t col) {
    // Zeros are dropped ahead of every check, so a zero succeeds even at a position that the class
    // or the extents would refuse.
    if (sparseIsZero(x)) return 0;
    if (!m) return SPARSE_ERR_NULL;
    if (row >= m->rows || col >= m->cols) return SPARSE_ERR_RANGE;
    // The first nonzero element starts the assembly. After that only the assembling state is
    // accepted, so a finalised matrix has to be changed through sparseAssignElement.
    if (m->state == SPARSE_STATE_NEW) {
        SparseStatus st = sparseBeginAssemblyLenient(m);
        if (st) return st;
    } else if (m->state != SPARSE_STATE_ASSEMBLING) {
        return SPARSE_ERR_STATE;
    }
    uint64_t base = m->flags & SPARSE_FLAG_BASE;
    uint64_t r = row - base, c = col - base;
    switch (sparseClass(m)) {
    case SPARSE_SYMMETRIC_1:
    case SPARSE_SYMMETRIC:
        if (r == c) return sparseDiagAdd(m, r, x);
        // The smaller index picks the vector and the larger is the entry, so only the upper half
        // is stored: with base 0, (4,1) and (1,4) both go to vector 1 under index 4.
        return sparseVectorSetPush(m->vectors, x, r < c ? r : c, r < c ? c : r);
    case SPARSE_LOWER:
        if (r < c) return SPARSE_ERR_RANGE;
        if (r == c) return sparseDiagAdd(m, r, x);
        // The lower class is kept by columns, so the column picks the vector and the row is the
        // entry. The upper and general classes are kept by rows.
        return sparseVectorSetPush(m->vectors, x, c, r);
    case SPARSE_UPPER:
        if (c < r) return SPARSE_ERR_RANGE;
        if (r == c) return sparseDiagAdd(m, r, x);
        return sparseVectorSetPush(m->vectors, x, r, c);
    default:
        return sparseVectorSetPush(m->vectors, x, r, c);
    }
}

// Same routing as sparsePutElement with two parts per element. An element is skipped only when
// both parts are zero, so a purely imaginary one is stored.
SparseStatus sparsePutElementComplex(SparseMatrix* m, double re, double im, uint64_t row, uint64_t col) {
    if (sparseIsZero(re) && sparseIsZero(im)) return 0;
    if (!m) return SPARSE_ERR_NULL;
    if (row >= m->rows || col >= m->cols) return SPARSE_ERR_RANGE;
    if (m->state == SPARSE_STATE_NEW) {
        SparseStatus st = sparseBeginAssemblyLenientComplex(m);
        if (st) return st;
    } else if (m->state != SPARSE_STATE_ASSEMBLING) {
        return SPARSE_ERR_STATE;
    }
    uint64_t base = m->flags & SPARSE_FLAG_BASE;
    uint64_t r = row - base, c = col - base;
    switch (sparseClass(m)) {
    case SPARSE_HERMITIAN_5:
    case SPARSE_HERMITIAN:
        if (r == c) return sparseDiagAddComplex(m, r, re, im);
        // With base 0, 2 + 5i at (3,1) is stored as 2 - 5i in vector 1 under index 3.
        if (r > c) return sparseVectorSetPushComplex(m->vectors, re, -im, c, r); // stored as its mirror's conjugate
        return sparseVectorSetPushComplex(m->vectors, re, im, r, c);
    case SPARSE_SYMMETRIC_1:
    case SPARSE_SYMMETRIC:
        if (r == c) return sparseDiagAddComplex(m, r, re, im);
        // Complex symmetric is not Hermitian: the element moves to the upper half with its
        // imaginary sign unchanged.
        return sparseVectorSetPushComplex(m->vectors, re, im, r < c ? r : c, r < c ? c : r);
    case SPARSE_LOWER:
        if (r < c) return SPARSE_ERR_RANGE;
        if (r == c) return sparseDiagAddComplex(m, r, re, im);
        return sparseVectorSetPushComplex(m->vectors, re, im, c, r);
    case SPARSE_UPPER:
        if (c < r) return SPARSE_ERR_RANGE;
        if (r == c) return sparseDiagAddComplex(m, r, re, im);
        return sparseVectorSetPushComplex(m->vectors, re, im, r, c);
    default:
        return sparseVectorSetPushComplex(m->vectors, re, im, r, c);
    }
}

// Checked entry point for a single element. It starts a new matrix with the strict form of
// assembly, so the lenient start inside sparsePutElement is not reached from here.
SparseStatus sparseSetElement(SparseMatrix* m, double x, uint64_t row, uint64_t col) {
    if (!m) return SPARSE_ERR_NULL;
    if (sparseIsComplex(m)) return SPARSE_ERR_COMPLEX;
    if (m->state == SPARSE_STATE_NEW) {
        SparseStatus st = sparseBeginAssembly(m);
        if (st) return st;
    }
    if (m->state != SPARSE_STATE_ASSEMBLING) return SPARSE_ERR_STATE;
    return sparsePutElement(m, x, row, col);
}

// Complex twin of sparseSetElement; a real matrix is refused, since the put routine does not test
// for it.
SparseStatus sparseSetElementComplex(SparseMatrix* m, double re, double im, uint64_t row, uint64_t col) {
    if (!m) return SPARSE_ERR_NULL;
    if (!sparseIsComplex(m)) return SPARSE_ERR_REAL;
    if (m->state == SPARSE_STATE_NEW) {
        SparseStatus st = sparseBeginAssemblyComplex(m);
        if (st) return st;
    }
    if (m->state != SPARSE_STATE_ASSEMBLING) return SPARSE_ERR_STATE;
    return sparsePutElementComplex(m, re, im, row, col);
}

namespace {

// Vector that block element (i, j) lands in for the capacity reservation.
template <bool Complex>
SparseStatus reserveBlock(SparseMatrix* m, const double* re, const double* im, uint64_t bRows, uint64_t bCols,
                          uint64_t rowOff, uint64_t colOff, uint64_t rowStep, uint64_t colStep) {
    // Without a vector set there is nothing to reserve in; the storing loop that follows starts
    // the assembly itself if the matrix is new.
    if (!m->vectors) return 0;
    auto nonzero = [&](uint64_t k) {
        if constexpr (Complex) return !(sparseIsZero(re[k]) && sparseIsZero(im[k]));
        else return !sparseIsZero(re[k]);
    };
    // The outer loop must run over the lines that are vectors in this class, columns for the lower
    // class and rows otherwise, so that each vector is enlarged once per block line and not once
    // per element.
    bool byColumn = sparseClass(m) == SPARSE_LOWER;
    uint64_t outer = byColumn ? bCols : bRows;
    uint64_t inner = byColumn ? bRows : bCols;
    for (uint64_t a = 0; a < outer; ++a) {
        uint64_t extra = 0;
        for (uint64_t b = 0; b < inner; ++b)
            if (nonzero(byColumn ? b * bCols + a : a * bCols + b)) ++extra;
        // The block is read row by row: in a 2 x 3 block, column 1 is found at positions 1 and 4.
        // The target vector follows from the offset and step of the same direction.
        uint64_t vi = byColumn ? colOff + a * colStep : rowOff + a * rowStep;
        // A line outside the set is passed over without an error, because range checks belong to
        // the storing loop.
        if (extra == 0 || vi >= m->vectors->count) continue;
        SparseStatus st;
        if constexpr (Complex) {
            SparseComplexVector* v = sparseSetVectorComplex(m->vectors, vi);
            st = sparseVectorReserveComplex(v, v->length, v->count + extra);
        } else {
            SparseRealVector* v = sparseSetVector(m->vectors, vi);
            st = sparseVectorReserve(v, v->length, v->count + extra);
        }
        if (st) return SPARSE_ERR_NULL;
    }
    return 0;
}

} // namespace

// Stores a row-major block with element (i, j) going to row rowOff + i * rowStep and column colOff
// + j * colStep. All arguments and the state are checked before the first change to the matrix.
SparseStatus sparseStoreDenseBlock(SparseMatrix* m, const double* block, uint64_t bRows, uint64_t bCols,
                                   uint64_t rowOff, uint64_t colOff, uint64_t rowStep, uint64_t colStep) {
    if (!m) return SPARSE_ERR_NULL;
    if (!block || !extentWithin(rowOff, bRows, rowStep, m->rows) || !extentWithin(colOff, bCols, colStep, m->cols))
        return SPARSE_ERR_MISSING;
    if (sparseIsComplex(m)) return SPARSE_ERR_COMPLEX;
    if (m->state != SPARSE_STATE_NEW && m->state != SPARSE_STATE_ASSEMBLING) return SPARSE_ERR_STATE;
    SparseStatus st = reserveBlock<false>(m, block, nullptr, bRows, bCols, rowOff, colOff, rowStep, colStep);
    if (st) return st;
    for (uint64_t i = 0; i < bRows; ++i)
        for (uint64_t j = 0; j < bCols; ++j) {
            double x = block[i * bCols + j];
            // Skipping zeros lets a full block go into a triangular class as long as its entries
            // on the forbidden side are zero.
            if (sparseIsZero(x)) continue;
            st = sparsePutElement(m, x, rowOff + i * rowStep, colOff + j * colStep);
            // The first failing element ends the loop, and the elements stored before it stay in
            // the matrix.
            if (st) return st;
        }
    return 0;
}

// Complex form of sparseStoreDenseBlock; re and im are separate arrays of the same shape, and both
// are required.
SparseStatus sparseStoreDenseBlockComplex(SparseMatrix* m, const double* re, const double* im, uint64_t bRows,
                                          uint64_t bCols, uint64_t rowOff, uint64_t colOff, uint64_t rowStep,
                                          uint64_t colStep) {
    if (!m) return SPARSE_ERR_NULL;
    if (!re || !im || !extentWithin(rowOff, bRows, rowStep, m->rows) ||
        !extentWithin(colOff, bCols, colStep, m->cols))
        return SPARSE_ERR_MISSING;
    if (!sparseIsComplex(m)) return SPARSE_ERR_REAL;
    if (m->state != SPARSE_STATE_NEW && m->state != SPARSE_STATE_ASSEMBLING) return SPARSE_ERR_STATE;
    SparseStatus st = reserveBlock<true>(m, re, im, bRows, bCols, rowOff, colOff, rowStep, colStep);
    if (st) return st;
    for (uint64_t i = 0; i < bRows; ++i)
        for (uint64_t j = 0; j < bCols; ++j) {
            uint64_t k = i * bCols + j;
            if (sparseIsZero(re[k]) && sparseIsZero(im[k])) continue;
            st = sparsePutElementComplex(m, re[k], im[k], rowOff + i * rowStep, colOff + j * colStep);
            if (st) return st;
        }
    return 0;
}

namespace {

// Position checks shared by both replacement forms; fills the vector and entry indices.
SparseStatus assignPosition(const SparseMatrix* m, int32_t base, uint64_t row, uint64_t col, uint64_t* v,
                            uint64_t* e) {
    // Same vector and entry roles as in assembly. The base comes from the caller here and not from
    // the matrix flags: one-based row 3, column 1 of a lower matrix gives vector 0, entry 2.
    bool lower = sparseClass(m) == SPARSE_LOWER;
    *v = lower ? col : row;
    *e = lower ? row : col;
    if (base == SPARSE_BASE_ONE) { // index 0 wraps to a huge value and fails below
        --*v;
        --*e;
    }
    if (*v >= m->rows || *e >= m->cols) return SPARSE_ERR_RANGE;
    return 0;
}

// Both tests are needed: replacing zero by zero adds one and takes it away again, so the count
// changes only when zero and nonzero swap.
void adjustDiagCount(SparseMatrix* m, bool oldZero, bool newZero) {
    if (oldZero) ++m->nzDiag;
    if (newZero) --m->nzDiag;
}

} // namespace

// Replaces an element of a finalised matrix instead of adding to it. Symmetric classes are
// refused, because one stored entry stands for two positions there.
SparseStatus sparseAssignElement(SparseMatrix* m, int32_t base, double x, uint64_t row, uint64_t col) {
    if (!m) return SPARSE_ERR_NULL;
    if (m->state != SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    uint32_t cls = sparseClass(m);
    if (sparseClassIsSymmetric(cls)) return SPARSE_ERR_SYMMETRIC;
    uint64_t v, e;
    SparseStatus st = assignPosition(m, base, row, col, &v, &e);
    if (st) return st;
    bool triangular = sparseClassIsTriangular(cls);
    // Only triangular classes keep their diagonal apart, so a general matrix sends its diagonal
    // elements to the vectors too.
    if (v != e || !triangular) {
        // An entry index below the vector index lies on the empty side of either triangle, and
        // only a nonzero value is refused there.
        if (triangular && !sparseIsZero(x) && e < v) return SPARSE_ERR_RANGE;
        if (!m->vectors) return SPARSE_ERR_RANGE;
        SparseRealVector* vec = sparseSetVector(m->vectors, v);
        uint64_t before = vec->count;
        // A deferred matrix takes the change without compacting; otherwise the vector is compacted
        // at once, though only after a successful assignment.
        if (sparseIsDeferred(m)) {
            st = sparseVectorAssignDeferred(vec, x, e);
        } else {
            st = sparseVectorAssign(vec, x, e);
            if (st == 0) sparseVectorCompact(vec);
        }
        // The total is corrected by the vector's change in length, also when the assignment
        // failed: a total of 10 with a vector going from 3 to 4 entries becomes 11.
        m->vectors->total = m->vectors->total - before + vec->count;
        return st;
    }
    if (!m->diag || v >= m->diagLen) return SPARSE_ERR_MISSING;
    // The count must be adjusted before the write, while the old value can still be read.
    adjustDiagCount(m, sparseIsZero(m->diag[v]), sparseIsZero(x));
    m->diag[v] = x;
    return 0;
}

// Complex form of sparseAssignElement. It refuses Hermitian classes as well, whose stored entries
// also stand for their mirrored conjugates.
SparseStatus sparseAssignElementComplex(SparseMatrix* m, int32_t base, double re, double im, uint64_t row,
                                        uint64_t col) {
    if (!m) return SPARSE_ERR_NULL;
    if (m->state != SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    uint32_t cls = sparseClass(m);
    if (sparseClassIsSymmetric(cls)) return SPARSE_ERR_SYMMETRIC;
    if (sparseClassIsHermitian(cls)) return SPARSE_ERR_HERMITIAN;
    uint64_t v, e;
    SparseStatus st = assignPosition(m, base, row, col, &v, &e);
    if (st) return st;
    bool zero = sparseIsZero(re) && sparseIsZero(im);
    bool triangular = sparseClassIsTriangular(cls);
    if (v != e || !triangular) {
        if (triangular && !zero && e < v) return SPARSE_ERR_SYMMETRIC;
        if (!m->vectors) return SPARSE_ERR_RANGE;
        SparseComplexVector* vec = sparseSetVectorComplex(m->vectors, v);
        uint64_t before = vec->count;
        if (sparseIsDeferred(m)) {
            st = sparseVectorAssignDeferredComplex(vec, re, im, e);
        } else {
            st = sparseVectorAssignComplex(vec, re, im, e);
            if (st == 0) sparseVectorCompactComplex(vec);
        }
        m->vectors->total = m->vectors->total - before + vec->count;
        return st;
    }
    if (!m->diag || v >= m->diagLen) return SPARSE_ERR_MISSING;
    double& dr = m->diag[v];
    double& di = m->diag[m->diagLen + v];
    // The references still show the old parts here, so this has to come before the two assignments
    // below.
    adjustDiagCount(m, sparseIsZero(dr) && sparseIsZero(di), zero);
    dr = re;
    di = im;
    return 0;
}
