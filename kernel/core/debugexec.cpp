// The debugger's one-word executor: the main executor's dispatch and handler calls without its loop,
// with line tracing, and with thread blocks run in line on the debugger's thread.
// Not the stepping loops that call it, nor the handlers.
#include "core/debugexec.h"

#include <cstdio>

#include "state/program.h"
#include "core/codewords.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/execcore.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "core/pushops.h"
#include "core/stackwhack.h"
#include "core/traceback.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "state/outputsinks.h"

namespace {

constexpr uint32_t DISPATCH_FIRST = OPC_FIRST_OPERAND; // the table covers 2..2095
constexpr uint32_t DISPATCH_LAST = OPC_LAST_OPERATION;
constexpr size_t TRACE_LINE_LEN = SRCFILE_NAME_BUF + 2; // a file name and its line feed

// The state of one call, and the stores that end it.
struct Step {
    Workspace* ws;
    ExecState* st;
    ValueCell* stack;
    FreedBlockSet** freed;
    int32_t* topOut;
    const uint32_t** pcOut;
    const uint32_t* pc; // the position as handlers move it
    int32_t top;        // the top at entry

    int32_t go(int32_t newTop) {
        *pcOut = pc;
        *topOut = newTop;
        return VM_ONE_CONTINUE;
    }
    int32_t stop(int32_t storedTop) {
        *pcOut = pc;
        *topOut = storedTop;
        return VM_ONE_STOP;
    }

    // The result check of a handler's new top.
    int32_t check(int32_t r) {
        if (r >= 0) return go(r);
        if (r == VM_REPORTED) return stop(-1);
        if (r != VM_OWN_TEXT && r != VM_OWN_TEXT_ALT)
            vmRaiseError(st, nullptr, -r, nullptr, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                         int32_t(st->srcLine), &st->errorCounter);
        return stop(0);
    }

    int32_t undefined(uint32_t code) {
        vmReportUndefined(ws, st, code, pc, true);
        return stop(-1);
    }

    // threadbegin, threadend and threadjoin need a balanced stack.
    bool balanced() const { return top == st->frame->top; }
    int32_t unbalanced() { return check(StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS)); }
};

// One trace line to every destination the trace flags name. fromFile: the line of a T_FILE word.
void traceLine(Workspace* ws, ExecState* st, const char* text, bool fromFile) {
    const uint32_t f = st->traceFlags;
    if (f & TRACE_TO_SCREEN) engPutOutput(text);
    if (f & TRACE_TO_ERROR) {
        if (fromFile) error_log(ws, "%s", text);
        else reportErrorf(ws, "%s", text);
    }
    if (f & TRACE_TO_PRINTER) outSinkPrinterWrite(ws, st, text, 0, -1);
    if ((f & TRACE_TO_OUTFILE) && st->outputFile != 0) outSinkFileWrite(ws, st, st->outputFile, text, 0, -1);
}

int32_t runOne(uint32_t code, WorkspaceHandle* handle, ProgramBody* program, ExecState* st, CompiledProgram* compiled,
               Step& x) {
    Workspace* ws = x.ws;
    if (code < DISPATCH_FIRST || code > DISPATCH_LAST) return x.undefined(code);
    const VmDispatchEntry& entry = vmDispatchTable[code];

    VmThreadTasks tasks{};
    VmContext ctx;
    // run always gets the debugged program
    vmInitContext(ctx, handle, program, ws, st, compiled, compiled ? compiled->code : nullptr,
                  compiled ? compiled->codeLength : 0, &x.pc, x.stack, x.freed, &tasks);
    ctx.frame = st->frame;
    ctx.opcode = code;
    ctx.altBuild = code == OPC_SPSOLPD ? 1 : 0; // spsolpd: the positive definite matrix type
    const int32_t s = x.top;

    switch (code) {
    case OPC_T_LINE:
        st->line = *x.pc++;
        if (st->line != 0 && (st->traceFlags & TRACE_LINES)) {
            char text[TRACE_LINE_LEN];
            snprintf(text, sizeof text, "[%d]\n", int32_t(st->line));
            traceLine(ws, st, text, false);
        }
        return x.go(s);
    case OPC_T_FILE:
        st->fileId = x.pc[0];
        st->line = x.pc[1];
        x.pc += 2;
        if (st->fileId != 0 && (st->traceFlags & TRACE_LINES)) {
            char name[SRCFILE_NAME_BUF];
            vmSourceFileName(ws, st->fileId, name, sizeof name);
            char text[TRACE_LINE_LEN];
            snprintf(text, sizeof text, "%s\n", name);
            traceLine(ws, st, text, true);
        }
        return x.go(s);
    case OPC_T_SRCLINE:
        st->srcLine = *x.pc++;
        return x.go(s);
    case OPC_T_SRCFILE: {
        const uint32_t* next = codeReadSrcFileRecord(x.pc, st->srcFile, sizeof st->srcFile);
        if (!next) return x.undefined(code);
        x.pc = next;
        return x.go(s);
    }
    case OPC_LMAT:
        return x.check(vmPushLocal(ws, x.stack, x.freed, st->frame, x.pc, s));
    case OPC_INTSCAL:
        return x.check(vmPushIntConst(ws, x.stack, x.freed, s, x.pc));
    case OPC_GOTO: // the stepping loops jump themselves; done here the same way
        x.pc = codeJumpTarget(x.pc);
        return x.go(s);
    case OPC_MASKON:
    case OPC_MASKOFF:
    case OPC_NDPCLEX:
    case OPC_CHKINTR: // the stepping loops test interrupts after every word
        return x.go(s);
    case OPC_AUTOSTOP:
        st->programEnded = 1;
        return VM_ONE_STOP; // top and position as they were
    case OPC_LIB:
        return x.undefined(code);
    case OPC_THREADBEGIN:
        // The body follows the jump offset and runs next, on this thread.
        if (!x.balanced()) return x.unbalanced();
        x.pc = codeAfterQword(x.pc);
        return x.go(s);
    case OPC_THREADEND:
    case OPC_THREADJOIN: // nothing ran in parallel, so there is nothing to wait for
        if (!x.balanced()) return x.unbalanced();
        return x.go(s);
    default:
        break;
    }

    if (entry.binary) {
        if (s < st->frame->top + 2) return x.check(StackWhackError(ws, x.stack, x.freed, s, ERR_MISSING_ARGS));
        if (int32_t err = entry.binary(ws, &x.stack[s - 1], &x.stack[s]))
            return x.check(StackWhackError(ws, x.stack, x.freed, s, err));
        return x.go(s - 1);
    }
    if (!entry.handler) return x.undefined(code);

    switch (code) {
    case OPC_NEW:
        entry.handler(ctx, s); // clears the workspace
        StackWhack(ws, x.stack, x.freed, s);
        *x.topOut = 0;
        return VM_ONE_STOP; // the position is not stored
    case OPC_SYSTEM: {
        const int32_t r = entry.handler(ctx, s);
        if (r < 0) return x.check(r);
        st->programEnded = 1;
        return x.stop(r);
    }
    case OPC_THREADFOR: {
        ctx.workers = vmThreadLoopWorkers(ws);
        int32_t r = entry.handler(ctx, s);
        if (r < 0) r = vmWindDownTasks(ctx, r); // a failed loop never goes on, whatever the join gives
        if (tasks.pool && tasks.poolDestroy) tasks.poolDestroy(tasks.pool); // lives for this statement only
        return x.check(r);
    }
    case OPC_GOSUB:
    case OPC_RET:
    case OPC_COMLOG:
    case OPC_DLIBRARY:
        if (entry.handler(ctx, s) != 0) return x.stop(s); // it has reported; top unchanged
        return x.go(s);
    case OPC_ITERATE:
    case OPC_ENDITER:
    case OPC_ITERBREAK:
    case OPC_CLS:
    case OPC_CLOSEA:
    case OPC_SCREEN:
    case OPC_DOSWINCLOSEALL:
        entry.handler(ctx, s); // moves the position, or has no result to use
        return x.go(s);
    default:
        return x.check(entry.handler(ctx, s));
    }
}

} // namespace

int32_t vmExecuteOne(uint32_t code, WorkspaceHandle* handle, ProgramBody* program, ExecState* state,
                     CompiledProgram* compiled, ValueCell* stack, FreedBlockSet** freed, int32_t* top,
                     const uint32_t** pc) {
    if (!state || !stack || !top || !pc || !*pc || !state->frame) return VM_ONE_STOP;
    Step x{};
    x.ws = vmRunWorkspace(handle, state);
    x.st = state;
    x.stack = stack;
    x.freed = freed;
    x.topOut = top;
    x.pcOut = pc;
    x.pc = *pc;
    x.top = *top;
    return runOne(code, handle, program, state, compiled, x);
}

namespace {

bool isLineMarker(uint32_t code) {
    return code == OPC_T_SRCLINE || code == OPC_T_SRCFILE || code == OPC_T_FILE || code == OPC_T_LINE;
}

// One word and the interrupt test: 0 to go on, else the loop's result.
int32_t advanceOne(uint32_t code, WorkspaceHandle* handle, ProgramBody* program, ExecState* state,
                   CompiledProgram* compiled, ValueCell* stack, FreedBlockSet** freed, int32_t* top,
                   const uint32_t** pc) {
    if (vmExecuteOne(code, handle, program, state, compiled, stack, freed, top, pc) != VM_ONE_CONTINUE)
        return state->programEnded ? VM_DBG_ENDED : VM_DBG_FAILED;
    if (engInterruptPending(state)) {
        printBreakMessage(state);
        return VM_DBG_INTERRUPTED;
    }
    return 0;
}

} // namespace

int32_t vmDebugAdvance(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                       ValueCell* stack, FreedBlockSet** freed, int32_t* top, const uint32_t** pc) {
    if (!state || !pc || !*pc) return VM_DBG_FAILED;
    for (;;) {
        const uint32_t code = *(*pc)++;
        if (code == OPC_GOTO) {
            *pc = codeJumpTarget(*pc);
            continue;
        }
        if (int32_t r = advanceOne(code, handle, program, state, compiled, stack, freed, top, pc)) return r;
        if (code == OPC_CALLPROC) return VM_DBG_CALL;
        if (code != OPC_T_FILE && code != OPC_T_LINE) continue;
        while (isLineMarker(**pc)) {
            const uint32_t next = *(*pc)++;
            if (int32_t r = advanceOne(next, handle, program, state, compiled, stack, freed, top, pc)) return r;
        }
        return VM_DBG_LINE;
    }
}
