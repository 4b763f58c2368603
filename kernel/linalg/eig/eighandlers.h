// Handlers of the eigenvalue and singular-value built-ins, registered in eigregister.cpp.
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_eig);
MAT_BUILTIN(intr_eigv);
MAT_BUILTIN(intr_eigh);
MAT_BUILTIN(intr_eighv);
MAT_BUILTIN(intr_svds);
MAT_BUILTIN(intr_svdusv);
MAT_BUILTIN(intr_svdcusv);
