// Output rows of sprintf and __formatstr: a single row measured, allocated at its final size and
// written with the same arguments; many rows written one by one into one reused buffer.
#include "output/cfmtitems.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "values/valuecell.h"
#include "output/cfmt.h"
#include "output/outerrors.h"

namespace {

constexpr size_t CFMT_ROW_FIRST_BYTES = 256; // the row buffer's first size; it grows to the longest row

} // namespace

int64_t cfmtFormatRow(Workspace* ws, char** text, const char* format, ValueCell* inputs, int32_t count, int64_t row) {
    *text = nullptr;
    int64_t n = cfmtMeasure(ws, format, inputs, count, row);
    if (n < 0) return n;
    uint64_t size = (uint64_t(n) + 1 + 7) & ~uint64_t(7);
    char* t = static_cast<char*>(std::malloc(size));
    if (!t) return -ERR_NOMEM;
    std::memset(t + size - 8, 0, 8);
    int64_t m = cfmtToBuffer(ws, t, uint64_t(n) + 1, format, inputs, count, row);
    if (m < 0 || m != n) {
        std::free(t);
        return m < 0 ? m : -ERR_NOMEM;
    }
    *text = t;
    return n + 1;
}

int32_t cfmtFormatItems(Workspace* ws, const char* format, ValueCell* inputs, int32_t count, ValueCell* result,
                        ValueCell* stack, int32_t top) {
    int64_t R = 1;
    for (int32_t k = 0; k < count; ++k) {
        ValueCell* c = &inputs[k];
        uint32_t t = valType(c);
        if (valIsEmpty(c) && t != VT_SCALAR) return -ERR_MATRIX_EMPTY;
        if (t == VT_ARRAY) return CFMT_ITEMS_NDARRAY;
        if (t == VT_SPARSEMAT) return CFMT_ITEMS_SPARSE;
        if (t == VT_OSTRUCT || t == VT_POSTRUCT) return CFMT_ITEMS_STRUCT;
        int64_t rows = (t == VT_MAT || t == VT_STRARRAY) ? c->rows : 1;
        if (rows > 1 && R > 1 && rows != R) return -ERR_ARGUMENTS_NOT_CONFORMABLE;
        if (rows > R) R = rows;
    }
    auto releaseArgs = [&] {
        for (ValueCell* c = stack + top; c > result; --c) valRelease(ws, c);
    };
    if (R == 1) {
        char* text;
        int64_t size = cfmtFormatRow(ws, &text, format, inputs, count, 0);
        if (size < 0) return int32_t(size);
        releaseArgs();
        valSetString(result, text, uint64_t(size));
        return 0;
    }
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(R))) return -ERR_NOMEM;
    std::vector<char> text(CFMT_ROW_FIRST_BYTES);
    for (int64_t r = 0; r < R; ++r) {
        int64_t n = cfmtToBuffer(ws, text.data(), text.size(), format, inputs, count, r);
        if (n >= 0 && uint64_t(n) >= text.size()) { // a longer row: the buffer grows to it, once
            try {
                text.resize(size_t(n) + 1);
            } catch (const std::bad_alloc&) {
                n = -ERR_NOMEM;
            }
            if (n >= 0) n = cfmtToBuffer(ws, text.data(), text.size(), format, inputs, count, r);
        }
        if (n < 0 || kstrlistAppend(&list, text.data())) {
            kstrlistFree(&list);
            return n < 0 ? int32_t(n) : -ERR_NOMEM;
        }
    }
    releaseArgs();
    if (kstrlistToColumn(&list, result)) {
        kstrlistFree(&list);
        return -ERR_NOMEM; // the arguments are gone; the caller's exit releases the rest
    }
    return 0;
}
