// The fused words of one-element indexing. x[i] and the target y[i] whose index is the for-loop
// counter, a local or a global compile to the variable's indexed word, the index's push and `]`;
// a fused word takes the indexed word's place, keeping its operand and the words after it, so that
// it can always run as the word it stands for. Not the indexing itself (indexing/).
#pragma once

#include <cstdint>

#include "core/codewords.h"
#include "core/opcodes.h"

// The indexed word a fused word stands for; 0 for every other word.
inline constexpr uint32_t elemWordOrigin(uint32_t op) {
    switch (op) {
    case OPC_ELEMREAD: return OPC_MAT_IX;
    case OPC_LELEMREAD: return OPC_LMAT_IX;
    case OPC_ELEMTARGET: return OPC_MAT_IXTG;
    case OPC_LELEMTARGET: return OPC_LMAT_IXTG;
    default: return 0;
    }
}

// The fused word for an indexed word; 0 when it has none.
inline constexpr uint32_t elemWordFor(uint32_t op) {
    switch (op) {
    case OPC_MAT_IX: return OPC_ELEMREAD;
    case OPC_LMAT_IX: return OPC_LELEMREAD;
    case OPC_MAT_IXTG: return OPC_ELEMTARGET;
    case OPC_LMAT_IXTG: return OPC_LELEMTARGET;
    default: return 0;
    }
}

// The index of a fused word, read off the words after its operand.
struct ElemIndex {
    uint32_t kind;         // OPC_ITERVAL, OPC_LMAT or OPC_MAT
    int64_t operand;       // loop level, or the variable's location
    const uint32_t* next;  // the word after the `]`
};

// Decodes the index push and `]` at pc (the word after the fused word's own operand); false when
// the words are not one of the three plain pushes followed by `]`.
inline bool elemIndexAt(const uint32_t* pc, ElemIndex* out) {
    const uint32_t kind = pc[0];
    const uint32_t* at = pc + 1;
    if (kind == OPC_ITERVAL) {
        out->operand = int32_t(*at++);
    } else if (kind == OPC_LMAT || kind == OPC_MAT) {
        out->operand = codeTakeQword(at);
    } else {
        return false;
    }
    if (*at != OPC_RBRK) return false;
    out->kind = kind;
    out->next = at + 1;
    return true;
}
