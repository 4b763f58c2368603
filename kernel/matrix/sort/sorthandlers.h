// Handlers of the row sorts, sets and membership, aggregation and modes.
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr___sortc);
MAT_BUILTIN(intr_sortcc);
MAT_BUILTIN(intr_sorthc);
MAT_BUILTIN(intr_sorthcc);
MAT_BUILTIN(intr_unique);
MAT_BUILTIN(intr_uniqindx);
MAT_BUILTIN(intr_union);
MAT_BUILTIN(intr_ismember);
MAT_BUILTIN(intr_rowcontains);
MAT_BUILTIN(intr_aggregate);
MAT_BUILTIN(intr_modec);
