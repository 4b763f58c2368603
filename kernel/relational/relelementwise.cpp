// The six element-by-element comparison handlers (.==, ./=, .<=, .<, .>=, .>).
// Not their skeleton (relhandler.h) nor the rules (relrules.h).
#include "relational/relational.h"
#include "relational/relhandler.h"

// Each handler picks a family, which supplies the element rule and accepted operand types, and the
// dispatcher relMaskHandler calls for N-dimensional arrays.
int32_t op_doteq(Workspace* ws, ValueCell* l, ValueCell* r) { return relMaskHandler<RelFamEq>(ws, l, r, arrayDoteq); }
int32_t op_dotne(Workspace* ws, ValueCell* l, ValueCell* r) { return relMaskHandler<RelFamNe>(ws, l, r, arrayDotne); }
int32_t op_dotle(Workspace* ws, ValueCell* l, ValueCell* r) { return relMaskHandler<RelFamLe>(ws, l, r, arrayDotle); }
int32_t op_dotge(Workspace* ws, ValueCell* l, ValueCell* r) { return relMaskHandler<RelFamGe>(ws, l, r, arrayDotge); }

// arrayDotlt takes no workspace, so relNdNoWorkspace wraps it to fit the three-argument call made
// by the skeleton.
int32_t op_dotlt(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relMaskHandler<RelFamLt>(ws, l, r, relNdNoWorkspace<arrayDotlt>);
}
int32_t op_dotgt(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relMaskHandler<RelFamGt>(ws, l, r, relNdNoWorkspace<arrayDotgt>);
}
