// Sparse data of value cells: freeing, copying, the complex form and the trap result of sparse built-ins.
// Not the sparse library: SparseMatrix objects are its own; this file only frees, copies and converts them.
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "values/freedblocks.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "values/valuekinds.h"
#include "state/execstate.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparseiter.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparsetriplets.h"

namespace {

// Trap flag bit of the run: errors of trapping built-ins become error-code values.

bool isFlatBlock(const ValueCell* c) { return valIsEmpty(c); }

int32_t sparseObjectFree(void* object) { return sparseFree(static_cast<SparseMatrix*>(object)); }

// Copies n words into a new block, or null; n = 0 gives null without failing.
template <class T>
bool dupWords(T** to, const T* from, uint64_t n) {
    *to = nullptr;
    if (n == 0 || !from) return true;
    *to = static_cast<T*>(memDup(from, n * sizeof(T)));
    return *to != nullptr;
}

// A private copy of a vector; its capacity is its count, so the copy never claims slots it lacks.
void* copyVector(const void* src, bool complex) {
    if (complex) {
        auto* v = static_cast<const SparseComplexVector*>(src);
        SparseComplexVector* c = sparseVectorNewComplex(v->length, v->count);
        if (!c) return nullptr;
        if (v->count) {
            memcpy(c->re, v->re, v->count * sizeof(double));
            memcpy(c->im, v->im, v->count * sizeof(double));
            memcpy(c->indices, v->indices, v->count * sizeof(uint64_t));
        }
        c->count = v->count;
        return c;
    }
    auto* v = static_cast<const SparseRealVector*>(src);
    SparseRealVector* c = sparseVectorNew(v->length, v->count);
    if (!c) return nullptr;
    if (v->count) {
        memcpy(c->values, v->values, v->count * sizeof(double));
        memcpy(c->indices, v->indices, v->count * sizeof(uint64_t));
    }
    c->count = v->count;
    return c;
}

// Deep copy of a SparseMatrix; null when memory runs out (nothing stays allocated).
SparseMatrix* copyMatrix(const SparseMatrix* m) {
    auto* c = static_cast<SparseMatrix*>(calloc(1, sizeof(SparseMatrix)));
    if (!c) return nullptr;
    *c = *m;
    c->vectors = nullptr;
    c->diag = nullptr;
    c->rowIndexBuffer = c->colIndexBuffer = nullptr;
    bool complex = sparseIsComplex(m);
    bool ok = dupWords(&c->diag, m->diag, m->diag ? m->diagLen * sparseDiagParts(m) : 0) &&
              dupWords(&c->rowIndexBuffer, m->rowIndexBuffer, m->rowIndexBuffer ? m->rows + 1 : 0) &&
              dupWords(&c->colIndexBuffer, m->colIndexBuffer, m->colIndexBuffer ? m->cols + 1 : 0);
    if (ok && m->vectors) { // a matrix of zero rows or columns has no set, and is copied without one
        const SparseVectorSet* s = m->vectors;
        auto* set = static_cast<SparseVectorSet*>(calloc(1, sizeof(SparseVectorSet)));
        ok = set != nullptr;
        if (ok) {
            *set = *s;
            set->vectors = static_cast<void**>(calloc(s->count ? s->count : 1, sizeof(void*)));
            c->vectors = set;
            if (!set->vectors) {
                set->count = 0;
                ok = false;
            }
        }
        for (uint64_t i = 0; ok && i < s->count; ++i) ok = (set->vectors[i] = copyVector(s->vectors[i], complex)) != nullptr;
    }
    if (!ok) {
        sparseFree(c);
        return nullptr;
    }
    return c;
}

struct StatusError {
    uint32_t status;
    int32_t error;
};

constexpr StatusError kStatusErrors[] = {
    {1, 567},   {2, 58},    {4, 521},   {7, 520},   {8, 568},   {9, 574},   {10, 569},
    {14, 568},  {15, 568},  {16, 570},  {17, 571},  {20, 117},  {21, 572},  {23, 573},
    {25, 30},   {41, 48},   {478, 580}, {479, 581}, {480, 582}, {481, 583}, {482, 584},
    {483, 585}, {484, 586}, {485, 590}, {486, 518}, {uint32_t(SPARSE_ITER_STOPPED), ERR_USER_INTERRUPT},
};

} // namespace

int32_t sparseStatusToError(uint32_t status) {
    for (const StatusError& e : kStatusErrors)
        if (e.status == status) return e.error;
    return ERR_UNABLE_CREATE_SPARSE_MATRIX;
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

static int32_t sparseKindFree(Workspace*, ValueCell* c) { return valFreeSparse(c); }
static int32_t sparseKindDuplicate(Workspace*, ValueCell* c) { return valCopySparse(c); }

void valSparseRegisterKind() {
    valRegisterKind(VT_SPARSEMAT, {.free = sparseKindFree, .freeOnce = sparseValueFreeOnce, .duplicate = sparseKindDuplicate});
}

int32_t valCopySparse(ValueCell* c) {
    if (!c->data) return 1;
    void* copy = isFlatBlock(c) ? memDup(c->data, c->size * 8) : copyMatrix(static_cast<SparseMatrix*>(c->data));
    if (!copy) return 1;
    c->data = copy;
    c->flags &= ~VF_OWNERSHIP;
    return 0;
}

int32_t sparseToComplex(SparseMatrix* real, SparseMatrix** out) {
    if (!real) return sparseStatusToError(SPARSE_ERR_NULL);
    uint64_t m = sparseGetProperty(real, SPARSE_PROP_NNZ);
    uint64_t rows = sparseGetProperty(real, SPARSE_PROP_ROWS);
    uint64_t cols = sparseGetProperty(real, SPARSE_PROP_COLS);
    if (m > UINT64_MAX / 32) return ERR_NOMEM;
    // One work block: real values, imaginary values (zero), row indexes, column indexes.
    auto* work = static_cast<double*>(calloc(m ? 4 * m : 1, sizeof(double)));
    if (!work) return ERR_NOMEM;
    auto* ri = reinterpret_cast<uint64_t*>(work + 2 * m);
    auto* ci = reinterpret_cast<uint64_t*>(work + 3 * m);
    SparseStatus st = sparseGetTripletsU64(real, SPARSE_BASE_ZERO, work, ri, ci);
    SparseMatrix* cm = nullptr;
    if (st == 0) {
        cm = sparseNewComplex(rows, cols);
        if (!cm) {
            free(work);
            return ERR_NOMEM;
        }
        st = sparseSetTripletsComplexU64(cm, m, work, ri, ci, SPARSE_BASE_ZERO);
        if (st == 0) st = sparseFinalize(cm);
    }
    free(work);
    if (st) {
        sparseFree(cm);
        // Both matrices exist and the triplets are in range: status 1 is the copy's failed growth.
        return st == SPARSE_ERR_NULL ? ERR_NOMEM : sparseStatusToError(uint32_t(st));
    }
    *out = cm;
    return 0;
}

int32_t sparseTrapResult(ExecState* exec, ValueCell* stack, FreedBlockSet** setVar, int32_t top, ValueCell* result,
                         int32_t code, int32_t err) {
    if (!(exec->trapFlags & TRAP_RETURN_CODES)) return StackWhackError(exec->ws, stack, setVar, top, err);
    if (valOwnsBlock(result)) {
        if (valType(result) == VT_SPARSEMAT) {
            valFreeSparse(result);
        } else {
            free(result->data);
        }
        result->data = nullptr;
        result->flags |= VF_OWNERSHIP;
    }
    // The error-code result is itself a 1 x 1 sparse matrix holding the coded NaN.
    SparseMatrix* m = sparseNewReal(1, 1);
    if (!m) return StackWhackError(exec->ws, stack, setVar, top, ERR_NOMEM);
    SparseStatus st = sparseSetElement(m, nanCode(uint32_t(code)), 0, 0);
    if (st == 0) st = sparseFinalize(m);
    if (st) {
        sparseFree(m);
        return StackWhackError(exec->ws, stack, setVar, top, sparseStatusToError(uint32_t(st)));
    }
    result->flags = VT_SPARSEMAT;
    result->rows = result->cols = 1;
    result->size = SPARSE_MATRIX_WORDS; // the record's size word, as every sparse cell carries it
    result->data = m;
    return top;
}
