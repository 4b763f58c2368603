// Owned copies and error reports shared by the operator handlers.
// Not the error exit (core/stackwhack.h).
#include "operators/opcommon.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "core/errors.h"
#include "values/valuecell.h"
#include "state/execstate.h"

// Gives operator handlers a private block before they write to borrowed data, fills in the run's
// position for error reports, and tests doubles for truth.
int32_t opMakeOwned(ValueCell* c) {
    if (valOwnsBlock(c) || valType(c) == VT_SCALAR) return 0;
    const uint64_t words = c->size ? c->size : 1;
    void* p = valBlockAlloc(words * sizeof(double));
    if (!p) return ERR_NOMEM;
    if (c->data) memcpy(p, c->data, c->size * sizeof(double));
    c->data = p;
    // A cleared ownership field marks the block as the cell's own.
    c->flags &= ~VF_OWNERSHIP;
    return 0;
}

void opRaise(ExecState* exec, int32_t err, const char* detail) {
    vmRaiseError(exec, nullptr, err, detail, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                 int32_t(exec->srcLine), &exec->errorCounter);
}

// The shift drops the sign bit, so -0 becomes 0 while NaN stays nonzero and counts as true.
bool opIsTrue(double x) { return (std::bit_cast<uint64_t>(x) << 1) != 0; }
