// Handlers of the matrix built-ins: creation, shape queries, adoption of foreign blocks, value tests.
// Not the N-dimensional array built-ins.
#pragma once

#include "matrix/matframe.h"

// Creation (matnew.cpp).
MAT_BUILTIN(intr_zeros); // also matalloc
MAT_BUILTIN(intr_ones);
MAT_BUILTIN(intr_matinit);
MAT_BUILTIN(intr_eye);
MAT_BUILTIN(intr_seqa);
MAT_BUILTIN(intr_seqm);
MAT_BUILTIN(intr_aeye);

// Shape and kind (matshape.cpp).
MAT_BUILTIN(intr_rows);
MAT_BUILTIN(intr_cols);
MAT_BUILTIN(intr_type);

// Blocks handed out to foreign code, adopted as values (matadopt.cpp).
MAT_BUILTIN(intr_commandeerm);
MAT_BUILTIN(intr_commandeersa);

// Value tests (mattests.cpp).
MAT_BUILTIN(intr_isempty);
MAT_BUILTIN(intr_ismiss);
MAT_BUILTIN(intr_isinfnanmiss);
MAT_BUILTIN(intr_scalmiss);
MAT_BUILTIN(intr_scalerr);
MAT_BUILTIN(intr_scalinfnanmiss);
MAT_BUILTIN(intr_iscplx);
MAT_BUILTIN(intr_hasimag);
MAT_BUILTIN(intr_isden);
MAT_BUILTIN(intr_dentozero);

// The error code of x: its low word as a signed integer when x passes the missing test (the top
// 16 bits without the sign above 0x7FF0, relIsNanClass), else 0.
int32_t matErrorCode(double x);
// The elements isden flags and dentozero clears: subnormal doubles of either sign.
bool matIsDenormal(double x);
