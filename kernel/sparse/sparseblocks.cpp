// The built-ins that change or combine an existing sparse matrix: spdiagrvmat (planes written as blocks),
// sptscalar (chosen rows and columns scaled) and sptrtdense (the transpose times a dense matrix).
// Not the sparse library's placement or products themselves (sparselib/).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "core/builtinargs.h"
#include "sparse/sparseargs.h"
#include "sparse/sparsebuiltins.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsecopy.h"
#include "sparselib/sparseproduct.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Changes or combines sparse matrices held in value cells, for three built-ins. Each handler
// checks its arguments, works through the sparse library, puts the result into the first cell and
// returns the lowered top. Block placement reads the plane array and its two lists where they lie
// in the argument cells, so those cells are released only after the last write. Selective scaling
// either scales in place or takes the matrix apart into triplets and builds a new one, and the
// transpose product fills a fresh dense block.
constexpr int64_t ND_PLANE_DIMS = 3; // spdiagrvmat takes arrays of exactly three dimensions

// The first argument must hold a sparse matrix of its own before the built-in changes it in place.
int32_t spMakePrivate(ValueCell* x) {
    // A borrowed matrix is copied first, so that its other holder does not see the writes.
    if (valOwnsBlock(x)) return 0;
    return valCopySparse(x) ? ERR_NOMEM : 0;
}

// ---- spdiagrvmat ----

struct PlaneArray {
    // A view into the array argument's block, owning nothing; it is valid only until that cell is
    // released. Planes follow one another, each in row order: in a 2 x 3 x 4 array plane 1 starts
    // at offset 12.
    uint64_t planes, rows, cols;
    const double* re;
    const double* im; // null for a real array
    const double* plane(const double* part, uint64_t i) const { return part + i * rows * cols; }
};

int32_t spPlaneArray(const ValueCell* a, PlaneArray* out) {
    if (valType(a) != VT_ARRAY || !a->data) return ERR_ARG_TYPE;
    // For an array cell rows holds the number of dimensions. The sizes themselves are the first
    // three doubles of the block and the values follow them.
    if (a->rows != ND_PLANE_DIMS) return ERR_ARGUMENT_WRONG_SIZE;
    const auto* d = static_cast<const double*>(a->data);
    out->planes = sparseIndexFromDouble(d[0]);
    out->rows = sparseIndexFromDouble(d[1]);
    out->cols = sparseIndexFromDouble(d[2]);
    const uint64_t count = out->planes * out->rows * out->cols;
    const uint64_t parts = valIsComplex(a) ? 2 : 1;
    // The test for 3 comes first so that size - 3 cannot drop below zero. A complex 2 x 3 x 4
    // array needs 24 values for each part, hence a size of at least 51.
    if (a->size < 3 || (a->size - 3) / parts < count) return ERR_ARGUMENT_WRONG_SIZE; // the block is short
    out->re = d + 3;
    // The imaginary parts start halfway through the words after the sizes: at size 51, 24 doubles
    // after re.
    out->im = valIsComplex(a) ? out->re + (a->size - 3) / 2 : nullptr;
    return 0;
}

// A list that is the scalar 0 (made a 1 x 1 matrix) stands for automatic placement or whole planes.
bool spIsZeroList(const ValueCell* m) {
    return m->rows == 1 && m->cols == 1 && static_cast<const double*>(m->data)[0] == 0.0;
}

int32_t spCheckPlaneList(const ValueCell* m, uint64_t planes) {
    if (spIsZeroList(m)) return 0;
    // One row for each plane and two columns: this is what keeps the reads at 2 * i and 2 * i + 1
    // inside the list later on.
    if (uint64_t(m->rows) != planes) return ERR_INVALID_ARG;
    if (m->cols != 2) return ERR_NOT_COLUMN;
    return 0;
}

struct Block {
    uint64_t row, col; // top-left corner, in the base of the placement
    uint64_t rows, cols;
};

// Every block's size, checked against its plane before anything is written (58 for one that does not fit).
int32_t spBlockSizes(const ValueCell* c, const PlaneArray& a, std::vector<Block>* blocks) {
    const bool whole = spIsZeroList(c);
    const auto* cd = static_cast<const double*>(c->data);
    blocks->resize(a.planes);
    for (uint64_t i = 0; i < a.planes; ++i) {
        Block& b = (*blocks)[i];
        // A size that does not convert becomes UINT64_MAX and fails the comparison with the plane
        // below. A size of 0 passes, and that plane then writes nothing.
        b.rows = whole ? a.rows : sparseIndexFromDouble(cd[2 * i]);
        b.cols = whole ? a.cols : sparseIndexFromDouble(cd[2 * i + 1]);
        if (b.rows > a.rows || b.cols > a.cols) return ERR_INDEX_RANGE;
    }
    return 0;
}

// Corners: one after another down the diagonal (zero-based), or the one-based positions of r.
int32_t spBlockCorners(const ValueCell* r, std::vector<Block>* blocks, int32_t* base) {
    const auto* rd = static_cast<const double*>(r->data);
    const bool automatic = spIsZeroList(r);
    *base = automatic ? SPARSE_BASE_ZERO : SPARSE_BASE_ONE;
    // The running corner needs the sizes filled in by spBlockSizes. Blocks of 2 x 3 and 1 x 1 get
    // the corners (0, 0) and (2, 3).
    uint64_t row = 0, col = 0;
    for (uint64_t i = 0; i < blocks->size(); ++i) {
        Block& b = (*blocks)[i];
        if (automatic) {
            b.row = row;
            b.col = col;
            row += b.rows;
            col += b.cols;
            continue;
        }
        b.row = sparseIndexFromDouble(rd[2 * i]);
        b.col = sparseIndexFromDouble(rd[2 * i + 1]);
        // Catches only positions that did not convert; whether a block fits into x is left to the
        // element assignments.
        if (b.row == UINT64_MAX || b.col == UINT64_MAX) return ERR_INDEX_RANGE;
    }
    return 0;
}

// Stops at the first failing element and does not undo the earlier ones. The target must already
// be complex if the array is, since a real target takes only the real parts.
SparseStatus spWriteBlocks(SparseMatrix* x, const PlaneArray& a, const std::vector<Block>& blocks, int32_t base) {
    const bool complex = sparseIsComplex(x);
    for (uint64_t i = 0; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const double* re = a.plane(a.re, i);
        const double* im = a.im ? a.plane(a.im, i) : nullptr;
        for (uint64_t p = 0; p < b.rows; ++p)
            for (uint64_t q = 0; q < b.cols; ++q) {
                // Steps by the plane's width, not the block's, so a smaller block takes the
                // plane's top-left corner: a 2 x 2 block of a 3 x 4 plane reads offsets 0, 1, 4
                // and 5.
                const uint64_t k = p * a.cols + q;
                SparseStatus st =
                    complex ? sparseAssignElementComplex(x, base, re[k], im ? im[k] : 0.0, b.row + p, b.col + q)
                            : sparseAssignElement(x, base, re[k], b.row + p, b.col + q);
                if (st) return st;
            }
    }
    return 0;
}

// ---- sptscalar ----

// A list that selects every row or column: one row whose first value is 0.
bool spSelectsAll(const ValueCell* m) { return m->rows == 1 && static_cast<const double*>(m->data)[0] == 0.0; }

int32_t spScalarFactor(const ValueCell* s, double* out) {
    if (valType(s) == VT_SCALAR) {
        *out = s->value;
        return 0;
    }
    if (valType(s) != VT_MAT || !s->data || s->size == 0) return ERR_ARG_TYPE;
    // A real matrix may have several elements, of which the first counts; a complex one must have
    // exactly one.
    if (valIsComplex(s) && s->rows * s->cols != 1) return ERR_NOT_SCALAR;
    *out = static_cast<const double*>(s->data)[0]; // of a complex s the real part
    return 0;
}

// The first rows(list) values of a list, sorted ascending with NaNs last.
std::vector<double> spSortedList(const ValueCell* m) {
    const auto* d = static_cast<const double*>(m->data);
    std::vector<double> v(d, d + m->rows);
    std::sort(v.begin(), v.end(), [](double a, double b) {
        // With a plain a < b a NaN would break the ordering std::sort requires. NaNs must also
        // come last because the cursor in spScaleSelected cannot move past one.
        if (std::isnan(a)) return false;
        return std::isnan(b) || a < b;
    });
    return v;
}

// The matrix as parallel lists with one-based positions. Entry k has its real part at values[k]
// and, if complex, its imaginary part at values[n + k].
struct Triplets {
    uint64_t n = 0;
    bool complex = false;
    std::vector<double> values, rows, cols; // values: n real parts, then n imaginary parts
};

// Triplets of x's logical matrix (a structure class expanded first), stable-sorted by row.
SparseStatus spExportTriplets(const SparseMatrix* x, Triplets* t) {
    SparseMatrix* general = nullptr;
    if (SparseStatus st = sparseGeneralCopy(x, &general)) return st;
    // The copy exists only when x had to be expanded; otherwise x itself is read and stays
    // untouched.
    const SparseMatrix* m = general ? general : x;
    t->complex = sparseIsComplex(m);
    t->n = sparseGetProperty(m, SPARSE_PROP_NNZ);
    // The extra element gives each vector storage even when the matrix has no entries.
    std::vector<double> v((t->complex ? 2 : 1) * t->n + 1), r(t->n + 1), c(t->n + 1);
    SparseStatus st = t->complex ? sparseGetTripletsComplex(m, SPARSE_BASE_ONE, t->n, v.data(), r.data(), c.data())
                                 : sparseGetTriplets(m, SPARSE_BASE_ONE, v.data(), r.data(), c.data());
    // Freed before the status is looked at, so both ways out release the copy. From here m may
    // dangle; only t and the vectors are used.
    sparseFree(general);
    if (st) return st;
    // Sorts indices rather than entries, so one order can be applied to values, imaginary parts,
    // rows and columns alike. The cursor in spScaleSelected relies on the rows ascending.
    std::vector<uint64_t> order(t->n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](uint64_t a, uint64_t b) { return r[a] < r[b]; });
    t->values.resize((t->complex ? 2 : 1) * t->n);
    t->rows.resize(t->n);
    t->cols.resize(t->n);
    for (uint64_t k = 0; k < t->n; ++k) {
        t->values[k] = v[order[k]];
        if (t->complex) t->values[t->n + k] = v[t->n + order[k]];
        t->rows[k] = r[order[k]];
        t->cols[k] = c[order[k]];
    }
    return 0;
}

// The merged row test and the linear column test; selected values are multiplied by s.
void spScaleSelected(Triplets* t, double s, const std::vector<double>* rowList, const ValueCell* colList) {
    // A null list means that every row or every column is selected.
    const auto* cd = colList ? static_cast<const double*>(colList->data) : nullptr;
    const uint64_t nc = colList ? uint64_t(colList->rows) : 0;
    // The cursor only moves forward, which works because both sides ascend. For the list 2, 5 and
    // entry rows 1, 2, 2, 5 it stays on 2 for the first three entries, matching two, then moves to
    // 5. It stops at the last list value, so it never leaves the list.
    uint64_t cursor = 0;
    for (uint64_t k = 0; k < t->n; ++k) {
        bool rowOk = true;
        if (rowList) {
            const std::vector<double>& rl = *rowList;
            while (cursor + 1 < rl.size() && t->rows[k] > rl[cursor]) ++cursor;
            // An empty list selects nothing. A row listed twice still scales its entries once, as
            // this is a yes or no test; the columns work the same way.
            rowOk = !rl.empty() && t->rows[k] == rl[cursor];
        }
        bool colOk = !colList;
        for (uint64_t j = 0; !colOk && j < nc; ++j) colOk = t->cols[k] == cd[j];
        if (!rowOk || !colOk) continue;
        t->values[k] *= s;
        if (t->complex) t->values[t->n + k] *= s;
    }
}

SparseStatus spBuildFromTriplets(const SparseMatrix* x, const Triplets& t, SparseMatrix** out) {
    SparseMatrix* m = t.complex ? sparseNewComplex(x->rows, x->cols) : sparseNewReal(x->rows, x->cols);
    if (!m) return SPARSE_ERR_MEMORY;
    SparseStatus st = t.complex ? sparseSetTripletsComplex(m, t.n, t.values.data(), t.rows.data(), t.cols.data(),
                                                           SPARSE_BASE_ONE)
                                : sparseSetTriplets(m, t.n, t.values.data(), t.rows.data(), t.cols.data(),
                                                    SPARSE_BASE_ONE);
    // The status of the store is passed on together with m, so a failure is not handled separately
    // here.
    return sparseFinishBuilt(m, st, out);
}

// x's cell takes the new matrix; the old one is freed unless the cell borrowed it.
void spReplaceMatrix(ValueCell* x, SparseMatrix* m) {
    // The new matrix must be finished by now, since the old one may be gone after this line. The
    // cell's rows and cols are not updated, so m must have the orders of x.
    if (valOwnsBlock(x)) valFreeSparse(x);
    x->data = m;
    x->flags = VT_SPARSEMAT | (sparseIsComplex(m) ? VF_COMPLEX : 0);
    x->size = SPARSE_MATRIX_WORDS;
}

// Returns plain error numbers, so the handler has a single place that leaves through the error
// exit.
int32_t sptscalarRun(const SparseCall& call) {
    ValueCell* x = call.arg(1);
    ValueCell* s = call.arg(2);
    ValueCell* ri = call.arg(3);
    ValueCell* ci = call.arg(4);
    if (int32_t e = spCheckSparse(x, true)) return e;
    double factor;
    if (int32_t e = spScalarFactor(s, &factor)) return e;
    if (int32_t e = spToMatrix(ri)) return e;
    if (int32_t e = spToMatrix(ci)) return e;
    if (int32_t e = spCheckEmptySparse(x)) return e;
    // Must follow spToMatrix, which turns the scalar 0 into the 1 x 1 matrix this test reads.
    const bool allRows = spSelectsAll(ri), allCols = spSelectsAll(ci);
    // A real matrix scaled as a whole needs no triplets. A complex one takes the longer way below
    // even when everything is selected.
    if (!valIsComplex(x) && allRows && allCols) {
        if (int32_t e = spMakePrivate(x)) return e;
        if (SparseStatus st = sparseScale(factor, spMatrixOf(x))) return sparseStatusToError(uint32_t(st));
        return 0;
    }
    // No private copy is needed on this path: x is only read, and its cell then takes a newly
    // built matrix.
    Triplets t;
    if (SparseStatus st = spExportTriplets(spMatrixOf(x), &t)) return sparseStatusToError(uint32_t(st));
    std::vector<double> rows;
    if (!allRows) rows = spSortedList(ri);
    spScaleSelected(&t, factor, allRows ? nullptr : &rows, allCols ? nullptr : ci);
    SparseMatrix* m = nullptr;
    // Still reads the orders from the old matrix, so the replacement has to come after it.
    if (SparseStatus st = spBuildFromTriplets(spMatrixOf(x), t, &m)) return sparseStatusToError(uint32_t(st));
    spReplaceMatrix(x, m);
    return 0;
}

// ---- sptrtdense ----

// x' y without conjugation into a zeroed cols(x) x cols(y) buffer (real block, then imaginary block).
SparseStatus spTransposeTimes(SparseMatrix* x, const ValueCell* y, double* out, bool complex) {
    const uint64_t yr = uint64_t(y->rows), yc = uint64_t(y->cols), xc = x->cols;
    auto* yd = static_cast<double*>(y->data);
    // Two real operands need no conversion. If either is complex, both are brought to complex form
    // below.
    if (!complex) {
        SparseDenseDesc b{yr, yc, SPARSE_KIND_REAL, yd};
        SparseDenseDesc c{xc, yc, SPARSE_KIND_REAL, out};
        return sparseMulDense(SPARSE_OP_TRANS, x, &b, &c);
    }
    std::vector<double> ycopy; // a real y with zero imaginary parts
    if (!valIsComplex(y)) {
        // The complex form is the real block followed by the imaginary block, so filling the first
        // half leaves zero imaginary parts. The vector must outlive the product, because yd points
        // into it.
        ycopy.assign(2 * yr * yc, 0.0);
        std::copy(yd, yd + yr * yc, ycopy.begin());
        yd = ycopy.data();
    }
    SparseMatrix* cx = nullptr; // a complex copy of a real x
    // Whatever status the conversion gives, it is reported as lack of memory.
    if (!sparseIsComplex(x) && sparseToComplex(x, &cx)) return SPARSE_ERR_MEMORY;
    SparseDenseDesc b{yr, yc, SPARSE_KIND_COMPLEX, yd};
    SparseDenseDesc c{xc, yc, SPARSE_KIND_COMPLEX, out};
    SparseStatus st = sparseMulDenseComplex(SPARSE_OP_TRANS, 1.0, 0.0, cx ? cx : x, &b, &c);
    sparseFree(cx);
    return st;
}

} // namespace

int32_t intr_spdiagrvmat(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 4)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    ValueCell* x = call.arg(1);
    ValueCell* r = call.arg(2);
    ValueCell* c = call.arg(3);
    PlaneArray a;
    if (int32_t e = spCheckSparse(x, true)) return builtinFail(call, e);
    for (ValueCell* m : {r, c})
        if (int32_t e = spToMatrix(m)) return builtinFail(call, e);
    if (int32_t e = spPlaneArray(call.arg(4), &a)) return builtinFail(call, e);
    if (int32_t e = spCheckEmptySparse(x)) return builtinFail(call, e);
    if (int32_t e = spMakePrivate(x)) return builtinFail(call, e);
    if (int32_t e = spCheckPlaneList(r, a.planes)) return builtinFail(call, e);
    if (int32_t e = spCheckPlaneList(c, a.planes)) return builtinFail(call, e);
    std::vector<Block> blocks;
    int32_t base;
    // Sizes come before corners, because automatic corners are sums of sizes. Both are complete
    // before the first element is written.
    if (int32_t e = spBlockSizes(c, a, &blocks)) return builtinFail(call, e);
    if (int32_t e = spBlockCorners(r, &blocks, &base)) return builtinFail(call, e);
    SparseMatrix* target = spMatrixOf(x);
    SparseMatrix* made = nullptr; // x made complex for a complex array
    // A real x cannot hold the array's imaginary parts, so the blocks go into a complex copy. The
    // cell changes over only once all writes have succeeded.
    if (a.im && !sparseIsComplex(target)) {
        if (int32_t e = sparseToComplex(target, &made)) return builtinFail(call, e);
        target = made;
    }
    if (SparseStatus st = spWriteBlocks(target, a, blocks, base)) {
        sparseFree(made); // x keeps its real matrix
        return spFailStatus(call, st);
    }
    if (made) {
        spReplaceMatrix(x, made);
        x->flags |= VF_COMPLEX;
    }
    // The plane view and both lists point into these cells, so they can go only now.
    spReleaseFrom(call, 2);
    // Four arguments leave one result, which is three cells fewer.
    return call.top - 3;
}

int32_t intr_sptscalar(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 4)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    if (int32_t e = sptscalarRun(call)) return builtinFail(call, e);
    spReleaseFrom(call, 2);
    return call.top - 3;
}

int32_t intr_sptrtdense(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 2)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    ValueCell* x = call.arg(1);
    ValueCell* y = call.arg(2);
    if (int32_t e = spCheckSparse(x, true)) return builtinFail(call, e);
    if (int32_t e = spToMatrix(y)) return builtinFail(call, e);
    // The product x' y needs equal row counts: a 5 x 3 x with a 5 x 2 y gives a 3 x 2 result.
    if (x->rows != y->rows) return builtinFail(call, ERR_ARGUMENTS_NOT_CONFORMABLE);
    if (int32_t e = spCheckEmptySparse(x)) return builtinFail(call, e);
    const bool complex = valIsComplex(x) || valIsComplex(y);
    const uint64_t rows = uint64_t(x->cols), cols = uint64_t(y->cols);
    const uint64_t words = (complex ? 2 : 1) * rows * cols;
    // At least one double is allocated, so a product with a zero order still gets a block of its
    // own.
    auto* out = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
    if (!out) return builtinFail(call, ERR_NOMEM);
    std::memset(out, 0, size_t(words ? words : 1) * sizeof(double));
    // With no elements the product is skipped and counts as a success.
    if (SparseStatus st = words ? spTransposeTimes(spMatrixOf(x), y, out, complex) : 0) {
        free(out);
        return spFailStatus(call, st);
    }
    // Both operands are released only after the product has read them; x goes inside
    // spCellTakeDense.
    valReleaseAny(ws, y);
    spCellTakeDense(ws, x, out, rows, cols, complex);
    return call.top - 1;
}
