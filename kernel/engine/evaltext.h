// Evaluating text: the eval built-in inside a run, its foreign-call variants, and the expression
// handles of the host (compiled as `expr`, run into a list). Not the compiler nor the executor.
#pragma once

#include <cstdint>

#include "compiler/compsession.h"

struct WorkspaceHandle;
struct ProgramBody;
struct ProgramHandle;
struct ExecState;
struct CompiledProgram;
struct ValueCell;
struct FreedBlockSet;
struct ArgList_s;

constexpr int32_t EVAL_TEXT_MAX = 81870;     // characters of an eval or expression text
constexpr int32_t EVAL_EXPR_BUF = 81891;     // "expr " and the text

// The eval built-in: the new top, or a negative handler result.
int32_t intr_eval(WorkspaceHandle* wh, ProgramBody* body, ExecState* st, CompiledProgram* cp, ValueCell* stack,
                  FreedBlockSet** freed, int32_t top);
// Compiles text and runs it on the caller's state and value stack: 0 or an error number.
int32_t evalCompileAndRun(const char* text, WorkspaceHandle* wh, ProgramBody* body, ExecState* st,
                          CompiledProgram* cp, ValueCell* stack, int32_t* top, int32_t global);
int32_t evalFromThreadSlots(const char* text, int32_t global);
// Prepares a compile handle and its session without the library index: 0, or 30 (the record
// and everything made freed).
int32_t evalProgramCreate(ProgramHandle* ph, WorkspaceHandle* wh, CompileSessionPtr* session);
// Tears it down, keeping the code buffer (the caller's): 0, or 496.
int32_t evalProgramDestroy(ProgramHandle* ph);
// The session resolves names in the running procedure's scope first.
int32_t evalInheritScope(CompileSession* cs, const ExecState* st);

int32_t engExpressionCompile(ProgramHandle* ph, const char* text, int32_t readOnly, int32_t noGlobalAssign);
// The expression's values as a new list; the handle's locks held by the caller.
ArgList_s* ExecuteExpression(ProgramHandle* ph);
