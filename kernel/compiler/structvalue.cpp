// Release of structure values, directly or through a run's freed-block set.
// Not the structure definitions (structdef.h) nor member assignment.
#include "compiler/structvalue.h"

#include <cstdlib>

#include "compiler/structcopy.h"
#include "compiler/structdef.h"
#include "core/freedblocks.h"
#include "core/valuecell.h"
#include "core/valuekinds.h"
#include "files/dfmeta.h"

uint32_t structMemberCount(const ValueCell* c) {
    return dblHighWord(c->value);
}

// A zero or negative dimension gives 0 before the casts, since a negative one would turn into a
// huge unsigned count. Otherwise 3 members in a 2 x 4 value give 24 records.
uint64_t structRecordCount(const ValueCell* c) {
    if (c->rows <= 0 || c->cols <= 0) return 0;
    return uint64_t(structMemberCount(c)) * uint64_t(c->rows) * uint64_t(c->cols);
}

// The id of the metainfo is the cell's value converted to an integer, and it is used only for a
// matrix with VF_METADATA set. Other kinds pass through untouched, so the default branches can
// call this for whatever they meet.
static void structMemberMetaRelease(Workspace* ws, const ValueCell* m) {
    if (valType(m) == VT_MAT && (m->flags & VF_METADATA)) dfReleaseMetainfoById(ws, uint32_t(m->value));
}

// n must not exceed the records the block really holds. A nested structure goes back through
// structValueFree, so the depth of recursion is the depth of nesting.
int32_t structMembersFree(Workspace* ws, StructMember* members, uint64_t n) {
    if (!members) return 1;
    for (uint64_t k = 0; k < n; ++k) {
        ValueCell* m = &members[k].cell;
        switch (valType(m)) {
        case VT_SCALAR:
            break;
        case VT_OSTRUCT:
            structValueFree(ws, m);
            break;
        case VT_SPARSEMAT:
            valFreeSparse(m);
            m->data = nullptr;
            break;
        default:
            free(m->data);
            m->data = nullptr;
            structMemberMetaRelease(ws, m);
            break;
        }
    }
    return 0;
}

int32_t structValueFree(Workspace* ws, ValueCell* c) {
    if (!c->data) return 1;
    structMembersFree(ws, static_cast<StructMember*>(c->data), structRecordCount(c));
    free(c->data);
    c->data = nullptr;
    return 0;
}

int32_t structValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c) {
    if (!c->data) return 1;
    // This test comes before any record is read, because a member block that is already in the set
    // must not be looked into again. The cell keeps its data pointer in that case.
    if (freedBlockSetContains(setVar, inUse, c->data)) return 0;
    auto* members = static_cast<StructMember*>(c->data);
    uint64_t n = structRecordCount(c);
    for (uint64_t k = 0; k < n; ++k) {
        ValueCell* m = &members[k].cell;
        switch (valType(m)) {
        case VT_SCALAR:
            break;
        case VT_OSTRUCT:
            structValueFreeOnce(ws, setVar, inUse, m);
            break;
        case VT_SPARSEMAT:
            sparseValueFreeOnce(ws, setVar, inUse, m);
            break;
        default:
            if (m->data) freedBlockSetFreeOnce(ws, setVar, inUse, m->data);
            structMemberMetaRelease(ws, m);
            break;
        }
    }
    // The member block goes last, as the loop above still reads its records.
    freedBlockSetFreeOnce(ws, setVar, inUse, c->data);
    c->data = nullptr;
    return 0;
}

void structRegisterValueKind() {
    valRegisterKind(VT_OSTRUCT, {.free = structValueFree, .freeOnce = structValueFreeOnce, .duplicate = structValueDup});
}
