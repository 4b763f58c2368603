// Element views of the text operands (string, string array, character matrix) and the builder of
// a string-array block. Not an operator; shared by $~, $|, $+ and the string comparisons.
#pragma once

#include <cstdint>
#include <cstring>

#include "values/valuecell.h"

struct Workspace;
struct ExecState;

// One element's characters; len counts the terminator for texts.
struct TextRef {
    const char* p;
    uint64_t len; // with terminator
};

// Element k of a string (k ignored) or string array.
inline TextRef textElement(const ValueCell* c, uint64_t k) {
    if (valType(c) == VT_STRING) return {static_cast<const char*>(c->data), uint64_t(c->cols)};
    const StrArrayEntry& e = valStrArrayEntries(c)[k];
    return {valStrArrayChars(c) + e.offset, e.length};
}

// Characters of a text element without its terminator: its length says so (zero bytes inside a
// text are characters); a length whose last byte is no terminator is counted up to the first zero.
inline uint64_t textChars(const TextRef& t) {
    if (!t.len) return 0;
    return t.p[t.len - 1] == '\0' ? t.len - 1 : strnlen(t.p, t.len);
}

inline void textShape(const ValueCell* c, int64_t* rows, int64_t* cols) {
    if (valType(c) == VT_STRING || valType(c) == VT_SCALAR) {
        *rows = *cols = 1;
    } else {
        *rows = c->rows;
        *cols = c->cols;
    }
}

// Broadcast position of result element (i, j) in an operand of rows x cols.
inline uint64_t bcastIndex(int64_t rows, int64_t cols, int64_t i, int64_t j) {
    return uint64_t(rows == 1 ? 0 : i) * uint64_t(cols) + uint64_t(cols == 1 ? 0 : j);
}

// Conformable when each dimension is equal or one side is 1; the result shape.
inline bool bcastShape(int64_t r1, int64_t c1, int64_t r2, int64_t c2, int64_t* r, int64_t* c) {
    if ((r1 != r2 && r1 != 1 && r2 != 1) || (c1 != c2 && c1 != 1 && c2 != 1)) return false;
    *r = r1 > r2 ? r1 : r2;
    *c = c1 > c2 ? c1 : c2;
    return true;
}

// A string-array block of n elements with room for chars bytes of characters; the last word zeroed.
// Null when out of memory. The caller fills entries and characters.
char* strArrayBlockNew(uint64_t n, uint64_t chars, uint64_t* words);

// Makes the cell an owned string array over the block (other flags cleared).
void strArraySetCell(ValueCell* c, char* block, uint64_t words, int64_t rows, int64_t cols);
