// The band, numerical-Hessian and quadratic-programming built-ins: one declaration each,
// registered in bqregister.cpp. Not their kernels (bandkernels.h, numeric/qpsolve.h).
#pragma once

#include "matrix/matframe.h"

struct VmContext;

MAT_BUILTIN(intr_band);
MAT_BUILTIN(intr_bandrv);
MAT_BUILTIN(intr_bandchol);
MAT_BUILTIN(intr_bandcholsol);
MAT_BUILTIN(intr_bandsolpd);
MAT_BUILTIN(intr_bandltsol);

MAT_BUILTIN(intr__intqpsolvfcn01);

// Re-enters the executor for every evaluation of the user's procedure, hence the whole context.
int32_t hessp(VmContext& ctx, int32_t top);
