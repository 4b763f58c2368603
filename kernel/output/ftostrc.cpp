// ftostrc: a numeric matrix to a string array, each element through a checked runtime-printf
// format (floating conversions only), missing values through their own rendering.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "state/callframe.h"
#include "values/dblclassify.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "output/outerrors.h"
#include "output/outhandlers.h"
#include "output/outlocale.h"

namespace {

constexpr uint64_t ELEMENT_AREA = 2048;       // one element's text
constexpr uint64_t FORMAT_MAX = 1023;         // characters of one format
constexpr int64_t FORMAT_COLUMNS_MAX = 1024;  // formats of a string array
constexpr uint64_t CHAR_GROWTH = 8000;        // the character area grows by at least this much
// At this limit a "%2000f" passes and a "%2001f" is refused.
constexpr uint64_t FIELD_MAX = 2000;          // widths and precisions beyond it cannot fit the area
constexpr int32_t MISSING_TEXT_MAX = 8;

// 0 when fmt holds only the conversions ftostrc hands to printf: at most `most` of
// e E f F g G a A, flags -+ #0, digit widths and precisions, the length modifier l; "%%" aside.
int32_t checkFormat(const char* fmt, int32_t most) {
    // Counts real conversions only, since the printf call passes one double, or two for a complex
    // matrix, and a further conversion would read an argument that was never passed.
    int32_t conversions = 0;
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        // The limit is tested after each digit, so a long run of digits is refused at the first
        // value above 2000 and w cannot overflow.
        uint64_t w = 0;
        while (*p >= '0' && *p <= '9') {
            w = w * 10 + uint64_t(*p++ - '0');
            if (w > FIELD_MAX) return ERR_INVALID_FORMAT;
        }
        if (*p == '.') {
            ++p;
            uint64_t prec = 0;
            while (*p >= '0' && *p <= '9') {
                prec = prec * 10 + uint64_t(*p++ - '0');
                if (prec > FIELD_MAX) return ERR_INVALID_FORMAT;
            }
        }
        if (*p == 'l') ++p;
        // The end of the text is tested first because strchr also finds the terminator. A lone "%"
        // at the end would otherwise count as a conversion and the loop would step past the
        // string.
        if (!*p || !std::strchr("eEfFgGaA", *p)) return ERR_INVALID_FORMAT; // '*', '$', 'n', other lengths
        if (++conversions > most) return ERR_INVALID_FORMAT;
    }
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// snprintf returns the length the full text would have had, so the result is cut to what out
// really holds. "%.2000f" of 1e308 asks for 2310 characters, and with a size of 2048 the return
// value is 2047. A failed call gives an empty text and 0.
int32_t apply1(char* out, uint64_t size, const char* fmt, double x) {
    int n = std::snprintf(out, size, fmt, x);
    if (n < 0) out[0] = '\0';
    return n < 0 ? 0 : (uint64_t(n) >= size ? int32_t(size - 1) : n);
}
// The complex form of apply1. A format with a single conversion is valid here too: it prints x,
// and printf ignores the surplus y.
int32_t apply2(char* out, uint64_t size, const char* fmt, double x, double y) {
    int n = std::snprintf(out, size, fmt, x, y);
    if (n < 0) out[0] = '\0';
    return n < 0 ? 0 : (uint64_t(n) >= size ? int32_t(size - 1) : n);
}
#pragma GCC diagnostic pop

// The text of a missing value under fmt.
void missingRendering(const Workspace* ws, const char* fmt, char* out) {
    // One byte longer than the most that is copied and zeroed first, so M is terminated even when
    // all eight characters are used.
    char M[MISSING_TEXT_MAX + 1] = {};
    std::memcpy(M, ws->missingPrint, strnlen(ws->missingPrint, MISSING_TEXT_MAX));
    char N[16], T[ELEMENT_AREA], Z[ELEMENT_AREA];
    // The library's own spelling of a NaN, made at run time so that it can be searched for in T.
    std::snprintf(N, sizeof N, "%1.0f", std::nan(""));
    // The length of a formatted zero stands for the width of an ordinary element, so missing
    // values line up with the numbers around them.
    int32_t z = apply1(Z, sizeof Z, fmt, 0.0);
    apply1(T, sizeof T, fmt, std::nan(""));
    const char* at = std::strstr(T, N);
    size_t nl = std::strlen(N), tl = std::strlen(T);
    // Nothing in the output to replace, for example when fmt holds no conversion at all.
    if (!at) {
        out[0] = '\0';
        return;
    }
    // The NaN ends the text, so the field is right-aligned. With "%8.2f" and a missing text of
    // ".", T is five blanks and "nan", z is 8 and the result is seven blanks and the point. The
    // precision z also cuts a missing text longer than the field.
    if (at + nl == T + tl) {
        std::snprintf(out, ELEMENT_AREA, "%*.*s", z, z, M);
    } else if (at == T) {
        // The NaN starts the text and something follows it, as the padding does under "%-8.2f", so
        // the missing text goes to the left.
        std::snprintf(out, ELEMENT_AREA, "%-*.*s", z, z, M);
    } else {
        // The NaN stands inside the text: what precedes it is kept, and the missing text is padded
        // to at least the length of the NaN it replaces.
        int32_t m = int32_t(nl > std::strlen(M) ? nl : std::strlen(M));
        char U[ELEMENT_AREA];
        std::snprintf(U, sizeof U, "%.*s%-*s", int(at - T), T, m, M);
        std::snprintf(out, ELEMENT_AREA, "%-*.*s", z, z, U);
    }
}

} // namespace

// Takes the matrix at top - 1 and its format or formats at top, and leaves the string array in the
// matrix's slot. Arguments and formats are checked before anything is allocated, and both operands
// stay intact until the new block is complete.
int32_t intr_ftostrc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    if (top - frame->top < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top - 1];
    ValueCell* f = &stack[top];
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) != VT_MAT || !x->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const int64_t rows = x->rows, cols = x->cols;
    const bool complex = valIsComplex(x);
    int64_t nf;
    if (valType(f) == VT_STRING) nf = 1;
    else if (valType(f) == VT_STRARRAY) nf = f->rows * f->cols;
    else return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (!f->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // Either one format serves the whole matrix or each column has its own.
    if (nf != 1 && nf != cols) return StackWhackError(ws, stack, freed, top, ERR_WRONG_SIZE_FORMAT_ARGUMENT);
    if (nf > FORMAT_COLUMNS_MAX) return StackWhackError(ws, stack, freed, top, ERR_INVALID_FORMAT);
    // Every format is checked here once, so the loop below can hand them to printf without another
    // test.
    for (int64_t k = 0; k < nf; ++k) {
        const char* s = valStringElement(f, uint64_t(k));
        if (!s || (nf == 1 && std::strlen(s) > FORMAT_MAX) || checkFormat(s, complex ? 2 : 1))
            return StackWhackError(ws, stack, freed, top, ERR_INVALID_FORMAT);
    }
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    // The block starts with one entry per element and the characters follow. Entries hold offsets
    // from the end of this header, not addresses, so they stay valid when realloc moves the block.
    const uint64_t header = n * sizeof(StrArrayEntry);
    uint64_t capacity = header + CHAR_GROWTH, used = 0;
    char* block = static_cast<char*>(std::malloc(capacity));
    char* text = static_cast<char*>(std::malloc(ELEMENT_AREA));
    char* missing = static_cast<char*>(std::malloc(ELEMENT_AREA));
    if (!block || !text || !missing) {
        std::free(block);
        std::free(text);
        std::free(missing);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    bool missingReady = false;
    const double* re = static_cast<const double*>(x->data);
    // The imaginary parts lie as a second array of n doubles right behind the real parts.
    const double* im = complex ? re + n : nullptr;
    {
        OutCLocale cLocale;
        for (uint64_t i = 0; i < n; ++i) {
            // Elements are stored row by row, so i % cols is the column.
            const char* fmt = valStringElement(f, nf == 1 ? 0 : i % uint64_t(cols));
            int32_t len;
            if (complex) {
                len = apply2(text, ELEMENT_AREA, fmt, re[i], im[i]);
            } else if (double v = re[i]; dblClassify(&v) == DBL_CLASS_QNAN) {
                // With a single format the missing text is built once and reused. With a format
                // per column it depends on the column, so it is built again for each missing
                // element.
                if (!missingReady || nf != 1) {
                    missingRendering(ws, fmt, missing);
                    missingReady = true;
                }
                len = int32_t(std::strlen(missing));
                std::memcpy(text, missing, size_t(len) + 1);
            } else {
                len = apply1(text, ELEMENT_AREA, fmt, v);
            }
            uint64_t need = header + used + uint64_t(len) + 1 + 8; // room for the closing padding
            if (need > capacity) {
                uint64_t grown = capacity + (need - capacity > CHAR_GROWTH ? need - capacity : CHAR_GROWTH);
                char* b = static_cast<char*>(std::realloc(block, grown));
                // A failed realloc leaves the old block allocated, so it is freed here with the
                // two text areas.
                if (!b) {
                    std::free(block);
                    std::free(text);
                    std::free(missing);
                    return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
                }
                block = b;
                capacity = grown;
            }
            // The stored length counts the terminator.
            StrArrayEntry e{used, uint64_t(len) + 1};
            std::memcpy(block + i * sizeof(StrArrayEntry), &e, sizeof e);
            std::memcpy(block + header + used, text, size_t(len) + 1);
            used += uint64_t(len) + 1;
        }
    }
    std::free(text);
    std::free(missing);
    // Rounded up to whole 8-byte units, the unit of x->size: 45 bytes become 48, a size of 6.
    uint64_t total = (header + used + 7) & ~uint64_t(7);
    if (total > capacity) total = capacity; // the padding below stays within the block
    std::memset(block + header + used, 0, size_t(total - header - used));
    // Gives back the unused growth. If that fails the larger block is kept, and an empty matrix
    // asks for 8 bytes because a realloc to 0 may free the block.
    if (char* b = static_cast<char*>(std::realloc(block, total ? total : 8))) block = b;
    // Only now may the operands go: the loop read the formats from f and the numbers from x.
    valRelease(ws, f);
    dfDetachMetainfo(ws, x);
    valRelease(ws, x);
    x->flags = VT_STRARRAY;
    x->data = block;
    x->rows = rows;
    x->cols = cols;
    x->size = total / 8;
    x->value = 0;
    return top - 1;
}
