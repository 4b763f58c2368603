// The stepping loop over the one-word executor's word loop and the stop rules of each command.
// Not the breakpoint tables (dbgbreaks.cpp), nor either debugger's commands.
#include "debugger/dbgstep.h"

#include <strings.h>

#include "core/sourcefiles.h"
#include "state/execstate.h"

namespace {

class Stepper {
public:
    Stepper(DbgEngine& e, const DbgRunWords& run, const DbgTarget& t)
        : e_(e), run_(run), t_(t), st_(*run.exec), outFrame_(st_.frame), startFile_(st_.fileId) {}

    int32_t go() {
        for (;;) {
            const int32_t r = vmDebugAdvance(run_.handle, run_.body, run_.exec, run_.compiled, run_.stack, run_.freed,
                                             run_.top, run_.pc);
            if (r < 0) return r;
            if (r == VM_DBG_CALL) {
                atCall();
            } else if (atLine()) {
                e_.stop = {int32_t(st_.line), int32_t(st_.fileId), st_.frame};
                return DBG_STOPPED;
            }
        }
    }

private:
    bool sameAsStop() const { return int32_t(st_.line) == e_.stop.line && int32_t(st_.fileId) == e_.stop.fileId; }

    // Counts one more pass of what the command is after; true at the n-th.
    bool nth() { return ++counted_ >= t_.n; }

    bool lineIs(int32_t line) const { return line == 0 || int32_t(st_.line) == line; }

    bool fileNameIs(const char* path) const {
        char name[SRCFILE_NAME_BUF];
        if (!t_.files || srcFileNameById(t_.files, int32_t(st_.fileId), name, sizeof name) != 0) return false;
        return strcasecmp(name, path) == 0;
    }

    // The checks of a line position reached; true when the command stops there.
    bool atLine() {
        ++e_.executed;
        const bool stops = !t_.countedOnly;
        if (dbgBreakLineHit(e_, int32_t(st_.fileId), int32_t(st_.line), stops)) return true;
        if (procHit_ && stops) return true;
        switch (t_.mode) {
        case DbgMode::Into: return !sameAsStop() && nth();
        case DbgMode::Over: return st_.frame <= e_.stop.frame && !sameAsStop() && nth();
        case DbgMode::Out: return st_.frame < outFrame_;
        case DbgMode::ToLine: return st_.fileId == startFile_ && lineIs(t_.line) && nth();
        case DbgMode::ToFileLine: return lineIs(t_.line) && fileNameIs(t_.path) && nth();
        case DbgMode::ToProc: return targetHit_;
        case DbgMode::ToCount: return e_.executed == t_.n;
        case DbgMode::ToBreak: return false;
        }
        return false;
    }

    // The checks of a call just entered; the stop they ask for comes at the next line.
    void atCall() {
        const int64_t called = st_.frame->symbol;
        if (dbgBreakProcHit(e_, called)) procHit_ = true;
        if (t_.mode == DbgMode::ToProc && called == t_.symbol && nth()) targetHit_ = true;
    }

    DbgEngine& e_;
    const DbgRunWords& run_;
    const DbgTarget& t_;
    const ExecState& st_;
    const CallFrame* const outFrame_; // the frame current when the command began
    const uint32_t startFile_;        // the file current when the command began
    int32_t counted_ = 0;
    bool procHit_ = false;
    bool targetHit_ = false;
};

} // namespace

DbgTarget dbgTarget(DbgMode mode, int32_t n, bool countedOnly) {
    DbgTarget t{};
    t.mode = mode;
    t.countedOnly = countedOnly;
    t.n = n;
    return t;
}

void dbgEngineRestart(DbgEngine& e, const CallFrame* frame) {
    e.executed = 0;
    e.stop = {0, 0, frame};
}

int32_t dbgStepTo(DbgEngine& e, const DbgRunWords& run, const DbgTarget& t) {
    if (t.mode == DbgMode::ToCount && e.executed >= t.n) return DBG_STOPPED;
    return Stepper(e, run, t).go();
}
