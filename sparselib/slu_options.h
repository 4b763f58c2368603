// SuperLU's options as both sparse LU interfaces set them, by the structure class of the matrix.
// Internal to slu_interface and zlu_interface; not the conversions.
#pragma once

#include <slu_util.h>

#include "sparselib/sparsematrix.h"

// Defaults, then the symmetric mode for matrices of the symmetric classes.
void sluSetOptions(superlu_options_t* options, const SparseMatrix* a);
