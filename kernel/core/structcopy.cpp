// Deep copies of structure values: the member block, then every member's data, nested structures
// recursively. A failed copy frees what it made and leaves the original in place.
#include "core/structcopy.h"

#include <cstdlib>
#include <cstring>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "values/dfmeta.h"
#include "values/dfrelease.h"

namespace {

void freeMemberCopy(Workspace* ws, ValueCell* m) {
    switch (valType(m)) {
    case VT_SCALAR:
        break;
    case VT_OSTRUCT:
        structValueFree(ws, m);
        break;
    case VT_SPARSEMAT:
        valFreeSparse(m);
        break;
    default:
        free(m->data);
        if (valIsDataframe(m)) dfReleaseMetainfoById(ws, uint32_t(m->value));
        break;
    }
    m->data = nullptr;
}

// 0, or 1 when memory runs out (m unchanged).
int32_t dupMember(Workspace* ws, ValueCell* m) {
    if (!m->data) return 0;
    switch (valType(m)) {
    case VT_SCALAR:
        return 0;
    case VT_OSTRUCT: {
        uint32_t flags = m->flags;
        if (structValueDup(ws, m)) return 1;
        m->flags = (flags | VF_STATIC) & ~VF_FRAME; // a member's block is always its structure's
        return 0;
    }
    case VT_SPARSEMAT: {
        uint32_t flags = m->flags;
        void* old = m->data;
        if (valCopySparse(m)) {
            m->data = old;
            m->flags = flags;
            return 1;
        }
        m->flags = (flags | VF_STATIC) & ~VF_FRAME;
        return 0;
    }
    default: {
        void* copy = memDup(m->data, m->size * 8);
        if (!copy) return 1;
        m->data = copy;
        m->flags = (m->flags | VF_STATIC) & ~VF_FRAME;
        if (valIsDataframe(m)) dfRetainMetainfo(ws, uint32_t(m->value)); // the copy holds a reference
        return 0;
    }
    }
}

} // namespace

int32_t structMembersDup(Workspace* ws, StructMember* members, uint64_t count) {
    if (!members || count == 0) return 0;
    // The original records, so that a failure can put every member back as it was.
    auto* saved = static_cast<StructMember*>(memDup(members, count * sizeof(StructMember)));
    if (!saved) return 1;
    for (uint64_t k = 0; k < count; ++k) {
        if (dupMember(ws, &members[k].cell) == 0) continue;
        for (uint64_t j = 0; j < k; ++j) freeMemberCopy(ws, &members[j].cell);
        memcpy(members, saved, count * sizeof(StructMember));
        free(saved);
        return 1;
    }
    free(saved);
    return 0;
}

int32_t structValueDup(Workspace* ws, ValueCell* c) {
    uint64_t n = structRecordCount(c);
    if (!c->data || n == 0) {
        c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
        return 0;
    }
    auto* copy = static_cast<StructMember*>(memDup(c->data, n * sizeof(StructMember)));
    if (!copy) return 1;
    if (structMembersDup(ws, copy, n)) {
        free(copy); // the source is untouched
        return 1;
    }
    c->data = copy;
    c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    return 0;
}
