// N-dimensional dispatchers of the twelve comparisons and the four element-wise logical operators.
// Not the engine they share (relndops.h); each one binds one family to it.
#include "relational/relational.h"
#include "relational/relfamily.h"
#include "relational/relndops.h"

// Each dispatcher ties one operator family to a shared template and returns its status unchanged.
// The dot forms pass relNdElementwise a RelMaskOp, while the others name the family to relNdAll.
// The two-operand handlers call them once an operand turns out to be an N-dimensional array.
int32_t arrayDoteq(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamEq>{ws});
}
int32_t arrayDotne(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamNe>{ws});
}
int32_t arrayDotle(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamLe>{ws});
}
int32_t arrayDotge(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamGe>{ws});
}
// A null workspace works here because the strict orderings build their rule without reading a
// setting; Eq, Ne, Le and Ge read one through the pointer and need a real workspace.
int32_t arrayDotlt(ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamLt>{nullptr});
}
int32_t arrayDotgt(ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamGt>{nullptr});
}

int32_t arrayEq(Workspace* ws, ValueCell* l, ValueCell* r) { return relNdAll<RelFamEq>(ws, l, r); }
int32_t arrayNe(Workspace* ws, ValueCell* l, ValueCell* r) { return relNdAll<RelFamNe>(ws, l, r); }
int32_t arrayLe(Workspace* ws, ValueCell* l, ValueCell* r) { return relNdAll<RelFamLe>(ws, l, r); }
int32_t arrayGe(Workspace* ws, ValueCell* l, ValueCell* r) { return relNdAll<RelFamGe>(ws, l, r); }
int32_t arrayLt(ValueCell* l, ValueCell* r) { return relNdAll<RelFamLt>(nullptr, l, r); }
int32_t arrayGt(ValueCell* l, ValueCell* r) { return relNdAll<RelFamGt>(nullptr, l, r); }

// The logical rules read no setting either, so the workspace is null; the handlers reach this
// shorter signature through relNdNoWorkspace.
int32_t arrayDotand(ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamAnd>{nullptr});
}
int32_t arrayDotor(ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamOr>{nullptr});
}
int32_t arrayDotxor(ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamXor>{nullptr});
}
int32_t arrayDoteqv(ValueCell* l, ValueCell* r) {
    return relNdElementwise(l, r, RelMaskOp<RelFamEqv>{nullptr});
}
