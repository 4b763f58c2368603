// The direct-solve layer over UMFPACK and CHOLMOD: compressed rows of A handed over as the columns of
// A', solved with the non-conjugating transpose; statuses mapped to the library's. Not a cache of factors.
#include "sparselib/sparsedirect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <cholmod.h>
#include <umfpack.h>

#include "sparselib/sparsecopy.h"
#include "sparselib/sparsevector.h"

SparseCsr::~SparseCsr() {
    free(start);
    free(column);
    free(re);
    free(im);
}

namespace {

template <typename T>
T* allocN(uint64_t n) {
    if (n > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(calloc(size_t(n ? n : 1), sizeof(T)));
}

// One entry of row i in stored order.
struct RowEntry {
    uint64_t col;
    double re, im;
};

template <typename Visit>
void forEachEntry(const SparseMatrix* a, uint64_t i, Visit visit) {
    if (sparseIsComplex(a)) {
        const SparseComplexVector* v = sparseSetVectorComplex(a->vectors, i);
        for (uint64_t p = 0; p < v->count; ++p) visit(RowEntry{v->indices[p], v->re[p], v->im[p]});
    } else {
        const SparseRealVector* v = sparseSetVector(a->vectors, i);
        for (uint64_t p = 0; p < v->count; ++p) visit(RowEntry{v->indices[p], v->values[p], 0.0});
    }
}

SparseStatus directCheck(const SparseMatrix* a) {
    if (!a) return SPARSE_ERR_NULL;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    if (a->rows != a->cols || a->rows > uint64_t(INT64_MAX) - 1) return SPARSE_ERR_CONFORM;
    return 0;
}

// The general form of A as compressed rows.
SparseStatus directInput(const SparseMatrix* a, bool upperOnly, bool complex, SparseCsr* csr) {
    if (SparseStatus st = directCheck(a)) return st;
    SparseMatrix* general = nullptr;
    if (SparseStatus st = sparseGeneralCopy(a, &general)) return st;
    SparseStatus st = sparseToCsr(general ? general : a, upperOnly, complex, csr);
    sparseFree(general);
    return st;
}

// UMFPACK warns of a singular matrix only at an exactly zero pivot; after its row scaling the pivot
// of an exactly singular matrix is a rounding error instead (a few units of roundoff of the largest).
// A ratio of the smallest to the largest pivot within this many units, or NaN from a non-finite
// pivot, is a singular factor as well: no digit of such a solution would be right.
constexpr double UMFPACK_MIN_PIVOT_RATIO = 64 * DBL_EPSILON;

SparseStatus umfpackStatus(int status) {
    if (status == UMFPACK_OK) return 0;
    if (status == UMFPACK_WARNING_singular_matrix) return SPARSE_ERR_SINGULAR; // after a complete factorisation
    if (status == UMFPACK_ERROR_out_of_memory) return SPARSE_ERR_MEMORY;
    return SPARSE_DIRECT_FAILED;
}

// UMFPACK on the columns of A' (A's rows), each right-hand side solved with the array transpose.
SparseStatus umfpackSolve(const SparseCsr& m, double* bRe, double* bIm, uint64_t k) {
    const bool complex = bIm != nullptr;
    const int64_t n = m.n;
    double* xRe = allocN<double>(uint64_t(n));
    double* xIm = complex ? allocN<double>(uint64_t(n)) : nullptr;
    if (!xRe || (complex && !xIm)) {
        free(xRe);
        free(xIm);
        return SPARSE_ERR_MEMORY;
    }
    void *symbolic = nullptr, *numeric = nullptr;
    double info[UMFPACK_INFO];
    int status = complex ? umfpack_zl_symbolic(n, n, m.start, m.column, m.re, m.im, &symbolic, nullptr, nullptr)
                         : umfpack_dl_symbolic(n, n, m.start, m.column, m.re, &symbolic, nullptr, nullptr);
    if (status == UMFPACK_OK)
        status = complex ? umfpack_zl_numeric(m.start, m.column, m.re, m.im, symbolic, &numeric, nullptr, info)
                         : umfpack_dl_numeric(m.start, m.column, m.re, symbolic, &numeric, nullptr, info);
    if (status == UMFPACK_OK && !(info[UMFPACK_RCOND] >= UMFPACK_MIN_PIVOT_RATIO))
        status = UMFPACK_WARNING_singular_matrix;
    for (uint64_t c = 0; status == UMFPACK_OK && c < k; ++c) {
        double* br = bRe + c * uint64_t(n);
        double* bi = complex ? bIm + c * uint64_t(n) : nullptr;
        status = complex ? umfpack_zl_solve(UMFPACK_Aat, m.start, m.column, m.re, m.im, xRe, xIm, br, bi, numeric,
                                            nullptr, nullptr)
                         : umfpack_dl_solve(UMFPACK_At, m.start, m.column, m.re, xRe, br, numeric, nullptr, nullptr);
        if (status == UMFPACK_OK) {
            std::memcpy(br, xRe, size_t(n) * sizeof(double));
            if (complex) std::memcpy(bi, xIm, size_t(n) * sizeof(double));
        }
    }
    if (complex) {
        umfpack_zl_free_symbolic(&symbolic);
        umfpack_zl_free_numeric(&numeric);
    } else {
        umfpack_dl_free_symbolic(&symbolic);
        umfpack_dl_free_numeric(&numeric);
    }
    free(xRe);
    free(xIm);
    return umfpackStatus(status);
}

SparseStatus cholmodStatus(const cholmod_common& c) {
    if (c.status == CHOLMOD_OK) return 0;
    if (c.status == CHOLMOD_NOT_POSDEF) return SPARSE_ERR_SINGULAR;
    if (c.status == CHOLMOD_OUT_OF_MEMORY) return SPARSE_ERR_MEMORY;
    return SPARSE_DIRECT_FAILED;
}

// CHOLMOD's simplicial LDL' (its choice for small matrices, also for the Cholesky type) does not stop
// at a zero D(j), nor at a negative one; the diagonal leads each column of the factor. Both symmetric
// types promise a positive definite matrix: a pivot that is not positive and finite gives 41.
bool cholmodBadPivot(const cholmod_factor* f) {
    if (f->is_ll || f->is_super || !f->x) return false;
    const auto* p = static_cast<const int64_t*>(f->p);
    const auto* x = static_cast<const double*>(f->x);
    for (size_t j = 0; j < f->n; ++j) {
        const double d = x[p[j]];
        if (!(d > 0.0 && std::isfinite(d))) return true;
    }
    return false;
}

// The rows' upper triangle read as columns is the lower triangle of the symmetric matrix (stype -1).
SparseStatus cholmodFactorSolve(const SparseCsr& m, bool ldl, double* b, uint64_t k, cholmod_common* c) {
    const auto n = size_t(m.n);
    const auto nnz = size_t(m.start[m.n]);
    cholmod_sparse* s = cholmod_l_allocate_sparse(n, n, nnz, 1, 1, -1, CHOLMOD_REAL, c);
    if (!s) return cholmodStatus(*c);
    std::memcpy(s->p, m.start, (n + 1) * sizeof(int64_t));
    std::memcpy(s->i, m.column, nnz * sizeof(int64_t));
    std::memcpy(s->x, m.re, nnz * sizeof(double));
    if (ldl) {
        c->supernodal = CHOLMOD_SIMPLICIAL;
        c->final_ll = 0;
    }
    cholmod_factor* f = cholmod_l_analyze(s, c);
    if (f) cholmod_l_factorize(s, f, c);
    SparseStatus st = f ? cholmodStatus(*c) : (cholmodStatus(*c) ? cholmodStatus(*c) : SPARSE_DIRECT_FAILED);
    if (!st && (f->minor < f->n || cholmodBadPivot(f))) st = SPARSE_ERR_SINGULAR;
    if (!st) {
        cholmod_dense rhs{};
        rhs.nrow = n;
        rhs.ncol = size_t(k);
        rhs.nzmax = n * size_t(k);
        rhs.d = n;
        rhs.x = b;
        rhs.xtype = CHOLMOD_REAL;
        rhs.dtype = CHOLMOD_DOUBLE;
        cholmod_dense* x = cholmod_l_solve(CHOLMOD_A, f, &rhs, c);
        st = x ? 0 : (cholmodStatus(*c) ? cholmodStatus(*c) : SPARSE_DIRECT_FAILED);
        if (x) std::memcpy(b, x->x, n * size_t(k) * sizeof(double));
        cholmod_l_free_dense(&x, c);
    }
    cholmod_l_free_factor(&f, c);
    cholmod_l_free_sparse(&s, c);
    return st;
}

SparseStatus cholmodSolve(const SparseCsr& m, bool ldl, double* b, uint64_t k) {
    cholmod_common c;
    if (!cholmod_l_start(&c)) return SPARSE_DIRECT_FAILED;
    c.print = 0; // statuses are reported by the caller, not printed
    SparseStatus st = cholmodFactorSolve(m, ldl, b, k, &c);
    cholmod_l_finish(&c);
    return st;
}

} // namespace

SparseStatus sparseToCsr(const SparseMatrix* a, bool upperOnly, bool complex, SparseCsr* out) {
    const uint64_t n = a->rows;
    uint64_t count = 0;
    for (uint64_t i = 0; a->vectors && i < n; ++i)
        forEachEntry(a, i, [&](const RowEntry& e) { count += !upperOnly || e.col >= i; });
    out->n = int64_t(n);
    out->start = allocN<int64_t>(n + 1);
    out->column = allocN<int64_t>(count);
    out->re = allocN<double>(count);
    out->im = complex ? allocN<double>(count) : nullptr;
    if (!out->start || !out->column || !out->re || (complex && !out->im)) return SPARSE_ERR_MEMORY;
    int64_t at = 0;
    for (uint64_t i = 0; i < n; ++i) {
        out->start[i] = at;
        if (!a->vectors) continue;
        forEachEntry(a, i, [&](const RowEntry& e) {
            if (upperOnly && e.col < i) return;
            out->column[at] = int64_t(e.col);
            out->re[at] = e.re;
            if (complex) out->im[at] = e.im;
            ++at;
        });
    }
    out->start[n] = at;
    return 0;
}

namespace {

// Whether an element u above the diagonal at (lo, hi) and its mirror l below it differ by more than
// SPARSE_SYMMETRY_TOL of the larger of the two and of sqrt(|a_lo,lo a_hi,hi|); a NaN pair does not
// (the factorisation's test).
bool mirrorsDiffer(double u, double l, double dLo, double dHi) {
    const double size = std::fmax(std::fmax(std::fabs(u), std::fabs(l)), std::sqrt(std::fabs(dLo * dHi)));
    return std::fabs(u - l) > SPARSE_SYMMETRY_TOL * size;
}

// One row of a matrix under the symmetry test: its column numbers and values.
template <typename Index>
struct SymRow {
    const Index* col;
    const double* val;
    uint64_t count;
};

// symmetryWalk's word for rows whose columns do not increase: not a library status.
constexpr SparseStatus SYMMETRY_ROWS_UNSORTED = -1;

// The diagonal element of row i, whose columns increase.
template <typename Index>
double rowDiagonal(const SymRow<Index>& r, uint64_t i) {
    const Index* end = r.col + r.count;
    const Index* at = std::lower_bound(r.col, end, Index(i));
    return at != end && uint64_t(*at) == i ? r.val[at - r.col] : 0.0;
}

// The symmetry test in one pass over rows whose columns strictly increase (rows(i) gives row i):
// the entries above the diagonal of row i, in column order j, meet their mirrors (j, i) at a cursor
// in row j's lower part that only moves forward, since i grows; an entry below the diagonal that the
// cursor passes, or that is left at the end, had no mirror, which is a zero. The diagonal is read
// only for a pair that is not equal. cursor: n zeros. SYMMETRY_ROWS_UNSORTED when a row's columns
// do not increase (the caller sorts instead), else 0 or SPARSE_ERR_NOT_SYMMETRIC.
template <typename Rows>
SparseStatus symmetryWalk(uint64_t n, Rows rows, uint64_t* cursor) {
    const auto differ = [&](double u, double l, uint64_t lo, uint64_t hi) {
        return u != l && mirrorsDiffer(u, l, rowDiagonal(rows(lo), lo), rowDiagonal(rows(hi), hi));
    };
    for (uint64_t i = 0; i < n; ++i) {
        const auto r = rows(i);
        for (uint64_t p = 0; p < r.count; ++p) {
            if (p > 0 && !(r.col[p - 1] < r.col[p])) return SYMMETRY_ROWS_UNSORTED;
            const uint64_t j = uint64_t(r.col[p]);
            if (j <= i) continue; // the lower part meets its mirrors from the rows above
            const auto m = rows(j);
            uint64_t q = cursor[j];
            for (; q < m.count && uint64_t(m.col[q]) < i; ++q)
                if (differ(0.0, m.val[q], uint64_t(m.col[q]), j)) return SPARSE_ERR_NOT_SYMMETRIC;
            double lower = 0.0;
            if (q < m.count && uint64_t(m.col[q]) == i) lower = m.val[q++];
            if (differ(r.val[p], lower, i, j)) return SPARSE_ERR_NOT_SYMMETRIC;
            cursor[j] = q;
        }
    }
    for (uint64_t j = 0; j < n; ++j) {
        const auto m = rows(j);
        for (uint64_t q = cursor[j]; q < m.count && uint64_t(m.col[q]) < j; ++q)
            if (differ(0.0, m.val[q], uint64_t(m.col[q]), j)) return SPARSE_ERR_NOT_SYMMETRIC;
    }
    return 0;
}

// The test by sorting the entries off the diagonal by their (smaller, larger) position, for rows
// whose columns are not in order.
SparseStatus symmetryBySort(const SparseCsr& m) {
    const auto n = uint64_t(m.n), nnz = uint64_t(m.start[m.n]);
    struct Half {
        int64_t lo, hi;
        double v;
        bool below;
    };
    std::vector<Half> halves;
    std::vector<double> diag;
    try {
        halves.reserve(size_t(nnz));
        diag.assign(size_t(n), 0.0);
    } catch (const std::bad_alloc&) {
        return SPARSE_ERR_MEMORY;
    }
    for (int64_t i = 0; i < m.n; ++i)
        for (int64_t p = m.start[i]; p < m.start[i + 1]; ++p) {
            const int64_t j = m.column[p];
            if (j == i) diag[size_t(i)] += m.re[p];
            else halves.push_back({std::min(i, j), std::max(i, j), m.re[p], i > j});
        }
    std::sort(halves.begin(), halves.end(), [](const Half& x, const Half& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.below < y.below;
    });
    for (size_t k = 0; k < halves.size();) {
        double upper = 0.0, lower = 0.0;
        const Half& h = halves[k];
        size_t e = k;
        for (; e < halves.size() && halves[e].lo == h.lo && halves[e].hi == h.hi; ++e)
            (halves[e].below ? lower : upper) += halves[e].v;
        if (mirrorsDiffer(upper, lower, diag[size_t(h.lo)], diag[size_t(h.hi)])) return SPARSE_ERR_NOT_SYMMETRIC;
        k = e;
    }
    return 0;
}

} // namespace

SparseStatus sparseSymmetryTest(const SparseMatrix* a) {
    if (SparseStatus st = directCheck(a)) return st;
    if (sparseIsComplex(a)) return SPARSE_ERR_COMPLEX;
    if (sparseClassIsSymmetric(sparseClass(a))) return 0;
    const uint64_t n = a->rows;
    if (!a->vectors) return 0;
    uint64_t* cursor = static_cast<uint64_t*>(calloc(n ? n : 1, sizeof(uint64_t)));
    if (!cursor) return SPARSE_ERR_MEMORY;
    SparseStatus st = SYMMETRY_ROWS_UNSORTED;
    if (!sparseHasSeparateDiag(a)) { // the rows as stored, no copy
        const SparseVectorSet* set = a->vectors;
        st = symmetryWalk(n, [set](uint64_t i) {
            const SparseRealVector* v = sparseSetVector(set, i);
            return SymRow<uint64_t>{v->indices, v->values, v->count};
        }, cursor);
    }
    if (st == SYMMETRY_ROWS_UNSORTED) {
        SparseCsr m;
        st = directInput(a, false, false, &m);
        if (!st) {
            std::memset(cursor, 0, size_t(n) * sizeof(uint64_t));
            st = symmetryWalk(n, [&m](uint64_t i) {
                return SymRow<int64_t>{m.column + m.start[i], m.re + m.start[i], uint64_t(m.start[i + 1] - m.start[i])};
            }, cursor);
            if (st == SYMMETRY_ROWS_UNSORTED) st = symmetryBySort(m);
        }
    }
    free(cursor);
    return st;
}

namespace {

bool symmetricType(int32_t type) { return type == SPARSE_DIRECT_SPD || type == SPARSE_DIRECT_SYMMETRIC; }

} // namespace

SparseStatus sparseDirectRows(const SparseMatrix* a, int32_t type, bool complex, SparseCsr* m) {
    if (!complex && a && sparseIsComplex(a)) return SPARSE_ERR_COMPLEX;
    return directInput(a, !complex && symmetricType(type), complex, m);
}

SparseStatus sparseDirectSolveRows(const SparseCsr& m, int32_t type, double* bRe, double* bIm, uint64_t k) {
    if (m.n == 0 || k == 0) return 0;
    if (!bRe) return SPARSE_ERR_MISSING;
    if (bIm) return umfpackSolve(m, bRe, bIm, k);
    return symmetricType(type) ? cholmodSolve(m, type == SPARSE_DIRECT_SYMMETRIC, bRe, k)
                               : umfpackSolve(m, bRe, nullptr, k);
}

SparseStatus sparseDirectSolve(const SparseMatrix* a, int32_t type, double* b, uint64_t k) {
    SparseCsr m;
    if (SparseStatus st = sparseDirectRows(a, type, false, &m)) return st;
    return sparseDirectSolveRows(m, type, b, nullptr, k);
}

SparseStatus sparseDirectSolveComplex(const SparseMatrix* a, double* bRe, double* bIm, uint64_t k) {
    SparseCsr m;
    if (SparseStatus st = sparseDirectRows(a, SPARSE_DIRECT_NONSYMMETRIC, true, &m)) return st;
    if (m.n == 0 || k == 0) return 0;
    if (!bRe || !bIm) return SPARSE_ERR_MISSING;
    return umfpackSolve(m, bRe, bIm, k);
}
