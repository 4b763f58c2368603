// The executor loop in its two builds (normal and alternative) and the thread-task entry.
// Not the handlers it dispatches to, nor the debugger's one-word executor.
#include "core/executor.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <pthread.h>

#include "state/program.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/sourcefiles.h"
#include "core/stackops.h"
#include "core/traceback.h"
#include "core/valuecell.h"
#include "state/settings.h"
#include "state/enginelog.h"
#include "state/execstate.h"
#include "state/globallocks.h"
#include "state/interrupts.h"
#include "state/threadslots.h"
#include "state/threadtask.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t VM_DISPATCH_FIRST = OPC_FIRST_OPERAND;   // the dispatch covers 2..2094
constexpr uint32_t VM_DISPATCH_LAST = OPC_LAST_OPERATION;
constexpr size_t VM_MESSAGE_LEN = 2048;                    // undefined-opcode and termination lines

// How the loop treats a code word before the dispatch table.
enum LoopKind : uint8_t {
    LK_HANDLER = 0,   // ordinary handler through the table
    LK_OWN,           // handled by the loop (step 3)
    LK_BINARY,        // binary operator with the stack bookkeeping in the loop (step 4)
};

constexpr uint32_t binaryOps[] = {
    OPC_PLUS, OPC_MINUS, OPC_DOTMULT, OPC_DOTDIV, OPC_NE, OPC_NEF, OPC_NEC, OPC_LT, OPC_LTF, OPC_LTE,
    OPC_LTEF, OPC_GT, OPC_GTF, OPC_GTE, OPC_GTEF, OPC_EQ, OPC_EQF, OPC_DOTAND, OPC_DOTOR, OPC_DOTXOR,
    OPC_DOTEQV, OPC_DOTEQ, OPC_DOTEQF, OPC_DOTGT, OPC_DOTGTF, OPC_DOTLT, OPC_DOTLTF, OPC_DOTGTE, OPC_DOTGTEF,
    OPC_DOTLTE, OPC_DOTLTEF, OPC_DOTNE, OPC_DOTNEF, OPC_DOTNEC, OPC_SPDOTEQF, OPC_SPDOTNEF, OPC_SPDOTLTF,
    OPC_SPDOTLTEF, OPC_SPDOTGTF, OPC_SPDOTGTEF,
};
static_assert(sizeof(binaryOps) / sizeof(binaryOps[0]) == 40);

constexpr uint32_t ownOps[] = {
    OPC_INTSCAL, OPC_LMAT, OPC_T_LINE, // recognised only before the dispatch: undefined here
    OPC_T_FILE, OPC_T_SRCLINE, OPC_T_SRCFILE, OPC_GOTO, OPC_MASKON, OPC_MASKOFF, OPC_NDPCLEX, OPC_AUTOSTOP,
    OPC_THREADEND, OPC_SYSTEM, OPC_NEW, OPC_RUN, OPC_THREADBEGIN, OPC_THREADJOIN, OPC_THREADFOR, OPC_ASSIGN,
    OPC_MASSIGN, OPC_SLEEP, OPC_CHKINTR, OPC_GOSUB, OPC_RET, OPC_COMLOG, OPC_DLIBRARY, OPC_ITERATE,
    OPC_ENDITER, OPC_ITERBREAK, OPC_CLS, OPC_CLOSEA, OPC_SCREEN, OPC_DOSWINCLOSEALL,
};

struct LoopTables {
    uint8_t kind[VM_DISPATCH_LAST + 1] = {};
    uint16_t altTwin[VM_DISPATCH_LAST + 1] = {}; // alternative build, main level: element-wise twin
    constexpr LoopTables() {
        for (uint32_t op : binaryOps) kind[op] = LK_BINARY;
        for (uint32_t op : ownOps) kind[op] = LK_OWN;
        const uint16_t twins[][2] = {
            {OPC_MULT, OPC_DOTMULT}, {OPC_DIV, OPC_DOTDIV}, {OPC_EQV, OPC_DOTEQV}, {OPC_AND, OPC_DOTAND},
            {OPC_OR, OPC_DOTOR}, {OPC_XOR, OPC_DOTXOR}, {OPC_NOT, OPC_DOTNOT}, {OPC_NE, OPC_DOTNE},
            {OPC_NEF, OPC_DOTNE}, {OPC_NEC, OPC_DOTNE}, {OPC_LT, OPC_DOTLT}, {OPC_LTF, OPC_DOTLT},
            {OPC_LTE, OPC_DOTLTE}, {OPC_LTEF, OPC_DOTLTE}, {OPC_GT, OPC_DOTGT}, {OPC_GTF, OPC_DOTGT},
            {OPC_GTE, OPC_DOTGTE}, {OPC_GTEF, OPC_DOTGTE}, {OPC_EQ, OPC_DOTEQ}, {OPC_EQF, OPC_DOTEQ},
            {OPC_STRLT, OPC_DSTLT}, {OPC_STRLTE, OPC_DSTLTE}, {OPC_STRGT, OPC_DSTGT}, {OPC_STRGTE, OPC_DSTGTE},
            {OPC_STREQ, OPC_DSTEQ}, {OPC_STRNE, OPC_DSTNE}, {OPC_STRNEC, OPC_DSTNE},
            {OPC_XPRIMEY, OPC_XPRIMEY}, // no twin: popped as a binary operator
        };
        for (const auto& tw : twins) altTwin[tw[0]] = tw[1];
    }
};
constexpr LoopTables loopTables{};

// ---- Calls out of the loop: error exit, reporter, interrupt machinery. ----

inline int32_t errorExit(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t code) {
    return StackWhackError(ws, stack, freed, top, code);
}

// The unlocked first look after assignments: a stale value only delays the stop to the next check.
inline bool quickInterruptTest(const ExecState* st) {
    return (std::atomic_ref<int32_t>(*st->stopCode).load(std::memory_order_relaxed) |
            interruptPending.load(std::memory_order_relaxed)) != 0;
}

inline int32_t checkInterrupt(WorkspaceHandle* handle, ProgramBody* program, ExecState* st) {
    return engCheckInterrupt(handle ? handle->body : nullptr, program, st, pthread_self());
}

void raiseError(ExecState* st, int32_t errnum) {
    vmRaiseError(st, nullptr, errnum, nullptr, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                 int32_t(st->srcLine), &st->errorCounter);
}

// The traceback: error form, or break form with withBreak.
void printTraceback(Workspace* ws, ExecState* st, int32_t withBreak) { vmPrintTraceback(ws, st, withBreak); }

// ---- The loop. ----

inline const uint32_t* jumpTarget(const uint32_t* pc) {
    const char* at = reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(pc) + 7) & ~uintptr_t(7));
    int64_t offset;
    memcpy(&offset, at, sizeof offset);
    return reinterpret_cast<const uint32_t*>(at + offset);
}

void fileName(Workspace* ws, uint32_t id, char* buf, size_t size) {
    buf[0] = '\0';
    srcFileNameById(ws ? ws->sourceFiles : nullptr, int32_t(id), buf, size);
}

void reportUndefined(Workspace* ws, ExecState* st, uint32_t c, const uint32_t* pc, bool alt) {
    char desc[OPC_TRACE_SHORT];
    char file[SRCFILE_NAME_BUF];
    char msg[VM_MESSAGE_LEN];
    opcodeTraceName(ws, int32_t(c), desc, sizeof desc, pc);
    if (desc[0] && st->line) {
        fileName(ws, st->fileId, file, sizeof file);
        snprintf(msg, sizeof msg, "[ %d ] Opcode Not Defined! ( %-26s ) at line %4d in file %s\n", int32_t(c), desc,
                 int32_t(st->line), file);
    } else if (desc[0]) {
        snprintf(msg, sizeof msg, "[ %d ] Opcode Not Defined! ( %-26s )\n", int32_t(c), desc);
    } else {
        snprintf(msg, sizeof msg, "[ %d ] Opcode Not Defined!\n", int32_t(c));
    }
    if (alt) writeOutputText(msg);
    mtengLog(0, msg);
}

void logTermination(Workspace* ws, ExecState* st, uint32_t c, const uint32_t* pc, int32_t s, int32_t status) {
    char desc[OPC_TRACE_LONG];
    char file[SRCFILE_NAME_BUF];
    char msg[VM_MESSAGE_LEN];
    opcodeTraceName(ws, int32_t(c), desc, sizeof desc, pc);
    fileName(ws, st->fileId, file, sizeof file);
    if (desc[0])
        snprintf(msg, sizeof msg, "Executer terminated from '%s' with s = %d, r = %d, c = %d, line = %d, file = '%s'\n",
                 desc, s, status, int32_t(c), int32_t(st->line), file);
    else
        snprintf(msg, sizeof msg, "Executer terminated with s = %d, r = %d, c = %d, line = %d, file = '%s'\n", s,
                 status, int32_t(c), int32_t(st->line), file);
    mtengLog(0, msg);
}

// Restores the thread slots of the enclosing run (none for the outermost) when a run ends,
// so that no later callback on this thread reaches the state of a finished run.
struct ThreadSlotScope {
    EngineThreadSlots& slots = engThreadSlots();
    WorkspaceHandle* handle = slots.workspace;
    ProgramBody* program = slots.program;
    ExecState* state = slots.state;
    CompiledProgram* compiled = slots.compiled;
    ThreadSlotScope(WorkspaceHandle* h, ProgramBody* p, ExecState* s, CompiledProgram* c) {
        slots.workspace = h;
        slots.program = p;
        slots.state = s;
        slots.compiled = c;
    }
    ~ThreadSlotScope() {
        slots.workspace = handle;
        slots.program = program;
        slots.state = state;
        slots.compiled = compiled;
    }
};

template <bool Alt>
int32_t runLoop(WorkspaceHandle* handle, ProgramBody* program, ExecState* st, CompiledProgram* compiled,
                const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                FreedBlockSet** freed, int32_t* topInOut) {
    Workspace* ws = handle && handle->body ? handle->body->ws : st->ws;
    int32_t noStopCode = 0;
    const bool ownStopCode = st->stopCode == nullptr;
    if (ownStopCode) st->stopCode = &noStopCode; // cleared again before returning

    VmThreadTasks tasks{};
    VmContext ctx{};
    ctx.handle = handle;
    ctx.program = program;
    ctx.ws = ws;
    ctx.state = st;
    ctx.compiled = compiled;
    ctx.codeStart = codeStart;
    ctx.codeLength = codeLength;
    ctx.pc = &pc;
    ctx.stack = stack;
    ctx.freed = freed;
    ctx.altBuild = Alt ? 1 : 0;
    ctx.tasks = &tasks;

    int32_t s = *topInOut;
    uint32_t c = 0;

    for (;;) {
        c = *pc++;
        while (c == OPC_T_LINE) {
            st->line = *pc++;
            c = *pc++;
        }
        while (c == OPC_LMAT) {
            s = vmPushLocal(ws, stack, freed, st->frame, pc, s);
            if (s < 0) goto failed;
            c = *pc++;
        }
        if (c == OPC_INTSCAL) {
            s = vmPushIntConst(ws, stack, freed, s, pc);
            if (s < 0) goto failed;
            continue;
        }
        if (c - VM_DISPATCH_FIRST > VM_DISPATCH_LAST - VM_DISPATCH_FIRST) goto undefined;
        {
            uint32_t op = c;
            if constexpr (Alt) {
                if (st->callDepth == 0 && loopTables.altTwin[c]) op = loopTables.altTwin[c];
            }
            const VmDispatchEntry& entry = vmDispatchTable[op];
            uint8_t kind = loopTables.kind[op];
            if constexpr (Alt) {
                if (op == OPC_XPRIMEY && st->callDepth == 0) kind = LK_BINARY;
            }
            if (kind == LK_HANDLER) [[likely]] {
                if (!entry.handler) goto undefined;
                ctx.opcode = op;
                ctx.frame = st->frame;
                s = entry.handler(ctx, s);
                if (s < 0) goto failed;
                continue;
            }
            if (kind == LK_BINARY) {
                if (!entry.binary) goto undefined;
                if (s < st->frame->top + 2) {
                    s = errorExit(ws, stack, freed, s, ERR_MISSING_ARGS);
                    goto failed;
                }
                --s;
                if (int32_t err = entry.binary(ws, &stack[s], &stack[s + 1])) {
                    s = errorExit(ws, stack, freed, s + 1, err);
                    goto failed;
                }
                continue;
            }
            // Instructions of the loop itself.
            ctx.opcode = op;
            ctx.frame = st->frame;
            switch (op) {
            case OPC_T_FILE:
                st->fileId = pc[0];
                st->line = pc[1];
                pc += 2;
                continue;
            case OPC_T_SRCLINE:
                st->srcLine = *pc++;
                continue;
            case OPC_T_SRCFILE: {
                // n, n bytes of name, n, T_SRCFILE: a record that does not close so is not one.
                const uint32_t n = pc[0];
                if (n % 4 != 0 || pc[1 + n / 4] != n || pc[2 + n / 4] != OPC_T_SRCFILE) goto undefined;
                const char* name = reinterpret_cast<const char*>(pc + 1);
                size_t len = strnlen(name, n);
                if (len > sizeof st->srcFile - 1) len = sizeof st->srcFile - 1;
                memcpy(st->srcFile, name, len);
                st->srcFile[len] = '\0';
                pc += 3 + n / 4;
                continue;
            }
            case OPC_GOTO:
                pc = jumpTarget(pc);
                continue;
            case OPC_MASKON:
            case OPC_MASKOFF:
            case OPC_NDPCLEX:
                continue;
            case OPC_AUTOSTOP:
                st->programEnded = 1;
                goto finished;
            case OPC_THREADEND:
                if (s != st->frame->top) {
                    s = errorExit(ws, stack, freed, s, ERR_MISSING_ARGS);
                    goto failed;
                }
                st->programEnded = 1;
                goto finished;
            case OPC_SYSTEM:
                if (!entry.handler) goto undefined;
                s = entry.handler(ctx, s);
                if (s < 0) goto failed;
                st->programEnded = 1;
                goto finished;
            case OPC_NEW:
                if (!entry.handler) goto undefined;
                entry.handler(ctx, s); // clears the workspace
                StackWhack(ws, stack, freed, s);
                s = 0;
                goto finished;
            case OPC_RUN:
                if (!compiled) {
                    s = errorExit(ws, stack, freed, s, 0);
                    raiseError(st, ERR_CANNOT_CALL_RUN_FROM);
                    goto finished;
                }
                if (!entry.handler) goto undefined;
                s = entry.handler(ctx, s);
                if (s < 0) goto failed;
                continue;
            case OPC_THREADBEGIN: {
                if (!entry.handler) goto undefined;
                const char* at =
                    reinterpret_cast<const char*>((reinterpret_cast<uintptr_t>(pc) + 7) & ~uintptr_t(7));
                ctx.taskCode = reinterpret_cast<const uint32_t*>(at + 8);
                int32_t r = entry.handler(ctx, s);
                if (r >= 0) {
                    pc = jumpTarget(pc);
                    continue;
                }
                s = r;
                goto windDown;
            }
            case OPC_THREADFOR: {
                if (!entry.handler) goto undefined;
                {
                    std::lock_guard<std::mutex> lock(threadSettingsMutex);
                    ctx.workers = ws->taskThreads;
                    if (ws->taskThreadCap > 0 && ws->taskThreadCap < ctx.workers) ctx.workers = ws->taskThreadCap;
                }
                int32_t r = entry.handler(ctx, s);
                if (r >= 0) {
                    s = r;
                    continue;
                }
                s = r;
                goto windDown;
            }
            case OPC_THREADJOIN:
                if (!entry.handler) goto undefined;
                ctx.joinAbort = 0;
                s = entry.handler(ctx, s);
                if (s < 0) goto failed;
                continue;
            case OPC_ASSIGN:
            case OPC_MASSIGN:
                if (!entry.handler) goto undefined;
                s = entry.handler(ctx, s);
                // Unlocked first look: a stale value only delays the stop to the next check.
                if (quickInterruptTest(st) && checkInterrupt(handle, program, st)) {
                    s = errorExit(ws, stack, freed, s, 0);
                    goto finished;
                }
                if (s < 0) goto failed;
                continue;
            case OPC_SLEEP:
                if (!entry.handler) goto undefined;
                s = entry.handler(ctx, s);
                if (engInterruptPending(st) && checkInterrupt(handle, program, st)) {
                    s = errorExit(ws, stack, freed, s, 0);
                    goto finished;
                }
                if (s < 0) goto failed;
                continue;
            case OPC_CHKINTR:
                if (engInterruptPending(st) && checkInterrupt(handle, program, st)) {
                    s = errorExit(ws, stack, freed, s, 0);
                    goto finished;
                }
                continue;
            case OPC_GOSUB:
            case OPC_RET:
            case OPC_COMLOG:
            case OPC_DLIBRARY:
                if (!entry.handler) goto undefined;
                if (entry.handler(ctx, s) != 0) goto finished; // it has reported; top unchanged
                continue;
            case OPC_ITERATE:
            case OPC_ENDITER:
            case OPC_ITERBREAK:
            case OPC_CLS:
            case OPC_CLOSEA:
            case OPC_SCREEN:
            case OPC_DOSWINCLOSEALL:
                if (!entry.handler) goto undefined;
                entry.handler(ctx, s); // moves *ctx.pc, or has no result the loop uses
                continue;
            default:
                goto undefined; // INTSCAL, LMAT and T_LINE reach here only out of place
            }
        }
    }

windDown: {
    const VmDispatchEntry& join = vmDispatchTable[OPC_THREADJOIN];
    if (join.handler) {
        ctx.joinAbort = -1;
        int32_t r = join.handler(ctx, s);
        s = r < 0 ? r : -1;
    }
    if (s < -1) goto failed;
    goto finished;
}

undefined:
    reportUndefined(ws, st, c, pc, Alt);
    s = errorExit(ws, stack, freed, s, 0); // the values pushed so far go with the run
    goto finished;

failed:
    if (s <= -2) {
        engSetStopCode(st, ENG_STOP_ERROR);
        if (s > VM_OWN_TEXT) raiseError(st, -s);
        else s = -1;
        printTraceback(ws, st, 0);
    }

finished: {
    int32_t status;
    switch (checkInterrupt(handle, program, st)) {
    case 0: status = st->programEnded ? VM_STATUS_DONE : VM_STATUS_FAILED; break;
    case ENG_INTR_THREAD:
        printTraceback(ws, st, 1);
        engClearThreadInterrupt(pthread_self());
        status = VM_STATUS_STOPPED;
        break;
    case ENG_STOP_ERROR: status = VM_STATUS_FAILED; break;
    case ENG_STOP_END: status = VM_STATUS_END; break;
    case ENG_STOP_STOP: status = VM_STATUS_STOP; break;
    default:
        printTraceback(ws, st, 1);
        status = VM_STATUS_STOPPED;
        break;
    }
    if (engExitLog.load(std::memory_order_relaxed) && s < 0) logTermination(ws, st, c, pc, s, status);
    *topInOut = s;
    if (tasks.pool && tasks.poolDestroy) tasks.poolDestroy(tasks.pool);
    if (ownStopCode) st->stopCode = nullptr;
    return status;
}
}

} // namespace

int32_t vmExecute(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                  const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                  FreedBlockSet** freed, int32_t* top) {
    ThreadSlotScope slots(handle, program, state, compiled);
    return runLoop<false>(handle, program, state, compiled, codeStart, codeLength, pc, stack, freed, top);
}

int32_t vmExecuteAlt(WorkspaceHandle* handle, ProgramBody* program, ExecState* state, CompiledProgram* compiled,
                     const uint32_t* codeStart, int64_t codeLength, const uint32_t* pc, ValueCell* stack,
                     FreedBlockSet** freed, int32_t* top) {
    return runLoop<true>(handle, program, state, compiled, codeStart, codeLength, pc, stack, freed, top);
}

// The math kit keeps no per-thread buffers that outlive a task here.
void taskFreeThreadBuffers() {}

ThreadTaskRecord* vmThreadTaskMain(ThreadTaskRecord* task) {
    EngineThreadSlots& slots = engThreadSlots();
    slots.programOutput = task->programOutput;
    slots.errorOutput = task->errorOutput;
    slots.formattedError = task->formattedError;
    slots.flushOutput = task->flushOutput;
    slots.inputString = task->inputString;
    slots.inputChar = task->inputChar;
    slots.inputCharWait = task->inputCharWait;
    slots.inputCheck = task->inputCheck;
    slots.cursorPosition = task->cursorPosition;
    const bool alt = task->altExecutor != 0;
    int32_t top = task->top;
    task->status = alt ? vmExecuteAlt(task->handle, task->program, task->state, nullptr, task->codeStart,
                                      task->codeLength, task->taskCode, task->stack, task->freed, &top)
                       : vmExecute(task->handle, task->program, task->state, nullptr, task->codeStart,
                                   task->codeLength, task->taskCode, task->stack, task->freed, &top);
    task->top = top;
    taskFreeThreadBuffers();
    return task;
}
