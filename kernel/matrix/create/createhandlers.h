// Handlers of the built-ins that make new matrices, adopt foreign blocks, and reshape or stack values.
// Not selection or the N-dimensional array built-ins.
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

// Blocks handed out to foreign code, adopted as values (matadopt.cpp).
MAT_BUILTIN(intr_commandeerm);
MAT_BUILTIN(intr_commandeersa);

// Reshaping and stacking (reshape.cpp, reshapestack.cpp).
MAT_BUILTIN(intr_reshape);
MAT_BUILTIN(intr_reshape_priv);
MAT_BUILTIN(intr_rev);
MAT_BUILTIN(intr_vec);
MAT_BUILTIN(intr_vecr);
MAT_BUILTIN(intr_vech);
MAT_BUILTIN(intr_xpnd);
MAT_BUILTIN(intr_gdtfastcat);
