// Handlers of the row sorts, the index sorts and ranks.
// Not the sort layer's engines (sortlayer.h).
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr___sortc);
MAT_BUILTIN(intr_sortcc);
MAT_BUILTIN(intr_sorthc);
MAT_BUILTIN(intr_sorthcc);

// Index sorts and ranks (rank.cpp).
MAT_BUILTIN(intr_sortind);
MAT_BUILTIN(intr_sortindc);
MAT_BUILTIN(intr_rankindx);

// sortindmc and uniqindmc, told apart by the opcode.
int32_t intr_sortindmc(VmContext& ctx, int32_t top);
