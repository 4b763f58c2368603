// Handlers of the built-ins that select rows and elements, shift and lag columns, work on
// parameter-vector structures, and reshape or stack values. Not creation or value tests.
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

// Parameter-vector structures (pvoffsets.cpp, pvstruct.cpp).
MAT_BUILTIN(intr_pvoffsets);
MAT_BUILTIN(intr_pvnumoffsets);
MAT_BUILTIN(intr_pvunpack);
MAT_BUILTIN(intr_pvgetparvector);
MAT_BUILTIN(intr_pvputparvector);
MAT_BUILTIN(intr_pvgetparnames);
MAT_BUILTIN(intr_pvgetindex);
MAT_BUILTIN(intr_pvtest);

// Reshaping and stacking (reshape.cpp, reshapestack.cpp).
MAT_BUILTIN(intr_reshape);
MAT_BUILTIN(intr_reshape_priv);
MAT_BUILTIN(intr_rev);
MAT_BUILTIN(intr_vec);
MAT_BUILTIN(intr_vecr);
MAT_BUILTIN(intr_vech);
MAT_BUILTIN(intr_xpnd);
MAT_BUILTIN(intr_gdtfastcat);
