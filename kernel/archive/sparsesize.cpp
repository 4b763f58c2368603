// Stored size of a sparse value. A flat block is stored as it is; a sparse-library object is sized by
// its block words until the library's own layout is linked in.
#include "archive/sparsesize.h"

#include "core/valuecell.h"
#include "core/valuekinds.h"

uint64_t sparseBlockSize(const ValueCell* c) {
    if (!c || c->rows <= 0 || !c->data) return 0;
    return c->size * 8;
}

void archiveRegisterValueKind() { valRegisterKind(VT_SPARSEMAT, {.storedSize = sparseBlockSize}); }
