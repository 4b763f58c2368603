// The row walk shared by every element-wise engine, real and complex, sparse with sparse and with dense.
// Not the drivers' entry checks or result preparation (sparseelementwise.cpp).
#include "sparselib/sparseelemengine.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "sparselib/sparseassembly.h"

namespace sparse_elem {

namespace {

uint32_t clsOf(const Operand& x) { return sparseClass(x.m); }

// A full operand that keeps its diagonal apart or only one triangle needs the row-ordered copy.
bool needsTable(const SparseMatrix* m) { return sparseHasSeparateDiag(m); }

// Counts the entries in the vectors alone. A diagonal kept apart is not included, so buildTable
// adds its length separately.
uint64_t storedEntries(const SparseMatrix* m) {
    if (!m->vectors) return 0;
    uint64_t n = 0;
    const bool cx = sparseIsComplex(m);
    for (uint64_t v = 0; v < m->vectors->count; ++v)
        n += cx ? sparseSetVectorComplex(m->vectors, v)->count : sparseSetVector(m->vectors, v)->count;
    return n;
}

// Stops at the first vector that holds an entry. A matrix with nothing but a separate diagonal
// yields false, which lets it pass the pairing rules in checkClasses.
bool anyStoredEntries(const SparseMatrix* m) {
    if (!m->vectors) return false;
    const bool cx = sparseIsComplex(m);
    for (uint64_t v = 0; v < m->vectors->count; ++v)
        if (cx ? sparseSetVectorComplex(m->vectors, v)->count : sparseSetVector(m->vectors, v)->count) return true;
    return false;
}

// The list borrows the matrix's own arrays, so it must not be used after that vector is
// reallocated. A vector beyond the count reads as empty rather than as an error, and im is null
// for a real matrix.
List vectorList(const SparseMatrix* m, uint64_t v) {
    if (!m->vectors || v >= m->vectors->count) return List{0, nullptr, nullptr, nullptr};
    if (sparseIsComplex(m)) {
        const SparseComplexVector* x = sparseSetVectorComplex(m->vectors, v);
        return List{x->count, x->indices, x->re, x->im};
    }
    const SparseRealVector* x = sparseSetVector(m->vectors, v);
    return List{x->count, x->indices, x->values, nullptr};
}

// Imaginary parts of the diagonal, when there are two parts, follow the diagLen real parts in the
// same block. The caller must have checked hasDiag and the range of k.
Cx diagAt(const SparseMatrix* m, uint64_t k) {
    double im = (sparseDiagParts(m) == 2) ? m->diag[m->diagLen + k] : 0.0;
    return Cx{m->diag[k], im};
}
bool hasDiag(const SparseMatrix* m) { return m->diag && m->nzDiag > 0; }

// Builds the row-ordered copy of a classed full operand: for every row, the mirrored or transposed entries
// (columns below the row), the diagonal entry, then the stored entries right of it.
SparseStatus buildTable(Operand& x, uint64_t R, uint64_t C) {
    // Works in two passes, a count per row and then a fill. Example: a symmetric 3 x 3 with
    // diagonal 1, 2, 3 and one stored entry 5 at (0, 2) gives start = 0, 2, 3, 5, with columns 0,
    // 2 in row 0, 1 in row 1 and 0, 2 in row 2. On failure the blocks already allocated stay in
    // x.table, and run releases them.
    const SparseMatrix* m = x.m;
    const uint32_t cls = sparseClass(m);
    const bool cx = sparseIsComplex(m);
    const bool mirror = sparseClassIsSymmetric(cls) || sparseClassIsHermitian(cls);
    const bool conj = cx && sparseClassIsHermitian(cls);
    const bool transposed = cls == SPARSE_LOWER; // vectors are columns
    const bool direct = !transposed;
    uint64_t nd = hasDiag(m) ? m->diagLen : 0;
    if (nd > R) nd = R;
    if (nd > C) nd = C;
    uint64_t total = storedEntries(m);
    // A mirrored class writes each stored entry twice. The product may wrap here, but the test of
    // total on the next line rejects that case before n is used.
    uint64_t n = total * (mirror ? 2 : 1);
    if (total > UINT64_MAX / 2 || n > UINT64_MAX - nd) return SPARSE_ERR_MEMORY;
    n += nd;
    if (R >= SIZE_MAX / sizeof(uint64_t) || n >= SIZE_MAX / sizeof(uint64_t)) return SPARSE_ERR_MEMORY;
    RowTable& t = x.table;
    t.start = static_cast<uint64_t*>(std::calloc(R + 1, sizeof(uint64_t)));
    // At least one element is requested, so a null pointer means a failed allocation and not an
    // empty matrix.
    t.idx = static_cast<uint64_t*>(std::malloc((n ? n : 1) * sizeof(uint64_t)));
    t.re = static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double)));
    t.im = cx ? static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double))) : nullptr;
    t.copied = true;
    if (!t.start || !t.idx || !t.re || (cx && !t.im)) return SPARSE_ERR_MEMORY;
    const uint64_t nv = m->vectors ? m->vectors->count : 0;
    // Count per row; an entry outside the result is a damaged matrix.
    for (uint64_t v = 0; v < nv; ++v) {
        List l = vectorList(m, v);
        for (uint64_t k = 0; k < l.n; ++k) {
            uint64_t j = l.idx[k];
            if (transposed || mirror) {
                // The index is checked before it is used to address start, which has R + 1
                // elements. In this pass the stored index is the row and the vector number is the
                // column.
                if (j >= R || v >= C) return SPARSE_ERR_CONFORM;
                ++t.start[j + 1];
            }
            if (direct) {
                if (v >= R || j >= C) return SPARSE_ERR_CONFORM;
                ++t.start[v + 1];
            }
        }
    }
    // Row k is counted in start[k + 1], so the running sum below turns the counts into the first
    // position of each row, with the total in start[R].
    for (uint64_t k = 0; k < nd; ++k) ++t.start[k + 1];
    for (uint64_t i = 0; i < R; ++i) t.start[i + 1] += t.start[i];
    // Fill with per-row cursors, in the order that keeps every row ascending.
    uint64_t* cur = static_cast<uint64_t*>(std::malloc((R ? R : 1) * sizeof(uint64_t)));
    if (!cur) return SPARSE_ERR_MEMORY;
    // The cursors are a copy because put advances them, while start must keep the row bounds for
    // the order check and for RowTable::row.
    std::memcpy(cur, t.start, R * sizeof(uint64_t));
    auto put = [&](uint64_t row, uint64_t col, Cx v) {
        uint64_t p = cur[row]++;
        t.idx[p] = col;
        t.re[p] = v.re;
        if (t.im) t.im[p] = v.im;
    };
    // Vectors are visited in ascending order, so the mirrored columns of a row arrive ascending.
    // They lie left of the diagonal, hence this pass first, the diagonal second and the direct
    // entries last.
    if (transposed || mirror)
        for (uint64_t v = 0; v < nv; ++v) {
            List l = vectorList(m, v);
            for (uint64_t k = 0; k < l.n; ++k) {
                Cx e = l.at(k);
                // In a Hermitian matrix the element (j, i) is the conjugate of (i, j); the direct
                // pass below stores the entry unchanged.
                if (conj) e.im = -e.im;
                put(l.idx[k], v, e);
            }
        }
    for (uint64_t k = 0; k < nd; ++k) put(k, k, diagAt(m, k));
    if (direct)
        for (uint64_t v = 0; v < nv; ++v) {
            List l = vectorList(m, v);
            for (uint64_t k = 0; k < l.n; ++k) put(v, l.idx[k], l.at(k));
        }
    std::free(cur);
    // Entries outside their class's triangle (a damaged matrix) would break the order: sort such rows.
    for (uint64_t i = 0; i < R; ++i) {
        uint64_t a = t.start[i], b = t.start[i + 1];
        for (uint64_t p = a + 1; p < b; ++p)
            if (t.idx[p] <= t.idx[p - 1]) {
                // Values move together with their indices. The list walks read rows with forward
                // cursors and would miss or misplace entries in an unsorted row.
                sparseIndexSort(t.idx + a, b - a, t.re + a, t.im ? t.im + a : nullptr, nullptr);
                break;
            }
    }
    return 0;
}

// Class tests of the shape cases, made before anything is computed.
SparseStatus checkClasses(const Operand& L, const Operand& Rt, bool mixed, bool cx, const Sink& sink, uint64_t R,
                          uint64_t C) {
    // A 1 x C or R x 1 operand is read straight from its vectors, without the row-ordered copy, so
    // a sparse one must be of the general class.
    auto isLine = [](const Operand& x) { return x.shape == SH_ROW || x.shape == SH_COL; };
    for (const Operand* x : {&L, &Rt})
        if (x->sparse && isLine(*x) && clsOf(*x) != SPARSE_GENERAL) return SPARSE_ERR_CLASS;
    const bool sparseOut = sink.mode == SPARSE_MODE_SPARSE || sink.mode == SPARSE_MODE_SPARSE_REAL;
    // Dense and mode 0 results have no class of their own and are treated as general, which skips
    // the output rules below.
    const uint32_t oc = sparseOut ? sparseClass(sink.out) : SPARSE_GENERAL;
    auto herm = [cx](uint32_t c) { return cx && sparseClassIsHermitian(c); };
    // The output must suit a classed full operand (its class decides).
    auto byOperand = [&](uint32_t fc) -> SparseStatus {
        // A symmetric operand needs a symmetric output and a triangular operand an output of the
        // same triangle. A general operand asks no more than a square, non-Hermitian output.
        if (herm(oc) || R != C || herm(fc)) return SPARSE_ERR_SHAPE;
        if (sparseClassIsSymmetric(fc) && !sparseClassIsSymmetric(oc)) return SPARSE_ERR_SHAPE;
        if ((fc == SPARSE_UPPER || fc == SPARSE_LOWER) && oc != fc) return SPARSE_ERR_SHAPE;
        return 0;
    };
    // Full with full: the output's class decides what the right operand must be.
    auto byOutput = [&](uint32_t xc, uint32_t yc) -> SparseStatus {
        if (herm(oc) || R != C || herm(xc) || herm(yc)) return SPARSE_ERR_SHAPE;
        if (sparseClassIsSymmetric(oc) && !sparseClassIsSymmetric(yc)) return SPARSE_ERR_SHAPE;
        if ((oc == SPARSE_UPPER || oc == SPARSE_LOWER) && yc != oc) return SPARSE_ERR_SHAPE;
        return 0;
    };
    if (sparseOut && oc != SPARSE_GENERAL) {
        if (isLine(L) || isLine(Rt)) return SPARSE_ERR_CLASS;
        if (mixed) {
            const Operand& s = L.sparse ? L : Rt;
            const Operand& d = L.sparse ? Rt : L;
            if (s.shape == SH_FULL && d.shape == SH_FULL) return SPARSE_ERR_CLASS;
            if (s.shape == SH_FULL && d.shape == SH_SCALAR)
                if (SparseStatus st = byOperand(clsOf(s))) return st;
        } else if (L.shape == SH_FULL && Rt.shape == SH_FULL) {
            if (SparseStatus st = byOutput(clsOf(L), clsOf(Rt))) return st;
        } else if (L.shape == SH_FULL || Rt.shape == SH_FULL) {
            // Lines were refused above and both operands are not full, so the other operand here
            // is a scalar and the full one alone decides.
            if (SparseStatus st = byOperand(clsOf(L.shape == SH_FULL ? L : Rt))) return st;
        }
    }
    if (mixed) {
        const Operand& s = L.sparse ? L : Rt;
        const Operand& d = L.sparse ? Rt : L;
        // The stored entries are tested last, so a Hermitian operand that has only its diagonal is
        // accepted.
        if (s.shape == SH_FULL && d.shape != SH_SCALAR && sparseClassIsHermitian(clsOf(s)) && anyStoredEntries(s.m))
            return SPARSE_ERR_ARGUMENT;
    } else if (L.shape == SH_FULL && Rt.shape == SH_FULL && anyStoredEntries(L.m) && anyStoredEntries(Rt.m)) {
        const uint32_t x = clsOf(L), y = clsOf(Rt);
        auto generalOrUpper = [](uint32_t c) { return c == SPARSE_GENERAL || c == SPARSE_UPPER; };
        auto mirrored = [&](uint32_t c) { return sparseClassIsSymmetric(c) || herm(c); };
        // The order of the operands matters: lower with upper is accepted, upper with lower is
        // not. General pairs with every class tested here, while upper with a mirrored class is
        // refused. A side without stored entries skips this test altogether.
        bool ok = (generalOrUpper(x) && generalOrUpper(y)) || (mirrored(x) && mirrored(y)) ||
                  (x == SPARSE_LOWER && y == SPARSE_UPPER) ||
                  (x == SPARSE_GENERAL && (mirrored(y) || y == SPARSE_LOWER)) ||
                  ((mirrored(x) || x == SPARSE_LOWER) && y == SPARSE_GENERAL);
        if (!ok) return SPARSE_ERR_ARGUMENT;
    }
    return 0;
}

// Evaluates the operator row by row and hands each result to the sink. The stop flag, bothZero and
// the memo carry over from row to row, whereas rowLeft belongs to one list walk and must be 0
// outside it.
template <class Call>
struct Walk {
    Call call;
    const Sink& sink;
    uint64_t C;
    bool stop = false;
    bool bothZero = false;
    bool memoValid = false;
    Cx memoA{}, memoB{}, memoR{};
    uint64_t rowLeft = 0; // a list walk's bound on what row i may still store, until the row reserves it

    SparseStatus eval(Cx a, Cx b, Cx* r) { return call(a, b, r) ? 0 : SPARSE_ERR_CALLBACK; }
    // A value shared by a whole line is computed once, and again only when the pair changes.
    SparseStatus evalShared(Cx a, Cx b, Cx* r) {
        if (memoValid && samePair(a, memoA) && samePair(b, memoB)) {
            *r = memoR;
            return 0;
        }
        if (SparseStatus st = eval(a, b, r)) return st;
        // The memo is set only after a successful call, so a failed callback is not replayed as a
        // result.
        memoValid = true, memoA = a, memoB = b, memoR = *r;
        return 0;
    }

    SparseStatus store(uint64_t i, uint64_t j, Cx v) {
        switch (sink.mode) {
        case SPARSE_MODE_ALL:
            // Mode 0 writes nothing but this 0, so the caller's initial value stands when no zero
            // turns up. One zero settles the answer, and stop ends the column loops and the row
            // loop in run. A NaN is not equal to zero and leaves the answer alone.
            if (v.re == 0.0) *sink.all = 0.0, stop = true;
            return 0;
        case SPARSE_MODE_SPARSE:
        case SPARSE_MODE_SPARSE_REAL:
            // The operator has already been called for an entry dropped here; upperOnly limits
            // what is stored, not what is evaluated.
            if ((sink.upperOnly && j < i) || changesNothing(v)) return 0; // a put would ignore a zero
            if (rowLeft)
                if (SparseStatus st = reserveRow(i)) return st;
            return storeStatus(sink.mode == SPARSE_MODE_SPARSE && sparseIsComplex(sink.out)
                                   ? sparsePutElementComplex(sink.out, v.re, v.im, i, j)
                                   : sparsePutElement(sink.out, v.re, i, j));
        case SPARSE_MODE_DENSE:
            sink.o1[i * C + j] = v.re;
            if (sink.o2) sink.o2[i * C + j] = v.im;
            return 0;
        case SPARSE_MODE_DENSE_REAL: sink.o1[i * C + j] = v.re; return 0;
        default: return 0; // an unknown mode stores nothing
        }
    }
    // A list walk of row i may still store rowLeft entries: at the row's first stored entry, a general
    // sparse output gets room for all of them in one allocation instead of growing step by step. The
    // bound comes from stored lists only, never from the row length; the walk asks once per row.
    [[gnu::noinline]] SparseStatus reserveRow(uint64_t i) {
        const uint64_t n = rowLeft;
        // Cleared before anything can return, so the row asks once even if the reservation is
        // declined or fails. The walks test rowLeft before updating it and therefore do not revive
        // it.
        rowLeft = 0;
        SparseMatrix* m = sink.out;
        if (!m->vectors || i >= m->vectors->count || sparseClass(m) != SPARSE_GENERAL) return 0;
        SparseStatus st;
        if (sparseIsComplex(m)) {
            SparseComplexVector* v = sparseSetVectorComplex(m->vectors, i);
            // The bound includes the entry about to be stored. With lists of 100 and 50 entries
            // and a result stored at the first step, n is 150, and nothing is allocated if that
            // much room is already free.
            if (v->capacity - v->count >= n) return 0;
            st = sparseVectorReserveComplex(v, v->length, v->count + n);
        } else {
            SparseRealVector* v = sparseSetVector(m->vectors, i);
            if (v->capacity - v->count >= n) return 0;
            st = sparseVectorReserve(v, v->length, v->count + n);
        }
        return st ? SPARSE_ERR_MEMORY : 0;
    }

    SparseStatus evalStore(uint64_t i, uint64_t j, Cx a, Cx b) {
        Cx r;
        if (SparseStatus st = eval(a, b, &r)) return st;
        return store(i, j, r);
    }
    // A value whose store changes nothing: zero into a sparse output, a nonzero real part in mode 0.
    bool changesNothing(Cx v) const {
        switch (sink.mode) {
        case SPARSE_MODE_ALL: return v.re != 0.0;
        // A complex output keeps a value with a zero real part and a nonzero imaginary part; where
        // only real parts are stored, such a value counts as zero.
        case SPARSE_MODE_SPARSE: return sparseIsComplex(sink.out) ? isZero(v) : v.re == 0.0;
        case SPARSE_MODE_SPARSE_REAL: return v.re == 0.0;
        default: return false;
        }
    }
    SparseStatus storeRun(uint64_t i, Cx v) {
        // One test spares the loop over all C columns. In mode 0 a zero passes the test, and the
        // first store then sets stop.
        if (changesNothing(v)) return 0;
        for (uint64_t j = 0; j < C && !stop; ++j)
            if (SparseStatus st = store(i, j, v)) return st;
        return 0;
    }

    static Cx denseAt(const Line& l, uint64_t j) { return Cx{l.re[j], l.im ? l.im[j] : 0.0}; }
    // The value of a line at column j; a list is read by a forward cursor.
    static Cx valueAt(const Line& l, uint64_t j, uint64_t* k) {
        switch (l.kind) {
        case Line::CONST: return l.c;
        case Line::DENSE: return denseAt(l, j);
        default:
            while (*k < l.list.n && l.list.idx[*k] < j) ++*k;
            if (*k < l.list.n && l.list.idx[*k] == j) return l.list.at((*k)++);
            return Cx{0.0, 0.0};
        }
    }

    // Every column of row i, with a cursor over each list.
    SparseStatus allColumns(uint64_t i, const Line& a, const Line& b, uint64_t* nonzero) {
        // With a dense side every column is evaluated, pairs of two zeros included; such pairs are
        // merely left out of the nonzero count.
        uint64_t ka = 0, kb = 0;
        for (uint64_t j = 0; j < C && !stop; ++j) {
            Cx x = valueAt(a, j, &ka), y = valueAt(b, j, &kb);
            if (!isZero(x) || !isZero(y)) ++*nonzero;
            if (SparseStatus st = evalStore(i, j, x, y)) return st;
        }
        return 0;
    }

    // A list against a zero constant (or an empty list): only the listed entries. Left tells which side
    // the list is on.
    SparseStatus listOnly(uint64_t i, const List& l, Cx other, bool listLeft, uint64_t* nonzero) {
        SparseStatus st = 0;
        rowLeft = l.n;
        for (uint64_t k = 0; k < l.n && !stop && !st; ++k) {
            Cx v = l.at(k);
            if (!isZero(v)) ++*nonzero;
            // Counts the current entry and those after it: with 5 entries and k = 2 the bound is
            // 3. Zero means the row has already reserved.
            if (rowLeft) rowLeft = l.n - k;
            st = listLeft ? evalStore(i, l.idx[k], v, other) : evalStore(i, l.idx[k], other, v);
        }
        // A bound left over from an early stop or an unreserved row would make a later walk
        // reserve the wrong amount.
        rowLeft = 0;
        return st;
    }

    // A nonzero constant against a stored list: the value at unlisted columns is computed once, and only
    // stored where storing it changes something.
    SparseStatus constList(uint64_t i, Cx c, const List& l, bool listLeft) {
        const Cx zero{0.0, 0.0};
        Cx r0;
        // The operand order is kept, since the operator need not be commutative. The call goes
        // through the memo, so rows with the same constant share it.
        if (SparseStatus st = listLeft ? evalShared(zero, c, &r0) : evalShared(c, zero, &r0)) return st;
        auto entry = [&](uint64_t k) {
            Cx v = l.at(k);
            return listLeft ? evalStore(i, l.idx[k], v, c) : evalStore(i, l.idx[k], c, v);
        };
        // Multiplying by 2 gives 0 at unlisted columns, so for a sparse output the listed entries
        // suffice. Adding 2 gives 2 there, and the loop below must visit all C columns.
        if (changesNothing(r0)) {
            for (uint64_t k = 0; k < l.n && !stop; ++k)
                if (SparseStatus st = entry(k)) return st;
            return 0;
        }
        uint64_t k = 0;
        for (uint64_t j = 0; j < C && !stop; ++j) {
            while (k < l.n && l.idx[k] < j) ++k;
            SparseStatus st = (k < l.n && l.idx[k] == j) ? entry(k++) : store(i, j, r0);
            if (st) return st;
        }
        return 0;
    }

    // Joins two ascending lists. Indices 0, 3 and 3, 5 give the pairs (x, 0) at column 0, (x, y)
    // at 3 and (0, y) at 5. The bound starts at 4, which is enough since a shared column takes two
    // entries for one result.
    SparseStatus merge(uint64_t i, const List& a, const List& b, uint64_t* nonzero) {
        uint64_t p = 0, q = 0;
        const Cx zero{0.0, 0.0};
        SparseStatus st = 0;
        rowLeft = a.n + b.n;
        while ((p < a.n || q < b.n) && !stop && !st) {
            Cx x = zero, y = zero;
            uint64_t j;
            if (rowLeft) rowLeft = (a.n - p) + (b.n - q);
            if (q >= b.n || (p < a.n && a.idx[p] < b.idx[q])) {
                j = a.idx[p], x = a.at(p++);
            } else if (p >= a.n || b.idx[q] < a.idx[p]) {
                j = b.idx[q], y = b.at(q++);
            } else {
                j = a.idx[p], x = a.at(p++), y = b.at(q++);
            }
            if (!isZero(x) || !isZero(y)) ++*nonzero;
            st = evalStore(i, j, x, y);
        }
        rowLeft = 0;
        return st;
    }

    // Picks the cheapest walk for the kinds of the two lines. Columns where both sides are known
    // to be zero without looking are not evaluated, only reported through bothZero.
    SparseStatus row(uint64_t i, const Line& a, const Line& b) {
        uint64_t nonzero = 0;
        SparseStatus st = 0;
        const Cx zero{0.0, 0.0};
        if (a.kind == Line::CONST && b.kind == Line::CONST) {
            // Two zero constants call no operator and store nothing; nonzero stays 0, so the row
            // sets bothZero.
            if (!isZero(a.c) || !isZero(b.c)) {
                Cx r;
                if ((st = evalShared(a.c, b.c, &r))) return st;
                nonzero = C;
                st = storeRun(i, r);
            }
        } else if (a.kind == Line::DENSE || b.kind == Line::DENSE) {
            st = allColumns(i, a, b, &nonzero);
        } else if (a.kind == Line::LIST && b.kind == Line::LIST) {
            st = merge(i, a.list, b.list, &nonzero);
        } else {
            const bool listLeft = a.kind == Line::LIST;
            const List& l = listLeft ? a.list : b.list;
            const Cx c = listLeft ? b.c : a.c;
            if (isZero(c)) {
                st = listOnly(i, l, c, listLeft, &nonzero);
            } else if (l.n == 0) {
                // An empty row against a nonzero constant has a single value. The memo keeps it
                // for the following rows, because the listed entries in constList are evaluated
                // without touching the memo.
                Cx r;
                if ((st = listLeft ? evalShared(zero, c, &r) : evalShared(c, zero, &r))) return st;
                nonzero = C;
                st = storeRun(i, r);
            } else {
                nonzero = C;
                st = constList(i, c, l, listLeft);
            }
        }
        // With C = 5 and three pairs that have a nonzero side, two columns held zero on both
        // sides. Stored explicit zeros count as zeros too.
        if (nonzero < C) bothZero = true;
        return st;
    }
};

// The line of operand x along result row i (7 when a column operand stores an index other than 0).
SparseStatus lineOf(const Operand& x, uint64_t i, uint64_t C, Line* l) {
    if (!x.sparse) {
        switch (x.shape) {
        case SH_SCALAR: l->kind = Line::CONST, l->c = Cx{x.dre[0], x.dim ? x.dim[0] : 0.0}; break;
        case SH_ROW: l->kind = Line::DENSE, l->re = x.dre, l->im = x.dim; break;
        case SH_COL: l->kind = Line::CONST, l->c = Cx{x.dre[i], x.dim ? x.dim[i] : 0.0}; break;
        default:
            l->kind = Line::DENSE, l->re = x.dre + i * C, l->im = x.dim ? x.dim + i * C : nullptr;
            break;
        }
        return 0;
    }
    switch (x.shape) {
    case SH_SCALAR: l->kind = Line::CONST, l->c = x.scalar; break;
    case SH_ROW: l->kind = Line::LIST, l->list = vectorList(x.m, 0); break;
    case SH_COL: {
        // Each vector of a sparse column holds at most column 0. A vector with no entry gives the
        // constant 0, and several entries for that column add up.
        List v = vectorList(x.m, i);
        Cx s{0.0, 0.0};
        for (uint64_t k = 0; k < v.n; ++k) {
            if (v.idx[k] != 0) return SPARSE_ERR_CONFORM;
            Cx e = v.at(k);
            s.re += e.re, s.im += e.im;
        }
        l->kind = Line::CONST, l->c = s;
        break;
    }
    default: l->kind = Line::LIST, l->list = x.table.row(i); break;
    }
    return 0;
}

} // namespace

// Without a copy the row is the matrix's own vector i. Either way the list borrows its memory, so
// it must not outlive the matrix or a call of release.
List RowTable::row(uint64_t i) const {
    if (!copied) return vectorList(m, i);
    uint64_t a = start[i], n = start[i + 1] - a;
    return List{n, idx + a, re + a, im ? im + a : nullptr};
}

// Resetting the pointers makes a second call harmless, and a table that was never built frees only
// null pointers.
void RowTable::release() {
    std::free(start), std::free(idx), std::free(re), std::free(im);
    start = idx = nullptr, re = im = nullptr;
    copied = false;
}

void fill(double* p, uint64_t n, double v) {
    // Comparing bits rather than values keeps -0.0 out of the memset, which would lose its sign.
    if (std::bit_cast<uint64_t>(v) == 0) {
        std::memset(p, 0, n * sizeof(double));
        return;
    }
    for (uint64_t k = 0; k < n; ++k) p[k] = v;
}

Cx scalarValue(const SparseMatrix* m) {
    // A diagonal kept apart holds the one element, so the vectors are not read in that case.
    // Otherwise all entries of vector 0 are summed, and an empty one gives 0.
    if (hasDiag(m)) return diagAt(m, 0);
    List l = vectorList(m, 0);
    Cx s{0.0, 0.0};
    for (uint64_t k = 0; k < l.n; ++k) {
        Cx e = l.at(k);
        s.re += e.re, s.im += e.im;
    }
    return s;
}

double* denseTemp(uint64_t R, uint64_t C) {
    // Dividing the limit avoids overflow in R * C. The block is uninitialised and freed by its
    // receiver, and null means too large or out of memory, not an empty result.
    if (R && C > SPARSE_ELEM_DENSE_TEMP_MAX / R) return nullptr;
    uint64_t n = R * C;
    return static_cast<double*>(std::malloc((n ? n : 1) * sizeof(double)));
}

template <class Call>
SparseStatus run(Operand& left, Operand& right, uint64_t R, uint64_t C, Call call, const Sink& sink, bool mixed,
                 bool complexOps, bool* bothZero) {
    for (Operand* x : {&left, &right}) {
        // Both shapes must be set before checkClasses, which reads them. Returns up to that point
        // need no clean-up, as no table has been built yet.
        x->shape = classify(x->rows, x->cols, R, C);
        if (x->shape == SH_NONE) return SPARSE_ERR_CONFORM;
    }
    if (SparseStatus st = checkClasses(left, right, mixed, complexOps, sink, R, C)) return st;
    SparseStatus st = 0;
    for (Operand* x : {&left, &right}) {
        if (!x->sparse) continue;
        // Lets RowTable::row read the vectors directly when no copy is needed.
        x->table.m = x->m;
        if (x->shape == SH_SCALAR) {
            x->scalar = scalarValue(x->m);
        } else {
            // Compaction comes before any vector is read, since both buildTable and the list walks
            // take the entries as they stand.
            sparseCompactForRead(x->m); // a finalised matrix is compact unless it defers compaction
            if (x->shape == SH_FULL && needsTable(x->m) && (st = buildTable(*x, R, C))) break;
        }
    }
    Walk<Call> w{call, sink, C};
    for (uint64_t i = 0; st == 0 && i < R && !w.stop; ++i) {
        Line a{}, b{};
        if ((st = lineOf(left, i, C, &a)) || (st = lineOf(right, i, C, &b))) break;
        st = w.row(i, a, b);
    }
    // Reached after success, a failed buildTable and a failed row alike, so partly built tables
    // are freed here as well.
    left.table.release();
    right.table.release();
    // Written on failure too, but not by the early returns above, so the caller should look at the
    // status first.
    if (bothZero) *bothZero = w.bothZero;
    return st;
}

// The template's body is visible in this source alone. Another callback type needs its own
// instantiation here, or its callers will not link.
template SparseStatus run<RealCall>(Operand&, Operand&, uint64_t, uint64_t, RealCall, const Sink&, bool, bool,
                                    bool*);
template SparseStatus run<ComplexCall>(Operand&, Operand&, uint64_t, uint64_t, ComplexCall, const Sink&, bool, bool,
                                       bool*);

} // namespace sparse_elem
