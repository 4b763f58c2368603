// The built-in call record's parts that read the run state: filling it from a handler's
// arguments, the argument-count check and the error exits.
// Not the record and its readers (values/builtincall.h).
#pragma once

#include <cstdint>

#include "values/builtincall.h"

struct VmContext;

// The record of a handler with the common arguments and n arguments below the top.
BuiltinCall builtinCallOf(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                          int32_t top, int32_t opcode, int32_t n);
BuiltinCall builtinCallOf(VmContext& ctx, int32_t top, int32_t n);

// 0 when the frame (none: the whole stack) holds the call's arguments below the top; else
// ERR_MISSING_ARGS.
int32_t builtinCheckCount(const BuiltinCall& call);
// The same for a built-in that leaves no value, so is called only as a statement: the frame holds
// exactly the call's arguments, a surplus one is ERR_MISSING_ARGS as well.
int32_t builtinCheckExactCount(const BuiltinCall& call);

// The plain error exit: releases the stack; the executor reports err.
int32_t builtinFail(const BuiltinCall& call, int32_t err);
// The exit naming the built-in and, when given, the argument a.
int32_t builtinFailArg(const BuiltinCall& call, const ValueCell* a, int32_t err);
