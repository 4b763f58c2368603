// Character buffers and string lists handed over as string and string-array values.
// Not the buffers and lists themselves (base/kcharbuf.h, base/kstrlist.h), which know no values.
#include "values/kbufvalue.h"

#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "values/valuecell.h"

int32_t kbufToStringValue(KCharBuf* buf, ValueCell* cell) {
    if (!buf || !cell) {
        if (buf) {
            std::free(buf->data);
            *buf = KCharBuf{};
        }
        return ERR_INTERNAL;
    }
    uint64_t len = buf->length;
    const uint64_t bytes = (len + 1 + 7) & ~uint64_t(7); // the block kbufDetach hands over
    char* p = kbufDetach(buf);
    cell->flags = VT_STRING;
    cell->rows = 1;
    if (!p) { // an uninitialised string: pushes refuse it instead of reading nothing
        cell->cols = 0;
        cell->size = 0;
        cell->data = nullptr;
        return ERR_NOMEM;
    }
    cell->cols = int64_t(len + 1);
    cell->size = bytes / 8;
    cell->data = p;
    return 0;
}

int32_t kstrlistToStringArray(KStrList* list, ValueCell* cell, int64_t rows) {
    if (!list || !cell || list->count == 0 || !list->table || !list->pool) return ERR_INTERNAL;
    if (rows < 1 || list->count % uint64_t(rows) != 0) return ERR_INTERNAL;
    uint64_t tableBytes = list->count * sizeof(KStrEntry);
    uint64_t bytes = tableBytes + list->poolUsed;
    uint64_t words = (bytes + 7) / 8;
    auto* block = static_cast<char*>(std::realloc(list->table, size_t(words * 8)));
    if (!block) return ERR_NOMEM; // realloc kept the table: the list is as it was
    std::memcpy(block + tableBytes, list->pool, size_t(list->poolUsed));
    std::memset(block + bytes, 0, size_t(words * 8 - bytes));
    std::free(list->pool);
    cell->flags = VT_STRARRAY;
    cell->rows = rows;
    cell->cols = int64_t(list->count / uint64_t(rows));
    cell->size = words;
    cell->data = block;
    *list = KStrList{};
    return 0;
}

int32_t kstrlistToColumn(KStrList* list, ValueCell* cell) {
    if (!list) return ERR_INTERNAL;
    return kstrlistToStringArray(list, cell, int64_t(list->count));
}

int32_t kstrlistToValue(KStrList* list, ValueCell* cell, int64_t rows) {
    if (!list || !cell) return ERR_INTERNAL;
    if (list->count != 1 || !list->pool) return kstrlistToStringArray(list, cell, rows);
    uint64_t len = list->poolUsed; // the one string with its terminator
    uint64_t words = (len + 7) / 8;
    auto* block = static_cast<char*>(std::realloc(list->pool, size_t(words * 8)));
    if (!block) {
        kstrlistFree(list);
        return ERR_NOMEM;
    }
    std::memset(block + len, 0, size_t(words * 8 - len));
    std::free(list->table);
    cell->flags = VT_STRING;
    cell->rows = 1;
    cell->cols = int64_t(len);
    cell->size = words;
    cell->data = block;
    *list = KStrList{};
    return 0;
}
