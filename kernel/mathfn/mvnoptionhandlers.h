// Handlers of the trivariate normal, bivariate normal rectangle and option-pricing built-ins.
// Not their kernels (numeric/tvn*, bvnrect*, optionprice*).
#pragma once

#include "core/dispatch.h"
#include "matrix/matframe.h"

MAT_BUILTIN(intr_cdftvn);
MAT_BUILTIN(intr_interim_cdftvn_v806);
MAT_BUILTIN(intr_cdfbvn2e);
MAT_BUILTIN(intr_lncdfbvn2);

// Shared by each call/put pair; the call flag comes from the opcode's fixed selector.
int32_t intr_europeanbs(VmContext& ctx, int32_t top);
int32_t intr_binomoption(VmContext& ctx, int32_t top);
int32_t intr_criticalprice(VmContext& ctx, int32_t top);
