// Release of value cells: an owned block is freed and the cell marked released; views are left alone.
// Not the error exit's pass over a whole stack (stackwhack.cpp) nor the kinds' own layouts (valuekinds.h).
#include <cstdlib>

#include "values/valuecell.h"
#include "values/valuekinds.h"

// A reference (target) cell only names a variable: its block is never freed through it.
static bool releaseFrees(const ValueCell* c) { return valOwnsBlock(c) && !(c->flags & VF_REFERENCE); }

void valReleaseEx(Workspace* ws, ValueCell* c, int32_t withMetadata) {
    if (!releaseFrees(c)) {
        if (withMetadata) c->flags &= ~VF_METADATA;
        return;
    }
    free(c->data);
    c->data = nullptr;
    if (withMetadata) valDetachMetadata(ws, c);
    c->flags |= VF_OWNERSHIP;
}

void valRelease(Workspace* ws, ValueCell* c) { valReleaseEx(ws, c, 1); }

void valReleaseAny(Workspace* ws, ValueCell* c) {
    if (!releaseFrees(c)) {
        c->flags &= ~VF_METADATA;
        return;
    }
    const bool marks = valType(c) != VT_OSTRUCT; // a structure's release leaves its marks
    valFreeBlock(ws, c, ValMeta::Detach);
    if (marks) c->flags |= VF_OWNERSHIP;
}
