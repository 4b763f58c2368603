// Registration of the numerical kernels' built-in handlers.
// Not the handlers themselves.
#include "core/dispatch.h"
#include "numeric/dense/mulmethod.h"

void numericRegisterHandlers() { vmRegisterHandler(OP_MULMETHOD, intr_mulmethod); }
