// Handlers of the set built-ins: distinct elements, unions and membership.
// Not the sorts they use.
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_unique);
MAT_BUILTIN(intr_uniqindx);
MAT_BUILTIN(intr_union);
MAT_BUILTIN(intr_ismember);
MAT_BUILTIN(intr_rowcontains);
