// What plain and indexed assignment share: error numbers, ownership tests of places, the target forms,
// pointers and the walk of member paths. Not the stores themselves.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "base/errortable.h"
#include "base/globallocks.h"
#include "core/opcodes.h"
#include "state/execstate.h"
#include "values/valuecell.h"

struct Workspace;
struct CallFrame;
struct FreedBlockSet;
struct StructMember;
struct SymbolValue;

constexpr uint32_t ASG_PTR_GLOBAL = 1; // pointer kinds: the high half of a pointer's value word
constexpr uint32_t ASG_PTR_LOCAL = 2;

// ---- Ownership of places. ----
inline uint32_t asgOwnerDepth(uint32_t flags) { return (flags & VF_DEPTH_MASK) >> VF_DEPTH_SHIFT; }
inline uint32_t asgFrameMarks(int32_t depth) {
    return VF_FRAME | ((uint32_t(depth) << VF_DEPTH_SHIFT) & VF_DEPTH_MASK);
}
// Flag bits of a place that a store keeps or takes from the value.
constexpr uint32_t VF_LAYOUT_BITS = 0x380;       // bits 7-9: carried with the value's layout
constexpr uint32_t VF_LOCAL_KEPT = 0x1c00 | 0x20000 | 0x80000000u; // bits 10-12, 17, 31 of a local
constexpr uint32_t VF_FROM_VALUE = VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY | VF_LAYOUT_BITS;

// The flags a plain store of a matrix, string or string array leaves on its place: a global's, or
// a local's at depth.
inline uint32_t asgStoredFlags(const ValueCell* place, const ValueCell* value, bool global, int32_t depth) {
    if (global) return (place->flags & ~(VF_FROM_VALUE | VF_FRAME)) | (value->flags & VF_FROM_VALUE) | VF_STATIC;
    return (place->flags & (VF_LOCAL_KEPT | VF_METADATA)) | (value->flags & VF_FROM_VALUE) | asgFrameMarks(depth);
}
// A local holds its block: frame-owned alone by that depth, with a block.
inline bool asgHolds(const ValueCell* c, int32_t depth) {
    return (c->flags & VF_OWNERSHIP) == VF_FRAME && asgOwnerDepth(c->flags) == uint32_t(depth) && c->data;
}
// A local's block that belongs to someone else: static alone, or frame-owned by another depth.
inline bool asgShared(const ValueCell* c, int32_t depth) {
    const uint32_t own = c->flags & VF_OWNERSHIP;
    return c->data && (own == VF_STATIC || (own == VF_FRAME && asgOwnerDepth(c->flags) != uint32_t(depth)));
}
// A local whose block a store into its elements or members must copy first: a shared one, or, in
// a procedure that a thread task called, the task's view of its starter's cell (an argument that
// is the caller's variable).
inline bool asgSharedLocal(const ValueCell* c, int32_t depth, const ExecState* exec) {
    if (asgShared(c, depth)) return true;
    return exec && execInTaskCall(exec) && c->data && (c->flags & VF_OWNERSHIP) == VF_OWNERSHIP;
}
// Makes a cell frame-owned by depth, static mark and previous depth cleared.
inline void asgMarkFrame(ValueCell* c, int32_t depth) {
    c->flags = (c->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK)) | asgFrameMarks(depth);
}
inline void asgMarkStatic(ValueCell* c) { c->flags = (c->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK)) | VF_STATIC; }

// Frees a place's data by its type (members, sparse data, a plain block) and drops a dataframe's
// metadata reference; the data pointer becomes null, the flags are left to the caller.
void asgFreeData(Workspace* ws, ValueCell* c);
// The same without the metadata reference (the caller has settled it).
void asgFreeBlock(Workspace* ws, ValueCell* c);
// A private copy of the cell's data by its type; the cell then owns it (ownership marks cleared).
// 0 or 30 (the cell unchanged).
int32_t asgPrivateCopy(Workspace* ws, ValueCell* c);

// ---- Target forms. ----
inline bool asgIsMemberForm(uint32_t f) {
    switch (f) {
    case OPC_OSTRUCTELEM: case OPC_LOSTRUCTELEM: case OPC_PROSTRUCTELEM: case OPC_LPROSTRUCTELEM:
    case OPC_DRIXOSTRUCTELEM: case OPC_LDRIXOSTRUCTELEM: case OPC_PRDRIXOSTRUCTELEM: case OPC_LPRDRIXOSTRUCTELEM:
        return true;
    default: return false;
    }
}
inline bool asgIsStructForm(uint32_t f) {
    switch (f) {
    case OPC_OSTRUCT: case OPC_LOSTRUCT: case OPC_SLPOSTRUCT: case OPC_DRIXOSTRUCT: case OPC_LDRIXOSTRUCT:
    case OPC_PROSTRUCT: case OPC_LPROSTRUCT: case OPC_PRDRIXOSTRUCT: case OPC_LPRDRIXOSTRUCT:
        return true;
    default: return false;
    }
}
inline bool asgIsIndexedForm(uint32_t f) {
    return (f >= OPC_DRIXOSTRUCT && f <= OPC_LDRIXOSTRUCTELEM) || (f >= OPC_PRDRIXOSTRUCT && f <= OPC_LPRDRIXOSTRUCTELEM);
}
inline bool asgIsGlobalPlain(uint32_t f) { return f == OPC_MAT || f == OPC_STRING || f == OPC_STRARRAY; }
inline bool asgIsLocalPlain(uint32_t f) { return f == OPC_LMAT || f == OPC_LSTR || f == OPC_LSTRARRAY; }
// The forms that start from a local structure (prepared before the walk).
inline bool asgIsLocalStructStart(uint32_t f) {
    return f == OPC_LOSTRUCT || f == OPC_LOSTRUCTELEM || f == OPC_LDRIXOSTRUCT || f == OPC_LDRIXOSTRUCTELEM;
}
inline bool asgIsGlobalStructStart(uint32_t f) {
    return f == OPC_OSTRUCT || f == OPC_OSTRUCTELEM || f == OPC_DRIXOSTRUCT || f == OPC_DRIXOSTRUCTELEM;
}
// Forms that name a pointer held by a global (else by a local).
inline bool asgIsGlobalPointerForm(uint32_t f) {
    return f == OPC_PROSTRUCTELEM || f == OPC_PROSTRUCT || f == OPC_PRDRIXOSTRUCT || f == OPC_PRDRIXOSTRUCTELEM;
}

// ---- Places. ----
struct AsgRun {
    Workspace* ws;
    ExecState* exec;
    int32_t depth;
    ValueCell* stack;
    FreedBlockSet** freed;
    CallFrame* frame;
    int32_t top;
};

// Whether a global's block is its own: every block it has, but that of a scalar or a view marked both ways.
bool asgGlobalHolds(const ValueCell* c);
// Once no thread block is live: frees the blocks that stores into globals replaced meanwhile.
void asgReleaseRetiredBlocks();
// A reader's copy of a global, taken while thread blocks run; a private block it still owns is
// freed with it (a reader that hands the cell on clears it).
struct AsgGlobalCopy {
    Workspace* ws;
    ValueCell cell{};
    ~AsgGlobalCopy();
};
const ValueCell* asgLockedCopy(const ValueCell* cell, AsgGlobalCopy* copy);
// The same by a caller that holds the stores' turn (globalStoreMutex).
const ValueCell* asgCopyInTurn(const ValueCell* cell, AsgGlobalCopy* copy);
// A global's cell as a reader takes it: while thread blocks run, a copy made in the stores' turn,
// with a private block once a store has replaced the global meanwhile (the block of the first
// such store stays until the blocks are joined); else the cell itself. Null when no memory.
inline const ValueCell* asgGlobalSnapshot(const ValueCell* cell, AsgGlobalCopy* copy) {
    return liveThreadBlocks.load(std::memory_order_acquire) == 0 ? cell : asgLockedCopy(cell, copy);
}
// Before a store frees, reallocates or overwrites the block its place holds: every other live stack
// cell sharing it gets a private copy of the old contents. 0, or 30.
int32_t asgUnshareHeldBlock(const AsgRun& r, const ValueCell* place);

// The pointee of a pointer cell, or null for a kind other than 1 or 2 or a location outside its table.
ValueCell* asgPointee(const AsgRun& r, const ValueCell* pointer, uint32_t* kind);

// Call depth of the frame whose locals hold a local pointee (the current depth when none does).
int32_t asgPointeeDepth(const AsgRun& r, const ValueCell* pointee);
// Whether a local pointee's block is its own (held by its frame, or a temporary's).
bool asgPointeeHolds(const AsgRun& r, const ValueCell* pointee);
// Gives a local pointee a private member block when it shares one; 0 or 30.
int32_t asgPrivatePointee(const AsgRun& r, ValueCell* pointee);

struct AsgPathEnd {
    ValueCell* cell = nullptr;        // where the path ends
    StructMember* member = nullptr;   // the last member reached, null for an empty path
};

// Walks a member path from the structure start; run-time index operands from stack[first] on (n of them).
// 0, an error number, or -1 when the error has been reported already.
int32_t asgWalkPath(const AsgRun& r, ValueCell* start, const uint32_t* path, uint32_t length, int32_t first, int32_t n,
                    AsgPathEnd& out);
// Releases the n index operands from stack[first] on and marks them static and frame-owned.
void asgReleaseOperands(const AsgRun& r, int32_t first, int32_t n);
