// The built-ins that make sparse matrices: densetosp, densetospre, packedtosp, spcreate, speye, spones, spzeros.
// Not the readers of sparse matrices (sparseconvert.cpp).
#include <cmath>
#include <initializer_list>

#include "base/memlimit.h"
#include "values/valuecell.h"
#include "sparse/sparseargs.h"
#include "sparse/sparsebuiltins.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsetriplets.h"
#include "sparselib/sparsevector.h"

namespace {

// Owns a matrix under construction; frees it unless it was stored.
struct Built {
    SparseMatrix* m = nullptr;
    // Runs on every early return, so the error paths of the built-ins need no free of their own.
    ~Built() { sparseFree(m); }
    // Hands the matrix over and clears m, so that the destructor does not free what a value cell
    // now owns.
    SparseMatrix* take() {
        SparseMatrix* r = m;
        m = nullptr;
        return r;
    }
};

// Row records of more bytes than this are held against the memory the process may have first; fewer
// go straight to the allocator, with no system call.
constexpr uint64_t SPARSE_CHECKED_BYTES = uint64_t(1) << 30; // 1 GiB

// A new matrix of the orders a built-in was given: null when its row records alone would take more
// memory than the process may have (the allocator would grant them, and the system then end the
// process), or when memory runs out.
SparseMatrix* newOrdered(uint64_t rows, uint64_t cols, bool complex) {
    // Only the row order enters the estimate; a large column order is not held back here.
    const uint64_t bytes = sparseVectorSetBytes(rows, complex);
    if (bytes > SPARSE_CHECKED_BYTES && bytes > memProcessMost()) return nullptr;
    return complex ? sparseNewComplex(rows, cols) : sparseNewReal(rows, cols);
}

// Finalises and stores the result; a matrix nothing was stored into is moved to state 2 first.
int32_t finishSparse(const SparseCall& call, Built& b, uint32_t complexFlag) {
    // Such a matrix comes from spzeros, or from a dense matrix whose elements all lie within the
    // tolerance.
    if (sparseGetState(b.m) == SPARSE_STATE_NEW) sparseSetState(b.m, SPARSE_STATE_ASSEMBLING);
    SparseStatus st = sparseFinalize(b.m);
    // On failure the matrix still belongs to b, which frees it when the handler returns.
    if (st) return spFailStatus(call, st);
    // Storing releases the arguments, so a built-in must have read all it needs from their blocks
    // before it calls finishSparse.
    spStoreSparse(call, b.take(), complexFlag);
    return call.firstIndex();
}

// Shared by densetosp, which takes the tolerance as given, and densetospre, which multiplies it by
// a mean magnitude. An element is stored only if its magnitude is above the tolerance, so one
// equal to it is dropped.
int32_t denseToSparse(const SparseCall& call, bool relative) {
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    ValueCell* x = call.arg(1);
    double tol, first;
    // The number itself is not used: the call is here for its checks, which reject an unsuitable x
    // before the tolerance argument is read and released.
    if (int32_t e = spFirstNumber(x, &first)) return builtinFail(call, e);
    if (int32_t e = spTakeLaterValue(call, call.arg(2), true, &tol)) return builtinFail(call, e);
    if (int32_t e = spToMatrix(x)) return builtinFail(call, e);
    uint64_t rows = uint64_t(x->rows), cols = uint64_t(x->cols), n = rows * cols;
    bool complex = valIsComplex(x);
    const double* re = static_cast<const double*>(x->data);
    // The imaginary parts follow the n real ones in the same block.
    const double* im = complex ? re + n : nullptr;
    if (relative) { // mean magnitude of the nonzero real parts that are numbers
        double sum = 0.0;
        uint64_t count = 0;
        for (uint64_t k = 0; k < n; ++k)
            if (re[k] != 0.0 && !std::isnan(re[k])) sum += std::fabs(re[k]), ++count;
        // For the elements 4, -1, 0 and a tolerance of 0.5 the mean is 5 / 2 = 2.5 and the limit
        // 1.25, so only 4 is kept. If a real matrix has no such element, 0 / 0 makes the limit
        // NaN, which no magnitude exceeds, and just its NaN elements are kept.
        tol *= sum / double(count);
    }
    // A NaN or missing element is no zero: it is kept whatever the tolerance.
    const auto kept = [tol](double v) { return std::fabs(v) > tol || std::isnan(v); };
    Built b;
    // The orders come from a dense matrix that already exists, so the memory check of newOrdered
    // is not used.
    b.m = complex ? sparseNewComplex(rows, cols) : sparseNewReal(rows, cols);
    if (!b.m) return builtinFail(call, ERR_NOMEM);
    const uint64_t walked = valIsEmpty(x) ? 0 : rows; // the empty matrix's placeholder is no element
    for (uint64_t i = 0; i < walked; ++i)
        for (uint64_t j = 0; j < cols; ++j) {
            // Dense values lie in row order, while i and j go to the store zero-based, with no
            // spPosition.
            uint64_t k = i * cols + j;
            SparseStatus st = 0;
            if (complex) {
                // One part above the tolerance keeps the whole element, and the smaller part is
                // then stored unchanged.
                if (kept(re[k]) || kept(im[k])) st = sparseSetElementComplex(b.m, re[k], im[k], i, j);
            } else if (kept(re[k])) {
                st = sparseSetElement(b.m, re[k], i, j);
            }
            if (st) return spFailStatus(call, st);
        }
    // Passes all of x's flags; spStoreSparse takes only the complex one from them.
    return finishSparse(call, b, x->flags);
}

// Reads the order of the first argument (already checked) and of a later one.
int32_t readOrders(const SparseCall& call, SparseOrder* r, SparseOrder* c) {
    // The first argument is only read here and stays in its cell until the result is stored, while
    // a matrix given as the second is released at once. Where an order comes as a matrix, its
    // first element counts.
    double rv, cv;
    if (int32_t e = spFirstNumber(call.arg(1), &rv)) return e;
    if (int32_t e = spTakeLaterValue(call, call.arg(2), false, &cv)) return e;
    *r = spOrder(rv);
    *c = spOrder(cv);
    return 0;
}

bool isColumn(const ValueCell* m) { return m->cols == 1; }

} // namespace

int32_t intr_densetosp(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    return denseToSparse({builtinCallOf(ws, es, stack, freed, frame, top, 0, 2)}, false);
}

int32_t intr_densetospre(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return denseToSparse({builtinCallOf(ws, es, stack, freed, frame, top, 0, 2)}, true);
}

int32_t intr_packedtosp(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 3)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    SparseOrder r, c;
    if (int32_t e = readOrders(call, &r, &c)) return builtinFail(call, e);
    ValueCell* x = call.arg(3);
    if (int32_t e = spToMatrix(x)) return builtinFail(call, e);
    // Comes after the type check of x, so with several bad arguments the type error is the one
    // reported.
    if (!r.positive() || !c.positive()) return builtinFail(call, ERR_ARGUMENT_MUST_POSITIVE);
    // The width decides the kind: three columns are value, row and column; four are real part,
    // imaginary part, row and column. The complex flag of x itself is not consulted.
    if (x->cols != 3 && x->cols != 4) return builtinFail(call, ERR_ARGUMENT_WRONG_SIZE);
    bool complex = x->cols == 4;
    const double* d = static_cast<const double*>(x->data);
    Built b;
    b.m = newOrdered(r.value, c.value, complex);
    if (!b.m) return builtinFail(call, ERR_NOMEM);
    uint64_t w = uint64_t(x->cols);
    for (uint64_t i = 0; i < uint64_t(x->rows); ++i) {
        // Positions in the rows are one-based: the row 2.5, 1, 3 stores 2.5 at the zero-based
        // place (0, 2).
        const double* row = d + i * w;
        SparseStatus st = complex ? sparseSetElementComplex(b.m, row[0], row[1], spPosition(row[2]), spPosition(row[3]))
                                  : sparseSetElement(b.m, row[0], spPosition(row[1]), spPosition(row[2]));
        if (st) return spFailStatus(call, st);
    }
    return finishSparse(call, b, complex ? VF_COMPLEX : 0);
}

int32_t intr_spcreate(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 5)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    SparseOrder r, c;
    if (int32_t e = readOrders(call, &r, &c)) return builtinFail(call, e);
    ValueCell* v = call.arg(3);
    ValueCell* ri = call.arg(4);
    ValueCell* ci = call.arg(5);
    for (ValueCell* m : {v, ri, ci})
        if (int32_t e = spToMatrix(m)) return builtinFail(call, e);
    // Equal row counts let the single count n, taken from v, bound the reads of all three lists.
    if (ri->rows != v->rows || ci->rows != v->rows) return builtinFail(call, ERR_ROWS);
    if (!isColumn(v) || !isColumn(ri) || !isColumn(ci)) return builtinFail(call, ERR_NOT_COLUMN);
    if (!r.positive() || !c.positive()) return builtinFail(call, ERR_ARGUMENT_MUST_POSITIVE);
    bool complex = valIsComplex(v);
    uint64_t n = uint64_t(v->rows);
    const double* vd = static_cast<const double*>(v->data);
    const double* rd = static_cast<const double*>(ri->data);
    const double* cd = static_cast<const double*>(ci->data);
    Built b;
    b.m = newOrdered(r.value, c.value, complex);
    if (!b.m) return builtinFail(call, ERR_NOMEM);
    // The positions go in as they are, one-based, and SPARSE_BASE_ONE leaves the shift to the
    // library, so spPosition is not applied.
    SparseStatus st = complex ? sparseSetTripletsComplex(b.m, n, vd, rd, cd, SPARSE_BASE_ONE)
                              : sparseSetTriplets(b.m, n, vd, rd, cd, SPARSE_BASE_ONE);
    if (st) return spFailStatus(call, st);
    return finishSparse(call, b, complex ? VF_COMPLEX : 0);
}

int32_t intr_speye(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    double nv;
    if (int32_t e = spFirstNumber(call.arg(1), &nv)) return builtinFail(call, e);
    SparseOrder n = spOrder(nv);
    // Also turns away orders marked bad, since positive() covers both cases.
    if (!n.positive()) return builtinFail(call, ERR_ARGUMENT_MUST_POSITIVE);
    Built b;
    b.m = newOrdered(n.value, n.value, false);
    if (!b.m) return builtinFail(call, ERR_NOMEM);
    // The indices are already zero-based, so the diagonal is stored without conversion.
    for (uint64_t i = 0; i < n.value; ++i)
        if (SparseStatus st = sparseSetElement(b.m, 1.0, i, i)) return spFailStatus(call, st);
    return finishSparse(call, b, 0);
}

int32_t intr_spones(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 4)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    SparseOrder r, c;
    if (int32_t e = readOrders(call, &r, &c)) return builtinFail(call, e);
    ValueCell* ri = call.arg(3);
    ValueCell* ci = call.arg(4);
    for (ValueCell* m : {ri, ci})
        if (int32_t e = spToMatrix(m)) return builtinFail(call, e);
    // The loop below runs over the rows of ri and reads cd at the same index, so both lists must
    // be equally long.
    if (ci->rows != ri->rows) return builtinFail(call, ERR_ROWS);
    if (!isColumn(ri) || !isColumn(ci)) return builtinFail(call, ERR_NOT_COLUMN);
    if (!r.positive() || !c.positive()) return builtinFail(call, ERR_ARGUMENT_MUST_POSITIVE);
    const double* rd = static_cast<const double*>(ri->data);
    const double* cd = static_cast<const double*>(ci->data);
    Built b;
    b.m = newOrdered(r.value, c.value, false);
    if (!b.m) return builtinFail(call, ERR_NOMEM);
    // Each pair is converted on its own. A position of 0 or one that is no index turns into a huge
    // number instead of a nearby valid one.
    for (uint64_t k = 0; k < uint64_t(ri->rows); ++k)
        if (SparseStatus st = sparseSetElement(b.m, 1.0, spPosition(rd[k]), spPosition(cd[k])))
            return spFailStatus(call, st);
    return finishSparse(call, b, 0);
}

int32_t intr_spzeros(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 2)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    SparseOrder r, c;
    if (int32_t e = readOrders(call, &r, &c)) return builtinFail(call, e);
    // Looser than positive(): one order may be zero, but not both. Orders 0 and 5 pass this test,
    // 0 and 0 do not.
    if (r.bad || c.bad || (r.value == 0 && c.value == 0)) return builtinFail(call, ERR_ARGUMENT_MUST_POSITIVE);
    Built b;
    b.m = newOrdered(r.value, c.value, false);
    if (!b.m) return builtinFail(call, ERR_NOMEM);
    // Nothing is stored in between, so finishSparse has to move the state on before it finalises
    // the matrix.
    return finishSparse(call, b, 0);
}
