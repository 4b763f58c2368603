// The frame every matrix and linear-algebra built-in follows: where its arguments lie, the checks
// it opens with, inline-scalar results and the rules for writing an argument's data block.
// Not the error exit itself: failures leave through StackWhackError (core/stackwhack.h).
#pragma once

#include <cstdint>

#include "core/dispatch.h"
#include "values/builtincall.h"

struct Workspace;
struct ExecState;
struct CallFrame;
struct FreedBlockSet;

// The one signature of the handlers; each reads the parts it needs.
#define MAT_BUILTIN(name)                                                                                     \
    int32_t name(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,     \
                 int32_t top)

using MatBuiltin = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t);

// Dispatch-table entry of a handler: vmRegisterHandler(OPC_..., matEntry<intr_...>).
template <MatBuiltin H>
constexpr VmHandler matEntry = vmPlainHandler<H>;

// Index of the first argument's cell: it receives the result and becomes the new top.
inline int32_t matResultIndex(int32_t top, int32_t n) { return top - n + 1; }

inline bool matIsReference(const ValueCell* c) { return (c->flags & VF_REFERENCE) != 0; }

// 0 when the frame holds n arguments below the top; else ERR_MISSING_ARGS.
int32_t matCheckCount(const CallFrame* frame, int32_t top, int32_t n);
// matCheckCount, and the first argument is not a symbol reference; 0 or ERR_MISSING_ARGS.
int32_t matCheckArgs(const CallFrame* frame, const ValueCell* stack, int32_t top, int32_t n);

// Releases the cells of arguments 2..n once their values have been read.
void matReleaseRest(Workspace* ws, ValueCell* stack, int32_t top, int32_t n);

// Ends a handler with the inline scalar x: releases all n argument cells, writes x into the first
// and returns its index.
int32_t matReturnScalar(Workspace* ws, ValueCell* stack, int32_t top, int32_t n, double x);

// Gives the cell a block of its own of `words` words holding the first min(old, words) words of
// its data: an owned block is reallocated, a static or frame-owned one copied (never written or
// freed) and the cell's ownership flags cleared. 0, or ERR_NOMEM with the cell unchanged.
int32_t matOwnBlock(ValueCell* c, uint64_t words);
