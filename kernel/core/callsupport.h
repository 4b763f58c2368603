// Small helpers the call handlers share: reports at the run's position, ownership tests by call
// depth, the variable arguments of the current call.
// Not part of any handler's interface.
#pragma once

#include <cstdint>

#include "state/callframe.h"
#include "core/errors.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "state/execstate.h"

constexpr uint32_t VM_OWNER_DEPTH_MASK = 0xfff; // the owner depth keeps the low 12 bits of the call depth

// vmRaiseError at the run's file, line, #srcfile and #srcline with the run's counter; -1.
inline int32_t vmRaiseAtRun(ExecState* st, int32_t error, const char* detail) {
    return vmRaiseError(st, nullptr, error, detail, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                        int32_t(st->srcLine), &st->errorCounter);
}

inline uint32_t vmOwnerDepthBits(int32_t depth) {
    return (uint32_t(depth) & VM_OWNER_DEPTH_MASK) << VF_DEPTH_SHIFT;
}

// Frame-owned mark alone with owner depth d.
inline bool vmFrameOwnedAt(const ValueCell* c, int32_t depth) {
    return (c->flags & VF_OWNERSHIP) == VF_FRAME && (c->flags & VF_DEPTH_MASK) == vmOwnerDepthBits(depth);
}

// Marks a cell that owns its block outright as owned by the frame at depth d.
inline void vmMarkFrameOwned(ValueCell* c, int32_t depth) {
    c->flags = (c->flags & ~VF_DEPTH_MASK) | VF_FRAME | vmOwnerDepthBits(depth);
}

// The type number the language reports for a value: 6 scalar, 21 array, 17 structure, 38 sparse,
// 0 marked empty, else the type code.
double vmTypeNumber(const ValueCell& c);

// Variable arguments of the current call: they sit above the arguments and locals.
inline int32_t vmVarArgCount(const ExecState* st, const CallFrame* frame) {
    const auto* header = static_cast<const ProcHeader*>(st->procHeader);
    if (!header || !frame) return 0;
    return frame->top - header->descriptors - frame->argBase;
}
