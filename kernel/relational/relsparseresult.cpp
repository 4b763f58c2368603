// The sparse-result comparisons .speq, .spne, .splt, .sple, .spgt and .spge: operand routing into the sparse
// kernels. Not the kernels (relsparse.cpp); these operators take no dense-only or text path at all.
#include "base/errortable.h"
#include "values/valuecell.h"
#include "relational/relational.h"
#include "relational/relcells.h"
#include "relational/relsparse.h"

namespace {

// Accepts a pair only when at least one side is sparse and the other is a scalar, a dense matrix
// or sparse; every other pair is a type mismatch.
template <RelRelation Rel>
int32_t relSparseResultHandler(ValueCell* l, ValueCell* r) {
    const uint32_t lt = valType(l), rt = valType(r);
    if (lt == VT_SCALAR) {
        // The right type is tested before the conversion, so a mismatch leaves the left scalar as
        // it was.
        if (rt != VT_SPARSEMAT) return ERR_TYPE_MISMATCH;
        if (valScalarToMatrix(l)) return ERR_NOMEM;
        return relSparseCompare(Rel, REL_SPARSE_TO_SPARSE, REL_DENSE_SPARSE, l, r);
    }
    // A left scalar has already returned, so this flag is tested only for the other left types,
    // before their type is looked at.
    if (l->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (lt == VT_MAT) {
        if (rt != VT_SPARSEMAT) return ERR_TYPE_MISMATCH;
        return relSparseCompare(Rel, REL_SPARSE_TO_SPARSE, REL_DENSE_SPARSE, l, r);
    }
    if (lt != VT_SPARSEMAT) return ERR_TYPE_MISMATCH;
    switch (rt) {
    case VT_SCALAR:
        // The kernel reads a dense operand through its data pointer, so the scalar first becomes a
        // 1x1 matrix and then shares the matrix case.
        if (valScalarToMatrix(r)) return ERR_NOMEM;
        [[fallthrough]];
    case VT_MAT: return relSparseCompare(Rel, REL_SPARSE_TO_SPARSE, REL_SPARSE_DENSE, l, r);
    case VT_SPARSEMAT: return relSparseCompare(Rel, REL_SPARSE_TO_SPARSE, REL_SPARSE_SPARSE, l, r);
    default: return ERR_TYPE_MISMATCH;
    }
}

} // namespace

// The template argument selects the relation's row in the kernel tables; the routing is the same
// for all six.
int32_t op_dotspeq(ValueCell* left, ValueCell* right) { return relSparseResultHandler<REL_EQ>(left, right); }
int32_t op_dotspne(ValueCell* left, ValueCell* right) { return relSparseResultHandler<REL_NE>(left, right); }
int32_t op_dotsplt(ValueCell* left, ValueCell* right) { return relSparseResultHandler<REL_LT>(left, right); }
int32_t op_dotsple(ValueCell* left, ValueCell* right) { return relSparseResultHandler<REL_LE>(left, right); }
int32_t op_dotspgt(ValueCell* left, ValueCell* right) { return relSparseResultHandler<REL_GT>(left, right); }
int32_t op_dotspge(ValueCell* left, ValueCell* right) { return relSparseResultHandler<REL_GE>(left, right); }
