// The four element-wise logical handlers (.and, .or, .xor, .eqv): truth tables over paired elements.
// Not the scalar logical operators (rellogical.cpp), which accept single values only.
#include "relational/relational.h"
#include "relational/relhandler.h"

int32_t op_dotand(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relMaskHandler<RelFamAnd>(ws, l, r, relNdNoWorkspace<arrayDotand>);
}
int32_t op_dotor(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relMaskHandler<RelFamOr>(ws, l, r, relNdNoWorkspace<arrayDotor>);
}
int32_t op_dotxor(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relMaskHandler<RelFamXor>(ws, l, r, relNdNoWorkspace<arrayDotxor>);
}
int32_t op_doteqv(Workspace* ws, ValueCell* l, ValueCell* r) {
    return relMaskHandler<RelFamEqv>(ws, l, r, relNdNoWorkspace<arrayDoteqv>);
}
