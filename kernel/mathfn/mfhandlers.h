// Handlers of the element-wise mathematical built-ins: two-operand functions and `%`, elementary
// functions, absolute value and complex parts, rounding and the gamma family.
#pragma once

#include "matrix/matframe.h"

// Registration of each group (called by mathfnRegisterHandlers).
void mfRegisterBinary();
void mfRegisterElementary();
void mfRegisterParts();
void mfRegisterRounding();
void mfRegisterGamma();
