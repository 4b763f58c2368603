// Sparse data of value cells: freeing, copying, the complex form and the trap result of sparse built-ins.
// Not the sparse library: SparseMatrix objects are its own, and the object paths answer failure until it is linked.
#include <cstdlib>
#include <cstring>

#include "core/freedblocks.h"
#include "core/stackwhack.h"
#include "core/valuecell.h"
#include "engine/execstate.h"

namespace {

// Status that sparseFree gives a null matrix; the object paths give it while no library is linked in.
constexpr int32_t SPARSE_STATUS_NULL = 1;

// Trap flag bit of the run: errors of trapping built-ins become error-code values.
constexpr int32_t TRAP_ERRORS = 1;

bool isFlatBlock(const ValueCell* c) { return valIsEmpty(c); }

// Destroys a SparseMatrix object; without the library no object can be destroyed here.
int32_t sparseObjectFree(void* object) { return SPARSE_STATUS_NULL; }

struct StatusError {
    uint32_t status;
    int32_t error;
};

constexpr StatusError kStatusErrors[] = {
    {1, 567},   {2, 58},    {4, 521},   {7, 520},   {8, 568},   {9, 574},   {10, 569},
    {14, 568},  {15, 568},  {16, 570},  {17, 571},  {20, 117},  {21, 572},  {23, 573},
    {25, 30},   {41, 48},   {478, 580}, {479, 581}, {480, 582}, {481, 583}, {482, 584},
    {483, 585}, {484, 586}, {485, 590}, {486, 518},
};

} // namespace

int32_t sparseStatusToError(uint32_t status) {
    for (const StatusError& e : kStatusErrors)
        if (e.status == status) return e.error;
    return VAL_ERR_NOTSPARSE;
}

int32_t valFreeSparse(ValueCell* c) {
    if (!c->data) return 1;
    if (isFlatBlock(c)) {
        free(c->data);
        return 0;
    }
    return sparseObjectFree(c->data);
}

void valReleaseSparse(ValueCell* c) {
    if (!valOwnsBlock(c)) return;
    valFreeSparse(c);
    c->flags |= VF_OWNERSHIP;
}

int32_t sparseValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c) {
    if (!c->data || freedBlockSetContains(setVar, inUse, c->data)) return 1;
    if (isFlatBlock(c)) {
        freedBlockSetFreeOnce(ws, setVar, inUse, c->data);
        return 0;
    }
    // An object is recorded only once it has really been destroyed, so a failed destroy is never hidden.
    if (sparseObjectFree(c->data) != 0) return 1;
    freedBlockSetAdd(setVar, inUse, c->data);
    return 0;
}

int32_t valCopySparse(ValueCell* c) {
    if (!c->data) return 1;
    if (!isFlatBlock(c)) return 1; // a SparseMatrix object is copied by the sparse library
    void* copy = memDup(c->data, c->size * 8);
    if (!copy) return 1;
    c->data = copy;
    c->flags &= ~VF_OWNERSHIP;
    return 0;
}

int32_t sparseToComplex(SparseMatrix* real, SparseMatrix** out) {
    return VAL_ERR_NOTSPARSE; // needs the sparse library's coordinate export and import
}

int32_t sparseTrapResult(ExecState* exec, ValueCell* stack, FreedBlockSet** setVar, int32_t top, ValueCell* result,
                         int32_t code, int32_t err) {
    if (!(exec->trapFlags & TRAP_ERRORS)) return StackWhackError(exec->ws, stack, setVar, top, err);
    if (valOwnsBlock(result)) {
        if (valType(result) == VT_SPARSEMAT) {
            valFreeSparse(result);
        } else {
            free(result->data);
        }
        result->data = nullptr;
        result->flags |= VF_OWNERSHIP;
    }
    // The error-code result is itself a sparse matrix, which only the sparse library can make.
    return StackWhackError(exec->ws, stack, setVar, top, VAL_ERR_NOTSPARSE);
}
