// Dense images and submatrix extraction: one walk over the selected rows and columns, two sinks.
// Not the element stores' rules (sparseassembly) nor compaction itself (sparsevector).
//
// A list may repeat an index: the output is laid out from the full list lengths and an element
// reaches every output position whose list entry names it, so no output slot is left unset.
#include "sparselib/sparsedense.h"

#include <cstdlib>
#include <cstring>

#include "sparselib/sparseassembly.h"

namespace {

// Group numbers stay below a 64-bit count, so the largest value can never be a real group.
constexpr uint64_t NO_GROUP = UINT64_MAX;

// For n = 0 it still requests one byte, so a null result means failure and not an empty list. The
// division guards the byte count against overflow.
uint64_t* allocIndices(uint64_t n) {
    if (n > SIZE_MAX / sizeof(uint64_t)) return nullptr;
    return static_cast<uint64_t*>(std::malloc(n ? size_t(n) * sizeof(uint64_t) : 1));
}

// Without a list the key arrays stay null. Group g then stands for index g itself, and callers
// must go through these two helpers instead of reading keys directly.
uint64_t groupCount(const SparseIndexSel& s) { return s.all ? s.order : s.distinct; }
uint64_t groupValue(const SparseIndexSel& s, uint64_t g) { return s.all ? g : s.keys[g]; }

// Lower-bound search over the ascending distinct keys. With keys {2, 5, 9}, value 5 narrows to lo
// = 1 and returns group 1; value 6 stops at lo = 2, where 9 differs, and gives NO_GROUP.
uint64_t findGroup(const SparseIndexSel& s, uint64_t value) {
    if (s.all) return value < s.order ? value : NO_GROUP;
    uint64_t lo = 0, hi = s.distinct;
    while (lo < hi) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (s.keys[mid] < value) lo = mid + 1;
        else hi = mid;
    }
    return lo < s.distinct && s.keys[lo] == value ? lo : NO_GROUP;
}

// Calls f(position) for every output position of group g.
template <class F>
SparseStatus forPositions(const SparseIndexSel& s, uint64_t g, F&& f) {
    // Without a list, group and output position are the same number, and start and perm are null.
    if (s.all) return f(g);
    for (uint64_t k = s.start[g]; k < s.start[g + 1]; ++k) {
        SparseStatus st = f(s.perm[k]);
        if (st) return st;
    }
    return 0;
}

// Walks the selected logical elements; emit(rowGroup, colGroup, re, im) returns a status.
template <bool Complex, class Emit>
SparseStatus walkSelected(const SparseMatrix* m, const SparseIndexSel& rs, const SparseIndexSel& cs, Emit&& emit) {
    // The class decides how a vector is read: as a row, as a column, or as both for classes that
    // store one half.
    uint32_t cls = sparseClass(m);
    bool hermitian = Complex && sparseClassIsHermitian(cls);
    SparseStatus st;
    if (sparseHasSeparateDiag(m) && m->diag) {
        // A complex diagonal holds diagLen real parts followed by diagLen imaginary parts. For a
        // Hermitian class the imaginary part is taken as zero and the second block is not read.
        bool twoParts = Complex && !hermitian;
        for (uint64_t i = 0; i < m->diagLen; ++i) {
            double dr = m->diag[i];
            double di = twoParts ? m->diag[m->diagLen + i] : 0.0;
            // Zero diagonal slots are not emitted, so extraction does not store them as elements.
            if (sparseIsZero(dr) && sparseIsZero(di)) continue;
            uint64_t gr = findGroup(rs, i), gc = findGroup(cs, i);
            if (gr != NO_GROUP && gc != NO_GROUP && (st = emit(gr, gc, dr, di))) return st;
        }
    }
    const SparseVectorSet* set = m->vectors;
    if (!set) return 0;
    // Walks vector vi's entries against the sorted selection `against`; hit(group, re, im).
    auto walkVector = [&](uint64_t vi, const SparseIndexSel& against, bool conjugate, auto&& hit) -> SparseStatus {
        // A selected row or column beyond the stored vectors contributes no elements.
        if (vi >= set->count) return 0;
        const uint64_t* idx;
        const double* vr;
        const double* vim = nullptr;
        uint64_t n;
        if constexpr (Complex) {
            const SparseComplexVector* v = sparseSetVectorComplex(set, vi);
            idx = v->indices, vr = v->re, vim = v->im, n = v->count;
        } else {
            const SparseRealVector* v = sparseSetVector(set, vi);
            idx = v->indices, vr = v->values, n = v->count;
        }
        // Entries and keys are merged with one cursor that only moves forward, so the vector's
        // indices must ascend. Both callers run sparseCompactForRead before the walk for this
        // reason.
        uint64_t g = 0, groups = groupCount(against);
        for (uint64_t e = 0; e < n; ++e) {
            double im = vim ? (conjugate ? -vim[e] : vim[e]) : 0.0;
            // With everything selected the index is its own group, so no merge is needed.
            if (against.all) {
                if (idx[e] < against.order && (st = hit(idx[e], vr[e], im))) return st;
                continue;
            }
            while (g < groups && against.keys[g] < idx[e]) ++g;
            // All keys are smaller than this entry, and later entries are no smaller, so none of
            // them can match.
            if (g == groups) break;
            if (against.keys[g] == idx[e] && (st = hit(g, vr[e], im))) return st;
        }
        return 0;
    };
    // Row pass: vector i is row i. Looping over groups reads each vector once even when the list
    // repeats its row; the sinks spread the element over the repeats.
    if (cls != SPARSE_LOWER) {
        for (uint64_t gr = 0; gr < groupCount(rs); ++gr) {
            st = walkVector(groupValue(rs, gr), cs, false,
                            [&](uint64_t gc, double re, double im) { return emit(gr, gc, re, im); });
            if (st) return st;
        }
    }
    // Column pass: vector j is read as column j, its indices as rows. For SPARSE_LOWER this is the
    // only pass. Otherwise it supplies the mirrored half: an entry 5+2i in vector 1 at index 3
    // gives (1,3) in the row pass and (3,1) here, as 5-2i when Hermitian. A diagonal entry inside
    // a vector would be emitted by both passes, so these classes need their diagonal in m->diag.
    if (sparseClassIsSymmetric(cls) || cls == SPARSE_LOWER || hermitian) {
        for (uint64_t gc = 0; gc < groupCount(cs); ++gc) {
            st = walkVector(groupValue(cs, gc), rs, hermitian,
                            [&](uint64_t gr, double re, double im) { return emit(gr, gc, re, im); });
            if (st) return st;
        }
    }
    return 0;
}

// Prepares both lists; releases both on failure.
struct Selection {
    // The empty initialisers keep the pointers null, so the destructor can run after a prepare
    // that stopped at the row list.
    SparseIndexSel rows{};
    SparseIndexSel cols{};
    ~Selection() {
        sparseIndexListRelease(&rows);
        sparseIndexListRelease(&cols);
    }
    SparseStatus prepare(const SparseMatrix* m, int32_t base, const double* rl, const uint64_t* rl64, uint64_t nr,
                         const double* cl, const uint64_t* cl64, uint64_t nc) {
        SparseStatus st = sparseIndexListPrepare(&rows, rl, rl64, nr, m->rows, base);
        if (st) return st;
        return sparseIndexListPrepare(&cols, cl, cl64, nc, m->cols, base);
    }
};

// Both lists are checked before out is touched, so a bad index leaves the caller's buffer
// unchanged.
template <bool Complex>
SparseStatus toDense(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows, const double* colList,
                     uint64_t nCols, double* out) {
    if (m->state != SPARSE_STATE_ASSEMBLING && m->state != SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    Selection sel;
    SparseStatus st = sel.prepare(m, base, rowList, nullptr, nRows, colList, nullptr, nCols);
    if (st) return st;
    sparseCompactForRead(m);
    uint64_t R = sel.rows.n, C = sel.cols.n;
    double* outIm = out + R * C;
    // The walk emits only stored elements and the sink adds to out, so every slot must start at
    // zero. The complex image clears both blocks at once.
    if (R != 0 && C != 0) std::memset(out, 0, size_t(R * C) * sizeof(double) * (Complex ? 2 : 1));
    return walkSelected<Complex>(m, sel.rows, sel.cols, [&](uint64_t gr, uint64_t gc, double re, double im) {
        return forPositions(sel.rows, gr, [&](uint64_t pr) {
            return forPositions(sel.cols, gc, [&](uint64_t pc) {
                // Row-major slot: with R = 3 and C = 4, position (2,1) is out[9], and its
                // imaginary part is out[12 + 9].
                out[pr * C + pc] += re;
                if constexpr (Complex) outIm[pr * C + pc] += im;
                return SparseStatus(0);
            });
        });
    });
}

// Element type, states, class, lists and shape are all checked before the first store, so these
// refusals leave target as it was. A store that fails during the walk ends it, and elements
// already put are not taken back here.
template <bool Complex>
SparseStatus extract(SparseMatrix* m, int32_t base, const double* rowList, const uint64_t* rowList64,
                     uint64_t nRows, const double* colList, const uint64_t* colList64, uint64_t nCols,
                     SparseMatrix* target) {
    if (!m || !target) return SPARSE_ERR_NULL;
    if (Complex) {
        if (!sparseIsComplex(m) || !sparseIsComplex(target)) return SPARSE_ERR_REAL;
    } else if (sparseIsComplex(m) || sparseIsComplex(target)) {
        return SPARSE_ERR_COMPLEX;
    }
    if (m->state != SPARSE_STATE_ASSEMBLING && m->state != SPARSE_STATE_FINAL) return SPARSE_ERR_STATE;
    if (sparseClass(target) != SPARSE_GENERAL) return Complex ? SPARSE_ERR_CLASS : SPARSE_ERR_TARGET_CLASS;
    Selection sel;
    SparseStatus st = sel.prepare(m, base, rowList, rowList64, nRows, colList, colList64, nCols);
    if (st) return st;
    // The shape is compared with the full list lengths, repeats included, not with the number of
    // distinct indices.
    if (target->rows != sel.rows.n || target->cols != sel.cols.n) return SPARSE_ERR_CONFORM;
    if (target->state != SPARSE_STATE_NEW && target->state != SPARSE_STATE_ASSEMBLING) return SPARSE_ERR_STATE;
    sparseCompactForRead(m);
    st = walkSelected<Complex>(m, sel.rows, sel.cols, [&](uint64_t gr, uint64_t gc, double re, double im) {
        return forPositions(sel.rows, gr, [&](uint64_t pr) {
            return forPositions(sel.cols, gc, [&](uint64_t pc) {
                if constexpr (Complex) return sparsePutElementComplex(target, re, im, pr, pc);
                else return sparsePutElement(target, re, pr, pc);
            });
        });
    });
    if (st) return st;
    // When nothing was emitted no store has started the assembly, so it is started here; an empty
    // selection thus also ends in the assembling state.
    if (target->state == SPARSE_STATE_NEW)
        return Complex ? sparseBeginAssemblyLenientComplex(target) : sparseBeginAssemblyLenient(target);
    return 0;
}

} // namespace

// Frees the arrays but not sel itself. Nulling the pointers makes a second release harmless, as
// happens when a failed prepare is followed by the destructor of Selection.
void sparseIndexListRelease(SparseIndexSel* sel) {
    std::free(sel->keys);
    std::free(sel->perm);
    std::free(sel->start);
    sel->keys = sel->perm = sel->start = nullptr;
}

SparseStatus sparseIndexListPrepare(SparseIndexSel* sel, const double* list, const uint64_t* list64, uint64_t n,
                                    uint64_t order, int32_t base) {
    *sel = SparseIndexSel{};
    sel->order = order;
    // The passed n is ignored here. A non-null list with n = 0 is different: it selects nothing.
    if (!list && !list64) {
        sel->all = true;
        sel->n = order;
        sel->distinct = order;
        return 0;
    }
    // Any base other than SPARSE_BASE_ZERO counts as one-based.
    uint64_t o = base == SPARSE_BASE_ZERO ? 0 : 1;
    sel->n = n;
    sel->keys = allocIndices(n);
    sel->perm = allocIndices(n);
    sel->start = allocIndices(n + 1);
    if (!sel->keys || !sel->perm || !sel->start) {
        sparseIndexListRelease(sel);
        return SPARSE_ERR_MEMORY;
    }
    bool sorted = true;
    for (uint64_t k = 0; k < n; ++k) {
        uint64_t idx = (list ? sparseIndexFromDouble(list[k]) : list64[k]) - o; // 0 with base 1 wraps: refused
        // One unsigned comparison covers both ends of the range. With order 5 and base one, index
        // 5 becomes 4 and passes, while 6 becomes 5 and is refused.
        if (idx >= order) {
            sparseIndexListRelease(sel);
            return SPARSE_ERR_RANGE;
        }
        sel->keys[k] = idx;
        sel->perm[k] = k;
        if (k && idx < sel->keys[k - 1]) sorted = false;
    }
    // perm travels with the keys, so each sorted key still knows its output position. Lists
    // already in order, repeats included, skip the sort.
    if (!sorted) sparseIndexSort(sel->keys, n, nullptr, nullptr, sel->perm);
    // Squeezes repeats out in place; d never passes k, so no unread key is overwritten. The
    // one-based list {3, 1, 3} sorts to keys {0, 2, 2} and ends with keys {0, 2}, start {0, 1, 3}
    // and distinct 2, so index 2 reaches output positions 0 and 2.
    uint64_t d = 0;
    for (uint64_t k = 0; k < n; ++k) {
        if (k == 0 || sel->keys[k] != sel->keys[d - 1]) {
            sel->keys[d] = sel->keys[k];
            sel->start[d] = k;
            ++d;
        }
    }
    // The closing bound lets the last group be read as start[g] to start[g + 1] like the others,
    // and is why start has n + 1 slots.
    sel->start[d] = n;
    sel->distinct = d;
    return 0;
}

SparseStatus sparseToDense(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                           const double* colList, uint64_t nCols, double* out) {
    if (!m || !out) return SPARSE_ERR_NULL;
    if (sparseIsComplex(m)) return SPARSE_ERR_COMPLEX;
    return toDense<false>(m, base, rowList, nRows, colList, nCols, out);
}

// Unlike the real variant, a missing output buffer has its own status, apart from a null matrix.
SparseStatus sparseToDenseComplex(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                                  const double* colList, uint64_t nCols, double* out) {
    if (!m) return SPARSE_ERR_NULL;
    if (!out) return SPARSE_ERR_MISSING;
    if (!sparseIsComplex(m)) return SPARSE_ERR_REAL;
    return toDense<true>(m, base, rowList, nRows, colList, nCols, out);
}

SparseStatus sparseExtract(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                           const double* colList, uint64_t nCols, SparseMatrix* target) {
    return extract<false>(m, base, rowList, nullptr, nRows, colList, nullptr, nCols, target);
}
// Takes the indices as integers, which stay exact above 2^53, where a double can no longer hold
// every integer.
SparseStatus sparseExtractU64(SparseMatrix* m, int32_t base, const uint64_t* rowList, uint64_t nRows,
                              const uint64_t* colList, uint64_t nCols, SparseMatrix* target) {
    return extract<false>(m, base, nullptr, rowList, nRows, nullptr, colList, nCols, target);
}
SparseStatus sparseExtractComplex(SparseMatrix* m, int32_t base, const double* rowList, uint64_t nRows,
                                  const double* colList, uint64_t nCols, SparseMatrix* target) {
    return extract<true>(m, base, rowList, nullptr, nRows, colList, nullptr, nCols, target);
}
SparseStatus sparseExtractComplexU64(SparseMatrix* m, int32_t base, const uint64_t* rowList, uint64_t nRows,
                                     const uint64_t* colList, uint64_t nCols, SparseMatrix* target) {
    return extract<true>(m, base, nullptr, rowList, nRows, nullptr, colList, nCols, target);
}
