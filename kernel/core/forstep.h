// The counted loop's step and counter over the activation's loop stack, shared by the for-loop
// instructions and the executor's own ITERATE and ITERVAL. Not the loop's entry (ITERINIT).
#pragma once

#include <cmath>
#include <cstdint>

#include "base/errortable.h"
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

// The entry rule of both counted loops, for and threadfor: 0 when the range runs (*empty when it
// has no pass), else the error to report before any pass. A NaN bound or step is never passed nor
// makes the range empty (525); a zero step never moves (538); an infinite start or stop of a range
// that is not empty is never passed by the running sum (674); a step the doubles cannot see at the
// range's values stands still before the stop (538).
inline int32_t vmForRangeError(double start, double stop, double step, bool* empty) {
    *empty = false;
    if (std::isnan(start) || std::isnan(stop) || std::isnan(step)) return ERR_ARGUMENT_CONTAINS_NANS;
    if (step == 0) return ERR_ZERO_ILLEGAL_LOOP_INCREMENT;
    *empty = step > 0 ? start > stop : start < stop;
    if (*empty || start == stop) return 0;
    if (!std::isfinite(start) || !std::isfinite(stop)) return ERR_INVALID_INPUT_NAN_INF;
    return vmForStepMoves(start, stop, step) ? 0 : int32_t(ERR_ZERO_ILLEGAL_LOOP_INCREMENT);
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
