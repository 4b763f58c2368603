// Handlers of the lookup, sequence and class built-ins: index lookups, reclassification, class counts.
// Not the sorts.
#pragma once

#include "matrix/matframe.h"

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
