// Handlers of the normal distribution, error function and multivariate t built-ins.
// Not their kernels (numeric/vmlnormal.h, numeric/distcore.h, numeric/mvtintegrate.h).
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_cdfn);
MAT_BUILTIN(intr_cdfnc);
MAT_BUILTIN(intr_cdfni);
MAT_BUILTIN(intr_pdfn);
MAT_BUILTIN(intr_pdflognorm);
MAT_BUILTIN(intr_erf);
MAT_BUILTIN(intr_erfc);
MAT_BUILTIN(intr_erfinv);
MAT_BUILTIN(intr_erfcinv);
MAT_BUILTIN(intr__cdfme001);
