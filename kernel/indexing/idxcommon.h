// Shared pieces of the indexing and concatenation handlers: error numbers, the stack base, the
// variable behind an indexed reference and the index-list builders. Not a handler itself.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/indexlist.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"

struct Workspace;
struct ExecState;

inline int32_t idxExit(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Index of the first cell below the operands of the current frame.
inline int32_t idxBase(const CallFrame* frame) { return frame->top; }

inline bool idxIsRefCell(const ValueCell* c) { return (c->flags & VF_INDEXED) != 0; }
inline bool idxIsTarget(const ValueCell* c) { return (c->flags & VF_REFERENCE) != 0; }

// A double as an index: truncated toward zero; a value outside the signed 64-bit range (a missing
// value, NaN, an infinity) counts as -1.
inline int64_t idxTruncate(double d) {
    if (!(d > -9223372036854775808.0 && d < 9223372036854775808.0)) return -1;
    return int64_t(d);
}

inline void* idxAllocWords(uint64_t words) {
    if (words == 0 || words > (uint64_t(1) << 56)) return nullptr;
    return valBlockAlloc(size_t(words) * 8);
}

// The variable that an indexed reference names, or null for a reference of an unknown kind or a
// location outside the value table or the stack.
ValueCell* idxLocateVariable(Workspace* ws, ValueCell* stack, const CallFrame* frame, const ValueCell* ref);

// The single value of a scalar or 1x1 matrix (real part); false for anything else.
bool idxSingleValue(const ValueCell* c, double* out);

// Replaces the cell's data by an owned index-list block of the given words (size = words).
void idxAttachList(Workspace* ws, ValueCell* c, int64_t* block, int64_t words);

// The index operand rule: a scalar or 1x1 matrix (0 all, >= 1 single, else 58), a matrix of
// several elements (a plain list, every element >= 1, else 58), an index list (unchanged);
// anything else 165. 30 when the block cannot be had. The cell becomes the list.
int32_t idxOperandToList(Workspace* ws, ValueCell* c);

// Builders of one-sublist lists into a fresh block (null when out of memory).
int64_t* idxNewSingle(int64_t i);
int64_t* idxNewAll();
int64_t* idxNewPair(int64_t a, int64_t b);
int64_t* idxNewRange(int64_t a, int64_t b); // a != b

// The last sublist of a list.
int64_t* idxLastSublist(int64_t* list);

// The row and column sublists of list l (one sublist indexes a vector; sublists beyond the second are
// not read) against an r x k value; "all" sublists come back null. 0, ERR_INDEXING_MATRIX_AS_VECTOR or ERR_INDEX_RANGE.
int32_t idxRowColSublists(const int64_t* l, int64_t r, int64_t k, const int64_t** rowSub, const int64_t** colSub);
// The selection of sub over extent as 0-based positions; a null sub selects every position.
void idxPositions(const int64_t* sub, int64_t extent, std::vector<int64_t>& out);

// The variable's whole value as a view: a copy of its cell that never owns the block.
inline void idxShareWhole(ValueCell* result, const ValueCell* var) {
    *result = *var;
    result->flags &= ~(VF_INDEXED | VF_REFERENCE);
    if (valOwnsBlock(result)) result->flags |= VF_STATIC;
}

// The result becomes an owned 1x1 complex matrix; 0 or 30.
int32_t idxSetComplexElement(ValueCell* result, double re, double im);

// Sparse submatrix of the source: one-based lists (null: the whole extent), finalised, the complex
// bit following the source. 0 or an interpreter error (30, or a mapped library status).
struct SparseMatrix;
int32_t idxSparseSelect(const ValueCell* src, const uint64_t* rows, uint64_t nRows, const uint64_t* cols,
                        uint64_t nCols, SparseMatrix** out);
// Makes the result cell an owned sparse value over m.
void idxSetSparseResult(ValueCell* result, SparseMatrix* m, bool complex);
