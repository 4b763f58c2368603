// Entry of the indexing, concatenation and string-operator handlers into the dispatch table.
// Not the handlers; each adapter only unpacks the executor's context into the handler's form.
#include <initializer_list>

#include "core/dispatch.h"
#include "core/elemwords.h"
#include "core/opcodes.h"
#include "core/pushops.h"
#include "state/execstate.h"
#include "indexing/catops.h"
#include "indexing/idxops.h"

namespace {

// Maps opcodes to the functions that carry them out, through small adapters with one common
// signature. Each adapter gets the executor's context and the current stack top, picks out the
// fields its operator takes, and returns the operator's value unchanged. Operators that read the
// instruction stream get c.pc, a pointer to the code position, so an advance made by the operator
// is seen by the executor. The fused element word and string concatenation also make a choice of
// their own before they call on. indexingRegisterHandlers has to run before these opcodes can
// reach the adapters.
int32_t hDot(VmContext& c, int32_t t) { return op_dot(c.ws, c.stack, c.freed, c.frame, t); }
int32_t hSpace(VmContext& c, int32_t t) { return op_space(c.ws, c.stack, c.freed, c.frame, t); }
int32_t hColon(VmContext& c, int32_t t) { return op_colonop(c.ws, c.stack, c.freed, c.frame, t, c.pc); }
int32_t hComma(VmContext& c, int32_t t) { return op_commaop(c.ws, c.stack, c.freed, c.frame, t, c.pc); }
int32_t hSiComma(VmContext& c, int32_t t) { return op_sicommaop(c.ws, c.stack, c.freed, c.frame, t, c.pc); }
int32_t hRbrk(VmContext& c, int32_t t) { return op_rbrk(c.ws, c.stack, c.freed, c.frame, t); }
int32_t hSiRbrk(VmContext& c, int32_t t) { return op_sirbrk(c.ws, c.stack, c.freed, c.frame, t); }
// A fused one-element word outside the executor's own case (the debugger, a replaced entry) runs
// as the indexed word it stands for; its index push and `]` then run as they are.
int32_t hElemWord(VmContext& c, int32_t t) {
    const uint32_t origin = elemWordOrigin(c.opcode);
    // The opcode in the context is rewritten before the dispatch, so a handler that reads c.opcode
    // sees the indexed word and not the fused one.
    c.opcode = origin;
    // The entry is looked up at run time, so a replaced handler for the indexed word is honoured
    // here too. Without an entry the push is made directly, with the same top and the current code
    // position.
    if (const VmHandler h = vmDispatchTable[origin].handler) return h(c, t);
    return vmPushRefOrTarget(c.ws, c.stack, c.freed, *c.pc, t, origin);
}

int32_t hHcat(VmContext& c, int32_t t) { return op_hcat(c.ws, c.stack, c.freed, c.frame, t); }
int32_t hVcat(VmContext& c, int32_t t) { return op_vcat(c.ws, c.stack, c.freed, c.frame, t); }
int32_t hChainH(VmContext& c, int32_t t) { return op_chainedhcat(c.ws, c.stack, c.freed, c.frame, c.pc, t); }
int32_t hChainV(VmContext& c, int32_t t) { return op_chainedvcat(c.ws, c.stack, c.freed, c.frame, c.pc, t); }
int32_t hHcatSa(VmContext& c, int32_t t) { return op_hcatstrarray(c.ws, c.state, c.stack, c.freed, t); }
int32_t hVcatSa(VmContext& c, int32_t t) { return op_vcatstrarray(c.ws, c.state, c.stack, c.freed, t); }
// STRADD has no operand words: the word after it is the next instruction.
int32_t hStrAdd(VmContext& c, int32_t t) {
    // This is only a peek: the code position is not advanced, so the assignment still runs as its
    // own instruction. Knowing that it follows lets `s = s $+ t` grow the variable's own block
    // instead of building a new string.
    if ((*c.pc)[0] == OPC_ASSIGN) return op_straddBeforeAssign(c.ws, c.state, c.stack, c.freed, t);
    return op_stradd(c.ws, c.state, c.stack, c.freed, t);
}

// The relation and the dotted form are template arguments, so one body serves all comparisons and
// the table still gets plain function pointers.
template <StrRelation R, bool Dot>
int32_t hStrCmp(VmContext& c, int32_t t) {
    return strCompareOp(c.ws, c.state, c.stack, c.freed, t, R, Dot);
}

} // namespace

void indexingRegisterHandlers() {
    vmRegisterHandler(OPC_DOT, hDot);
    vmRegisterHandler(OPC_SPACE, hSpace);
    vmRegisterHandler(OPC_COLONOP, hColon);
    vmRegisterHandler(OPC_COMMAOP, hComma);
    vmRegisterHandler(OPC_SICOMMAOP, hSiComma);
    vmRegisterHandler(OPC_RBRK, hRbrk);
    vmRegisterHandler(OPC_SIRBRK, hSiRbrk);
    // The four words share one adapter because it derives the indexed word from c.opcode. A
    // further fused word needs an entry here and an origin in elemWordOrigin.
    for (uint32_t op : {OPC_ELEMREAD, OPC_LELEMREAD, OPC_ELEMTARGET, OPC_LELEMTARGET}) vmRegisterHandler(op, hElemWord);
    vmRegisterHandler(OPC_HCAT, hHcat);
    vmRegisterHandler(OPC_VCAT, hVcat);
    vmRegisterHandler(OPC_CHAINHCAT, hChainH);
    vmRegisterHandler(OPC_CHAINVCAT, hChainV);
    vmRegisterHandler(OPC_HCATSTRARRAY, hHcatSa);
    vmRegisterHandler(OPC_VCATSTRARRAY, hVcatSa);
    vmRegisterHandler(OPC_STRADD, hStrAdd);
    vmRegisterHandler(OPC_STREQ, hStrCmp<StrRelation::Eq, false>);
    vmRegisterHandler(OPC_STRNE, hStrCmp<StrRelation::Ne, false>);
    // STRNEC runs the same instantiation as STRNE, and DSTNEC the same as DSTNE below, so a change
    // to one changes both.
    vmRegisterHandler(OPC_STRNEC, hStrCmp<StrRelation::Ne, false>);
    vmRegisterHandler(OPC_STRLT, hStrCmp<StrRelation::Lt, false>);
    vmRegisterHandler(OPC_STRLTE, hStrCmp<StrRelation::Le, false>);
    vmRegisterHandler(OPC_STRGT, hStrCmp<StrRelation::Gt, false>);
    vmRegisterHandler(OPC_STRGTE, hStrCmp<StrRelation::Ge, false>);
    vmRegisterHandler(OPC_DSTEQ, hStrCmp<StrRelation::Eq, true>);
    vmRegisterHandler(OPC_DSTNE, hStrCmp<StrRelation::Ne, true>);
    vmRegisterHandler(OPC_DSTNEC, hStrCmp<StrRelation::Ne, true>);
    vmRegisterHandler(OPC_DSTLT, hStrCmp<StrRelation::Lt, true>);
    vmRegisterHandler(OPC_DSTLTE, hStrCmp<StrRelation::Le, true>);
    vmRegisterHandler(OPC_DSTGT, hStrCmp<StrRelation::Gt, true>);
    vmRegisterHandler(OPC_DSTGTE, hStrCmp<StrRelation::Ge, true>);
}
