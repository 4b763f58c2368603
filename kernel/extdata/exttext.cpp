// Byte texts of the external-data built-ins as string values.
#include "extdata/exttext.h"

#include "base/kcharbuf.h"
#include "values/kbufvalue.h"
#include "values/valuecell.h"

int32_t extSetStringBytes(ValueCell* cell, const char* bytes, size_t n) {
    KCharBuf buf{};
    if (kbufInit(&buf, n + 1)) return ERR_NOMEM;
    if (n && kbufAppendN(&buf, bytes, n)) {
        kbufToStringValue(&buf, cell); // frees the buffer
        return ERR_NOMEM;
    }
    return kbufToStringValue(&buf, cell) ? ERR_NOMEM : 0;
}
