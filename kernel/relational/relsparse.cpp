// The kernels of the comparisons and of maxv/minv with a sparse operand: shape check, result storage, a
// common number kind for both operands, the library's element-wise wrapper, then the cells' release and the
// result in the left cell. Not the element walks: the sparse library does those.
#include "relational/relsparse.h"

#include <cstdlib>
#include <new>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "relational/relcells.h"
#include "sparselib/sparseelemops.h"

namespace {

// A sparse cell marked empty holds a flat placeholder block, not a SparseMatrix.
bool isSparsePlaceholder(const ValueCell* c) { return valType(c) == VT_SPARSEMAT && valIsEmpty(c); }

// 567 for a sparse operand that holds no SparseMatrix.
int32_t refuseUninitialised(const ValueCell* left, const ValueCell* right) {
    // Both tests must come before a RelSparseOperand is built, because its constructor reads rows
    // and cols straight through the cell's data pointer.
    if (isSparsePlaceholder(left) || isSparsePlaceholder(right)) return ERR_SPARSE_MATRIX_UNINITIALIZED;
    // A sparse cell can also lack its matrix without being marked empty, so the null pointer is
    // tested separately and gives the same error.
    if ((valType(left) == VT_SPARSEMAT && !left->data) || (valType(right) == VT_SPARSEMAT && !right->data))
        return ERR_SPARSE_MATRIX_UNINITIALIZED;
    return 0;
}

// The library's wrappers of one relation, by result kind and arrangement; real and complex.
struct RelSparseOps {
    // The suffix gives the operand order: DS takes dense values with their rows and cols and then
    // a sparse matrix, SD the reverse, SS two sparse matrices. The all group writes one double,
    // the dense group fills a block the caller allocated, and the sparse group fills a matrix the
    // caller created.
    SparseStatus (*allDS)(const double*, uint64_t, uint64_t, SparseMatrix*, double*);
    SparseStatus (*allSD)(SparseMatrix*, const double*, uint64_t, uint64_t, double*);
    SparseStatus (*allSS)(SparseMatrix*, SparseMatrix*, double*);
    SparseStatus (*denseDS)(const double*, uint64_t, uint64_t, SparseMatrix*, double*);
    SparseStatus (*denseSD)(SparseMatrix*, const double*, uint64_t, uint64_t, double*);
    SparseStatus (*denseSS)(SparseMatrix*, SparseMatrix*, double*);
    SparseStatus (*sparseDS)(const double*, uint64_t, uint64_t, SparseMatrix*, SparseMatrix*);
    SparseStatus (*sparseSD)(SparseMatrix*, const double*, uint64_t, uint64_t, SparseMatrix*);
    SparseStatus (*sparseSS)(SparseMatrix*, SparseMatrix*, SparseMatrix*);
};
// A dense operand passes its real and imaginary parts as two pointers. The SS members have the
// same types as in the real struct, so the compiler would not notice a real wrapper placed here.
struct RelSparseOpsComplex {
    SparseStatus (*allDS)(const double*, const double*, uint64_t, uint64_t, SparseMatrix*, double*);
    SparseStatus (*allSD)(SparseMatrix*, const double*, const double*, uint64_t, uint64_t, double*);
    SparseStatus (*allSS)(SparseMatrix*, SparseMatrix*, double*);
    SparseStatus (*denseDS)(const double*, const double*, uint64_t, uint64_t, SparseMatrix*, double*);
    SparseStatus (*denseSD)(SparseMatrix*, const double*, const double*, uint64_t, uint64_t, double*);
    SparseStatus (*denseSS)(SparseMatrix*, SparseMatrix*, double*);
    SparseStatus (*sparseDS)(const double*, const double*, uint64_t, uint64_t, SparseMatrix*, SparseMatrix*);
    SparseStatus (*sparseSD)(SparseMatrix*, const double*, const double*, uint64_t, uint64_t, SparseMatrix*);
    SparseStatus (*sparseSS)(SparseMatrix*, SparseMatrix*, SparseMatrix*);
};

// The braces initialise by position, so this order must match the members of RelSparseOps. allDS
// and denseDS share one type, as do allSS and denseSS, so swapping them would still compile and
// write the wrong kind of result.
#define REL_SPARSE_OPS(Op)                                                                                    \
    {sparse##Op##AllDS,   sparse##Op##AllSD,   sparse##Op##AllSS,   sparse##Op##DenseDS, sparse##Op##DenseSD, \
     sparse##Op##DenseSS, sparse##Op##SparseDS, sparse##Op##SparseSD, sparse##Op##SparseSS}
#define REL_SPARSE_OPS_COMPLEX(Op)                                                                            \
    {sparse##Op##AllDSComplex,    sparse##Op##AllSDComplex,    sparse##Op##AllSSComplex,                     \
     sparse##Op##DenseDSComplex,  sparse##Op##DenseSDComplex,  sparse##Op##DenseSSComplex,                   \
     sparse##Op##SparseDSComplex, sparse##Op##SparseSDComplex, sparse##Op##SparseSSComplex}

// Indexed by RelRelation.
constexpr RelSparseOps kRealOps[] = {REL_SPARSE_OPS(Eq), REL_SPARSE_OPS(Ne), REL_SPARSE_OPS(Lt),
                                     REL_SPARSE_OPS(Le), REL_SPARSE_OPS(Gt), REL_SPARSE_OPS(Ge)};
// The rows must stay in the same order as kRealOps, since relSparseCompare indexes both tables
// with the same rel.
constexpr RelSparseOpsComplex kComplexOps[] = {REL_SPARSE_OPS_COMPLEX(Eq), REL_SPARSE_OPS_COMPLEX(Ne),
                                               REL_SPARSE_OPS_COMPLEX(Lt), REL_SPARSE_OPS_COMPLEX(Le),
                                               REL_SPARSE_OPS_COMPLEX(Gt), REL_SPARSE_OPS_COMPLEX(Ge)};

// One operand as the library takes it; a real operand meeting a complex one gets zero imaginary parts
// (a zero block) or a complex copy, both released by the destructor.
struct RelSparseOperand {
    // cell, m, re and, for a complex dense operand, im are borrowed from the value cell. Only
    // zeros and copy belong to this object.
    ValueCell* cell = nullptr;
    SparseMatrix* m = nullptr;
    const double* re = nullptr;
    const double* im = nullptr;
    uint64_t rows = 0, cols = 0;
    double* zeros = nullptr;
    SparseMatrix* copy = nullptr;

    // Exactly one of two forms is set up: m for a sparse cell, or re with an optional im for any
    // other. The cell must already hold a matrix, because a non-sparse cell's data is read as an
    // array of doubles.
    explicit RelSparseOperand(ValueCell* c) : cell(c) {
        if (valType(c) == VT_SPARSEMAT) {
            m = static_cast<SparseMatrix*>(c->data);
            rows = m->rows, cols = m->cols;
        } else {
            re = static_cast<const double*>(c->data);
            // A negative count becomes 0 here; cast directly to uint64_t it would turn into a huge
            // size.
            rows = c->rows > 0 ? uint64_t(c->rows) : 0;
            cols = c->cols > 0 ? uint64_t(c->cols) : 0;
            // A complex dense block stores all real parts first and then all imaginary parts: for
            // 2x3, re covers doubles 0 to 5 and im starts at double 6.
            if (valIsComplex(c)) im = re + rows * cols;
        }
    }
    ~RelSparseOperand() {
        free(zeros);
        sparseFree(copy);
    }
    // A copied object would release zeros and copy a second time in its destructor.
    RelSparseOperand(const RelSparseOperand&) = delete;
    RelSparseOperand& operator=(const RelSparseOperand&) = delete;

    bool sparse() const { return m != nullptr; }
    // Gives a real operand its imaginary part: 0, or an error number.
    int32_t makeComplex() {
        // A complex operand already has its imaginary part, from the constructor if dense or
        // inside m if sparse, so calling this on both operands changes only the real one.
        if (valIsComplex(cell)) return 0;
        if (sparse()) {
            if (int32_t e = sparseToComplex(m, &copy)) return e;
            // Only m moves to the copy. The cell keeps its own matrix, which relReleaseOperands
            // releases later, while the destructor releases the copy.
            m = copy;
            return 0;
        }
        const uint64_t n = rows * cols;
        // An empty operand still asks for one double, because calloc may return null for a size of
        // 0 and that would be taken for lack of memory.
        zeros = static_cast<double*>(calloc(n ? n : 1, sizeof(double)));
        if (!zeros) return ERR_NOMEM;
        im = zeros;
        return 0;
    }
};

// Broadcast shape of the two operands; false when they do not conform.
bool relSparseShape(const RelSparseOperand& a, const RelSparseOperand& b, uint64_t* R, uint64_t* C) {
    // Each dimension must be equal or be 1 on one side. A 1x4 against a 3x1 gives 3x4; 2 rows
    // against 3 are refused. A 0 passes against 0 or 1 and the result then has 0 in that
    // dimension.
    auto fits = [](uint64_t x, uint64_t y) { return x == y || x == 1 || y == 1; };
    if (!fits(a.rows, b.rows) || !fits(a.cols, b.cols)) return false;
    *R = a.rows == 1 ? b.rows : a.rows;
    *C = a.cols == 1 ? b.cols : a.cols;
    return true;
}

// A dense result block of n doubles, or null when the count cannot be allocated.
double* relDenseBlock(uint64_t R, uint64_t C, uint64_t parts) {
    // Dividing instead of multiplying keeps the test itself from overflowing. With 64-bit sizes, R
    // = C = 2^32 would wrap R * C to 0 and yield a one-double block; here the limit for R is 2^29
    // - 1, so it is refused. The test on C avoids division by zero.
    if (C && R > SIZE_MAX / sizeof(double) / parts / C) return nullptr;
    const uint64_t n = R * C * parts;
    // A result without elements still gets one double, since the callers read a null block as out
    // of memory.
    return static_cast<double*>(valBlockAlloc((n ? n : 1) * sizeof(double)));
}

// Releases both operands' data after success (not data the cells do not own, nor the same block twice).
void relReleaseOperands(ValueCell* l, ValueCell* r) {
    // When both cells point at one block, the left pass deals with it and the loop stops before
    // the right.
    const bool shared = l->data && l->data == r->data;
    for (ValueCell* c : {l, r}) {
        if (c == r && shared) break;
        if (!valOwnsBlock(c) || valType(c) == VT_SCALAR || !c->data) continue;
        // A sparse matrix is released through its own routine; a flat block goes to free.
        if (valType(c) == VT_SPARSEMAT) valFreeSparse(c);
        else free(c->data);
    }
}

// The left cell takes a sparse result; a dense left operand becomes exactly a sparse value.
void relTakeSparse(ValueCell* l, bool leftWasSparse, SparseMatrix* m, uint64_t R, uint64_t C, bool complex) {
    // A left cell that was sparse keeps its other flag bits and loses only the complex and
    // ownership bits of the old operand. Any other left cell has its flags replaced outright, so
    // no dense flag survives.
    if (leftWasSparse) l->flags &= ~(VF_COMPLEX | VF_OWNERSHIP);
    else l->flags = VT_SPARSEMAT;
    if (complex) l->flags |= VF_COMPLEX;
    l->data = m;
    // The size of a sparse cell is this constant, whatever R, C or the number of stored elements.
    l->size = SPARSE_MATRIX_WORDS;
    l->rows = int64_t(R);
    l->cols = int64_t(C);
}

void relTakeDense(ValueCell* l, double* block, uint64_t R, uint64_t C, bool complex) {
    // Assigning the flags whole drops whatever described the former left operand, including a
    // sparse type.
    l->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    l->data = block;
    // The size counts doubles, not elements: a 2x3 result has size 6 when real and 12 when
    // complex.
    l->size = R * C * (complex ? 2 : 1);
    l->rows = int64_t(R);
    l->cols = int64_t(C);
}

int32_t relStatusError(SparseStatus st) { return sparseStatusToError(uint32_t(st)); }

} // namespace

// arr must agree with the types of the cells: it decides whether a.re or a.m is handed to the
// library, and the one that does not apply is null. The operands are released only after the
// kernel has succeeded.
int32_t relSparseCompare(RelRelation rel, RelSparseResult kind, RelSparseArrangement arr, ValueCell* left,
                         ValueCell* right) {
    if (int32_t e = refuseUninitialised(left, right)) return e;
    try {
        RelSparseOperand a(left), b(right);
        uint64_t R = 0, C = 0;
        if (!relSparseShape(a, b, &R, &C)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        double all = 1.0;
        double* block = nullptr;
        SparseMatrix* result = nullptr;
        // At most one of block and result is allocated, and none for a scalar result, which goes
        // into all. Both are real even for complex operands, because a comparison yields 1 or 0.
        if (kind == REL_SPARSE_TO_DENSE && !(block = relDenseBlock(R, C, 1))) return ERR_NOMEM;
        if (kind == REL_SPARSE_TO_SPARSE && !(result = sparseNewReal(R, C))) return ERR_NOMEM;
        // For error returns once the result storage exists; the cells have not taken it yet, so it
        // must be released here.
        auto fail = [&](int32_t e) {
            free(block);
            sparseFree(result);
            return e;
        };
        SparseStatus st = 0;
        if (!valIsComplex(left) && !valIsComplex(right)) {
            const RelSparseOps& ops = kRealOps[rel];
            switch (arr) {
            case REL_DENSE_SPARSE:
                st = kind == REL_SPARSE_TO_SCALAR  ? ops.allDS(a.re, a.rows, a.cols, b.m, &all)
                     : kind == REL_SPARSE_TO_DENSE ? ops.denseDS(a.re, a.rows, a.cols, b.m, block)
                                                   : ops.sparseDS(a.re, a.rows, a.cols, b.m, result);
                break;
            case REL_SPARSE_DENSE:
                st = kind == REL_SPARSE_TO_SCALAR  ? ops.allSD(a.m, b.re, b.rows, b.cols, &all)
                     : kind == REL_SPARSE_TO_DENSE ? ops.denseSD(a.m, b.re, b.rows, b.cols, block)
                                                   : ops.sparseSD(a.m, b.re, b.rows, b.cols, result);
                break;
            default:
                st = kind == REL_SPARSE_TO_SCALAR  ? ops.allSS(a.m, b.m, &all)
                     : kind == REL_SPARSE_TO_DENSE ? ops.denseSS(a.m, b.m, block)
                                                   : ops.sparseSS(a.m, b.m, result);
                break;
            }
        } else {
            // One complex operand is enough to come here, and the other is then widened to match.
            // The result storage already exists, so a failure leaves through fail.
            if (int32_t e = a.makeComplex()) return fail(e);
            if (int32_t e = b.makeComplex()) return fail(e);
            const RelSparseOpsComplex& ops = kComplexOps[rel];
            switch (arr) {
            case REL_DENSE_SPARSE:
                st = kind == REL_SPARSE_TO_SCALAR  ? ops.allDS(a.re, a.im, a.rows, a.cols, b.m, &all)
                     : kind == REL_SPARSE_TO_DENSE ? ops.denseDS(a.re, a.im, a.rows, a.cols, b.m, block)
                                                   : ops.sparseDS(a.re, a.im, a.rows, a.cols, b.m, result);
                break;
            case REL_SPARSE_DENSE:
                st = kind == REL_SPARSE_TO_SCALAR  ? ops.allSD(a.m, b.re, b.im, b.rows, b.cols, &all)
                     : kind == REL_SPARSE_TO_DENSE ? ops.denseSD(a.m, b.re, b.im, b.rows, b.cols, block)
                                                   : ops.sparseSD(a.m, b.re, b.im, b.rows, b.cols, result);
                break;
            default:
                st = kind == REL_SPARSE_TO_SCALAR  ? ops.allSS(a.m, b.m, &all)
                     : kind == REL_SPARSE_TO_DENSE ? ops.denseSS(a.m, b.m, block)
                                                   : ops.sparseSS(a.m, b.m, result);
                break;
            }
        }
        // Only a sparse result needs finalizing, and only after the kernel reports 0; an error
        // from this step is handled like one from the kernel.
        if (st == 0 && result) st = sparseFinalize(result);
        if (st) return fail(relStatusError(st));
        // Read this before the left cell is released and overwritten, as relTakeSparse needs the
        // former type.
        const bool leftWasSparse = valType(left) == VT_SPARSEMAT;
        // The error returns above all come before this release, so they leave the operands' data
        // in the cells. Afterwards a and b hold stale pointers, but their destructors touch only
        // zeros and copy.
        relReleaseOperands(left, right);
        switch (kind) {
        case REL_SPARSE_TO_SCALAR: relSetScalarResult(left, all); break;
        case REL_SPARSE_TO_DENSE: relTakeDense(left, block, R, C, false); break;
        default: relTakeSparse(left, leftWasSparse, result, R, C, false); break;
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}

// Follows the steps of relSparseCompare, except that arr alone fixes the result kind and the
// result carries values, so it is complex when either operand is.
int32_t relSparseMaxMin(bool max, RelSparseArrangement arr, ValueCell* left, ValueCell* right) {
    if (int32_t e = refuseUninitialised(left, right)) return e;
    try {
        RelSparseOperand a(left), b(right);
        uint64_t R = 0, C = 0;
        if (!relSparseShape(a, b, &R, &C)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        const bool complex = valIsComplex(left) || valIsComplex(right);
        const bool sparseOut = arr == REL_SPARSE_SPARSE;
        double* block = nullptr;
        SparseMatrix* result = nullptr;
        if (sparseOut) result = complex ? sparseNewComplex(R, C) : sparseNewReal(R, C);
        else block = relDenseBlock(R, C, complex ? 2 : 1);
        if (!block && !result) return ERR_NOMEM;
        auto fail = [&](int32_t e) {
            free(block);
            sparseFree(result);
            return e;
        };
        SparseStatus st = 0;
        if (!complex) {
            switch (arr) {
            case REL_DENSE_SPARSE:
                st = (max ? sparseMaxDenseDS : sparseMinDenseDS)(a.re, a.rows, a.cols, b.m, block);
                break;
            case REL_SPARSE_DENSE:
                st = (max ? sparseMaxDenseSD : sparseMinDenseSD)(a.m, b.re, b.rows, b.cols, block);
                break;
            default: st = (max ? sparseMaxSparseSS : sparseMinSparseSS)(a.m, b.m, result); break;
            }
        } else {
            if (int32_t e = a.makeComplex()) return fail(e);
            if (int32_t e = b.makeComplex()) return fail(e);
            // The imaginary parts fill the second half of the block, the layout relTakeDense
            // records. Two sparse operands have no block, so there is no half to point to.
            double* im = block ? block + R * C : nullptr;
            switch (arr) {
            case REL_DENSE_SPARSE:
                st = (max ? sparseMaxDenseDSComplex : sparseMinDenseDSComplex)(a.re, a.im, a.rows, a.cols, b.m,
                                                                               block, im);
                break;
            case REL_SPARSE_DENSE:
                st = (max ? sparseMaxDenseSDComplex : sparseMinDenseSDComplex)(a.m, b.re, b.im, b.rows, b.cols,
                                                                               block, im);
                break;
            default: st = (max ? sparseMaxSparseSSComplex : sparseMinSparseSSComplex)(a.m, b.m, result); break;
            }
        }
        if (st == 0 && result) st = sparseFinalize(result);
        if (st) return fail(relStatusError(st));
        relReleaseOperands(left, right);
        // A sparse result arises only from two sparse operands, so the left cell was sparse and
        // true can be passed directly.
        if (sparseOut) relTakeSparse(left, true, result, R, C, complex);
        else relTakeDense(left, block, R, C, complex);
        return 0;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
}
