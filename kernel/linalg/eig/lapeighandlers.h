// Handlers of the range and generalized eigenvalue, LAPACK SVD, Schur, QZ, Sylvester, Hessenberg and
// balancing built-ins, registered in lapeigregister.cpp.
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_lapeighb);
MAT_BUILTIN(intr_lapeighi);
MAT_BUILTIN(intr_lapeighvb);
MAT_BUILTIN(intr_lapeighvi);
MAT_BUILTIN(intr_lapgeig);
MAT_BUILTIN(intr_lapgeigv);
MAT_BUILTIN(intr_lapgeigh);
MAT_BUILTIN(intr_lapgeighv);
MAT_BUILTIN(intr_lapsvdcusv);
MAT_BUILTIN(intr_lapgschur);
MAT_BUILTIN(intr_qz);
MAT_BUILTIN(intr_sylvester);
MAT_BUILTIN(intr_balance);
MAT_BUILTIN(intr_hess);
MAT_BUILTIN(intr_schur);
