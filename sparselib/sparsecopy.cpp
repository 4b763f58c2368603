// Copy, placement, transposition, concatenation and scaling of sparse matrices.
// Not products or element-wise arithmetic; placement only adds scaled logical elements into a target.
#include "sparselib/sparsecopy.h"

#include <cstdlib>
#include <cstring>

#include "sparselib/sparseassembly.h"

namespace {

// Moves the entries of one sparse matrix into another: whole, transposed, scaled or joined to a
// second one. The two placement functions walk the source's separate diagonal and its vectors,
// turn each stored entry into a logical row and column, and store it at an offset in the target.
// Plain copies, the horizontal joins, the complex vertical join and the expansion to general form
// build on them, while the real vertical join and the in-place transpositions work on whole vector
// sets. Placement stops at the first failed store and leaves earlier entries in the target.
bool fits(uint64_t off, uint64_t extent, uint64_t limit) { return off <= limit && extent <= limit - off; }

SparseStatus checkPlace(int32_t op, const SparseMatrix* src, const SparseMatrix* target, uint64_t rowOff,
                        uint64_t colOff, bool complex) {
    if (!src || !target) return SPARSE_ERR_NULL;
    // The conjugate transpose is accepted only for complex placement; the real one answers it with
    // an opcode error.
    if (op != SPARSE_OP_NONE && op != SPARSE_OP_TRANS && !(complex && op == SPARSE_OP_CONJ_TRANS))
        return SPARSE_ERR_OPCODE;
    // h and w are the source's height and width after the operation: a 2 by 5 source placed
    // transposed needs 5 rows and 2 columns.
    uint64_t h = op == SPARSE_OP_NONE ? src->rows : src->cols;
    uint64_t w = op == SPARSE_OP_NONE ? src->cols : src->rows;
    // fits compares the extent with limit - off, not off + extent with limit, so a huge offset
    // cannot wrap round. Offset 3 with extent 2 fails for limit 4, as only 1 is left.
    if (!fits(rowOff, h, target->rows) || !fits(colOff, w, target->cols)) return SPARSE_ERR_CONFORM;
    return 0;
}

} // namespace

SparseStatus sparsePlace(int32_t op, double s, const SparseMatrix* src, SparseMatrix* target, uint64_t rowOff,
                         uint64_t colOff) {
    SparseStatus st = checkPlace(op, src, target, rowOff, colOff, false);
    if (st) return st;
    bool trans = op == SPARSE_OP_TRANS;
    // Takes logical source coordinates; transposition swaps them here, before the offsets are
    // added, so the loops below need not know about it.
    auto store = [&](double x, uint64_t r, uint64_t c) {
        return trans ? sparsePutElement(target, x, rowOff + c, colOff + r) : sparsePutElement(target, x, rowOff + r, colOff + c);
    };
    uint32_t cls = sparseClass(src);
    if (sparseHasSeparateDiag(src) && src->diag) {
        // The diagonal may be shorter than the matrix's smaller side, so the least of rows, cols
        // and diagLen bounds the loop.
        uint64_t n = src->rows < src->cols ? src->rows : src->cols;
        if (n > src->diagLen) n = src->diagLen;
        for (uint64_t i = 0; i < n; ++i)
            if ((st = store(s * src->diag[i], i, i))) return st;
    }
    const SparseVectorSet* set = src->vectors;
    if (!set) return 0;
    // In a lower-triangular source the vector number is the column and the stored index the row;
    // in the other classes it is the reverse.
    bool lower = cls == SPARSE_LOWER;
    // A symmetric class stands for both halves while storing one. The second is written out only
    // when the target's own class does not imply it.
    bool mirror = sparseClassIsSymmetric(cls) && !sparseClassIsSymmetric(sparseClass(target));
    for (uint64_t v = 0; v < set->count; ++v) {
        const SparseRealVector* vec = sparseSetVector(set, v);
        for (uint64_t k = 0; k < vec->count; ++k) {
            uint64_t e = vec->indices[k];
            double x = s * vec->values[k];
            if ((st = lower ? store(x, e, v) : store(x, v, e))) return st;
            if (mirror && (st = store(x, e, v))) return st;
        }
    }
    return 0;
}

SparseStatus sparsePlaceAt(const SparseMatrix* src, SparseMatrix* target, uint64_t rowOff, uint64_t colOff) {
    return sparsePlace(SPARSE_OP_NONE, 1.0, src, target, rowOff, colOff);
}

SparseStatus sparsePlaceComplex(int32_t op, double sRe, double sIm, const SparseMatrix* src, SparseMatrix* target,
                                uint64_t rowOff, uint64_t colOff) {
    SparseStatus st = checkPlace(op, src, target, rowOff, colOff, true);
    if (st) return st;
    bool trans = op != SPARSE_OP_NONE;
    bool conj = op == SPARSE_OP_CONJ_TRANS; // the transposed forms are not used by the system
    auto store = [&](double re, double im, uint64_t r, uint64_t c) {
        return trans ? sparsePutElementComplex(target, re, im, rowOff + c, colOff + r)
                     : sparsePutElementComplex(target, re, im, rowOff + r, colOff + c);
    };
    uint32_t cls = sparseClass(src);
    bool hermitian = sparseClassIsHermitian(cls);
    if (sparseHasSeparateDiag(src) && src->diag) {
        uint64_t n = src->rows < src->cols ? src->rows : src->cols;
        if (n > src->diagLen) n = src->diagLen;
        for (uint64_t i = 0; i < n; ++i) {
            double re = src->diag[i];
            // A complex diagonal keeps its diagLen real parts first and the imaginary parts after
            // them. A Hermitian diagonal is real, so that second half is not read.
            double im = hermitian ? 0.0 : src->diag[src->diagLen + i];
            // Conjugation comes before scaling, so the scale itself is not conjugated: for s = i
            // and x = 1 + 2i the result is i * (1 - 2i) = 2 + i.
            if (conj) im = -im;
            complexMulInPlace(sRe, sIm, &re, &im);
            if ((st = store(re, im, i, i))) return st;
        }
    }
    const SparseVectorSet* set = src->vectors;
    if (!set) return 0;
    uint32_t tcls = sparseClass(target);
    bool lower = cls == SPARSE_LOWER;
    bool mirror = (sparseClassIsSymmetric(cls) && !sparseClassIsSymmetric(tcls)) ||
                  (hermitian && !sparseClassIsHermitian(tcls));
    for (uint64_t v = 0; v < set->count; ++v) {
        const SparseComplexVector* vec = sparseSetVectorComplex(set, v);
        for (uint64_t k = 0; k < vec->count; ++k) {
            uint64_t e = vec->indices[k];
            double re, im;
            complexMul(sRe, sIm, vec->re[k], conj ? -vec->im[k] : vec->im[k], &re, &im);
            if ((st = lower ? store(re, im, e, v) : store(re, im, v, e))) return st;
            if (mirror && (st = store(re, hermitian ? -im : im, e, v))) return st;
        }
    }
    return 0;
}

namespace {

SparseStatus beginCopy(SparseMatrix* target, const SparseMatrix* src) {
    if (!target || !src) return SPARSE_ERR_NULL;
    // A new target is opened for assembly here. One already assembling is taken as it stands, with
    // its contents, so a copy can go on top of earlier entries.
    if (target->state == SPARSE_STATE_NEW) {
        SparseStatus st = sparseIsComplex(target) ? sparseBeginAssemblyComplex(target) : sparseBeginAssembly(target);
        if (st) return st;
    }
    // The source must be finalised and the target must not be.
    if (target->state != SPARSE_STATE_ASSEMBLING || src->state != SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    return 0;
}

void swapOrder(SparseMatrix* m) {
    uint64_t r = m->rows;
    m->rows = m->cols;
    m->cols = r;
}

} // namespace

SparseStatus sparseCopy(SparseMatrix* target, const SparseMatrix* src) {
    SparseStatus st = beginCopy(target, src);
    if (st) return st;
    return sparsePlace(SPARSE_OP_NONE, 1.0, src, target, 0, 0);
}

SparseStatus sparseCopyComplex(SparseMatrix* target, const SparseMatrix* src) {
    SparseStatus st = beginCopy(target, src);
    if (st) return st;
    return sparsePlaceComplex(SPARSE_OP_NONE, 1.0, 0.0, src, target, 0, 0);
}

SparseStatus sparseTransposeInPlace(int32_t op, SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    if (sparseIsComplex(m)) return SPARSE_ERR_COMPLEX;
    if (m->state == SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    uint32_t cls = sparseClass(m);
    // Any other op transposes, the conjugate one included, since for real values the two are the
    // same.
    if (op == SPARSE_OP_NONE || sparseClassIsSymmetric(cls)) return 0;
    if (cls == SPARSE_UPPER || cls == SPARSE_LOWER) { // both keep vector = one index, entry = the other
        sparseSetClass(m, cls == SPARSE_UPPER ? SPARSE_LOWER : SPARSE_UPPER);
        return 0;
    }
    if (m->vectors) {
        // The transposed set is built before the old one is freed, so running out of memory leaves
        // m unchanged.
        SparseVectorSet* t = sparseVectorSetTranspose(m->vectors);
        if (!t) return SPARSE_ERR_MEMORY;
        sparseVectorSetFree(m->vectors);
        m->vectors = t;
    }
    swapOrder(m);
    return 0;
}

SparseStatus sparseTransposeInPlaceComplex(int32_t op, SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    if (!sparseIsComplex(m)) return SPARSE_ERR_REAL;
    if (m->state == SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    uint32_t cls = sparseClass(m);
    if (op == SPARSE_OP_NONE || sparseClassIsSymmetric(cls)) return 0;
    bool conj = op == SPARSE_OP_CONJ_TRANS;
    if (cls == SPARSE_UPPER || cls == SPARSE_LOWER) {
        sparseSetClass(m, cls == SPARSE_UPPER ? SPARSE_LOWER : SPARSE_UPPER);
        // Changing the class transposes without moving an entry, so conjugation has to be done by
        // hand. The general path below gets it from the conjugating set transpose instead.
        if (conj) {
            if (m->vectors)
                for (uint64_t v = 0; v < m->vectors->count; ++v) {
                    SparseComplexVector* vec = sparseSetVectorComplex(m->vectors, v);
                    for (uint64_t k = 0; k < vec->count; ++k) vec->im[k] = -vec->im[k];
                }
            // The imaginary parts start at diagLen; the real half stays as it is.
            if (m->diag)
                for (uint64_t i = 0; i < m->diagLen; ++i) m->diag[m->diagLen + i] = -m->diag[m->diagLen + i];
        }
        return 0;
    }
    if (m->vectors) {
        SparseVectorSet* t = conj ? sparseVectorSetConjTranspose(m->vectors) : sparseVectorSetTransposeComplex(m->vectors);
        if (!t) return SPARSE_ERR_MEMORY;
        sparseVectorSetFreeComplex(m->vectors);
        m->vectors = t;
    }
    swapOrder(m);
    return 0;
}

SparseStatus sparseTransposeInto(int32_t op, const SparseMatrix* src, SparseMatrix* target) {
    // The target comes in with the shape of src, not of the result, because the copy is placed
    // untransposed first. For a general 2 by 5 source it starts as 2 by 5 and ends as 5 by 2.
    // Anything it held before is transposed along with the copy.
    SparseStatus st = sparseCopy(target, src);
    return st ? st : sparseTransposeInPlace(op, target);
}

SparseStatus sparseTransposeIntoComplex(int32_t op, const SparseMatrix* src, SparseMatrix* target) {
    SparseStatus st = sparseCopyComplex(target, src);
    return st ? st : sparseTransposeInPlaceComplex(op, target);
}

SparseStatus sparseHCat(const SparseMatrix* left, const SparseMatrix* right, SparseMatrix* target) {
    // left is tested here because its column count is read below; the other pointers are tested
    // during placement.
    if (!left) return SPARSE_ERR_NULL;
    SparseStatus st = sparsePlaceAt(left, target, 0, 0);
    // If this second placement fails, the left part is already in the target.
    return st ? st : sparsePlaceAt(right, target, 0, left->cols);
}

SparseStatus sparseHCatComplex(int32_t opL, double sLRe, double sLIm, const SparseMatrix* left, int32_t opR,
                               double sRRe, double sRIm, const SparseMatrix* right, SparseMatrix* target) {
    if (!left) return SPARSE_ERR_NULL;
    SparseStatus st = sparsePlaceComplex(opL, sLRe, sLIm, left, target, 0, 0);
    if (st) return st;
    // The right part starts after the left one's width as placed: a 3 by 2 matrix placed
    // transposed takes 3 columns.
    uint64_t w = opL == SPARSE_OP_NONE ? left->cols : left->rows;
    return sparsePlaceComplex(opR, sRRe, sRIm, right, target, 0, w);
}

SparseStatus sparseVCatComplex(int32_t opL, double sLRe, double sLIm, const SparseMatrix* left, int32_t opR,
                               double sRRe, double sRIm, const SparseMatrix* right, SparseMatrix* target) {
    if (!left) return SPARSE_ERR_NULL;
    SparseStatus st = sparsePlaceComplex(opL, sLRe, sLIm, left, target, 0, 0);
    if (st) return st;
    // The same for heights: a transposed left part is as high as it has columns.
    uint64_t h = opL == SPARSE_OP_NONE ? left->rows : left->cols;
    return sparsePlaceComplex(opR, sRRe, sRIm, right, target, h, 0);
}

namespace {

SparseRealVector* copyVector(const SparseRealVector* v) {
    // Keeps the spare capacity as well as the entries, so the copy can take as many more as the
    // original.
    SparseRealVector* c = sparseVectorNew(v->length, v->capacity);
    if (!c) return nullptr;
    if (v->count) {
        std::memcpy(c->values, v->values, size_t(v->count) * sizeof(double));
        std::memcpy(c->indices, v->indices, size_t(v->count) * sizeof(uint64_t));
    }
    c->count = v->count;
    return c;
}

} // namespace

// Replaces the target's contents instead of adding to them, unlike sparseVCatComplex. The rows of
// bottom follow those of top with their column indices unchanged, and state, flags and column
// count come from top.
SparseStatus sparseVCat(const SparseMatrix* top, const SparseMatrix* bottom, SparseMatrix* target) {
    if (!target) return SPARSE_ERR_MEMORY;
    if (!top || !bottom || !top->vectors || !bottom->vectors || !top->vectors->vectors || !bottom->vectors->vectors)
        return SPARSE_ERR_NULL;
    if (sparseIsComplex(top) || sparseIsComplex(bottom) || sparseIsComplex(target)) return SPARSE_ERR_COMPLEX;
    if (top->vectors->length != bottom->vectors->length) return SPARSE_ERR_CONFORM; // rows must share one index bound
    const SparseVectorSet* a = top->vectors;
    const SparseVectorSet* b = bottom->vectors;
    // Built whole before the target changes, so a failure leaves the target as it was.
    auto* set = static_cast<SparseVectorSet*>(std::calloc(1, sizeof(SparseVectorSet)));
    if (!set) return SPARSE_ERR_MEMORY;
    uint64_t count = a->count + b->count;
    set->vectors = static_cast<void**>(std::calloc(size_t(count), sizeof(void*)));
    if (!set->vectors) {
        std::free(set);
        return SPARSE_ERR_MEMORY;
    }
    set->count = count;
    set->length = a->length;
    set->total = a->total + b->total;
    for (uint64_t i = 0; i < count; ++i) {
        // With 3 vectors in top, i = 0 to 2 come from top and i = 3 is vector 0 of bottom.
        const SparseRealVector* v = i < a->count ? sparseSetVector(a, i) : sparseSetVector(b, i - a->count);
        if (!(set->vectors[i] = copyVector(v))) {
            // Exactly i vectors have been copied at this point, and only those are to be released.
            sparseVectorSetFreeCount(set, i);
            return SPARSE_ERR_MEMORY;
        }
    }
    // Neither source's vectors are read from here on, so the target may itself be top or bottom.
    sparseVectorSetFree(target->vectors);
    std::free(target->diag);
    target->vectors = set;
    target->diag = nullptr;
    target->state = top->state;
    target->flags = top->flags;
    target->cols = top->cols;
    std::memcpy(target->reserved, top->reserved, sizeof(target->reserved));
    target->diagLen = top->diagLen;
    target->nzDiag = top->nzDiag;
    // Set last because the target may be one of the sources, whose row count is still needed for
    // the sum.
    target->rows = top->rows + bottom->rows;
    return 0;
}

SparseStatus sparseScale(double s, SparseMatrix* m) {
    if (!m) return SPARSE_ERR_NULL;
    if (s == 1.0) return 0;
    sparseVectorSetScale(m->vectors, s);
    uint32_t cls = sparseClass(m);
    // These classes may keep a diagonal outside the vectors, which the call above does not reach.
    // The range test depends on the numeric order of the class constants.
    if (cls >= SPARSE_SYMMETRIC_1 && cls <= SPARSE_UPPER && m->diag)
        for (uint64_t i = 0; i < m->diagLen; ++i) m->diag[i] *= s;
    return 0;
}

// Tells whether the stored entries need interpreting by class before they can be read as a plain
// matrix. The Hermitian test applies to complex records only.
bool sparseHasStructureClass(const SparseMatrix* m) {
    const uint32_t cls = sparseClass(m);
    return (cls >= SPARSE_SYMMETRIC_1 && cls <= SPARSE_UPPER) || (sparseIsComplex(m) && sparseClassIsHermitian(cls));
}

SparseStatus sparseGeneralCopy(const SparseMatrix* src, SparseMatrix** out) {
    *out = nullptr;
    if (!src) return SPARSE_ERR_NULL;
    // Success with *out left null means src is already general and no copy was made; callers such
    // as cholInput then use src itself.
    if (!sparseHasStructureClass(src)) return 0;
    const bool complex = sparseIsComplex(src);
    SparseMatrix* m = complex ? sparseNewComplex(src->rows, src->cols) : sparseNewReal(src->rows, src->cols);
    if (!m) return SPARSE_ERR_MEMORY;
    SparseStatus st = complex ? sparsePlaceComplex(SPARSE_OP_NONE, 1.0, 0.0, src, m, 0, 0) : sparsePlaceAt(src, m, 0, 0);
    // The placement status is handed on unchecked, as sparseFinishBuilt deals with a failed build
    // too.
    return sparseFinishBuilt(m, st, out);
}

// Takes over m whatever the outcome: it ends up finalised in *out or is freed. st is the status of
// the building steps; when it is nonzero, finalising is skipped and the same status is returned.
SparseStatus sparseFinishBuilt(SparseMatrix* m, SparseStatus st, SparseMatrix** out) {
    // A record into which nothing was stored, such as a copy of an empty matrix, can still be new
    // here and is moved on to assembling before it is finalised.
    if (!st && sparseGetState(m) == SPARSE_STATE_NEW) sparseSetState(m, SPARSE_STATE_ASSEMBLING);
    if (!st) st = sparseFinalize(m);
    if (st) {
        sparseFree(m);
        return st;
    }
    *out = m;
    return 0;
}
