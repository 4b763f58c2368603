// The counted loop's step and counter over the activation's loop stack, shared by the for-loop
// instructions and the executor's own ITERATE and ITERVAL. Not the loop's entry (ITERINIT).
#pragma once

#include <cstdint>

#include "state/callframe.h"
#include "core/codewords.h"
#include "state/execstate.h"

// Adds the step once (a running sum); true while the value has not passed the stop.
inline bool vmForAdvance(LoopLevel& l) {
    l.current = l.current + l.step;
    const bool ended = l.step > 0 ? l.current > l.limit : l.current < l.limit;
    return !ended;
}

// The loop body of the anchor (ITERINIT's exit jump operand): the word after it.
inline const uint32_t* vmForBody(const uint32_t* anchor) { return codeAfterQword(anchor); }

// ITERATE at pc (the word after the opcode; its jump operand names the anchor): the next pass,
// or past the loop when it has ended.
inline const uint32_t* vmForNext(ExecState* st, const uint32_t* pc) {
    if (vmForAdvance(st->loopStack[st->loopLevel])) return vmForBody(codeJumpTarget(pc));
    --st->loopLevel;
    return codeAfterQword(pc);
}

// The counter of a loop level; -1 without a loop stack or for a level out of range.
inline double vmForCounter(const ExecState* st, int32_t level) {
    if (st->loopStack && level >= 0 && level < VM_LOOP_LEVELS) return st->loopStack[level].current;
    return -1.0;
}
