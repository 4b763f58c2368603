// Handlers of the built-ins that select rows and elements, shift and lag columns, convolve and
// move rows. Not creation or reshaping.
#pragma once

#include "matrix/matframe.h"

// Row and element selection (selrows.cpp, selput.cpp).
MAT_BUILTIN(intr_submat);
MAT_BUILTIN(intr_subvec);
MAT_BUILTIN(intr_getrow);
MAT_BUILTIN(intr_gettrrow);
MAT_BUILTIN(intr_delif);
MAT_BUILTIN(intr_selif);
MAT_BUILTIN(intr_packr);
MAT_BUILTIN(intr_delrows);
MAT_BUILTIN(intr_trimr); // also trim
MAT_BUILTIN(intr_putvals);
MAT_BUILTIN(intr_where);

// Lags, shifts and the ratio test (lagshift.cpp).
MAT_BUILTIN(intr_lagtrim);
MAT_BUILTIN(intr_shiftc);
MAT_BUILTIN(intr_test_for_min);

// Convolution, row moves and recursive series (conv.cpp).
MAT_BUILTIN(intr_conv);
MAT_BUILTIN(intr_rotater);
MAT_BUILTIN(intr_shiftr);
MAT_BUILTIN(intr_recsercp);
MAT_BUILTIN(intr_recserar);
MAT_BUILTIN(intr_recservar);
