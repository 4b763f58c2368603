// SuperLU's options as both sparse LU interfaces set them, by the structure class of the matrix.
// Internal to slu_interface and zlu_interface; not the conversions.
#pragma once

#include <slu_ddefs.h> // brings slu_util.h with the types it needs

#include "sparselib/sparsematrix.h"

// Defaults, then the symmetric mode for matrices of the symmetric classes.
void sluSetOptions(superlu_options_t* options, const SparseMatrix* a);

// Status of SuperLU's info: 0; 41 for a zero pivot U(i,i); 25 when SuperLU ran out of memory
// (info above n + 1); the solver-argument status for a negative info (an illegal argument).
SparseStatus sluInfoStatus(int info, int32_t n);
