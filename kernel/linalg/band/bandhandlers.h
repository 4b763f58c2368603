// The band-matrix built-ins: one declaration each, registered in bandregister.cpp.
// Not their kernels (bandkernels.h).
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_band);
MAT_BUILTIN(intr_bandrv);
MAT_BUILTIN(intr_bandchol);
MAT_BUILTIN(intr_bandcholsol);
MAT_BUILTIN(intr_bandsolpd);
MAT_BUILTIN(intr_bandltsol);
