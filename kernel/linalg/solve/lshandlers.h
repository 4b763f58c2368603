// Handlers of the solve, LDL', least-squares, QR and norm built-ins.
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_linsolve);
MAT_BUILTIN(intr_ltrisol);
MAT_BUILTIN(intr_utrisol);
MAT_BUILTIN(intr_lusol);
MAT_BUILTIN(intr_ldl);
MAT_BUILTIN(intr_ldlp);
MAT_BUILTIN(intr_ldlsol);
MAT_BUILTIN(intr_olsqr);
MAT_BUILTIN(intr_olsqr2);
MAT_BUILTIN(intr_qr_new);
MAT_BUILTIN(intr_svdsol);
MAT_BUILTIN(intr_norm);
