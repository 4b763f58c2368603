// Handlers of the matrix built-ins of the top directory: shape and kind queries and value tests.
// Not the sub-directories' built-ins, each declared in its own handlers header.
#pragma once

#include "matrix/matframe.h"

// Shape and kind (matshape.cpp).
MAT_BUILTIN(intr_rows);
MAT_BUILTIN(intr_cols);
MAT_BUILTIN(intr_type);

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
