// The linear-algebra built-ins of the LU, Crout, inverse, determinant and Cholesky families: one
// declaration each, registered in laregister.cpp. Not the kernels (numeric/, linalg/cholupdate.h).
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_lu);
MAT_BUILTIN(intr_crout);
MAT_BUILTIN(intr_croutp);
MAT_BUILTIN(intr_diagrv);
MAT_BUILTIN(intr_inv);
MAT_BUILTIN(intr_invswp);
MAT_BUILTIN(intr_det);
MAT_BUILTIN(intr_detl);

MAT_BUILTIN(intr_chol);
MAT_BUILTIN(intr_invpd);
MAT_BUILTIN(intr_solpd);
MAT_BUILTIN(intr_cholsol);
MAT_BUILTIN(intr_choldn);
MAT_BUILTIN(intr_cholup);
