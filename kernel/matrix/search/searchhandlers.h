// Handlers of the sequence, lookup, class and index-sort built-ins: convolution, row rotations,
// recursive series, index lookups, reclassification, class counts, index sorts and ranks.
#pragma once

#include "matrix/matframe.h"

// Convolution, row moves and recursive series (conv.cpp).
MAT_BUILTIN(intr_conv);
MAT_BUILTIN(intr_rotater);
MAT_BUILTIN(intr_shiftr);
MAT_BUILTIN(intr_recsercp);
MAT_BUILTIN(intr_recserar);
MAT_BUILTIN(intr_recservar);

// Class counts and recoding (reclass.cpp, reclassify.cpp).
MAT_BUILTIN(intr_counts);
MAT_BUILTIN(intr_countwts);
MAT_BUILTIN(intr_subscat);
MAT_BUILTIN(intr_reclassify);

// Index lookups (lookup.cpp).
MAT_BUILTIN(intr_indcv);
MAT_BUILTIN(intr_indnv);
MAT_BUILTIN(intr_indsav);
MAT_BUILTIN(intr_indexcat);
MAT_BUILTIN(intr_findsequence);
MAT_BUILTIN(intr_keymatchmc);

// Index sorts and ranks (rank.cpp).
MAT_BUILTIN(intr_sortind);
MAT_BUILTIN(intr_sortindc);
MAT_BUILTIN(intr_rankindx);
// sortindmc and uniqindmc, told apart by the opcode.
int32_t intr_sortindmc(VmContext& ctx, int32_t top);
