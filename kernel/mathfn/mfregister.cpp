// Registration of the element-wise mathematical built-ins in the dispatch table.
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "mathfn/mfhandlers.h"
#include "matrix/matframe.h"

void mathfnRegisterHandlers() {
    mfRegisterBinary();
    mfRegisterElementary();
    mfRegisterParts();
    mfRegisterRounding();
}
