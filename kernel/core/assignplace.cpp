// Places of assignment: data release and private copies by type, pointees, member paths and the
// run-time index operands of a path. Not the stores themselves.
#include "core/assignplace.h"

#include <cstdlib>
#include <cstring>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/errors.h"
#include "core/pushops.h"
#include "core/symtable.h"
#include "values/valuekinds.h"
#include "state/execstate.h"

void asgFreeData(Workspace* ws, ValueCell* c) { valFreeBlock(ws, c, ValMeta::Release); }

void asgFreeBlock(Workspace* ws, ValueCell* c) { valFreeBlock(ws, c, ValMeta::Keep); }

int32_t asgPrivateCopy(Workspace* ws, ValueCell* c) {
    if (!c->data) return 0;
    if (valDuplicateBlock(ws, c)) return ERR_NOMEM;
    // The copy refers to the same metadata, so it takes a reference of its own, and only once the
    // duplication has succeeded.
    valRetainMetadata(ws, c);
    return 0;
}

ValueCell* asgPointee(const AsgRun& r, const ValueCell* pointer, uint32_t* kind) {
    *kind = dblHighWord(pointer->value);
    // The rows field of a pointer holds its location: a symbol table offset for a global, a stack
    // index for a local.
    if (*kind == ASG_PTR_GLOBAL) {
        SymbolValue* v = symValueByOffset(r.ws, pointer->rows);
        return v ? &v->cell : nullptr;
    }
    if (*kind == ASG_PTR_LOCAL) {
        // Stack slots count from 1 up to the current top; a location beyond that names no live
        // cell.
        if (pointer->rows < 1 || pointer->rows > r.top) return nullptr;
        return &r.stack[pointer->rows];
    }
    return nullptr;
}

int32_t asgPointeeDepth(const AsgRun& r, const ValueCell* pointee) {
    // The pointee belongs to the frame whose locals hold it, which may be a caller's.
    const int64_t at = pointee - r.stack;
    if (!r.exec) return r.depth;
    // Searches from the innermost frame outwards, with the start capped to the frames table. A
    // frame covers the slots after argBase up to and including top: with argBase 10 and top 15,
    // slot 12 belongs to it and slot 10 does not.
    for (int32_t k = r.exec->callDepth < VM_MAX_FRAMES ? r.exec->callDepth : VM_MAX_FRAMES - 1; k >= 0; --k) {
        const CallFrame& f = r.exec->frames[k];
        if (at > f.argBase && at <= f.top) return k;
    }
    return r.depth;
}

bool asgPointeeHolds(const AsgRun& r, const ValueCell* pointee) {
    return (pointee->flags & VF_OWNERSHIP) == 0 || asgHolds(pointee, asgPointeeDepth(r, pointee));
}

int32_t asgPrivatePointee(const AsgRun& r, ValueCell* pointee) {
    const int32_t depth = asgPointeeDepth(r, pointee);
    if (!asgShared(pointee, depth)) return 0;
    if (structValueDup(r.ws, pointee)) return ERR_NOMEM;
    // The mark carries the owning frame's depth, not the running one, so that asgHolds recognises
    // the block for that frame.
    asgMarkFrame(pointee, depth);
    return 0;
}

// Each path entry is either a member number or VM_PATH_ELEMENT, which uses up one index operand
// and picks the element for the next member step. The result is written to out only on success.
int32_t asgWalkPath(const AsgRun& r, ValueCell* start, const uint32_t* path, uint32_t length, int32_t first, int32_t n,
                    AsgPathEnd& out) {
    ValueCell* cur = start;
    StructMember* member = nullptr;
    int64_t element = 0;
    bool indexed = false;
    int32_t next = first;
    for (uint32_t i = 0; i < length; ++i) {
        if (valType(cur) != VT_OSTRUCT || !cur->data) return ERR_NOT_INITIALIZED;
        if (path[i] == VM_PATH_ELEMENT) {
            if (next >= first + n) return ERR_MISSING_ARGS;
            // A negative result is a negated error number; the missing-dimensions case is reported
            // here and becomes -1.
            const int32_t e = structElementIndex(cur, &r.stack[next++]);
            if (e == -VM_INTERNAL_NO_DIMENSIONS) {
                vmInternalError(r.ws, VM_INTERNAL_NO_DIMENSIONS);
                return -1;
            }
            if (e < 0) return -e;
            element = e;
            indexed = true;
            continue;
        }
        // Without an index, only a structure of at most one element can be entered.
        if (!indexed && (cur->rows > 1 || cur->cols > 1)) return ERR_ILLEGAL_DEREFERENCE_STRUCTURE_ARRAY;
        const uint32_t count = structMemberCount(cur);
        if (path[i] >= count) return ERR_NOT_INITIALIZED; // no such member in this structure
        // Records are stored element by element: element 3, member 2 of a structure with 5 members
        // is record 3 * 5 + 2 = 17.
        member = &static_cast<StructMember*>(cur->data)[element * count + path[i]];
        cur = &member->cell;
        // An index applies to one level only, so a nested structure array needs its own.
        element = 0;
        indexed = false;
    }
    out.cell = cur;
    out.member = member;
    return 0;
}

void asgReleaseOperands(const AsgRun& r, int32_t first, int32_t n) {
    for (int32_t i = first; i < first + n; ++i) {
        valRelease(r.ws, &r.stack[i]);
        // Both marks are set after the release, so the cell no longer counts as the owner of a
        // block.
        r.stack[i].flags |= VF_OWNERSHIP;
    }
}
