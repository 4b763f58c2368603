// The counted loop's step and counter over the activation's loop stack, shared by the for-loop
// instructions and the executor's own ITERATE and ITERVAL. Not the loop's entry (ITERINIT).
#pragma once

#include <cmath>
#include <cstdint>

#include "state/callframe.h"
#include "core/codewords.h"
#include "state/execstate.h"

// Adds the step once (a running sum); true while the value has not passed the stop. A step too
// small to move the value ends the loop: the loop's entry (vmForStepMoves) lets that happen only
// at the stop itself, whose next value the doubles cannot hold.
inline bool vmForAdvance(LoopLevel& l) {
    const double next = l.current + l.step;
    const bool moved = next != l.current;
    l.current = next;
    const bool ended = l.step > 0 ? next > l.limit : next < l.limit;
    return !ended && moved;
}

// Whether the step moves the value at every value short of the stop that a loop from start can
// hold: by more than half the spacing of the doubles there, whose widest is at the value of largest
// magnitude, on the side the loop moves to. Otherwise the running sum would stand still before the
// stop (a loop that never ends) or pass over values the step names, and the loop is refused. A
// start at the stop needs no step.
inline bool vmForStepMoves(double start, double stop, double step) {
    if (start == stop) return true;
    const double last = std::nextafter(stop, start);
    const double far = std::fabs(start) >= std::fabs(last) ? start : last;
    const double a = std::fabs(far);
    if (!std::isfinite(a)) return false;
    const bool outward = (far > 0) == (step > 0);
    const double spacing = outward ? std::nextafter(a, INFINITY) - a : a - std::nextafter(a, 0.0);
    return std::fabs(step) > 0.5 * spacing;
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
