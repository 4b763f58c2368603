// Handlers of the parameter-vector structure built-ins.
// Not the structure values themselves.
#pragma once

#include "matrix/matframe.h"

// Parameter-vector structures (pvoffsets.cpp, pvstruct.cpp).
MAT_BUILTIN(intr_pvoffsets);
MAT_BUILTIN(intr_pvnumoffsets);
MAT_BUILTIN(intr_pvunpack);
MAT_BUILTIN(intr_pvgetparvector);
MAT_BUILTIN(intr_pvputparvector);
MAT_BUILTIN(intr_pvgetparnames);
MAT_BUILTIN(intr_pvgetindex);
MAT_BUILTIN(intr_pvtest);
