// Handlers of the reduction built-ins: column and row reductions, column dot products, the moment
// matrix, the missing-value conversions and grouped reductions. Not their kernels (numeric/dense/colreduce.h).
#pragma once

#include "matrix/matframe.h"

MAT_BUILTIN(intr_aggregate);
MAT_BUILTIN(intr_modec);

MAT_BUILTIN(intr_maxc);
MAT_BUILTIN(intr_minc);
MAT_BUILTIN(intr_meanc);
MAT_BUILTIN(intr_prodc);
MAT_BUILTIN(intr_sumc);
MAT_BUILTIN(intr_stdc);
MAT_BUILTIN(intr_stdsc);
MAT_BUILTIN(intr_maxindc);
MAT_BUILTIN(intr_minindc);
MAT_BUILTIN(intr_diag);
MAT_BUILTIN(intr_sumr);
MAT_BUILTIN(intr_prodr);
MAT_BUILTIN(intr_dot);
MAT_BUILTIN(intr_moment);
MAT_BUILTIN(intr_miss);
MAT_BUILTIN(intr_missrv);

// The argument's block is released and the cell becomes the k x 1 column out (k real parts, then k
// imaginary parts when complex); with asScalar a real single result becomes an inline scalar.
void redTakeColumn(Workspace* ws, ValueCell* x, double* out, int64_t k, bool cplx, bool asScalar = false);

// Dense c x 1 column of each column's largest (smallest) element of a sparse cell, unstored
// elements counted as zeros; 0 with the cell rebuilt, or an error number with the cell unchanged.
int32_t sparseColumnMax(ValueCell* c);
int32_t sparseColumnMin(ValueCell* c);
