// The N-dimensional array built-ins, statements and the `||` operator, as the dispatch table calls them.
// Not their registration (ndregister.cpp).
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

#define ND_HANDLER(name) \
    int32_t name(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top)

// Layout, allocation and index arithmetic.
ND_HANDLER(intr_arrayalloc);
ND_HANDLER(intr_arrayinit);
ND_HANDLER(intr_getorders);
ND_HANDLER(intr_getdims);
ND_HANDLER(intr_arrayindex);
ND_HANDLER(intr_singleindex);
ND_HANDLER(intr_nextindex);
ND_HANDLER(intr_previousindex);
ND_HANDLER(intr_walkindex);
// The shared body of nextindex (mode 1) and previousindex (mode 2).
int32_t ndNextPrevious(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                       int32_t mode);
// Statement: steps the index variable and sets *pc to the label or past the jump operand.
int32_t stmt_loopnextindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           const uint32_t** pc, int32_t top);

// Conversion and reshaping.
ND_HANDLER(intr_mattoarray);
ND_HANDLER(intr_arraytomat);
ND_HANDLER(intr_areshape);
ND_HANDLER(intr_atranspose);

// Element, plane and sub-array access.
ND_HANDLER(intr_getarray);
ND_HANDLER(intr_getmatrix);
ND_HANDLER(intr_getmatrix4d);
ND_HANDLER(intr_getscalar3d);
ND_HANDLER(intr_getscalar4d);
ND_HANDLER(intr_putarray);
ND_HANDLER(stmt_setarray);
ND_HANDLER(op_scalvcat);

// Reductions along a dimension and concatenation.
ND_HANDLER(intr_asum);
ND_HANDLER(intr_amean);
ND_HANDLER(intr_amax);
ND_HANDLER(intr_amin);
ND_HANDLER(intr_astd);
ND_HANDLER(intr_astds);
ND_HANDLER(intr_aconcat);

// Plane products.
ND_HANDLER(intr_amult);

#undef ND_HANDLER
