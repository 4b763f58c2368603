// Short text pictures of a variable for the debugger's views: name and size, kind and scope, and
// the first values, with the number formats, string quoting and blank filling they use.
// Not the symbol lookup (uidebugwatch.cpp); nothing here changes a value.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "values/structdef.h"
#include "values/valuecell.h"
#include "engine/uidebugsession.h"
#include "state/workspace.h"

namespace {

// Display settings.
constexpr int32_t NUM_WIDTH = 14;
// With the g conversion this counts significant digits, not decimals: 1234567 is shown as
// 1.23457e+06.
constexpr int32_t NUM_PRECISION = 6;
constexpr char NUM_CONVERSION = 'g';
// Together with the two heading lines this bounds uidebugDescribeVariable to seven lines, so a
// caller that wants text passes at least seven line pointers.
constexpr int64_t ROWS_SHOWN = 5;
constexpr int64_t COLS_SHOWN = 5;
constexpr int64_t TEXT_ELEMENT_SHOWN = 20;   // characters of a string-array element
constexpr int32_t LEFT_TEXT_WIDTH = 20;
constexpr size_t DIMS_CUT_AFTER = 100;       // characters of line 1 before an array's dimensions are cut
constexpr size_t FORMAT_BUF = 64;
constexpr size_t QUOTE_BUF = 4096;
constexpr int64_t QUOTE_DISPLAY_MAX = int64_t(QUOTE_BUF) - 16; // room for the quotes, "+" and one code
constexpr uint32_t NAN_HIGH16 = 0x7FF0;     // above it (sign ignored): a NaN, the missing value

// The shared format buffers, rebuilt before each use; one set per thread.
thread_local char realFormat[FORMAT_BUF];
thread_local char complexFormat[FORMAT_BUF];
thread_local char textFormat[FORMAT_BUF];
thread_local char leftFormat[FORMAT_BUF];
thread_local char charFormat[FORMAT_BUF];
thread_local char quoted[QUOTE_BUF];

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Appends to the text in line (size bytes); the format may be one built at run time above.
void appendv(char* line, size_t size, const char* format, va_list ap) {
    // The line must already hold a terminated string, which is why callers clear it before the
    // first append. Text that does not fit is cut, and a full line or a size of 0 is left as it
    // is.
    const size_t n = strnlen(line, size);
    if (n + 1 >= size) return;
    vsnprintf(line + n, size - n, format, ap);
}
#pragma GCC diagnostic pop

// Carries no printf attribute because its formats are built at run time, so the compiler cannot
// check the arguments: realFormat takes one double, complexFormat two, textFormat and charFormat a
// string.
void appendBuilt(char* line, size_t size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    appendv(line, size, format, ap);
    va_end(ap);
}

__attribute__((format(printf, 3, 4))) void appendf(char* line, size_t size, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    appendv(line, size, format, ap);
    va_end(ap);
}

// The caller's line buffers, or none (only counts and sizes are wanted).
struct Lines {
    char** lines;
    size_t size;
    // Null means that no text is wanted for this line. Writers then skip the text but still
    // advance the count, so a caller can ask for the number of lines alone.
    char* at(int32_t i) { return lines && size > 0 ? lines[i] : nullptr; }
    void clear(int32_t i) {
        if (char* l = at(i)) l[0] = '\0';
    }
    __attribute__((format(printf, 3, 4))) void set(int32_t i, const char* format, ...) {
        char* l = at(i);
        if (!l) return;
        va_list ap;
        va_start(ap, format);
        vsnprintf(l, size, format, ap);
        va_end(ap);
    }
};

// One element of a matrix row.
void appendElement(char* line, size_t size, int32_t numeric, const double* real, const double* imag) {
    const double x = *real;
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    // The shift and mask keep the top 16 bits without the sign. A quiet NaN gives at least 0x7FF8
    // and prints as a dot; an infinity gives exactly 0x7FF0 and falls through to the next test.
    if (((bits >> 48) & 0x7fff) > NAN_HIGH16) return appendBuilt(line, size, textFormat, ".");
    if (std::isinf(x)) return appendBuilt(line, size, textFormat, "INF");
    if (numeric) {
        if (imag) return appendBuilt(line, size, complexFormat, x, *imag);
        return appendBuilt(line, size, realFormat, x);
    }
    // In character mode the eight bytes of the double are the text itself. The ninth byte stays
    // zero, so a value that uses all eight is still terminated.
    char text[sizeof(double) + 1] = {};
    memcpy(text, real, sizeof(double));
    appendBuilt(line, size, charFormat, text);
    if (imag) {
        memcpy(text, imag, sizeof(double));
        appendBuilt(line, size, charFormat, text);
    }
}

// The first rows of a row-stored block; imag: the imaginary parts, or null.
void formatRows(int32_t numeric, Lines out, int32_t* count, const double* real, const double* imag, int64_t rows,
                int64_t cols) {
    // The format buffers are per thread and start out empty, so they have to be built before the
    // first appendElement call on this thread.
    uidebugBuildNumberFormats();
    uidebugBuildTextFormat();
    uidebugBuildCharFormat();
    const int64_t shownRows = rows < ROWS_SHOWN ? rows : ROWS_SHOWN;
    const int64_t shownCols = cols < COLS_SHOWN ? cols : COLS_SHOWN;
    for (int64_t r = 0; r < shownRows; ++r, ++*count) {
        char* line = out.at(*count);
        if (!line) continue;
        line[0] = '\0';
        for (int64_t c = 0; c < shownCols; ++c) {
            // The stride is the full column count, not the shown one: in a matrix of 8 columns,
            // row 2 and column 1 is element 17.
            const int64_t at = r * cols + c;
            appendElement(line, out.size, numeric, real + at, imag ? imag + at : nullptr);
        }
    }
}

// Element k of a string array through the value readers; an unreadable one is empty.
int64_t stringElement(const ValueCell* c, int64_t k, const char** text) {
    int64_t length = 0;
    if (ORVEX_ValueStringArrayElement(c, k, text, &length) != 0) {
        *text = "";
        length = 0;
    }
    return length;
}

// String-array rows: column by column, each element quoted and padded to its column's width.
void formatStringRows(Lines out, int32_t* count, const ValueCell* c) {
    const int64_t shownRows = c->rows < ROWS_SHOWN ? c->rows : ROWS_SHOWN;
    const int64_t shownCols = c->cols < COLS_SHOWN ? c->cols : COLS_SHOWN;
    const int32_t first = *count;
    const char* text = nullptr;
    // The rows are filled by appending one column at a time, so each must be an empty string
    // before the first column.
    for (int64_t r = 0; r < shownRows; ++r) out.clear(first + int32_t(r));
    // Columns form the outer loop because the width of a column has to be known from all its shown
    // rows before one of its cells is written.
    for (int64_t col = 0; col < shownCols; ++col) {
        int64_t width = 0;
        for (int64_t r = 0; r < shownRows; ++r)
            width = std::max(width, std::min(stringElement(c, r * c->cols + col, &text), TEXT_ELEMENT_SHOWN));
        for (int64_t r = 0; r < shownRows; ++r) {
            char* line = out.at(first + int32_t(r));
            if (!line) continue;
            const int64_t length = stringElement(c, r * c->cols + col, &text);
            char cell[QUOTE_BUF];
            snprintf(cell, sizeof cell, "%s", uidebugQuoteString(text, TEXT_ELEMENT_SHOWN, length));
            // Three more than the text leaves room for the two quotes, or the opening quote and
            // the plus sign, and a blank: 20 characters take 22 places and are padded to 23.
            uidebugPadRight(cell, width + 3, sizeof cell);
            appendf(line, out.size, "%s ", cell);
        }
    }
    *count += int32_t(shownRows);
}

const char* structDefName(Workspace* ws, const ValueCell* c) {
    // The low word of the cell's value holds the definition's index, which is compared with each
    // definition's own index field, not used as a position in the list. No match, or no workspace,
    // gives an empty name.
    const int32_t index = int32_t(dblLowWord(c->value));
    for (int32_t i = 0; ws && i < ws->structDefs.count; ++i)
        if (ws->structDefs.defs[i].index == index) return ws->structDefs.defs[i].name;
    return "";
}

} // namespace

extern "C" void uidebugBuildNumberFormats(void) {
    // Yields "%14.6lg " here. The text format below becomes "%14s ", the same width, so dots and
    // INF line up with the numbers of a real matrix.
    snprintf(realFormat, sizeof realFormat, "%%%d.%dl%c ", NUM_WIDTH, NUM_PRECISION, NUM_CONVERSION);
    snprintf(complexFormat, sizeof complexFormat, "(%%%d.%dl%c,%%%d.%dl%c)  ", NUM_WIDTH, NUM_PRECISION,
             NUM_CONVERSION, NUM_WIDTH, NUM_PRECISION, NUM_CONVERSION);
    snprintf(textFormat, sizeof textFormat, "%%%ds ", NUM_WIDTH);
}

extern "C" void uidebugBuildTextFormat(void) { snprintf(leftFormat, sizeof leftFormat, "%%-%ds", LEFT_TEXT_WIDTH); }

extern "C" void uidebugBuildCharFormat(void) { snprintf(charFormat, sizeof charFormat, "%%-%ds", NUM_WIDTH + 2); }

// Rows are added from lines[*count] on and the count is advanced, so the caller must set it first.
// For complex data all rows * cols real parts come first, then the imaginary parts. Null data or
// an empty size changes nothing.
extern "C" void uidebugFormatMatrixRows(int32_t numeric, char** lines, int32_t lineSize, int32_t* count,
                                        const double* data, int64_t rows, int64_t cols, int32_t complex) {
    if (!count || !data || rows <= 0 || cols <= 0) return;
    formatRows(numeric, Lines{lines, size_t(lineSize > 0 ? lineSize : 0)}, count, data,
               complex ? data + rows * cols : nullptr, rows, cols);
}

// Returns a buffer of the calling thread that the next call overwrites, so copy the text to keep
// it. Bytes outside the printable range become their decimal code: a tab between a and b gives
// a<9>b.
extern "C" const char* uidebugQuoteString(const char* text, int64_t displayLength, int64_t bytes) {
    const int64_t limit = displayLength < 0 ? 0 : displayLength > QUOTE_DISPLAY_MAX ? QUOTE_DISPLAY_MAX : displayLength;
    char converted[QUOTE_BUF];
    int64_t n = 0;
    // Reading stops soon after the limit, since one character beyond it already proves a cut. At
    // the largest limit, 4080, a pass starts with n at most 4083 and adds at most 5, as in <127>,
    // so 4088 characters and a terminator fit in the buffer.
    for (int64_t i = 0; text && i < bytes && n <= limit + 3; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if ((ch >= 32 && ch <= 126) || ch >= 128) converted[n++] = char(ch); // bytes above 127: UTF-8 text
        else n += snprintf(converted + n, sizeof converted - size_t(n), "<%d>", ch);
    }
    // A cut text ends in a plus sign in place of the closing quote: abcde with a limit of 3 gives
    // "abc+. The precision is also needed because converted may lack a terminator.
    if (n > limit) snprintf(quoted, sizeof quoted, "\"%.*s+", int(limit), converted);
    else snprintf(quoted, sizeof quoted, "\"%.*s\"", int(n), converted);
    return quoted;
}

// The size is the whole buffer with its terminator, so padding stops at size - 1. A text longer
// than length is not shortened, and one without a terminator loses its last byte to it.
extern "C" void uidebugPadRight(char* text, int64_t length, int64_t size) {
    if (!text || size <= 0) return;
    if (length > size - 1) length = size - 1;
    int64_t n = int64_t(strnlen(text, size_t(size)));
    while (n < length) text[n++] = ' ';
    text[n < size ? n : size - 1] = '\0';
}

extern "C" int64_t uidebugValueBytes(const ValueCell* c) {
    if (!c) return 0;
    switch (valType(c)) {
    case VT_MAT: return c->rows * c->cols * 8 * (valIsComplex(c) ? 2 : 1);
    case VT_STRING: return c->cols; // the length and its terminator
    case VT_STRARRAY: {
        const int64_t n = c->rows * c->cols;
        if (n <= 0 || !c->data) return 0;
        // The size of the character area is taken from the end of the last element, which relies
        // on that element's text lying last in the area.
        const StrArrayEntry& last = valStrArrayEntries(c)[n - 1];
        return n * int64_t(STRARRAY_ENTRY_BYTES) + int64_t(last.offset + last.length);
    }
    case VT_ARRAY: {
        const double* dims = static_cast<const double*>(c->data);
        int64_t elements = dims && c->rows > 0 ? 1 : 0;
        // The rows field holds the number of dimensions, and the orders lead the block as doubles.
        // A real 2x3x4 array has 24 elements and 3 orders, so (3 + 24) * 8 = 216 bytes; a complex
        // one takes (3 + 48) * 8 = 408.
        for (int64_t d = 0; dims && d < c->rows; ++d) elements *= int64_t(dims[d]);
        return (c->rows + elements * (valIsComplex(c) ? 2 : 1)) * 8;
    }
    default: return 0;
    }
}

// Returns 0, or -3 without a session, -2 for a null argument and -5 for an unknown name. The
// uninitialized, empty and struct cases leave rows and cols as the caller set them, so give them
// values beforehand.
extern "C" int32_t uidebugDescribeVariable(uidebugSession* s, const char* name, int32_t numeric, char** lines,
                                           int32_t lineSize, int32_t* count, int64_t* rows, int64_t* cols) {
    if (!s) return -3;
    if (!name || !count || !rows || !cols) return -2;
    Lines out{lines, size_t(lineSize > 0 ? lineSize : 0)};
    int32_t local = 0, member = 0;
    const ValueCell* c = uidebugFindVariable(s, name, &local, &member);
    if (!c) return -5;
    const char* scope = local ? "local" : "global";
    const uint32_t type = valType(c);
    if (member) { // a scalar member keeps its number in the cell, whatever its rows say
        uidebugBuildNumberFormats();
        out.set(0, "%s", name);
        out.set(1, "scalar");
        out.clear(2);
        if (char* l = out.at(2)) appendBuilt(l, out.size, realFormat, c->value);
        *count = 3;
        *rows = *cols = 1;
        return 0;
    }
    // Scalars are let through because their number sits in the cell itself; for the other kinds,
    // zero rows means that nothing was assigned yet.
    if (type != VT_SCALAR && c->rows == 0) {
        out.set(0, "%s (uninitialized)", name);
        *count = 1;
        return 0;
    }
    const char* complexMark = valIsComplex(c) ? ", complex" : "";
    switch (type) {
    case VT_MAT:
    case VT_SCALAR:
        if (valIsEmpty(c)) {
            out.set(0, "%s (empty)", name);
            out.set(1, "%s matrix%s", scope, complexMark);
            *count = 2;
            return 0;
        }
        if (type == VT_SCALAR) {
            out.set(0, "%s[1,1]", name);
            out.set(1, "%s matrix", scope);
            *count = 2;
            // A scalar is shown as a 1x1 block whose only element is the cell's value. The count
            // must already be 2, because formatRows continues from it.
            formatRows(numeric, out, count, &c->value, nullptr, 1, 1);
            *rows = *cols = 1;
            return 0;
        }
        out.set(0, "%s[%1.0f,%1.0f]", name, double(c->rows), double(c->cols));
        out.set(1, "%s matrix%s", scope, complexMark);
        *count = 2;
        if (c->data) {
            const double* d = static_cast<const double*>(c->data);
            formatRows(numeric, out, count, d, valIsComplex(c) ? d + c->rows * c->cols : nullptr, c->rows, c->cols);
        }
        *rows = c->rows;
        *cols = c->cols;
        return 0;
    case VT_ARRAY: {
        const double* dims = static_cast<const double*>(c->data);
        const int64_t nd = dims ? c->rows : 0;
        out.set(0, "%s[", name);
        if (char* l = out.at(0)) {
            bool cut = false;
            for (int64_t d = 0; d < nd; ++d) {
                appendf(l, out.size, "%10d,", int32_t(dims[d]));
                // Each order takes 11 characters with its comma. For a one-letter name the line
                // reaches 2 + 9 * 11 = 101 after the ninth order, which passes 100 and ends the
                // list with dots.
                if (strnlen(l, out.size) > DIMS_CUT_AFTER) {
                    appendf(l, out.size, "...");
                    cut = true;
                    break;
                }
            }
            const size_t n = strnlen(l, out.size);
            // Drops the comma after the last order before the bracket is closed; a cut list ends
            // in dots and keeps its text.
            if (!cut && nd > 0 && n > 0 && l[n - 1] == ',') l[n - 1] = '\0';
            appendf(l, out.size, "]");
        }
        out.set(1, "%s array, %d dimensions", scope, int32_t(nd));
        *count = 2;
        // Only the first plane is shown, spanned by the last two orders: a 2x3x4 array gives 3
        // rows of 4 columns. A single dimension is shown as one row.
        const int64_t pr = nd >= 2 ? int64_t(dims[nd - 2]) : 1;
        const int64_t pc = nd >= 1 ? int64_t(dims[nd - 1]) : 0;
        int64_t total = nd > 0 ? 1 : 0;
        // The product covers all orders, not just the plane, because the imaginary parts start
        // after every real element: at 24 for a 2x3x4 array. An order of 0 makes it 0 and no rows
        // are printed.
        for (int64_t d = 0; d < nd; ++d) total *= int64_t(dims[d]);
        if (pr > 0 && pc > 0 && total > 0) {
            const double* values = dims + nd;
            formatRows(numeric, out, count, values, valIsComplex(c) ? values + total : nullptr, pr, pc);
        }
        *rows = pr;
        *cols = pc;
        return 0;
    }
    case VT_STRING: {
        const char* text = c->data ? static_cast<const char*>(c->data) : "";
        // The cell's column count includes the terminator, so 6 columns mean a text of 5
        // characters. The precision used below keeps the output within that length.
        const unsigned length = c->cols > 0 ? unsigned(c->cols - 1) : 0;
        out.set(0, "%s[%u]", name, length);
        out.set(1, "%s string", scope);
        out.set(2, "\"%.*s\"", int(length), text);
        *count = 3;
        *rows = *cols = 1;
        return 0;
    }
    case VT_STRARRAY:
        out.set(0, "%s[%1.0f,%1.0f]", name, double(c->rows), double(c->cols));
        out.set(1, "%s[%1.0f,%1.0f] string array", scope, double(c->rows), double(c->cols));
        *count = 2;
        // Without data or columns, only the two heading lines are produced; the sizes are still
        // reported.
        if (c->data && c->cols > 0) formatStringRows(out, count, c);
        *rows = c->rows;
        *cols = c->cols;
        return 0;
    case VT_OSTRUCT:
        if (c->rows >= 2 && c->cols >= 2) out.set(0, "%s[%1.0f,%1.0f]", name, double(c->rows), double(c->cols));
        else out.set(0, "%s", name);
        // An index that matches no definition leaves the name after the word struct empty; the
        // call still succeeds.
        out.set(1, "%s struct %s", scope, structDefName(uidebugWorkspace(s), c));
        *count = 2;
        return 0;
    case VT_PROC:
        out.set(0, "%s", name);
        out.set(1, "%s procedure", scope);
        *count = 2;
        *rows = *cols = 1;
        return 0;
    default:
        *count = 1;
        return 0;
    }
}
