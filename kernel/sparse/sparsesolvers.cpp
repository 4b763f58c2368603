// The sparse solver built-ins: spsol and spsolpd (direct solves), spconjgradsol and spbiconjgradsol
// (iterative), spchol, spldl and splu (factors), speigv (a few eigenvalues). Not the solvers (sparselib/).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "core/builtinargs.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/reallu.h"
#include "sparse/sparseargs.h"
#include "sparse/sparsebuiltins.h"
#include "sparselib/slu_interface.h"
#include "sparselib/sparsechol.h"
#include "sparselib/sparsedirect.h"
#include "sparselib/sparseeigs.h"
#include "sparselib/sparseiter.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr double SP_ITER_DEFAULT_TOL = 1e-6;   // tol 0 of the iterative built-ins
constexpr int32_t SP_ITER_DEFAULT_MAXIT = 300; // maxit 0 of the iterative built-ins
constexpr uint32_t SP_EMPTY_SECOND = 65535;    // the coded value of splu's and spldl's second result under trap
constexpr int64_t EIG_DEFAULT_NEV = 6;
constexpr double EIG_DEFAULT_TOL = 1e-15;
constexpr int64_t EIG_OTHER_MAXIT = 600;       // maxit of an argument of another type
constexpr int64_t EIG_MAXIT_FACTOR = 100;      // default maxit: n x nev x this
constexpr int64_t EIG_MIN_NCV = 20;            // a default or scalar ncv is raised to this (at most n)
constexpr int64_t EIG_OTHER_NCV = 13;          // ncv of an argument of another type

// Truncation toward zero into 64 bits; NaN gives 0, values beyond the range its ends.
int64_t spTruncate(double d) {
    if (!(d == d)) return 0;
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return int64_t(d);
}

int32_t spTruncate32(double d) {
    const int64_t v = spTruncate(d);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// A: a sparse value holding a matrix (an empty sparse cell holds none).
int32_t spCheckSolverMatrix(const ValueCell* a, int32_t notSparse) {
    if (valType(a) != VT_SPARSEMAT) return notSparse;
    return spCheckEmptySparse(a);
}

bool spSquare(const ValueCell* a) { return a->rows == a->cols; }

bool spFinite(const double* v, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// A's cell becomes the sparse value holding m (its old data released unless borrowed).
void spCellTakeSparse(Workspace* ws, ValueCell* c, SparseMatrix* m) {
    valReleaseAny(ws, c);
    c->flags = VT_SPARSEMAT;
    c->data = m;
    c->rows = int64_t(m->rows);
    c->cols = int64_t(m->cols);
    c->size = SPARSE_MATRIX_WORDS;
}

// ---- spsol, spsolpd ----

// A failed factorisation of the symmetric types is one that is not positive definite.
int32_t spDirectError(SparseStatus st, int32_t type) {
    const bool symmetric = type == SPARSE_DIRECT_SPD || type == SPARSE_DIRECT_SYMMETRIC;
    if (st == SPARSE_ERR_SINGULAR) return symmetric ? ERR_NOT_PD : ERR_SINGULAR;
    if (st == SPARSE_ERR_NOT_SYMMETRIC) return ERR_ARGUMENT_MUST_SYMMETRIC;
    if (st == SPARSE_ERR_MEMORY) return ERR_NOMEM;
    return ERR_INTERNAL_CALL_SUPPORT;
}

int32_t spsolCheck(ValueCell* b, ValueCell* A) {
    if (int32_t e = spCheckSolverMatrix(A, ERR_INPUT_MATRIX_MUST_SPARSE)) return e;
    if (!spSquare(A)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const uint32_t t = valType(b);
    if (t != VT_SCALAR && t != VT_MAT && t != VT_SPARSEMAT) return ERR_INPUT_1_RHS_WRONG;
    if (t == VT_SPARSEMAT && spCheckEmptySparse(b)) return ERR_INPUT_1_RHS_WRONG;
    if (t == VT_MAT && !b->data) return ERR_INPUT_1_RHS_WRONG;
    if (t == VT_SCALAR && valScalarToMatrix(b)) return ERR_NOMEM;
    if (b->rows != A->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    return 0;
}

int32_t spsolRun(const SparseCall& call, int32_t type) {
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    ValueCell* b = call.arg(1);
    ValueCell* A = call.arg(2);
    if (int32_t e = spsolCheck(b, A)) return builtinFail(call, e);
    const bool complex = valIsComplex(A) || valIsComplex(b);
    const uint64_t n = uint64_t(A->rows), k = uint64_t(b->cols);
    double* x = nullptr;
    if (int32_t e = spRhsColumns(b, complex, &x)) return builtinFail(call, e);
    SparseStatus st = 0;
    std::shared_ptr<SparseCsr> rows;
    try {
        rows = std::make_shared<SparseCsr>();
    } catch (const std::bad_alloc&) {
        st = SPARSE_ERR_MEMORY;
    }
    if (!st && !complex && (type == SPARSE_DIRECT_SPD || type == SPARSE_DIRECT_SYMMETRIC))
        st = sparseSymmetryTest(spMatrixOf(A)); // its solver reads one triangle
    if (!st) st = sparseDirectRows(spMatrixOf(A), type, complex, rows.get());
    if (!st) {
        // The factorisation runs detached: it reads only its own rows and the adopted right-hand
        // sides, so a stop leaves it at once with b and A as they were. Its work is taken as n x nnz.
        DetachedCall solve(detachedPays(int64_t(n), rows->n ? rows->start[rows->n] : 0, 1));
        solve.adopt(&x);
        double* re = x;
        double* im = complex ? x + n * k : nullptr;
        const int32_t rc =
            solve.runSteps([rows, re, im, type, k] { return sparseDirectSolveRows(*rows, type, re, im, k); });
        if (rc == LU_STOPPED || rc == LU_NO_MEMORY) {
            free(x);
            return builtinFail(call, rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM);
        }
        st = rc;
    }
    double* res = st ? nullptr : spColumnsToRows(x, n, k, complex);
    free(x);
    if (st) return builtinFail(call, spDirectError(st, type));
    if (!res) return builtinFail(call, ERR_NOMEM);
    valReleaseAny(call.ws, A);
    spCellTakeDense(call.ws, b, res, n, k, complex);
    return call.top - 1;
}

// ---- spconjgradsol, spbiconjgradsol ----

// tol and maxit: a scalar, or a dense matrix's first element (the matrix then released); else 71.
int32_t spIterNumber(const SparseCall& call, ValueCell* c, double* out) {
    if (valType(c) == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    if (valType(c) != VT_MAT || !c->data || c->size == 0) return ERR_TYPE_MISMATCH;
    *out = static_cast<const double*>(c->data)[0];
    valRelease(call.ws, c);
    return 0;
}

using IterSolver = SparseStatus (*)(SparseMatrix*, double*, double, int32_t);

int32_t spIterCheck(const SparseCall& call, double* tol, int32_t* maxit) {
    ValueCell* A = call.arg(1);
    ValueCell* b = call.arg(2);
    if (int32_t e = spCheckSolverMatrix(A, ERR_INPUT_MATRIX_MUST_SPARSE)) return e;
    if (valType(b) == VT_SCALAR && valScalarToMatrix(b)) return ERR_NOMEM;
    if (valType(b) != VT_MAT || !b->data) return ERR_ARG_TYPE;
    double t, m;
    if (int32_t e = spIterNumber(call, call.arg(3), &t)) return e;
    if (int32_t e = spIterNumber(call, call.arg(4), &m)) return e;
    *tol = t == 0.0 ? SP_ITER_DEFAULT_TOL : t;
    *maxit = m == 0.0 ? SP_ITER_DEFAULT_MAXIT : spTruncate32(m);
    if (!spSquare(A) || b->rows != A->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    if (valIsComplex(A)) return ERR_COMPLEX;
    if (valIsComplex(b)) return ERR_ARGUMENT_MUST_REAL;
    if (!(t >= 0.0)) return ERR_ARGUMENT_MUST_POSITIVE; // no residual is below a negative or NaN tolerance
    const SparseValueSummary values = sparseValueSummary(spMatrixOf(A));
    if (!values.finite || !spFinite(static_cast<const double*>(b->data), uint64_t(b->rows) * uint64_t(b->cols)))
        return ERR_INVALID_INPUT_NAN_INF;
    if (!values.nonzero) return ERR_SINGULAR;
    return 0;
}

// Each column of b (in column order in x) solved in place; the first failing status.
SparseStatus spIterColumns(IterSolver solve, SparseMatrix* a, double* x, uint64_t n, uint64_t k, double tol,
                           int32_t maxit) {
    for (uint64_t c = 0; c < k; ++c)
        if (SparseStatus st = solve(a, x + c * n, tol, maxit)) return st;
    return 0;
}

int32_t spIterRun(const SparseCall& call, IterSolver solve) {
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    double tol;
    int32_t maxit;
    if (int32_t e = spIterCheck(call, &tol, &maxit)) return builtinFail(call, e);
    ValueCell* A = call.arg(1);
    ValueCell* b = call.arg(2);
    const uint64_t n = uint64_t(b->rows), k = uint64_t(b->cols);
    double* x = nullptr;
    if (int32_t e = spRhsColumns(b, false, &x)) return builtinFail(call, e);
    SparseStatus st = spIterColumns(solve, spMatrixOf(A), x, n, k, tol, maxit);
    double* res = st ? nullptr : spColumnsToRows(x, n, k, false);
    free(x);
    // No convergence (the limit, a stagnating residual, a breakdown) and a singular matrix are trappable.
    if (st == SPARSE_ITER_LIMIT || st == SPARSE_ITER_STAGNATED || st == SPARSE_ERR_SINGULAR) {
        valReleaseAny(call.ws, b); // b goes before A's cell can become the error value
        valReleaseAny(call.ws, A);
        const int32_t code = st == SPARSE_ERR_SINGULAR ? SP_TRAP_SINGULAR : SP_TRAP_ITER_LIMIT;
        const int32_t r = vmTrapError(call.st, call.stack, call.freed, call.top, A, code, sparseIterStatusToError(uint32_t(st)));
        return r == call.top ? call.firstIndex() : r;
    }
    if (st) return spFailStatus(call, st);
    if (!res) return builtinFail(call, ERR_NOMEM);
    valReleaseAny(call.ws, b); // b's block is not handed on: the result is a block of its own
    spCellTakeDense(call.ws, A, res, n, k, false);
    return call.firstIndex();
}

// ---- spchol, spldl, splu ----

struct FactorCall {
    int32_t notSparse;     // error number for an argument that is not sparse
    bool twoResults;
    bool symmetric;        // the factorisation reads one triangle: an unsymmetric matrix is refused
    int32_t failed;        // error number of status 41
};

int32_t spFactorCheck(const SparseCall& call, const FactorCall& f) {
    if (int32_t e = builtinCheckCount(call)) return e;
    if (f.twoResults && call.top + 1 >= call.ws->stackSize) return ERR_STACK_DEEP;
    if (f.twoResults) call.stack[call.top + 1].flags = 0;
    ValueCell* A = call.arg(1);
    if (int32_t e = spCheckSolverMatrix(A, f.notSparse)) return e;
    if (!spSquare(A)) return ERR_MATRIX_NOT_SQUARE;
    if (valIsComplex(A)) return ERR_NOT_IMPLEMENTED_COMPLEX;
    return 0;
}

// Status 41: under trap the first result is the sparse error code 50 and the second (when there is
// one) an empty sparse value holding the coded 65535; without trap the error exit with error (48, or 121
// for a Cholesky factor), with nothing built above.
int32_t spFactorSingular(const SparseCall& call, bool twoResults, int32_t error) {
    const bool trap = (call.st->trapFlags & TRAP_RETURN_CODES) != 0;
    if (trap && twoResults) {
        auto* block = static_cast<double*>(valBlockAlloc(sizeof(double)));
        if (!block) return builtinFail(call, ERR_NOMEM);
        *block = nanCode(SP_EMPTY_SECOND);
        ValueCell* second = &call.stack[call.top + 1];
        second->flags = VT_SPARSEMAT | VF_EMPTY;
        second->data = block;
        second->rows = second->cols = 1;
        second->size = 1;
    }
    const int32_t r = sparseTrapResult(call.st, call.stack, call.freed, call.top, call.arg(1), SP_TRAP_SINGULAR, error);
    return trap && twoResults && r == call.top ? call.top + 1 : r;
}

int32_t spFactorFinish(const SparseCall& call, SparseStatus st, SparseMatrix* first, SparseMatrix* second) {
    if (st) return spFailStatus(call, st);
    ValueCell* A = call.arg(1);
    spCellTakeSparse(call.ws, A, first);
    if (!second) return call.top;
    ValueCell* c = &call.stack[call.top + 1];
    c->flags = VT_SPARSEMAT;
    c->data = second;
    c->rows = A->rows;
    c->cols = A->cols;
    c->size = SPARSE_MATRIX_WORDS;
    return call.top + 1;
}

// ---- speigv ----

// How an argument of speigv gives its number.
enum class EigArg { Scalar, OneElement, Many, NoData, Other };

EigArg spEigArg(const ValueCell* c, double* v) {
    if (valType(c) == VT_SCALAR) {
        *v = c->value;
        return EigArg::Scalar;
    }
    if (valType(c) != VT_MAT) return EigArg::Other;
    if (!c->data || c->size == 0) return EigArg::NoData;
    if (c->rows * c->cols != 1) return EigArg::Many;
    *v = static_cast<const double*>(c->data)[0];
    return EigArg::OneElement;
}

struct EigParams {
    int64_t nev, ncv, maxit;
    double tol;
    char which[3];
};

int32_t spEigNev(const ValueCell* c, int64_t* nev) {
    double v = 0;
    switch (spEigArg(c, &v)) {
    case EigArg::Scalar:
    case EigArg::OneElement: *nev = spTruncate(v); return 0;
    case EigArg::Many: return ERR_INCORRECT_INPUT_NUMBER_EIGENVALUES;
    default: *nev = EIG_DEFAULT_NEV; return 0;
    }
}

int32_t spEigTol(const ValueCell* c, double* tol) {
    double v = 0;
    switch (spEigArg(c, &v)) {
    case EigArg::Scalar: *tol = v == 0.0 ? EIG_DEFAULT_TOL : v; return 0;
    case EigArg::OneElement: *tol = v; return 0;
    case EigArg::Many: return ERR_INCORRECT_INPUT_TOLERANCE_MUST;
    default: *tol = EIG_DEFAULT_TOL; return 0;
    }
}

int32_t spEigMaxit(const ValueCell* c, int64_t n, int64_t nev, int64_t* maxit) {
    double v = 0;
    const long double wanted = (long double)n * (nev > 0 ? nev : 0) * EIG_MAXIT_FACTOR;
    const int64_t dflt = wanted > INT32_MAX ? INT32_MAX : int64_t(wanted); // ARPACK counts in 32 bits
    switch (spEigArg(c, &v)) {
    case EigArg::Scalar: *maxit = spTruncate(v) == 0 ? dflt : spTruncate(v); return 0;
    case EigArg::OneElement: *maxit = spTruncate(v); return 0;
    case EigArg::Many: return ERR_INCORRECT_INPUT_MAX_ITERATIONS;
    case EigArg::NoData: *maxit = dflt; return 0;
    default: *maxit = EIG_OTHER_MAXIT; return 0;
    }
}

int32_t spEigWhich(const ValueCell* c, char* which) {
    if (valType(c) == VT_STRING && c->data && c->cols >= 1) {
        const char* s = static_cast<const char*>(c->data);
        which[0] = s[0];
        which[1] = s[0] && c->cols >= 2 ? s[1] : '\0';
        return 0;
    }
    if (valType(c) == VT_SCALAR && c->value == 0.0) {
        which[0] = 'L';
        which[1] = 'M';
        return 0;
    }
    return ERR_INVALID_INPUT_WHICH_MUST;
}

// A default or scalar ncv is raised to 20, but never past n (so small matrices work).
int32_t spEigNcv(const ValueCell* c, int64_t n, int64_t nev, int64_t* ncv) {
    double v = 0;
    const int64_t floor = EIG_MIN_NCV < n ? EIG_MIN_NCV : n;
    const int64_t dflt = 2 * nev + 1 > EIG_MIN_NCV ? 2 * nev + 1 : EIG_MIN_NCV;
    switch (spEigArg(c, &v)) {
    case EigArg::Scalar: {
        const int64_t t = spTruncate(v);
        if (t == 0) *ncv = dflt < n ? dflt : n;
        else *ncv = t < floor ? floor : t;
        return 0;
    }
    case EigArg::OneElement: *ncv = spTruncate(v); return 0;
    case EigArg::Many: return ERR_INCORRECT_INPUT_NUMBER_COLUMN;
    case EigArg::NoData: *ncv = dflt < n ? dflt : n; return 0;
    default: *ncv = EIG_OTHER_NCV; return 0;
    }
}

int32_t spEigParams(const SparseCall& call, EigParams* p) {
    const int64_t n = call.arg(1)->rows;
    p->which[2] = '\0';
    if (int32_t e = spEigNev(call.arg(2), &p->nev)) return e;
    if (int32_t e = spEigTol(call.arg(4), &p->tol)) return e;
    if (int32_t e = spEigMaxit(call.arg(5), n, p->nev, &p->maxit)) return e;
    if (int32_t e = spEigWhich(call.arg(3), p->which)) return e;
    return spEigNcv(call.arg(6), n, p->nev, &p->ncv);
}

// The eigenvalue and eigenvector blocks; 520 when they are beyond ARPACK's range, 30 for memory.
int32_t spEigOutputs(uint64_t n, int64_t nev, double** values, double** vectors) {
    *values = *vectors = nullptr;
    if (nev <= 0) return 0; // refused by the driver with 581
    if (nev > INT32_MAX || n > uint64_t(INT32_MAX) || uint64_t(nev) > SIZE_MAX / 16 / (n ? n : 1))
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const size_t valueBytes = 2 * size_t(nev) * sizeof(double);
    const size_t vectorBytes = 2 * size_t(n ? n : 1) * size_t(nev) * sizeof(double);
    *values = static_cast<double*>(valBlockAlloc(valueBytes));
    *vectors = static_cast<double*>(valBlockAlloc(vectorBytes));
    if (*values && *vectors) {
        std::memset(*values, 0, valueBytes);
        std::memset(*vectors, 0, vectorBytes);
        return 0;
    }
    free(*values);
    free(*vectors);
    *values = *vectors = nullptr;
    return ERR_NOMEM;
}

void spSetComplexDense(ValueCell* c, double* data, int64_t rows, int64_t cols) {
    c->flags = VT_MAT | VF_COMPLEX;
    c->data = data;
    c->rows = rows;
    c->cols = cols;
    c->size = 2 * uint64_t(rows) * uint64_t(cols);
}

} // namespace

int32_t intr_spsol(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, int32_t type) {
    lkApplyThreadCount(); // the solvers reach OpenBLAS without the math kit
    return spsolRun({builtinCallOf(ws, es, stack, freed, frame, top, 0, 2)}, type);
}

int32_t intr_spconjgradsol(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    return spIterRun({builtinCallOf(ws, es, stack, freed, frame, top, 0, 4)}, sparseCgSolve);
}

int32_t intr_spbiconjgradsol(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed,
                             CallFrame* frame, int32_t top) {
    return spIterRun({builtinCallOf(ws, es, stack, freed, frame, top, 0, 4)}, sparseBiCgSolve);
}

namespace {

// One factorisation built-in: the checks, the library call under its lock, the results.
template <typename Factor>
int32_t spFactorRun(const SparseCall& call, const FactorCall& f, std::mutex& lock, Factor factor) {
    if (int32_t e = spFactorCheck(call, f)) return builtinFail(call, e);
    if (f.symmetric)
        if (SparseStatus st = sparseSymmetryTest(spMatrixOf(call.arg(1)))) return spFailStatus(call, st);
    lkApplyThreadCount();
    SparseMatrix *first = nullptr, *second = nullptr;
    SparseStatus st;
    {
        std::lock_guard<std::mutex> guard(lock);
        st = factor(spMatrixOf(call.arg(1)), &first, &second);
    }
    if (st == SPARSE_ERR_SINGULAR) return spFactorSingular(call, f.twoResults, f.failed);
    return spFactorFinish(call, st, first, second);
}

} // namespace

int32_t intr_spchol(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return spFactorRun({builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)}, {ERR_INPUT_MATRIX_MUST_SPARSE, false, true, ERR_NOT_PD},
                       sparseCholMutex,
                       [](SparseMatrix* a, SparseMatrix** l, SparseMatrix**) { return sparseCholesky(a, l); });
}

int32_t intr_spldl(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    return spFactorRun({builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)}, {ERR_INPUT_MATRIX_MUST_SPARSE, true, true, ERR_SINGULAR},
                       sparseCholMutex,
                       [](SparseMatrix* a, SparseMatrix** l, SparseMatrix** d) { return sparseLdl(a, l, d); });
}

int32_t intr_splu(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    return spFactorRun({builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)}, {ERR_ARG_TYPE, true, false, ERR_SINGULAR},
                       sparseLuMutex,
                       [](SparseMatrix* a, SparseMatrix** l, SparseMatrix** u) { return sparseLuFactor(a, l, u, 1); });
}

int32_t intr_speigv(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 6)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    lkApplyThreadCount();
    ValueCell* A = call.arg(1);
    if (int32_t e = spCheckSolverMatrix(A, ERR_INPUT_MATRIX_MUST_SPARSE)) return builtinFail(call, e);
    if (!spSquare(A)) return builtinFail(call, ERR_MATRIX_NOT_SQUARE);
    if (valIsComplex(A)) return builtinFail(call, ERR_NOT_IMPLEMENTED_COMPLEX);
    EigParams p;
    if (int32_t e = spEigParams(call, &p)) return builtinFail(call, e);
    if (!(p.tol >= 0.0)) return builtinFail(call, ERR_ARGUMENT_MUST_POSITIVE);
    // checked here: LAPACK inside ARPACK reports a non-finite entry on standard output instead
    if (!sparseValueSummary(spMatrixOf(A)).finite) return builtinFail(call, ERR_INVALID_INPUT_NAN_INF);
    const auto n = uint64_t(A->rows);
    double *values, *vectors;
    if (int32_t e = spEigOutputs(n, p.nev, &values, &vectors)) return builtinFail(call, e);
    SparseStatus st;
    {
        std::lock_guard<std::mutex> lock(sparseEigMutex);
        st = sparseEigs(n, p.nev, p.ncv, p.tol, p.maxit, p.which, spMatrixOf(A), values, vectors);
    }
    if (st) {
        free(values);
        free(vectors);
        return builtinFail(call, st == SPARSE_EIG_MEMORY ? ERR_NOMEM : sparseStatusToError(uint32_t(st)));
    }
    spReleaseFrom(call, 1);
    spSetComplexDense(A, values, p.nev, 1);
    spSetComplexDense(call.arg(2), vectors, int64_t(n), p.nev);
    return call.top - 4;
}
