// The plain procedure call and return, inline for the executor's loop, and the steps they share
// with the full ones. A call or return that is not plain changes nothing here and goes to
// vmCallProc or vmReturnProc (calls.h), which also report every failure. Not the reports, traces,
// variable arguments or the release of blocks.
#pragma once

#include <bit>
#include <cstdint>

#include "state/callframe.h"
#include "core/callsupport.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "state/execstate.h"
#include "state/workspace.h"

constexpr int32_t VM_OLDEST_QUIET_MAJOR = 15; // code of an older compiler runs after a warning

// Length in bytes of a procedure's code block.
inline int64_t vmProcBlockBytes(const ValueCell& proc) {
    return proc.rows > 0 ? proc.rows : int64_t(proc.size * 8);
}

// The descriptor array, or null when the header does not describe one that lies inside the block
// and holds every argument and local.
inline const ProcParamDesc* vmProcDescriptors(const ValueCell& proc, const ProcHeader* h, int32_t args) {
    constexpr int64_t head = int64_t(sizeof(ProcHeader));
    const int64_t length = vmProcBlockBytes(proc);
    if (length < head) return nullptr;
    // args >= 0 and locals >= 0, so descriptors >= args + locals is never negative either.
    if (h->locals < 0 || int64_t(h->descriptors) < int64_t(args) + h->locals) return nullptr;
    const int64_t at = h->descriptorOffset;
    if (uint64_t(at - head) > uint64_t(length - head)) return nullptr; // head <= at <= length
    if (int64_t(h->descriptors) * int64_t(sizeof(ProcParamDesc)) > length - at) return nullptr;
    return reinterpret_cast<const ProcParamDesc*>(reinterpret_cast<const char*>(h) + at);
}

// The symbol cell of an entered frame (or of the main program's entry 0): its offset passed the
// whole check at entry, so only the table's bound is checked again, as a purge of undefined
// symbols may shorten the table (any offset gives a read inside the table). Null past the bound.
inline const ValueCell* vmEnteredCell(const Workspace* ws, const CallFrame* f) {
    const uint64_t end = uint64_t(f->symbol) + uint64_t(sizeof(SymbolValue));
    if (end < sizeof(SymbolValue) || end > uint64_t(uint32_t(ws->symbolCount)) * uint64_t(SYM_VALUE_BYTES)) return nullptr;
    const uint64_t offset = uint64_t(f->symbol);
    return &reinterpret_cast<const SymbolValue*>(reinterpret_cast<const char*>(ws->values) + offset)->cell;
}

// The code block of an entered frame as its symbol holds it now; null for the main program.
inline const char* vmEnteredCodeBlock(const Workspace* ws, const CallFrame* f) {
    const ValueCell* c = vmEnteredCell(ws, f);
    return c ? static_cast<const char*>(c->data) : nullptr;
}

// Where the caller continues, counted from the start of its code block (absolute in the main program).
inline int64_t vmCodeDistance(const char* block, const uint32_t* pc) {
    return int64_t(reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(block));
}
inline const uint32_t* vmCodeAt(const char* block, int64_t distance) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<uintptr_t>(block) + uint64_t(distance));
}

// An argument that owns its block becomes owned by the new frame; views keep their marks.
inline void vmMarkArgument(Workspace* ws, ValueCell* c, int32_t depth) {
    if (c->flags & VF_OWNERSHIP) return;
    vmMarkFrameOwned(c, depth);
    if (valIsDataframe(c)) valRetainMetadataId(ws, uint32_t(c->value));
}

// The new call level d with frame f: the caller's gosub depth, loop stack and frame are kept for
// its return, and the caller's position for the traceback.
inline void vmOpenLevel(ExecState* st, CallFrame* f, int32_t d) {
    CallFrame* caller = st->frame;
    st->callDepth = d;
    st->savedGosubDepth[d] = st->gosubDepth;
    st->savedLoopStack[d] = st->loopStack;
    st->savedLoopLevel[d] = st->loopLevel;
    st->loopStack = nullptr;
    st->loopLevel = 0;
    st->savedFrame[d] = caller;
    caller->callFile = int32_t(st->fileId);
    caller->callLine = int32_t(st->line);
    st->frame = f;
}

// The caller's gosub depth and loops come back; the callee's loop stack dies with it.
inline void vmCloseLevelLoops(ExecState* st, int32_t d) {
    st->gosubDepth = st->savedGosubDepth[d];
    if (st->loopStack) free(st->loopStack);
    st->loopStack = st->savedLoopStack[d];
    st->savedLoopStack[d] = nullptr;
    st->loopLevel = st->savedLoopLevel[d];
}

// The m locals from stack row first on, as their descriptors declare them, owned by depth d.
inline void vmInitLocals(ValueCell* stack, int32_t first, const ProcParamDesc* desc, int32_t m, int32_t d) {
    for (int32_t j = 0; j < m; ++j) {
        const ProcParamDesc& ld = desc[j];
        ValueCell& c = stack[first + j];
        c = ValueCell{};
        const bool structural =
            ld.declared && (ld.declaredType == int32_t(VT_OSTRUCT) || ld.declaredType == int32_t(VT_POSTRUCT));
        if (structural) {
            c.flags = uint32_t(ld.declaredType);
            c.value = std::bit_cast<double>(uint64_t(uint32_t(ld.structIndex)));
        } else {
            c.flags = VT_MAT;
        }
        vmMarkFrameOwned(&c, d);
    }
}

// Takes the frame off: caller's frame, depth, code block and code position.
inline void vmPopFrame(Workspace* ws, ExecState* st, const uint32_t*& pc) {
    const int32_t d = st->callDepth;
    const int64_t back = st->frame->returnPos;
    st->frame = st->savedFrame[d];
    st->savedFrame[d] = nullptr;
    st->callDepth = d - 1;
    const char* block = vmEnteredCodeBlock(ws, st->frame);
    st->procHeader = block;
    pc = vmCodeAt(block, back);
    --st->frameCount;
}

// Cells from..to are all scalars (none owns a block); true for an empty range.
inline bool vmAllScalars(const ValueCell* stack, int32_t from, int32_t to) {
    for (const ValueCell *c = stack + from, *end = stack + to; c <= end; ++c)
        if (valType(c) != VT_SCALAR) return false;
    return true;
}

// Enters the pending frame's procedure when the call is plain: no trace, a definition with a
// current header, exactly its declared arguments, each of its declared type (no structure), and
// room for the locals. The new top with pc on the first code word; -1 with nothing changed otherwise.
[[gnu::always_inline]] inline int32_t vmEnterPlain(Workspace* ws, ExecState* st, ValueCell* stack,
                                                   const uint32_t*& pc, int32_t top) {
    const int32_t d = st->callDepth + 1;
    if ((st->traceFlags & TRACE_PROCS) || d >= VM_MAX_FRAMES || st->frameCount >= VM_MAX_FRAMES) return -1;
    CallFrame* f = &st->frames[st->frameCount];
    const SymbolValue* callee = symValueByOffset(ws, f->symbol);
    if (!callee || !callee->cell.data) return -1;
    const ValueCell& proc = callee->cell;
    const int32_t n = int32_t(procArgCount(&proc));
    if (top != f->argBase + n) return -1;
    const auto* h = static_cast<const ProcHeader*>(proc.data);
    const ProcParamDesc* desc = vmProcDescriptors(proc, h, n);
    if (!desc || h->magic != PROC_MAGIC || h->versionMajor <= VM_OLDEST_QUIET_MAJOR) return -1;
    const int32_t m = h->locals;
    if (m > 0 && int64_t(top) + m >= int64_t(ws->stackSize)) return -1;
    ValueCell* args = stack + (top - n + 1);
    uint32_t marks = VF_OWNERSHIP; // stays nonzero while every argument is a view or a scalar
    const ValueCell* a = args;
    for (const ProcParamDesc *pd = desc, *end = desc + n; pd != end; ++pd, ++a) {
        const uint32_t flags = a->flags;
        if (pd->declared && (int32_t(flags & VF_TYPE_MASK) != pd->declaredType || pd->declaredType == int32_t(VT_OSTRUCT)))
            return -1;
        if (!(flags & VF_OWNERSHIP)) marks = 0;
    }

    const int64_t back = vmCodeDistance(vmEnteredCodeBlock(ws, st->frame), pc);
    const int32_t newTop = top + m;
    vmOpenLevel(st, f, d);
    f->returnPos = back;
    f->top = newTop;
    st->procHeader = h;
    if (!marks)
        for (int32_t i = 0; i < n; ++i) vmMarkArgument(ws, &args[i], d);
    if (m > 0) vmInitLocals(stack, top + 1, desc + n, m, d);
    pc = reinterpret_cast<const uint32_t*>(reinterpret_cast<const char*>(h) + sizeof(ProcHeader));
    return newTop;
}

// The return is plain: no trace, the declared number of results, and a frame of scalars only,
// which owns no block. The declared number of results, or -1.
[[gnu::always_inline]] inline int32_t vmPlainReturnCount(Workspace* ws, const ExecState* st, const ValueCell* stack,
                                                         int32_t top) {
    const int32_t d = st->callDepth;
    if ((st->traceFlags & TRACE_PROCS) || d <= 0 || d >= VM_MAX_FRAMES) return -1;
    const CallFrame* f = st->frame;
    const ValueCell* callee = vmEnteredCell(ws, f);
    const int32_t r = callee ? int32_t(procReturnCount(callee)) : 0;
    if (top - f->top != r || !vmAllScalars(stack, f->argBase + 1, top)) return -1;
    return r;
}

// Leaves the current procedure when the return is plain (above). The caller's new top with pc
// back in its code; -1 with nothing changed otherwise.
[[gnu::always_inline]] inline int32_t vmLeavePlain(Workspace* ws, ExecState* st, ValueCell* stack,
                                                   const uint32_t*& pc, int32_t top) {
    const int32_t r = vmPlainReturnCount(ws, st, stack, top);
    if (r < 0) return -1;
    const int32_t d = st->callDepth;
    const CallFrame* f = st->frame;
    const int32_t base = f->argBase, frameTop = f->top;

    const int32_t newTop = r == 0 ? st->savedFrame[d]->top : base + r;
    vmCloseLevelLoops(st, d);
    if (frameTop != base) {
        ValueCell* to = stack + base + 1;
        const ValueCell* from = stack + frameTop + 1;
        for (const ValueCell* end = from + r; from != end; ++from, ++to) { // a scalar is its value and flags
            to->value = from->value;
            to->flags = from->flags;
        }
    }
    vmPopFrame(ws, st, pc);
    return newTop;
}
