// The numerical-Hessian and quadratic-programming built-ins of the top directory: one declaration
// each, registered in bqregister.cpp. Not their kernels (numeric/dense/qpsolve.h).
#pragma once

#include "matrix/matframe.h"

struct VmContext;

MAT_BUILTIN(intr__intqpsolvfcn01);

// Re-enters the executor for every evaluation of the user's procedure, hence the whole context.
int32_t hessp(VmContext& ctx, int32_t top);
