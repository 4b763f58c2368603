// Plain assignment: the store vmAssign into globals, locals, structure members, structures, pointers and
// procedure symbols, and the handlers of `=` and `pop`. Not indexed stores nor the multiple assignment.
#include "core/assign.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/globallocks.h"
#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/assignindexed.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/execcore.h"
#include "core/scalarstmt.h"
#include "core/stackwhack.h"
#include "core/strappend.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "core/varget.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/strelems.h"
#include "values/valuekinds.h"
#include "core/valsparse.h"

namespace {
// While thread blocks are live (under globalStoreMutex): the globals stored as a whole meanwhile,
// with the readers' views of the block each holds since its last store, and the blocks stores
// replaced that readers may still be viewing. A store keeps (retires) the block it replaces when
// another thread may view it: at the first store (views taken before it are not known), or when a
// thread other than the storer took a view since. Readers take views, at the cost of a read outside
// the blocks; only past RETIRED_BYTES_MOST kept, or for a block that cannot be kept as it is (a
// sparse matrix, a dataframe), they take private copies, and the stores then free their blocks.
struct Contended {
    std::thread::id viewer;    // the thread that viewed the block since the last store
    bool viewed = false;
    bool viewedByMany = false; // more than one thread did
    bool copying = false;      // readers take private copies
};
std::unordered_map<const ValueCell*, Contended> contendedGlobals;
uint64_t contendedClears = 0; // the table's clears: its entries stay in place until one
// The entry a thread's reader found last, while the table has not been cleared since.
struct FoundEntry {
    uint64_t clears = UINT64_MAX;
    const ValueCell* cell = nullptr;
    Contended* entry = nullptr;
};
thread_local FoundEntry lastFound;

Contended* findContended(const ValueCell* cell) {
    if (lastFound.cell == cell && lastFound.clears == contendedClears) return lastFound.entry;
    const auto at = contendedGlobals.find(cell);
    if (at == contendedGlobals.end()) return nullptr;
    lastFound = {contendedClears, cell, &at->second};
    return &at->second;
}
std::vector<void*> retiredGlobalBlocks;
uint64_t retiredGlobalBytes = 0;
constexpr uint64_t RETIRED_BYTES_MOST = uint64_t(256) << 20;
// The structures that whole stores into global structures replaced meanwhile, every one: a reader
// walks a member path and keeps views and references of member cells inside the structure it found.
struct RetiredStructure {
    Workspace* ws;
    ValueCell cell;
};
std::vector<RetiredStructure> retiredGlobalStructures;
} // namespace

void asgReleaseRetiredBlocks() {
    std::lock_guard<std::mutex> turn(globalStoreMutex);
    if (liveThreadBlocks.load(std::memory_order_acquire) != 0) return;
    for (void* block : retiredGlobalBlocks) free(block);
    retiredGlobalBlocks.clear();
    retiredGlobalBytes = 0;
    for (RetiredStructure& r : retiredGlobalStructures) structValueFree(r.ws, &r.cell);
    retiredGlobalStructures.clear();
    contendedGlobals.clear();
    ++contendedClears;
}

AsgGlobalCopy::~AsgGlobalCopy() {
    if (cell.data && valType(&cell) != VT_SCALAR && valOwnsBlock(&cell)) valRelease(ws, &cell);
}

const ValueCell* asgLockedCopy(const ValueCell* cell, AsgGlobalCopy* copy) {
    std::lock_guard<std::mutex> turn(globalStoreMutex);
    return asgCopyInTurn(cell, copy);
}

const ValueCell* asgCopyInTurn(const ValueCell* cell, AsgGlobalCopy* copy) {
    copy->cell = *cell;
    if (!copy->cell.data || valType(cell) == VT_SCALAR) return &copy->cell;
    Contended* found = findContended(cell);
    if (!found) return &copy->cell;
    Contended& c = *found;
    if (!c.copying) { // a view, which the next store keeps for this thread
        const std::thread::id me = std::this_thread::get_id();
        if (!c.viewed) {
            c.viewed = true;
            c.viewer = me;
        } else if (c.viewer != me) {
            c.viewedByMany = true;
        }
        return &copy->cell;
    }
    if (asgPrivateCopy(copy->ws, &copy->cell)) {
        copy->cell = ValueCell{};
        return nullptr;
    }
    return &copy->cell;
}

// Whether a global's block is its own: every block it has, but that of a scalar or a view marked both ways.
bool asgGlobalHolds(const ValueCell* c) {
    return c->data && valType(c) != VT_SCALAR && (c->flags & VF_OWNERSHIP) != VF_OWNERSHIP;
}

// Call depth of the active frame whose arguments and locals hold stack row k; 0 outside them all.
static int32_t rowFrameDepth(const AsgRun& r, int32_t k) {
    if (!r.exec) return k > r.frame->argBase && k <= r.frame->top ? r.depth : 0;
    const CallFrame* f = r.exec->frame;
    for (int32_t d = r.exec->callDepth; d > 0 && f; f = r.exec->savedFrame[d], --d)
        if (k > f->argBase && k <= f->top) return d;
    return 0;
}

// Before a store frees, reallocates or overwrites the block its place holds: every other live stack
// cell sharing it (a caller's argument, an operand still waiting) gets a private copy of the old
// contents, owned by the frame whose row it is, or outright above every frame. 0, or 30.
int32_t asgUnshareHeldBlock(const AsgRun& r, const ValueCell* place) {
    for (int32_t k = 1; k < r.top - 1; ++k) {
        ValueCell* c = &r.stack[k];
        if (c == place || c->data != place->data || (c->flags & VF_REFERENCE) || !valHasBlock(c)) continue;
        const int32_t depth = rowFrameDepth(r, k);
        if (depth == 0) {
            if (valDuplicateBlock(r.ws, c)) return ERR_NOMEM;
            continue;
        }
        if (asgPrivateCopy(r.ws, c)) return ERR_NOMEM; // a frame's cell holds its own metadata reference
        asgMarkFrame(c, depth);
    }
    return 0;
}

namespace {

bool isProcedureType(uint32_t t) { return t == VT_PROC || t == VT_FUN || t == VT_KEYWORD; }
bool isPlainBlockType(uint32_t t) { return t == VT_MAT || t == VT_STRING || t == VT_STRARRAY || t == VT_ARRAY; }

// Which target forms a value type may go into.
bool accepts(uint32_t vt, uint32_t form) {
    const bool plain = asgIsGlobalPlain(form) || asgIsLocalPlain(form) || asgIsMemberForm(form);
    switch (vt) {
    case VT_SCALAR: case VT_MAT: case VT_STRING: case VT_STRARRAY: return plain;
    case VT_ARRAY: return plain || form == OPC_ARRAY;
    case VT_OSTRUCT: return asgIsStructForm(form);
    case VT_POSTRUCT: return form == OPC_POSTRUCT || form == OPC_LPOSTRUCT;
    case VT_SPARSEMAT: return form == OPC_SPARSEMAT || form == OPC_LSPARSEMAT || asgIsMemberForm(form);
    default: return isProcedureType(vt);
    }
}


// Gives the place the value's words: takes a temporary's block over, else copies into the place's own
// block (resized) or a new one. holds says whether the place's current block is its own. 0, or 30 with
// the place unchanged.
int32_t transferBlock(Workspace* ws, ValueCell* place, bool holds, ValueCell* value) {
    if (holds && place->data == value->data) return 0; // x = x
    if (valOwnsBlock(value)) {
        if (holds) asgFreeBlock(ws, place);
        place->data = value->data;
        value->flags |= VF_OWNERSHIP; // handed over: the abandoned cell frees nothing
        return 0;
    }
    const uint64_t words = value->size;
    const size_t bytes = size_t(words ? words : 1) * 8;
    void* block;
    if (holds && isPlainBlockType(valType(place))) {
        block = place->size == words ? place->data : realloc(place->data, bytes);
        if (!block) return ERR_NOMEM;
    } else {
        block = malloc(bytes);
        if (!block) return ERR_NOMEM;
        if (holds) asgFreeBlock(ws, place);
    }
    if (words && value->data) memcpy(block, value->data, words * 8);
    place->data = block;
    return 0;
}

// Column metadata of a place receiving a matrix, string or string array. ownsMatrix and same are taken
// before the block moved.
void metadataRule(Workspace* ws, ValueCell* place, bool ownsMatrix, bool same, const ValueCell* value) {
    const uint32_t vt = valType(value);
    const bool pm = (place->flags & VF_METADATA) != 0;
    const bool vm = vt == VT_MAT && (value->flags & VF_METADATA) != 0;
    // The value word holds a metainfo id only under the flag; otherwise it may be any double.
    const uint32_t p = pm ? uint32_t(place->value) : 0, v = vm ? uint32_t(value->value) : 0;
    if (ownsMatrix && same) {
        if (pm && !vm) {
            place->flags &= ~VF_METADATA;
            valReleaseMetadataId(ws, p);
        }
        return;
    }
    if (ownsMatrix && vt == VT_MAT) {
        if (vm && (!pm || p != v)) valRetainMetadataId(ws, v);
        if (pm && (!vm || p != v)) valReleaseMetadataId(ws, p);
        place->flags = vm ? place->flags | VF_METADATA : place->flags & ~VF_METADATA;
        if (vm) place->value = value->value;
        return;
    }
    if (ownsMatrix) { // a string or string array
        if (pm) valReleaseMetadataId(ws, p);
        place->flags &= ~VF_METADATA;
        return;
    }
    if (vt == VT_MAT) {
        place->flags = vm ? place->flags | VF_METADATA : place->flags & ~VF_METADATA;
        if (vm) {
            place->value = value->value;
            valRetainMetadataId(ws, v);
        }
    }
}

void setScalarPlace(ValueCell* place, double x) {
    place->value = x;
    place->flags = VF_SCALAR_STATIC;
    place->data = nullptr;
    place->size = 1;
    place->rows = place->cols = 1;
}

// ---- Globals and locals. ----

// While thread blocks run, a reader may hold a view of a global's block (or a global structure's
// member's): a store keeps that block as it is (neither freed nor reused) until they are joined,
// the place then holding none, when a thread other than the storer may view it (the storer's own
// views were unshared). In the stores' turn.
int32_t keepBlockForReaders(ValueCell* place, const ValueCell* value, bool* holds) {
    if (liveThreadBlocks.load(std::memory_order_acquire) == 0) return 0;
    try {
        const auto [at, first] = contendedGlobals.try_emplace(place);
        Contended& c = at->second;
        auto keepable = [](const ValueCell* v) { return isPlainBlockType(valType(v)) && !(v->flags & VF_METADATA); };
        const bool othersView = first || c.viewedByMany || (c.viewed && c.viewer != std::this_thread::get_id());
        c.viewed = c.viewedByMany = false;
        // Readers after this store copy where the block it replaces, or the one it stores, cannot be kept.
        if ((first && !keepable(place)) || (value->data && !keepable(value))) c.copying = true;
        if (othersView && keepable(place) && *holds && place->data != value->data) {
            retiredGlobalBlocks.push_back(place->data);
            retiredGlobalBytes += place->size * 8;
            if (retiredGlobalBytes > RETIRED_BYTES_MOST) c.copying = true; // the later blocks are freed
            place->data = nullptr;
            *holds = false;
        }
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return 0;
}

int32_t storeVariable(const AsgRun& r, ValueCell* place, SymbolValue* sym, ValueCell* value) {
    const bool global = sym != nullptr;
    bool holds = global ? asgGlobalHolds(place) : asgHolds(place, r.depth);
    const uint32_t vt = valType(value);
    if (holds && (vt == VT_SCALAR || place->data != value->data))
        if (int32_t err = asgUnshareHeldBlock(r, place)) return err;
    if (global)
        if (int32_t err = keepBlockForReaders(place, value, &holds)) return err;
    switch (vt) {
    case VT_SCALAR: {
        if (holds) asgFreeData(r.ws, place);
        setScalarPlace(place, value->value);
        break;
    }
    case VT_MAT: case VT_STRING: case VT_STRARRAY: {
        const bool ownsMatrix = holds && valType(place) == VT_MAT;
        const bool same = holds && place->data == value->data;
        if (int32_t err = transferBlock(r.ws, place, holds, value)) return err;
        metadataRule(r.ws, place, ownsMatrix, same, value);
        place->rows = value->rows;
        place->cols = value->cols;
        place->size = value->size;
        place->flags = asgStoredFlags(place, value, global, r.depth);
        break;
    }
    case VT_ARRAY: {
        const bool dataframe = holds && valIsDataframe(place);
        if (int32_t err = transferBlock(r.ws, place, holds, value)) return err;
        if (dataframe) {
            place->flags &= ~VF_METADATA;
            valReleaseMetadataId(r.ws, uint32_t(place->value));
        }
        place->rows = value->rows;
        place->size = value->size;
        const uint32_t marks = value->flags & (VF_COMPLEX | VF_EMPTY);
        const uint32_t cleared = VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY | VF_OWNERSHIP | (global ? 0 : VF_DEPTH_MASK);
        place->flags = (place->flags & ~cleared) | marks | VT_ARRAY | (global ? VF_STATIC : asgFrameMarks(r.depth));
        break;
    }
    case VT_SPARSEMAT: {
        if (!(holds && place->data == value->data)) {
            // The copy comes first, so that a failure leaves the place as it was.
            if (!valOwnsBlock(value) && asgPrivateCopy(r.ws, value)) return ERR_NOMEM;
            if (holds) asgFreeData(r.ws, place);
            place->data = value->data;
            value->flags |= VF_OWNERSHIP;
        }
        place->rows = value->rows;
        place->cols = value->cols;
        place->size = value->size;
        if (global)
            place->flags = (place->flags & ~(VF_FROM_VALUE | VF_FRAME | VF_METADATA)) | (value->flags & VF_FROM_VALUE) |
                           VF_STATIC;
        else
            place->flags = (place->flags & VF_LOCAL_KEPT) | (value->flags & VF_FROM_VALUE) | asgFrameMarks(r.depth);
        break;
    }
    default:
        return ERR_ILLEGAL_ASSIGN;
    }
    if (sym) sym->kind = int16_t(valType(place));
    return 0;
}

// ---- Members. ----

// The member's cell takes the value's block over, or a copy of it when the value does not own it.
// The member's old block is freed afterwards, unless it is the value's. 0 or 30.
int32_t memberTakeBlock(Workspace* ws, ValueCell* cell, ValueCell* value) {
    if (cell->data == value->data) {
        value->flags |= VF_OWNERSHIP;
        return 0;
    }
    void* block = value->data;
    if (!valOwnsBlock(value)) {
        block = malloc(size_t(value->size ? value->size : 1) * 8);
        if (!block) return ERR_NOMEM;
        if (value->size && value->data) memcpy(block, value->data, value->size * 8);
    }
    asgFreeBlock(ws, cell);
    cell->data = block;
    value->flags |= VF_OWNERSHIP;
    return 0;
}

int32_t storeMemberScalar(Workspace* ws, StructMember* m, double x) {
    ValueCell* cell = &m->cell;
    switch (m->type) {
    case VT_MAT: {
        auto* block = static_cast<double*>(malloc(sizeof(double)));
        if (!block) return ERR_NOMEM;
        *block = x;
        asgFreeData(ws, cell);
        cell->data = block;
        cell->flags = VF_STATIC | VT_MAT;
        cell->rows = cell->cols = 1;
        cell->size = 1;
        return 0;
    }
    case VT_SCALAR:
        cell->value = x;
        return 0;
    case VT_ARRAY: {
        auto* block = static_cast<double*>(malloc(2 * sizeof(double)));
        if (!block) return ERR_NOMEM;
        block[0] = 1.0;
        block[1] = x;
        asgFreeData(ws, cell);
        cell->data = block;
        cell->flags = VF_STATIC | VT_ARRAY;
        cell->rows = 1;
        cell->size = 2;
        return 0;
    }
    default:
        return ERR_ILLEGAL_ASSIGN;
    }
}

int32_t storeMemberMatrix(Workspace* ws, StructMember* m, ValueCell* value, uint32_t form) {
    ValueCell* cell = &m->cell;
    const int32_t dt = m->type;
    switch (dt) {
    case VT_MAT: case VT_STRARRAY: {
        if (valType(value) == VT_STRING && valStringToStrArray(value)) return ERR_NOMEM;
        if (uint32_t(dt) != valType(value)) return ERR_TYPE_MISMATCH;
        const bool same = cell->data == value->data;
        if (same && cell->rows == value->rows) {
            metadataRule(ws, cell, dt == VT_MAT, true, value);
            return 0;
        }
        if (int32_t err = memberTakeBlock(ws, cell, value)) return err;
        metadataRule(ws, cell, dt == VT_MAT, same, value);
        cell->rows = value->rows;
        cell->cols = value->cols;
        cell->size = value->size;
        cell->flags = (value->flags & (VF_COMPLEX | VF_EMPTY | VF_METADATA)) | uint32_t(dt) | VF_STATIC;
        return 0;
    }
    case VT_STRING: {
        if (valType(value) == VT_STRARRAY && value->rows == 1 && value->cols == 1 && valStrArrayToString(value))
            return ERR_NOMEM;
        if (valType(value) != VT_STRING) return ERR_TYPE_MISMATCH;
        if (int32_t err = memberTakeBlock(ws, cell, value)) return err;
        cell->rows = value->rows;
        cell->cols = value->cols;
        cell->size = value->size;
        cell->flags = VF_STATIC | VT_STRING;
        return 0;
    }
    case VT_SCALAR: {
        if (valType(value) != VT_MAT) return ERR_TYPE_MISMATCH;
        if (value->rows != 1 || value->cols != 1) return ERR_CANNOT_ASSIGN_MATRIX_SCALAR;
        if (valIsComplex(value)) return ERR_TYPE_MISMATCH;
        if (valIsEmpty(value) || !value->data) return ERR_MATRIX_EMPTY;
        cell->value = *static_cast<const double*>(value->data);
        valRelease(ws, value);
        return 0;
    }
    case VT_SPARSEMAT:
        return form == OPC_DRIXOSTRUCTELEM || form == OPC_LDRIXOSTRUCTELEM ? ERR_ILLEGAL_ASSIGN : ERR_TYPE_MISMATCH;
    default:
        return ERR_ILLEGAL_ASSIGN;
    }
}

int32_t storeMemberArray(Workspace* ws, StructMember* m, ValueCell* value) {
    ValueCell* cell = &m->cell;
    const int64_t n = value->rows;
    if (n < 1 || !value->data || uint64_t(n) > value->size) return ERR_ILLEGAL_ASSIGN;
    const double* orders = static_cast<const double*>(value->data);
    switch (m->type) {
    case VT_MAT: {
        for (int64_t k = 0; k + 2 < n; ++k)
            if (orders[k] != 1.0) return ERR_TOO_MANY_DIMENSIONS_ARGUMENT;
        const int64_t rows = n == 1 ? 1 : int64_t(orders[n - 2]);
        const int64_t cols = int64_t(orders[n - 1]);
        const uint64_t words = value->size - uint64_t(n);
        void* block;
        if (valOwnsBlock(value)) {
            block = value->data;
            memmove(block, orders + n, words * 8);
        } else {
            block = malloc(size_t(words ? words : 1) * 8);
            if (!block) return ERR_NOMEM;
            memcpy(block, orders + n, words * 8);
        }
        if (cell->data != value->data) asgFreeData(ws, cell);
        cell->data = block;
        value->flags |= VF_OWNERSHIP;
        cell->rows = rows;
        cell->cols = cols;
        cell->size = words;
        cell->flags = (value->flags & (VF_COMPLEX | VF_EMPTY)) | VT_MAT | VF_STATIC;
        return 0;
    }
    case VT_SCALAR: {
        for (int64_t k = 0; k < n; ++k)
            if (orders[k] != 1.0) return ERR_ARGUMENT_WRONG_SIZE;
        if (valIsComplex(value)) return ERR_ILLEGAL_ASSIGN;
        if (valIsEmpty(value) || value->size <= uint64_t(n)) return ERR_MATRIX_EMPTY;
        cell->value = orders[n];
        if (valOwnsBlock(value)) {
            free(value->data);
            value->data = nullptr;
            value->flags |= VF_OWNERSHIP;
        }
        return 0;
    }
    case VT_ARRAY: {
        if (int32_t err = memberTakeBlock(ws, cell, value)) return err;
        cell->rows = value->rows;
        cell->size = value->size;
        cell->flags = (value->flags & (VF_COMPLEX | VF_EMPTY)) | VT_ARRAY | VF_STATIC;
        return 0;
    }
    default:
        return ERR_ILLEGAL_ASSIGN;
    }
}

int32_t storeMemberSparse(Workspace* ws, StructMember* m, ValueCell* value, uint32_t form) {
    if (form == OPC_DRIXOSTRUCTELEM || form == OPC_LDRIXOSTRUCTELEM) return ERR_ILLEGAL_ASSIGN;
    if (m->type != int32_t(VT_SPARSEMAT)) {
        const int32_t dt = m->type;
        return dt == VT_MAT || dt == VT_STRING || dt == VT_STRARRAY || dt == VT_SCALAR ? ERR_TYPE_MISMATCH : ERR_ILLEGAL_ASSIGN;
    }
    ValueCell* cell = &m->cell;
    if (cell->data == value->data) return 0;
    if (!valOwnsBlock(value) && asgPrivateCopy(ws, value)) return ERR_NOMEM;
    if (valType(cell) == VT_SPARSEMAT) valFreeSparse(cell);
    else asgFreeData(ws, cell);
    cell->rows = value->rows;
    cell->cols = value->cols;
    cell->size = value->size;
    cell->flags = (value->flags & (VF_COMPLEX | VF_EMPTY)) | VT_SPARSEMAT | VF_STATIC;
    cell->data = value->data;
    value->flags |= VF_OWNERSHIP;
    return 0;
}

// ---- Structures, pointers and procedures. ----

struct StructPlace {
    ValueCell* start = nullptr;   // the named structure or the pointee
    uint32_t pointerKind = 0;     // 1 or 2 for the pointer forms
    int64_t expectDef = -1;       // definition of a place without members, for a whole-structure store
    AsgPathEnd end;
};

bool emptyPathOf(const ValueCell* target) { return !target->data || uint32_t(target->size) == 0; }

// Finds the place of a structure or member form; 0, an error number or -1 (reported).
int32_t findStructPlace(const AsgRun& r, const ValueCell* target, uint32_t form, uint32_t vt, int32_t first,
                        int32_t n, StructPlace& out) {
    const int64_t l = target->rows;
    const bool whole = form == OPC_SLPOSTRUCT || (asgIsStructForm(form) && emptyPathOf(target));
    if (asgIsGlobalStructStart(form)) {
        SymbolValue* v = symValueByOffset(r.ws, l);
        if (!v) return ERR_ILLEGAL_ASSIGN;
        out.start = &v->cell;
    } else if (asgIsLocalStructStart(form)) {
        ValueCell* s = &r.stack[r.frame->argBase + l];
        if (!s->data) {
            out.expectDef = structLocalDefIndex(r.ws, r.exec, s, l);
            // A member store into a local without its member block first gives it the default members.
            if (!whole) {
                if (int32_t err = structLocalDefault(r.ws, r.exec, s, l, r.depth)) return err;
            }
        } else if (asgSharedLocal(s, r.depth, r.exec) && structValueDup(r.ws, s)) {
            return ERR_NOMEM;
        }
        asgMarkFrame(s, r.depth);
        out.start = s;
    } else {
        ValueCell* pointer;
        if (asgIsGlobalPointerForm(form)) {
            SymbolValue* v = symValueByOffset(r.ws, l);
            if (!v) return ERR_ILLEGAL_ASSIGN;
            pointer = &v->cell;
        } else {
            const int64_t at = form == OPC_SLPOSTRUCT ? l : r.frame->argBase + l;
            if (at < 1 || at >= r.top) return ERR_ILLEGAL_ASSIGN;
            pointer = &r.stack[at];
        }
        if (valType(pointer) != VT_POSTRUCT) return ERR_ILLEGAL_ASSIGN;
        ValueCell* p = asgPointee(r, pointer, &out.pointerKind);
        if (!p) return ERR_NOT_INITIALIZED;
        if (!p->data) {
            if (!whole || (vt == VT_SCALAR && form == OPC_LPRDRIXOSTRUCTELEM)) return ERR_CANNOT_INDEX_UNINITIALIZED_STRUCTURE;
            out.expectDef = dblLowWord(pointer->value);
        } else if (out.pointerKind == ASG_PTR_LOCAL && !whole) {
            // A store into a local pointee's members goes into a private copy of a shared block.
            if (int32_t err = asgPrivatePointee(r, p)) return err;
        }
        out.start = p;
    }
    if (form == OPC_SLPOSTRUCT) {
        out.end.cell = out.start;
        return 0;
    }
    const uint32_t* path = static_cast<const uint32_t*>(target->data);
    const uint32_t length = path ? uint32_t(target->size) : 0;
    const int32_t err = asgWalkPath(r, out.start, path, length, first, n, out.end);
    if (err) return err;
    asgReleaseOperands(r, first, n);
    if (asgIsMemberForm(form) && !out.end.member) return ERR_ILLEGAL_ASSIGN;
    return 0;
}

// The structure a whole store replaces: freed, or, in a global structure while thread blocks are
// live (in the stores' turn), kept whole until they are joined for the readers inside it. 0 or 30.
int32_t freeOrRetireStructure(const AsgRun& r, uint32_t form, const StructPlace& at, ValueCell* place) {
    const bool global = asgIsGlobalStructStart(form) || asgIsGlobalPointerForm(form) || at.pointerKind == ASG_PTR_GLOBAL;
    if (!global || liveThreadBlocks.load(std::memory_order_acquire) == 0) {
        structValueFree(r.ws, place);
        return 0;
    }
    try {
        retiredGlobalStructures.push_back({r.ws, *place});
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    place->data = nullptr;
    return 0;
}

int32_t storeStructure(const AsgRun& r, const ValueCell* target, uint32_t form, const StructPlace& at,
                       ValueCell* value) {
    ValueCell* place = at.end.cell;
    const int64_t def = place->data ? (valType(place) == VT_OSTRUCT ? int64_t(dblLowWord(place->value)) : -1)
                                    : (at.expectDef >= 0 ? at.expectDef
                                                         : (valType(place) == VT_OSTRUCT ? int64_t(dblLowWord(place->value)) : -1));
    if (def != int64_t(dblLowWord(value->value))) return ERR_STRUCTURE_ASSIGNMENT_MISMATCH;
    const bool whole = emptyPathOf(target);
    const bool localWhole = (form == OPC_LOSTRUCT && whole) ||
                            (form == OPC_LPROSTRUCT && at.pointerKind == ASG_PTR_LOCAL && whole);
    const bool pointeeWhole = form == OPC_SLPOSTRUCT && at.pointerKind == ASG_PTR_LOCAL;
    const bool localPointee = at.pointerKind == ASG_PTR_LOCAL && (form == OPC_SLPOSTRUCT || form == OPC_LPROSTRUCT ||
                                                                  form == OPC_PROSTRUCT) && whole;
    if (place->data != value->data) {
        // The copy comes first, so that a failure leaves the place as it was.
        if (!valOwnsBlock(value) && structValueDup(r.ws, value)) return ERR_NOMEM;
        // Only a block that is the place's own is freed; a shared one stays with its owner.
        bool own = true;
        if (localPointee) own = asgPointeeHolds(r, place);
        else if (form == OPC_LOSTRUCT && whole) own = asgHolds(place, r.depth) || (place->flags & VF_OWNERSHIP) == 0;
        if (own && place->data) {
            if (int32_t err = freeOrRetireStructure(r, form, at, place)) return err;
        }
    }
    const int32_t pointeeDepth = localPointee ? asgPointeeDepth(r, place) : r.depth;
    *place = *value;
    value->flags |= VF_OWNERSHIP;
    if (localWhole) asgMarkFrame(place, r.depth);
    else if (pointeeWhole) asgMarkFrame(place, pointeeDepth);
    else asgMarkStatic(place);
    return 0;
}

int32_t storePointer(const AsgRun& r, const ValueCell* target, uint32_t form, const ValueCell* value) {
    if (form == OPC_POSTRUCT) {
        if (dblHighWord(value->value) == ASG_PTR_LOCAL) return ERR_GLOBAL_STRUCTURE_POINTER_CANNOT;
        SymbolValue* v = symValueByOffset(r.ws, target->rows);
        if (!v) return ERR_ILLEGAL_ASSIGN;
        if (dblLowWord(v->cell.value) != dblLowWord(value->value)) return ERR_STRUCTURE_ASSIGNMENT_MISMATCH;
        v->cell.rows = value->rows;
        v->cell.value = value->value;
        return 0;
    }
    if (target->rows < 1 || target->rows >= r.top) return ERR_ILLEGAL_ASSIGN;
    ValueCell* place = &r.stack[target->rows];
    if (dblLowWord(value->value) != uint32_t(target->size)) return ERR_STRUCTURE_ASSIGNMENT_MISMATCH;
    place->rows = value->rows;
    place->value = value->value;
    place->flags = (place->flags & ~VF_TYPE_MASK) | VT_POSTRUCT;
    return 0;
}

int32_t storeProcedure(const AsgRun& r, const ValueCell* target, ValueCell* value) {
    SymbolValue* v = symValueByOffset(r.ws, target->rows);
    if (!v) return ERR_ILLEGAL_ASSIGN;
    ValueCell* place = &v->cell;
    if (valType(place) == VT_SCALAR) return ERR_ILLEGAL_ASSIGN;
    if (place->data && !isProcedureType(valType(place))) return ERR_ILLEGAL_ASSIGN;
    if (place->data != value->data) free(place->data);
    v->kind = int16_t(valType(value));
    place->data = value->data;
    place->flags = value->flags;
    place->rows = value->rows;
    place->cols = value->cols;
    place->size = value->size;
    // The value's flags carry counts where other values carry ownership marks: the cell is simply dropped.
    value->data = nullptr;
    return 0;
}

int32_t store(const AsgRun& r, ValueCell* target, ValueCell* value, int32_t first, int32_t n) {
    const uint32_t form = valType(target);
    const uint32_t vt = valType(value);
    if (!accepts(vt, form)) return ERR_ILLEGAL_ASSIGN;
    if (isProcedureType(vt)) return storeProcedure(r, target, value);
    if (vt == VT_POSTRUCT) return storePointer(r, target, form, value);
    if (asgIsGlobalPlain(form) || form == OPC_ARRAY || form == OPC_SPARSEMAT) {
        SymbolValue* v = symValueByOffset(r.ws, target->rows);
        if (!v) return ERR_ILLEGAL_ASSIGN;
        if (r.exec && execInLoopPassCall(r.exec)) return ERR_THREADFOR_SLICE_INDEXING_ERROR; // races with the other passes
        std::lock_guard<std::mutex> turn(globalStoreMutex); // concurrent thread blocks free each other's blocks
        return storeVariable(r, &v->cell, v, value);
    }
    if (asgIsLocalPlain(form) || form == OPC_LSPARSEMAT)
        return storeVariable(r, &r.stack[r.frame->argBase + target->rows], nullptr, value);
    const bool global = asgIsGlobalStructStart(form) || asgIsGlobalPointerForm(form);
    if (global && r.exec && execInLoopPassCall(r.exec)) return ERR_THREADFOR_SLICE_INDEXING_ERROR;
    // Thread blocks that store into one global structure take turns, as for a global (a pointer
    // form may reach one too).
    std::unique_lock<std::mutex> turn(globalStoreMutex, std::defer_lock);
    if (!asgIsLocalStructStart(form) && (liveThreadTasks.load(std::memory_order_acquire) != 0 ||
                                         liveThreadBlocks.load(std::memory_order_acquire) != 0))
        turn.lock();
    StructPlace at;
    if (int32_t err = findStructPlace(r, target, form, vt, first, n, at)) return err;
    if (at.pointerKind == ASG_PTR_GLOBAL && r.exec && execInLoopPassCall(r.exec))
        return ERR_THREADFOR_SLICE_INDEXING_ERROR; // a local pointer to a global structure
    if (vt == VT_OSTRUCT) return storeStructure(r, target, form, at, value);
    StructMember* m = at.end.member;
    bool holds = m->cell.data && valHasBlock(&m->cell);
    if (holds && m->cell.data != value->data)
        if (int32_t err = asgUnshareHeldBlock(r, &m->cell)) return err;
    if (global && (vt == VT_SCALAR || value->data)) // in the stores' turn
        if (int32_t err = keepBlockForReaders(&m->cell, value, &holds)) return err;
    switch (vt) {
    case VT_SCALAR: return storeMemberScalar(r.ws, m, value->value);
    case VT_ARRAY: return storeMemberArray(r.ws, m, value);
    case VT_SPARSEMAT: return storeMemberSparse(r.ws, m, value, form);
    default: return storeMemberMatrix(r.ws, m, value, form);
    }
}

} // namespace

int32_t vmAssign(Workspace* ws, ExecState* exec, int32_t depth, ValueCell* stack, FreedBlockSet** freed,
                 CallFrame* frame, ValueCell* target, ValueCell* value, int32_t top) {
    const int32_t base = frame ? frame->top : 0;
    if (top < base + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (!(target->flags & VF_REFERENCE)) return StackWhackError(ws, stack, freed, top, ERR_MISPLACED_ASSIGN);
    const int32_t n = asgIsIndexedForm(valType(target)) ? target->aux : 0;
    const int32_t first = top - 1 - n;
    if (n < 0 || first <= base) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    static CallFrame mainFrame{};
    const AsgRun r{ws, exec, depth, stack, freed, frame ? frame : &mainFrame, top};
    const int32_t err = store(r, target, value, first, n);
    if (err > 0) return StackWhackError(ws, stack, freed, top, err);
    if (err < 0) return StackWhackError(ws, stack, freed, top, 0);
    return top - 2 - n;
}

ValueCell* vmAssignSolePlace(Workspace* ws, ExecState* exec, ValueCell* stack, int32_t top, const ValueCell* view) {
    // A task's view of the block would be left behind when it moves.
    if (liveThreadTasks.load(std::memory_order_acquire) != 0) return nullptr;
    const CallFrame* frame = exec ? exec->frame : nullptr;
    if (!frame || top - 2 <= frame->top || !view->data || valOwnsBlock(view)) return nullptr;
    const ValueCell* target = &stack[top - 2];
    if (!(target->flags & VF_REFERENCE)) return nullptr;
    const uint32_t form = valType(target);
    ValueCell* place;
    if (asgIsGlobalPlain(form)) {
        SymbolValue* v = symValueByOffset(ws, target->rows);
        if (!v || !asgGlobalHolds(&v->cell)) return nullptr;
        place = &v->cell;
    } else if (asgIsLocalPlain(form)) {
        const int64_t at = int64_t(frame->argBase) + target->rows;
        if (target->rows < 1 || at >= top - 2) return nullptr;
        place = &stack[at];
        if (!asgHolds(place, exec->callDepth)) return nullptr;
    } else {
        return nullptr;
    }
    if (place->data != view->data || valType(place) != valType(view)) return nullptr;
    for (int32_t k = 1; k < top - 1; ++k) // a caller's argument or an operand still waiting may borrow it
        if (stack[k].data == view->data && &stack[k] != place) return nullptr;
    return place;
}

bool vmAssignChangesNothing(Workspace* ws, const ExecState* exec, const ValueCell* stack, int32_t top) {
    const CallFrame* frame = exec ? exec->frame : nullptr;
    if (!frame || top < frame->top + 2) return false;
    const ValueCell* value = &stack[top];
    const ValueCell* target = &stack[top - 1];
    if (!(target->flags & VF_REFERENCE) || valType(value) != VT_STRING || !value->data || valOwnsBlock(value))
        return false;
    const uint32_t form = valType(target);
    // The place as storeVariable sees it, and the flags it would give the place.
    auto same = [value](const ValueCell* place, uint32_t flags) {
        return valType(place) == VT_STRING && place->data == value->data && place->rows == value->rows &&
               place->cols == value->cols && place->size == value->size && flags == place->flags;
    };
    if (asgIsGlobalPlain(form)) {
        SymbolValue* v = symValueByOffset(ws, target->rows);
        if (!v || v->kind != int16_t(VT_STRING)) return false;
        std::lock_guard<std::mutex> turn(globalStoreMutex); // as the store itself reads the place
        const ValueCell* place = &v->cell;
        return asgGlobalHolds(place) && same(place, asgStoredFlags(place, value, true, 0));
    }
    if (!asgIsLocalPlain(form) || target->rows < 1 || frame->argBase + target->rows >= top - 1) return false;
    const ValueCell* place = &stack[frame->argBase + target->rows];
    return asgHolds(place, exec->callDepth) && same(place, asgStoredFlags(place, value, false, exec->callDepth));
}

constexpr int32_t STR_CHAIN_PARTS = 2; // the kept texts and the last right operand

int32_t vmStrAppendInPlace(Workspace* ws, ExecState* exec, ValueCell* stack, int32_t top) {
    const int32_t parts = vmStrChainKept(exec, stack, top) ? STR_CHAIN_PARTS : 1;
    const int32_t leftAt = top - parts;
    if (!exec || !exec->frame || leftAt - 1 <= exec->frame->top) return 0;
    ValueCell* left = &stack[leftAt];
    if (valType(left) != VT_STRING) return 0;
    ValueCell* place = vmAssignSolePlace(ws, exec, stack, leftAt + 1, left);
    if (!place) return 0;
    const char* piece[STR_CHAIN_PARTS];
    uint64_t pieceLen[STR_CHAIN_PARTS];
    for (int32_t k = 0; k < parts; ++k) {
        const ValueCell* right = &stack[leftAt + 1 + k];
        // v $+ v: the source would move with the block
        if (valType(right) != VT_STRING || !right->data || right->data == place->data) return 0;
        const TextRef t = textElement(right, 0);
        piece[k] = t.p;
        pieceLen[k] = textChars(t);
    }
    const bool global = asgIsGlobalPlain(valType(&stack[leftAt - 1]));
    if (global && symValueByOffset(ws, stack[leftAt - 1].rows)->kind != int16_t(VT_STRING)) return 0;
    // The store after the joins keeps the place's flags and shape, as the view has them.
    if (asgStoredFlags(place, left, global, exec->callDepth) != place->flags || place->rows != left->rows ||
        place->cols != left->cols || place->size != left->size)
        return 0;
    const uint64_t ln = textChars(textElement(left, 0));
    char* s = strAppendPieces(static_cast<char*>(place->data), ln, piece, pieceLen, parts);
    if (!s) return 0;
    const uint64_t len = ln + pieceLen[0] + (parts > 1 ? pieceLen[1] : 0) + 1;
    place->data = s;
    place->cols = int64_t(len);
    place->size = valWordsFor(len);
    for (int32_t k = leftAt + 1; k <= top; ++k) // a view of the code or of another variable stays
        if (valOwnsBlock(&stack[k])) valRelease(ws, &stack[k]);
    return parts + 2;
}

bool vmStrChainKept(const ExecState* exec, const ValueCell* stack, int32_t top) {
    if (!exec || !exec->frame || top - 3 <= exec->frame->top) return false;
    return !(stack[top - 2].flags & VF_REFERENCE) && (stack[top - 3].flags & VF_REFERENCE);
}

int32_t op_assign(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    const int32_t base = exec->frame ? exec->frame->top : 0;
    if (top < base + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(&stack[top - 1]) != VT_IND)
        return vmAssign(ws, exec, exec->callDepth, stack, freed, exec->frame, &stack[top - 1], &stack[top], top);
    if (top < base + 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(&stack[top - 2]) == VT_IND) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    return vmAssignIndexed(ws, exec, stack, freed, &stack[top], &stack[top - 1], &stack[top - 2], top);
}

int32_t stmt_pop(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    const int32_t base = exec->frame ? exec->frame->top : 0;
    if (top < base + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(&stack[top]) == VT_IND) {
        if (top < base + 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        return vmAssignIndexed(ws, exec, stack, freed, &stack[top - 2], &stack[top], &stack[top - 1], top);
    }
    return vmAssign(ws, exec, exec->callDepth, stack, freed, exec->frame, &stack[top], &stack[top - 1], top);
}

namespace {

int32_t hAssign(VmContext& c, int32_t t) { return op_assign(c.ws, c.state, c.stack, c.freed, t); }
int32_t hPop(VmContext& c, int32_t t) { return stmt_pop(c.ws, c.state, c.stack, c.freed, t); }
int32_t hMassign(VmContext& c, int32_t t) { return op_massign(c.ws, c.state, c.stack, c.freed, *c.pc, t); }
int32_t hVarget(VmContext& c, int32_t t) { return intr_varget(c.ws, c.state, c.stack, c.freed, c.frame, t); }
int32_t hVargetl(VmContext& c, int32_t t) { return intr_vargetl(c.ws, c.state, c.stack, c.freed, c.frame, t); }
int32_t hVarput(VmContext& c, int32_t t) { return intr_varput(c.ws, c.state, c.stack, c.freed, c.frame, t); }
int32_t hVarputl(VmContext& c, int32_t t) { return intr_varputl(c.ws, c.state, c.stack, c.freed, c.frame, t); }
// The join a fused append stands for, through the join's own entry.
int32_t joinAsWritten(VmContext& c, int32_t t) {
    const VmDispatchEntry& join = vmDispatchTable[OPC_STRADD];
    if (!join.handler) { // as the executor meets a join without a handler
        vmReportUndefined(c.ws, c.state, OPC_STRADD, *c.pc, c.altBuild != 0);
        return StackWhackError(c.ws, c.stack, c.freed, t, 0);
    }
    c.opcode = OPC_STRADD;
    return join.handler(c, t);
}

// A chain's right operand may wait for the next ones while the left is one string and the right
// a text: left $+ right $+ w is then left $+ (right $+ w) for every w a join takes, with the
// same errors. Only while the join is the registered one, whose joins these are.
bool chainMayKeep(const ValueCell* left, const ValueCell* right) {
    const VmDispatchEntry& join = vmDispatchTable[OPC_STRADD];
    if (join.handler != vmRegisteredTable[OPC_STRADD].handler || !join.handler) return false;
    const uint32_t r = valType(right);
    return valType(left) == VT_STRING && left->data && (r == VT_STRING || r == VT_STRARRAY) && right->data;
}

// The fused append outside the executor's own case: in the kept form the right operands are
// joined first, then the join before the store (which grows v in place where it may).
int32_t hStrAppend(VmContext& c, int32_t t) {
    if (vmStrChainKept(c.state, c.stack, t)) {
        t = joinAsWritten(c, t);
        if (t < 0) return t;
    }
    return joinAsWritten(c, t);
}

// A join of a chain before its last: the right operand kept where it may, else the join (which
// in the kept form joins the right operands).
int32_t hStrChain(VmContext& c, int32_t t) {
    if (!vmStrChainKept(c.state, c.stack, t) && chainMayKeep(&c.stack[t - 1], &c.stack[t])) return t;
    return joinAsWritten(c, t);
}
// The guarded scalar word outside the executor's own case: the general code it stands before.
int32_t hScalAssign(VmContext& c, int32_t t) {
    *c.pc = scalarStmtGeneral(scalarStmtHead(*c.pc));
    return t;
}

} // namespace

void assignRegister() {
    vmRegisterHandler(OPC_ASSIGN, hAssign);
    vmRegisterHandler(OPC_POP, hPop);
    vmRegisterHandler(OPC_MASSIGN, hMassign);
    vmRegisterHandler(OPC_VARGET, hVarget);
    vmRegisterHandler(OPC_VARGETL, hVargetl);
    vmRegisterHandler(OPC_VARPUT, hVarput);
    vmRegisterHandler(OPC_VARPUTL, hVarputl);
    vmRegisterHandler(OPC_SCALASSIGN, hScalAssign);
    vmRegisterHandler(OPC_STRAPPEND, hStrAppend);
    vmRegisterHandler(OPC_STRCHAIN, hStrChain);
}
