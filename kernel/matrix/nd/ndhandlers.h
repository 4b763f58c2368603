// The N-dimensional array built-ins, statements and the `||` operator, as the dispatch table calls them.
// Not their registration (ndregister.cpp).
#pragma once

#include <cstdint>

#include "matrix/matframe.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// Layout, allocation and index arithmetic.
MAT_BUILTIN(intr_arrayalloc);
MAT_BUILTIN(intr_arrayinit);
MAT_BUILTIN(intr_getorders);
MAT_BUILTIN(intr_getdims);
MAT_BUILTIN(intr_arrayindex);
MAT_BUILTIN(intr_singleindex);
MAT_BUILTIN(intr_nextindex);
MAT_BUILTIN(intr_previousindex);
MAT_BUILTIN(intr_walkindex);
// The shared body of nextindex (mode 1) and previousindex (mode 2).
int32_t ndNextPrevious(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                       int32_t mode);
// Statement: steps the index variable and sets *pc to the label or past the jump operand.
int32_t stmt_loopnextindex(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           const uint32_t** pc, int32_t top);

// Conversion and reshaping.
MAT_BUILTIN(intr_mattoarray);
MAT_BUILTIN(intr_arraytomat);
MAT_BUILTIN(intr_areshape);
MAT_BUILTIN(intr_atranspose);

// Element, plane and sub-array access.
MAT_BUILTIN(intr_getarray);
MAT_BUILTIN(intr_getmatrix);
MAT_BUILTIN(intr_getmatrix4d);
MAT_BUILTIN(intr_getscalar3d);
MAT_BUILTIN(intr_getscalar4d);
MAT_BUILTIN(intr_putarray);
MAT_BUILTIN(stmt_setarray);
MAT_BUILTIN(op_scalvcat);

// Reductions along a dimension and concatenation.
MAT_BUILTIN(intr_asum);
MAT_BUILTIN(intr_amean);
MAT_BUILTIN(intr_amax);
MAT_BUILTIN(intr_amin);
MAT_BUILTIN(intr_astd);
MAT_BUILTIN(intr_astds);
MAT_BUILTIN(intr_aconcat);

// Plane products.
MAT_BUILTIN(intr_amult);

