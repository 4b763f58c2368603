// Routing of sparse operands of the comparisons.
// Not the sparse element walks: the library's comparison drivers are not part of this build yet.
#include "relational/relsparse.h"

#include "core/valuecell.h"

namespace {

// A sparse cell marked empty holds a flat placeholder block, not a SparseMatrix.
bool isSparsePlaceholder(const ValueCell* c) { return valType(c) == VT_SPARSEMAT && valIsEmpty(c); }

// 567 for a sparse operand that holds no SparseMatrix.
int32_t refuseUninitialised(const ValueCell* left, const ValueCell* right) {
    if (isSparsePlaceholder(left) || isSparsePlaceholder(right)) return REL_ERR_SPARSE_UNINIT;
    if ((valType(left) == VT_SPARSEMAT && !left->data) || (valType(right) == VT_SPARSEMAT && !right->data))
        return REL_ERR_SPARSE_UNINIT;
    return 0;
}

} // namespace

int32_t relSparseCompare(RelRelation rel, RelSparseResult kind, RelSparseArrangement arr, ValueCell* left,
                         ValueCell* right) {
    (void)rel;
    (void)kind;
    (void)arr;
    if (int32_t e = refuseUninitialised(left, right)) return e;
    // The sparse library has no comparison drivers yet: refuse rather than read the matrices densely.
    return REL_ERR_SPARSE_UNSUPPORTED;
}

int32_t relSparseMaxMin(bool max, RelSparseArrangement arr, ValueCell* left, ValueCell* right) {
    (void)max;
    (void)arr;
    if (int32_t e = refuseUninitialised(left, right)) return e;
    return REL_ERR_SPARSE_UNSUPPORTED;
}
