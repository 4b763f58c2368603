// What the two executors (the run loop and the debugger's one-word executor) share: the run's
// context for handler calls, the thread-loop worker count, the wind-down of started thread tasks
// and the undefined-code report. Not either executor's dispatch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/dispatch.h"
#include "state/execstate.h"
#include "state/workspace.h"

// The workspace a run works in: its handle's, else the state's own.
inline Workspace* vmRunWorkspace(WorkspaceHandle* handle, ExecState* st) {
    return handle && handle->body ? handle->body->ws : st->ws;
}

// The context of one activation; frame and opcode are the caller's to set per word.
inline void vmInitContext(VmContext& ctx, WorkspaceHandle* handle, ProgramBody* program, Workspace* ws,
                          ExecState* st, CompiledProgram* compiled, const uint32_t* codeStart, int64_t codeLength,
                          const uint32_t** pc, ValueCell* stack, FreedBlockSet** freed, VmThreadTasks* tasks) {
    ctx = VmContext{};
    ctx.handle = handle;
    ctx.program = program;
    ctx.ws = ws;
    ctx.state = st;
    ctx.compiled = compiled;
    ctx.codeStart = codeStart;
    ctx.codeLength = codeLength;
    ctx.pc = pc;
    ctx.stack = stack;
    ctx.freed = freed;
    ctx.tasks = tasks;
}

// The workers of a thread loop: the workspace's task threads, at most its cap.
int32_t vmThreadLoopWorkers(Workspace* ws);

// Winds the started thread tasks down after thread statement result r (< 0): the join's error,
// else VM_REPORTED; r itself where no join is registered.
int32_t vmWindDownTasks(VmContext& ctx, int32_t r);

// Frees the loop stacks a finished run still holds.
void vmReleaseRunBlocks(ExecState* st);

// The name of source file id, or the empty text.
void vmSourceFileName(Workspace* ws, uint32_t id, char* buf, size_t size);

// Reports code word c, undefined at pc: to the engine log, and to the program output when toOutput.
void vmReportUndefined(Workspace* ws, const ExecState* st, uint32_t c, const uint32_t* pc, bool toOutput);

// Sets a zeroed state up for a run in the workspace of handle: the base frame current, the
// tolerances from the workspace, the stop code at stopCode. Not the output-file state.
void vmRunStateInit(ExecState* st, WorkspaceHandle* handle, Workspace* ws, int32_t* stopCode);
