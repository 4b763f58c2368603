// Structure values: the default instance, and the release of member data directly or through a
// run's freed-block set. Not the structure definitions (structtable.h) nor member assignment.
#include "core/structvalue.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/assignplace.h"
#include "core/structcopy.h"
#include "state/callframe.h"
#include "state/execstate.h"
#include "values/structdef.h"
#include "values/freedblocks.h"
#include "core/messages.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "values/valuekinds.h"
#include "values/dfmeta.h"
#include "state/workspace.h"

// The cell wins when its low word is an index inside the live table: with 3 definitions, 2 is
// taken, while 7 falls through to the procedure's descriptors. The unsigned comparison also turns
// away a low word that would be negative as a signed number.
int64_t structLocalDefIndex(const Workspace* ws, const ExecState* exec, const ValueCell* c, int64_t l) {
    if (valType(c) == VT_OSTRUCT && dblLowWord(c->value) < uint32_t(ws->structDefs.count)) return dblLowWord(c->value);
    const auto* h = exec ? static_cast<const ProcHeader*>(exec->procHeader) : nullptr;
    if (!h || l < 1 || l > h->descriptors) return -1;
    // descriptorOffset counts bytes from the start of the header, hence the char pointer. Local l,
    // counted from 1, uses entry l - 1.
    const auto* d = reinterpret_cast<const ProcParamDesc*>(reinterpret_cast<const char*>(h) + h->descriptorOffset);
    return d[l - 1].structIndex;
}

int32_t structLocalDefault(Workspace* ws, const ExecState* exec, ValueCell* c, int64_t l, int32_t depth) {
    const int64_t index = structLocalDefIndex(ws, exec, c, l);
    // The range is tested here because an index taken from a descriptor comes back unchecked, and
    // -1 means that no definition was found.
    if (index < 0 || index >= ws->structDefs.count) return ERR_NOT_INITIALIZED;
    const StructDef* def = &ws->structDefs.defs[index];
    if (initialize_strucdesc(ws, c, def, def->members)) return ERR_NOMEM;
    // Marked last: initStruct rewrites the flags and carries over the depth bits the cell had
    // before, so a mark for the new owner has to follow it.
    asgMarkFrame(c, depth);
    return 0;
}

uint32_t structMemberCount(const ValueCell* c) {
    return dblHighWord(c->value);
}

// The records of all elements lie in one block: 3 members in a 2 x 4 value give 24. The signed
// test comes first, as a negative order would turn into a huge unsigned factor.
uint64_t structRecordCount(const ValueCell* c) {
    if (c->rows <= 0 || c->cols <= 0) return 0;
    return uint64_t(structMemberCount(c)) * uint64_t(c->rows) * uint64_t(c->cols);
}

// The id is the cell's double converted to an integer, not one half of its bits as in a structure
// cell.
static void structMemberMetaRelease(Workspace* ws, const ValueCell* m) {
    if (valIsDataframe(m)) dfReleaseMetainfoById(ws, uint32_t(m->value));
}

// Recurses through structValueFree for nested structures. The block holding the records stays with
// the caller, which lets initStruct use this on a block it has not yet attached to a cell.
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

// The record count is worked out from the value word, rows and cols, so these must still describe
// the block when this is called. A second call finds a null pointer and returns 1.
int32_t structValueFree(Workspace* ws, ValueCell* c) {
    if (!c->data) return 1;
    structMembersFree(ws, static_cast<StructMember*>(c->data), structRecordCount(c));
    free(c->data);
    c->data = nullptr;
    return 0;
}

int32_t structValueFreeOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c) {
    if (!c->data) return 1;
    // Tested before any member is read: another cell may have shared this block and released it,
    // and its records would then be freed memory.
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
    // The block goes after the loop because the member cells being walked lie inside it.
    freedBlockSetFreeOnce(ws, setVar, inUse, c->data);
    c->data = nullptr;
    return 0;
}

void structRegisterValueKind() {
    valRegisterKind(VT_OSTRUCT, {.free = structValueFree, .freeOnce = structValueFreeOnce, .duplicate = structValueDup});
}

namespace {

constexpr uint32_t STRUCT_CELL_FLAGS = VT_OSTRUCT | VF_STATIC;

// One 1 x 1 static member cell over a fresh block of the given words; false when memory runs out.
bool memberBlock(ValueCell* m, uint32_t flags, const uint64_t* words, uint64_t n, const char* oom) {
    // n counts 8-byte words. The cell is written only after the allocation succeeds, so on failure
    // it keeps the zeros of the fresh record and structMembersFree finds no data there.
    auto* block = static_cast<uint64_t*>(malloc(size_t(n) * 8));
    if (!block) {
        writeErrorText(oom);
        return false;
    }
    memcpy(block, words, size_t(n) * 8);
    m->flags = flags;
    m->rows = 1;
    m->cols = 1;
    m->size = n;
    m->data = block;
    return true;
}

int32_t initStruct(Workspace* ws, ValueCell* c, const StructDef* def, const StructMemberDef* members, int32_t depth);

bool initMember(Workspace* ws, StructMember* r, const StructMemberDef& d, int32_t depth) {
    r->type = d.type;
    // One byte less than the length is copied; the record comes zeroed from calloc, so even a name
    // cut at the limit ends in 0.
    strncpy(r->name, d.name, STRUCT_MEMBER_NAME_LEN - 1);
    ValueCell* m = &r->cell;
    const uint64_t empty = std::bit_cast<uint64_t>(emptyPlaceholder());
    switch (d.type) {
    case VT_MAT:
        return memberBlock(m, VT_MAT | VF_STATIC | VF_EMPTY, &empty, 1, "Out of memory in ostructCreateEmptyMatrix()\n");
    case VT_STRING: {
        const uint64_t zero = 0;
        return memberBlock(m, VT_STRING | VF_STATIC, &zero, 1, "Out of memory in ostructCreateNullString()\n");
    }
    case VT_STRARRAY: {
        const uint64_t words[3] = {0, 1, 0}; // offset 0, length 1, the empty text
        return memberBlock(m, VT_STRARRAY | VF_STATIC, words, 3, "Out of memory in ostructCreateNullStringArray()\n");
    }
    case VT_ARRAY: {
        const uint64_t words[2] = {std::bit_cast<uint64_t>(1.0), std::bit_cast<uint64_t>(0.0)}; // order 1, one 0
        if (!memberBlock(m, VT_ARRAY | VF_STATIC, words, 2, "Out of memory in ostructCreateEmptyArray()\n")) return false;
        // An array cell keeps its number of dimensions in rows, here 1, and has no use for cols,
        // which memberBlock set to 1.
        m->cols = 0;
        return true;
    }
    case VT_SPARSEMAT:
        return memberBlock(m, VT_SPARSEMAT | VF_STATIC | VF_EMPTY, &empty, 1,
                           "Out of memory in ostructCreateEmptySparseMatrix()\n");
    case VT_OSTRUCT: {
        const StructDefTable& t = ws->structDefs;
        // The depth test ends definitions that contain each other, which would otherwise recurse
        // without limit. With 2 definitions, structures at depths 0 and 1 may nest another, one at
        // depth 2 may not. The refusal reaches the caller as ERR_NOMEM.
        if (d.structIndex < 0 || d.structIndex >= t.count || depth >= t.count) return false; // a damaged definition
        const StructDef* inner = &t.defs[d.structIndex];
        return initStruct(ws, m, inner, inner->members, depth + 1) == 0;
    }
    default: // a scalar, and any code no member can have: held as the scalar 0
        m->flags = 0;
        m->value = 0.0;
        return true;
    }
}

int32_t initStruct(Workspace* ws, ValueCell* c, const StructDef* def, const StructMemberDef* members, int32_t depth) {
    const uint32_t count = uint32_t(def->memberCount > 0 ? def->memberCount : 0);
    c->flags = (c->flags & VF_DEPTH_MASK) | STRUCT_CELL_FLAGS;
    // Member count in the high half, definition index in the low half: 3 members of definition 2
    // give 0x0000000300000002.
    c->value = std::bit_cast<double>((uint64_t(count) << 32) | uint32_t(def->index));
    // Shape and data are cleared before anything can fail, so a failed call leaves a cell that the
    // release functions take as having no block.
    c->rows = 0;
    c->cols = 0;
    c->size = 0;
    c->data = nullptr;
    auto* block = static_cast<StructMember*>(calloc(count ? count : 1, sizeof(StructMember)));
    if (!block) {
        writeErrorText("Out of memory in initialize_strucdesc()\n");
        return ERR_NOMEM;
    }
    for (uint32_t k = 0; k < count; ++k) {
        if (initMember(ws, &block[k], members[k], depth)) continue;
        // k + 1 includes the member that failed, which is zeroed or a structure without data: a
        // failure at k = 2 passes 3 records, and the third frees nothing.
        structMembersFree(ws, block, k + 1);
        free(block);
        return ERR_NOMEM;
    }
    c->rows = 1;
    c->cols = 1;
    // Size is in 8-byte words, like every cell size here; the listing multiplies it by 8 to show
    // bytes.
    c->size = uint64_t(count) * (sizeof(StructMember) / 8);
    c->data = block;
    return 0;
}

} // namespace

int32_t initialize_strucdesc(Workspace* ws, ValueCell* c, const StructDef* def, const StructMemberDef* members) {
    return initStruct(ws, c, def, members, 0);
}
