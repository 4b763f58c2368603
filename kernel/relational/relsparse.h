// Comparisons with a sparse operand: the routing entry that the dense handlers call for a sparse operand.
// Not the sparse library's element walks, which do the comparing.
#pragma once

#include <cstdint>

#include "base/errortable.h"
#include "relational/relfamily.h"

struct ValueCell;

enum RelSparseResult : int32_t { REL_SPARSE_TO_SCALAR, REL_SPARSE_TO_DENSE, REL_SPARSE_TO_SPARSE };
enum RelSparseArrangement : int32_t { REL_DENSE_SPARSE, REL_SPARSE_DENSE, REL_SPARSE_SPARSE };

// Compares a prepared pair (a scalar already made a 1x1 matrix): 0 with the result in the left cell, or an
// error number. An empty sparse placeholder on either side is refused with 567 before anything reads it.
int32_t relSparseCompare(RelRelation rel, RelSparseResult kind, RelSparseArrangement arr, ValueCell* left,
                         ValueCell* right);

// maxv (max true) or minv of a prepared pair with a sparse operand, as relSparseCompare: a dense result
// for a sparse and a dense operand, a sparse one for two sparse operands, complex when either is.
int32_t relSparseMaxMin(bool max, RelSparseArrangement arr, ValueCell* left, ValueCell* right);
