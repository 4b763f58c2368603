// The six scalar-result comparison handlers (==, /=, <=, <, >=, >): 1 when every broadcast pair holds.
// Not their skeleton (relhandler.h) nor the rules (relrules.h).
#include "relational/relational.h"
#include "relational/relhandler.h"

int32_t op_eq(Workspace* ws, ValueCell* l, ValueCell* r) { return relAllHandler<RelFamEq>(ws, l, r, arrayEq); }
int32_t op_ne(Workspace* ws, ValueCell* l, ValueCell* r) { return relAllHandler<RelFamNe>(ws, l, r, arrayNe); }
int32_t op_le(Workspace* ws, ValueCell* l, ValueCell* r) { return relAllHandler<RelFamLe>(ws, l, r, arrayLe); }
int32_t op_ge(Workspace* ws, ValueCell* l, ValueCell* r) { return relAllHandler<RelFamGe>(ws, l, r, arrayGe); }

int32_t op_lt(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relAllHandler<RelFamLt>(ws, l, r, relNdNoWorkspace<arrayLt>);
}
int32_t op_gt(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relAllHandler<RelFamGt>(ws, l, r, relNdNoWorkspace<arrayGt>);
}
