// The fused append: `v = v $+ w` compiled with the join word that may grow v in place, and the
// chain `v = v $+ a $+ b ...` with the words that keep its right operands for one append.
#include "compiler/strfuse.h"

#include <cstring>

#include "compiler/compsession.h"
#include "core/codewords.h"
#include "core/opcodes.h"

namespace {

uint32_t wordAt(const uint8_t* base, int64_t at) {
    uint32_t w;
    std::memcpy(&w, base + at, 4);
    return w;
}

// The variable reference after the operand word at *at (its qword, 8-byte aligned); *at moves past it.
int64_t referenceAfter(const uint8_t* base, int64_t* at) {
    *at += 4;
    *at += codePad8(*at);
    int64_t ref;
    std::memcpy(&ref, base + *at, 8);
    *at += 8;
    return ref;
}

// 1 for a plain global string or matrix form, 2 for a local one, else 0.
int32_t plainForm(uint32_t form) {
    switch (form) {
    case OPC_MAT: case OPC_STRING: return 1;
    case OPC_LMAT: case OPC_LSTR: return 2;
    default: return 0;
    }
}

// `v = v $+ a $+ b ...`: the joins of the value's outermost level are the chain when they are all
// its operators there; those before the last (from `from` on, before joinAt) become chain words.
void strChainFuse(CompileSession* cp, int64_t from, int64_t joinAt) {
    const int32_t n = cp->outerOpCount;
    if (n < 2 || n > EXPR_OUTER_OPS_MAX || cp->outerOpAt[n - 1] != joinAt) return;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    int64_t last = from - 1; // the first join lies after v's push
    for (int32_t i = 0; i < n - 1; ++i) {
        const int64_t at = cp->outerOpAt[i];
        if (cp->outerOps[i] != OPC_STRADD || at <= last || at >= joinAt || wordAt(base, at) != OPC_STRADD) return;
        last = at;
    }
    const uint32_t chain = OPC_STRCHAIN;
    for (int32_t i = 0; i < n - 1; ++i)
        std::memcpy(reinterpret_cast<uint8_t*>(cp->code) + cp->outerOpAt[i], &chain, sizeof chain);
}

} // namespace

void strAppendFuseAssignment(CompileSession* cp, uint8_t* code, int64_t start) {
    if (!code || start < 0) return;
    const uint8_t* base = reinterpret_cast<const uint8_t*>(cp->code);
    const int64_t end = code - base;
    // The last two operators: the join, then the store, as the statement's last words.
    const int64_t joinAt = end - 8;
    if (cp->operatorAt[1] != end - 4 || cp->operatorAt[0] != joinAt || joinAt < start + 24) return;
    if (wordAt(base, end - 4) != OPC_ASSIGN || wordAt(base, joinAt) != OPC_STRADD) return;
    // The target v, then v pushed as the join's first operand.
    int64_t at = start;
    const uint32_t target = wordAt(base, at);
    if (!(target & OP_TARGET) || (target & OP_INDEXED)) return;
    const int32_t kind = plainForm(target - OP_TARGET);
    if (!kind) return;
    const int64_t ref = referenceAfter(base, &at);
    if (at + 12 > joinAt || plainForm(wordAt(base, at)) != kind || referenceAfter(base, &at) != ref) return;
    const uint32_t fused = OPC_STRAPPEND;
    std::memcpy(reinterpret_cast<uint8_t*>(cp->code) + joinAt, &fused, 4);
    strChainFuse(cp, at, joinAt);
}
