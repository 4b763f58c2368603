// Stack-machine instructions over structures: member pushes, pointer pushes, address and
// dereference, structure references and targets. Not structure assignment or the structure built-ins.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "base/globallocks.h"
#include "values/structdef.h"
#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/pushops.h"
#include "core/structvalue.h"
#include "core/symbols.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t PTR_GLOBAL = 1; // pointer kinds (value high half)
constexpr uint32_t PTR_LOCAL = 2;
constexpr int64_t IX_PLAIN = INT64_MAX;      // index-list dimension kinds
constexpr int64_t IX_RUNS = INT64_MAX - 1;
constexpr int64_t IX_ALL = INT64_MAX - 2;

inline int32_t errorExit(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t code) {
    return StackWhackError(ws, stack, freed, top, code);
}

inline ValueCell* globalCell(Workspace* ws, int64_t offset) {
    return &reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + offset)->cell;
}

inline uint32_t memberCount(const ValueCell* s) { return dblHighWord(s->value); }
inline StructMember* members(const ValueCell* s) { return static_cast<StructMember*>(s->data); }

// Where a structure instruction starts, by the operand kind.
enum class Start { Global, Local, GlobalPointee, LocalPointee };

Start startOf(uint32_t base) {
    switch (base) {
    case OPC_OSTRUCT: case OPC_OSTRUCTELEM: case OPC_DRIXOSTRUCT: case OPC_DRIXOSTRUCTELEM: return Start::Global;
    case OPC_LOSTRUCT: case OPC_LOSTRUCTELEM: case OPC_LDRIXOSTRUCT: case OPC_LDRIXOSTRUCTELEM: return Start::Local;
    case OPC_PROSTRUCTELEM: case OPC_PROSTRUCT: case OPC_PRDRIXOSTRUCT: case OPC_PRDRIXOSTRUCTELEM:
        return Start::GlobalPointee;
    default: return Start::LocalPointee;
    }
}

bool isMemberForm(uint32_t base) {
    switch (base) {
    case OPC_OSTRUCTELEM: case OPC_LOSTRUCTELEM: case OPC_PROSTRUCTELEM: case OPC_LPROSTRUCTELEM:
    case OPC_DRIXOSTRUCTELEM: case OPC_LDRIXOSTRUCTELEM: case OPC_PRDRIXOSTRUCTELEM: case OPC_LPRDRIXOSTRUCTELEM:
        return true;
    default: return false;
    }
}

bool isIndexedForm(uint32_t base) { return (base >= OPC_DRIXOSTRUCT && base <= OPC_LDRIXOSTRUCTELEM) ||
                                           (base >= OPC_PRDRIXOSTRUCT && base <= OPC_LPRDRIXOSTRUCTELEM); }

// The pointee of a structure pointer, or null for a kind other than global or local.
ValueCell* pointee(Workspace* ws, ValueCell* stack, const ValueCell* p) {
    const uint32_t kind = dblHighWord(p->value);
    if (kind == PTR_GLOBAL) return globalCell(ws, p->rows);
    if (kind == PTR_LOCAL) return &stack[p->rows];
    return nullptr;
}

// Finds the start structure; 0 or an error number.
int32_t findStart(Workspace* ws, const ExecState* st, ValueCell* stack, const CallFrame* frame, Start start, int64_t l,
                  ValueCell*& s) {
    switch (start) {
    case Start::Global:
        s = globalCell(ws, l);
        return 0;
    case Start::Local:
        s = &stack[frame->argBase + l];
        if (s->rows == 0 && !s->data) return structLocalDefault(ws, st, s, l, st->callDepth); // declared, not yet stored
        return s->rows == 0 ? ERR_NOT_INITIALIZED : 0;
    case Start::GlobalPointee:
        s = pointee(ws, stack, globalCell(ws, l));
        return s ? 0 : ERR_NOT_INITIALIZED;
    case Start::LocalPointee:
        s = &stack[frame->argBase + l];
        while ((s->flags & VF_TYPE_MASK) == VT_POSTRUCT) { // a local pointer may point at a pointer
            s = pointee(ws, stack, s);
            if (!s) return ERR_NOT_INITIALIZED;
        }
        return s->rows == 0 ? ERR_NOT_INITIALIZED : 0;
    }
    return ERR_NOT_INITIALIZED;
}

// A structure view: the cell with the static mark set and the frame-owned mark cleared.
void pushCellView(ValueCell& r, const ValueCell& c, bool keepFlags) {
    r = c;
    if (!keepFlags) r.flags = (r.flags | VF_STATIC) & ~(VF_FRAME | VF_DEPTH_MASK);
}

void pushMember(ValueCell& r, const StructMember& m) {
    if (m.type == int32_t(VT_SCALAR)) {
        r.value = m.cell.value;
        r.flags = VF_SCALAR_STATIC;
        return;
    }
    pushCellView(r, m.cell, false);
}

// Frees the n index operands that the instruction consumed.
void releaseOperands(Workspace* ws, ValueCell* stack, int32_t first, int32_t n) {
    for (int32_t i = first; i < first + n; ++i) {
        valRelease(ws, &stack[i]); // frees only a block the operand owns
        stack[i].flags |= VF_OWNERSHIP;
    }
}

const int64_t* dimension(const int64_t* list, int32_t d) {
    const int64_t* b = list + 2;
    for (int32_t i = 0; i < d; ++i) b += b[0];
    return b;
}

// One dimension of an index list selecting a single position within extent: 1-based, or
// 0 for the whole dimension; a negated error number otherwise.
int64_t singleIndex(const int64_t* block, int64_t extent) {
    if (block[1] == IX_ALL) return 0;
    if (block[3] != 1) return -ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE;
    const int64_t first = block[1] == IX_RUNS && block[5] == IX_PLAIN ? block[6] : block[5];
    if (block[4] > extent || first > extent) return -ERR_INDEX_RANGE;
    if (first < 1) return -ERR_INDEX_RANGE;
    return first;
}

struct PathResult {
    ValueCell* cell = nullptr;   // the cell at the path's end
    StructMember* member = nullptr; // the member reached last, when any
};

// Walks a plain path of p member numbers from s.
int32_t walkPlain(ValueCell* s, const uint32_t* path, uint32_t p, PathResult& out) {
    ValueCell* cur = s;
    StructMember* m = nullptr;
    for (uint32_t i = 0; i < p; ++i) {
        if (cur->rows > 1 || cur->cols > 1) return ERR_ILLEGAL_DEREFERENCE_STRUCTURE_ARRAY;
        m = &members(cur)[path[i]];
        cur = &m->cell;
    }
    out.cell = cur;
    out.member = m;
    return 0;
}

// Walks a run-time-indexed path; index operands from stack[first] upwards. 0, an error number,
// or -1 when the error was reported already.
int32_t walkIndexed(Workspace* ws, ValueCell* s, const uint32_t* path, uint32_t p, ValueCell* stack, int32_t first,
                    PathResult& out) {
    ValueCell* cur = s;
    StructMember* m = nullptr;
    int64_t element = 0;
    bool indexed = false;
    int32_t next = first;
    for (uint32_t i = 0; i < p; ++i) {
        if (path[i] == VM_PATH_ELEMENT) {
            const int32_t e = structElementIndex(cur, &stack[next++]);
            if (e == -VM_INTERNAL_NO_DIMENSIONS) {
                vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
                return -1;
            }
            if (e < 0) return -e;
            element = e;
            indexed = true;
            continue;
        }
        if (!indexed && (cur->rows > 1 || cur->cols > 1)) return ERR_ILLEGAL_DEREFERENCE_STRUCTURE_ARRAY;
        indexed = false;
        m = &members(cur)[element * memberCount(cur) + path[i]];
        cur = &m->cell;
        element = 0;
    }
    out.cell = cur;
    out.member = m;
    return 0;
}

// Value pushes and references of the structure forms (base 19 to 37 except 23, 24, 27).
int32_t structPushOrRef(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                        int32_t t, uint32_t code) {
    const uint32_t base = code & 0xffu;
    const bool ref = (code & OP_INDEXED) != 0;
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const int64_t l = codeTakeQword(pc);
    const bool ix = isIndexedForm(base);
    const int32_t n = ix ? int32_t(*pc++) : 0;
    const uint32_t p = *pc++;
    const uint32_t* path = pc;
    pc += p;
    if (ix && t < st->frame->top + n) return errorExit(ws, stack, freed, t, ERR_MISSING_ARGS);

    // A global structure (or one a pointer reaches) is walked in the stores' turn while thread
    // blocks are live: a whole store replaces the structure the walk stands in (keeping the old one
    // whole until the join).
    std::unique_lock<std::mutex> turn(globalStoreMutex, std::defer_lock);
    if (startOf(base) != Start::Local && liveThreadBlocks.load(std::memory_order_acquire) != 0) turn.lock();
    auto fail = [&](int32_t err) {
        if (turn.owns_lock()) turn.unlock();
        return errorExit(ws, stack, freed, t, err);
    };
    ValueCell* s = nullptr;
    if (int32_t err = findStart(ws, st, stack, st->frame, startOf(base), l, s)) return fail(err);
    PathResult at;
    const int32_t first = t - n + 1;
    if (ix) {
        const int32_t err = walkIndexed(ws, s, path, p, stack, first, at);
        if (err) return fail(err < 0 ? 0 : err);
        releaseOperands(ws, stack, first, n);
    } else if (int32_t err = walkPlain(s, path, p, at)) {
        return fail(err);
    }
    const int32_t dest = ix ? first : t + 1;
    ValueCell& r = stack[dest];
    const bool member = isMemberForm(base) && at.member;
    if (ref) {
        if (member && at.member->type != int32_t(VT_MAT) && at.member->type != int32_t(VT_STRARRAY) &&
            at.member->type != int32_t(VT_ARRAY))
            return fail(ERR_ILLEGAL_INDEX);
        r = ValueCell{};
        r.flags = VF_INDEXED | VF_OWNERSHIP | (isMemberForm(base) ? OPC_OSTRUCTELEM : OPC_OSTRUCT);
        r.rows = int64_t(reinterpret_cast<intptr_t>(at.cell));
        return dest;
    }
    if (member && at.member->type != int32_t(VT_SCALAR) && startOf(base) != Start::Local) {
        // A global structure's member as the stores' turn gives it while thread blocks run.
        AsgGlobalCopy seen{ws};
        const ValueCell* v = turn.owns_lock() ? asgCopyInTurn(&at.member->cell, &seen) : &at.member->cell;
        if (!v) return fail(ERR_NOMEM);
        if (v == &seen.cell && valOwnsBlock(v)) {
            r = seen.cell; // a private copy belongs to the stack
            seen.cell = ValueCell{};
        } else {
            pushCellView(r, *v, false);
        }
    } else if (member) {
        pushMember(r, *at.member);
    } else {
        pushCellView(r, *at.cell, base == OPC_LOSTRUCT || base == OPC_LPROSTRUCT);
    }
    return dest;
}

int32_t pointerPush(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                    const uint32_t*& pc, int32_t t, bool local) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const int64_t l = codeTakeQword(pc);
    ++pc; // one word not read
    const ValueCell& v = local ? stack[frame->argBase + l] : *globalCell(ws, l);
    if (v.rows == 0) return errorExit(ws, stack, freed, t, ERR_NOT_INITIALIZED);
    ValueCell& r = stack[t + 1];
    r = v;
    if (local) r.flags = (v.flags & ~(VF_TYPE_MASK | VF_STATIC)) | VT_POSTRUCT | VF_FRAME;
    return t + 1;
}

int32_t structTarget(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                     const uint32_t*& pc, int32_t t, uint32_t code) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const uint32_t base = code & 0xffu;
    const int64_t l = codeTakeQword(pc);
    ValueCell& r = stack[t + 1];
    r = ValueCell{};
    r.flags = vmRefFlags(code);
    if (base == OPC_LPOSTRUCT || base == OPC_SLPOSTRUCT) {
        r.rows = frame->argBase + l;
        r.size = *pc++; // the declared definition index
        return t + 1;
    }
    r.rows = l;
    if (isIndexedForm(base)) r.aux = int32_t(*pc++);
    const uint32_t p = *pc++;
    r.size = p;
    r.data = const_cast<uint32_t*>(pc);
    pc += p;
    return t + 1;
}

int32_t addressOf(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                  const uint32_t*& pc, int32_t t, bool local) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const int64_t l = codeTakeQword(pc);
    ++pc; // one word not read
    const ValueCell& s = local ? stack[frame->argBase + l] : *globalCell(ws, l);
    const uint32_t def = dblLowWord(s.value);
    ValueCell& r = stack[t + 1];
    r = ValueCell{};
    r.value = std::bit_cast<double>((uint64_t(local ? PTR_LOCAL : PTR_GLOBAL) << 32) | def);
    r.rows = local ? frame->argBase + l : l;
    r.flags = local ? VT_POSTRUCT | (s.flags & (VF_OWNERSHIP | VF_DEPTH_MASK)) : VT_POSTRUCT | VF_STATIC;
    return t + 1;
}

int32_t derefLocalPointer(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame,
                          const uint32_t*& pc, int32_t t) {
    if (t >= ws->stackSize) return errorExit(ws, stack, freed, t, ERR_STACK_OVERFLOW);
    const int64_t l = codeTakeQword(pc);
    const uint32_t expected = *pc++;
    const ValueCell* target = pointee(ws, stack, &stack[frame->argBase + l]);
    if (!target || target->rows == 0 || dblLowWord(target->value) != expected)
        return errorExit(ws, stack, freed, t, ERR_NOT_INITIALIZED);
    stack[t + 1] = *target;
    return t + 1;
}

int32_t hStruct(VmContext& c, int32_t t) { return vmPushStruct(c.ws, c.state, c.stack, c.freed, *c.pc, t, c.opcode); }
int32_t hGlobalPointer(VmContext& c, int32_t t) { return pointerPush(c.ws, c.stack, c.freed, c.frame, *c.pc, t, false); }
int32_t hLocalPointer(VmContext& c, int32_t t) { return pointerPush(c.ws, c.stack, c.freed, c.frame, *c.pc, t, true); }
int32_t hTarget(VmContext& c, int32_t t) { return structTarget(c.ws, c.stack, c.freed, c.frame, *c.pc, t, c.opcode); }
int32_t hAddressGlobal(VmContext& c, int32_t t) { return addressOf(c.ws, c.stack, c.freed, c.frame, *c.pc, t, false); }
int32_t hAddressLocal(VmContext& c, int32_t t) { return addressOf(c.ws, c.stack, c.freed, c.frame, *c.pc, t, true); }
int32_t hDeref(VmContext& c, int32_t t) { return derefLocalPointer(c.ws, c.stack, c.freed, c.frame, *c.pc, t); }

} // namespace

int32_t structElementIndex(const ValueCell* s, const ValueCell* ix) {
    if ((ix->flags & VF_TYPE_MASK) != VT_IND || !ix->data) return -ERR_ARG_TYPE;
    const int64_t* list = static_cast<const int64_t*>(ix->data);
    const int64_t d = list[1];
    const int64_t r = s->rows, c = s->cols;
    if (d <= 0) return -VM_INTERNAL_NO_DIMENSIONS;
    if (d == 1) {
        if (r != 1 && c != 1) return -ERR_INDEXING_MATRIX_AS_VECTOR;
        const int64_t i = singleIndex(dimension(list, 0), r * c);
        if (i < 0) return int32_t(i);
        if (i == 0) return r * c == 1 ? 0 : -ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE;
        return int32_t(i - 1);
    }
    if (d == 2) {
        const int64_t i = singleIndex(dimension(list, 0), r);
        if (i < 0) return int32_t(i);
        const int64_t j = singleIndex(dimension(list, 1), c);
        if (j < 0) return int32_t(j);
        if (i == 0 && j == 0) return r * c == 1 ? 0 : -ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE;
        if ((i == 0 && r != 1) || (j == 0 && c != 1)) return -ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE;
        if (i == 0) return int32_t(j - 1);
        if (j == 0) return int32_t(i - 1);
        return int32_t((i - 1) * c + (j - 1));
    }
    return -ERR_ILLEGAL_INDEXING_DEREFERENCED_STRUCTURE;
}

int32_t vmPushStruct(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                     int32_t t, uint32_t code) {
    return structPushOrRef(ws, st, stack, freed, pc, t, code);
}

void structopsRegister() {
    for (uint32_t base : {OPC_OSTRUCT, OPC_LOSTRUCT, OPC_OSTRUCTELEM, OPC_LOSTRUCTELEM, OPC_PROSTRUCTELEM,
                          OPC_LPROSTRUCTELEM, OPC_DRIXOSTRUCT, OPC_LDRIXOSTRUCT, OPC_DRIXOSTRUCTELEM,
                          OPC_LDRIXOSTRUCTELEM, OPC_PROSTRUCT, OPC_LPROSTRUCT, OPC_PRDRIXOSTRUCT, OPC_LPRDRIXOSTRUCT,
                          OPC_PRDRIXOSTRUCTELEM, OPC_LPRDRIXOSTRUCTELEM}) {
        vmRegisterHandler(base, hStruct);
        vmRegisterHandler(base + OP_INDEXED, hStruct);
    }
    vmRegisterHandler(OPC_POSTRUCT, hGlobalPointer);
    vmRegisterHandler(OPC_LPOSTRUCT, hLocalPointer);
    for (uint32_t base = OPC_OSTRUCT; base <= OPC_LPRDRIXOSTRUCTELEM; ++base) vmRegisterHandler(base + OP_TARGET, hTarget);
    for (uint32_t base : {OPC_OSTRUCT, OPC_LOSTRUCT, OPC_OSTRUCTELEM, OPC_LOSTRUCTELEM, OPC_PROSTRUCTELEM,
                          OPC_LPROSTRUCTELEM, OPC_DRIXOSTRUCT, OPC_LDRIXOSTRUCT, OPC_DRIXOSTRUCTELEM,
                          OPC_LDRIXOSTRUCTELEM, OPC_PROSTRUCT, OPC_LPROSTRUCT, OPC_PRDRIXOSTRUCT, OPC_LPRDRIXOSTRUCT,
                          OPC_PRDRIXOSTRUCTELEM, OPC_LPRDRIXOSTRUCTELEM})
        vmRegisterHandler(base + OP_INDEXED + OP_TARGET, hTarget);
    vmRegisterHandler(OPC_AMP_OSTRUCT, hAddressGlobal);
    vmRegisterHandler(OPC_AMP_LOSTRUCT, hAddressLocal);
    vmRegisterHandler(OPC_STAR_LOSTRUCT, hDeref);
}
