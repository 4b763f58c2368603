// The character-vector conversions cvtos, stocv, cvtosa, satocv, the code conversions chrs and
// vals, and convertsatostr and convertstrtosa. Not the number-to-text built-ins (output/).
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "indexing/catops.h"
#include "values/strelems.h"
#include "strings/strhandlers.h"
#include "strings/strframe.h"
#include "strings/strtext.h"

namespace {

constexpr double VALS_MAX_BYTES = 9007199254740992.0; // 2^53: larger counts are not exact in a double

// Makes c an owned string of n bytes copied from p (NUL bytes inside kept); false when out of memory.
bool setStringBytes(Workspace* ws, ValueCell* c, const char* p, uint64_t n) {
    auto* b = static_cast<char*>(std::calloc(valWordsFor(n + 1), 8));
    if (!b) return false;
    if (n) std::memcpy(b, p, n);
    dfDetachMetainfo(ws, c);
    valRelease(ws, c);
    valSetString(c, b, n + 1);
    return true;
}

// A dataframe of one cell in a column that is not of kind number becomes the string of that cell's
// text; 0, ERR_INVALID_ARG for a cell without text, ERR_NOMEM. Any other value is left alone.
int32_t oneCellFrameText(Workspace* ws, ValueCell* c) {
    if (!valIsDataframe(c) || !c->data || c->size != 1) return 0;
    const ColumnMetadata* r = dfCellRecord(ws, c, 0);
    if (!r || r->kind == DF_KIND_NUMBER) return 0;
    StrText t;
    char buf[STR_FRAME_TEXT];
    if (!strFrameText(ws, c, 0, &t, buf)) return ERR_INVALID_ARG;
    return setStringBytes(ws, c, t.p, t.n) ? 0 : ERR_NOMEM;
}

// Elements of a matrix that count as its text: none for the empty matrix.
uint64_t matrixElements(const ValueCell* c) {
    if (valIsEmpty(c) || !c->data) return 0;
    return uint64_t(c->rows) * uint64_t(c->cols);
}

// A built-in of one argument that converts it in place: conv(ws, st, c) gives 0, or an error
// number (negative when the error is reported already); no argument is the missing-arguments error.
template <int32_t (*Conv)(Workspace*, ExecState*, ValueCell*)>
int32_t oneArgumentBuiltin(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    if (top - frame->top < 1 || (stack[top].flags & VF_REFERENCE))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t e = Conv(ws, st, &stack[top])) return StackWhackError(ws, stack, freed, top, e);
    return top;
}

} // namespace

static int32_t cvtosCell(Workspace* ws, ExecState* st, ValueCell* c) {
    if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return ERR_NOMEM;
    if (valType(c) != VT_MAT) return ERR_ARG_TYPE;
    const uint64_t n = matrixElements(c); // a complex matrix: its real parts
    const char* bytes = static_cast<const char*>(c->data);
    uint64_t len = 8 * n;
    for (int k = 0; k < 8 && len > 0 && bytes[len - 1] == '\0'; ++k) --len; // trailing NULs of the last element
    if (!setStringBytes(ws, c, bytes, len)) return ERR_NOMEM;
    return 0;
}

int32_t intr_cvtos(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    return oneArgumentBuiltin<cvtosCell>(ws, st, stack, freed, frame, top);
}

static int32_t stocvCell(Workspace* ws, ExecState* st, ValueCell* c) {
    if (int32_t e = oneCellFrameText(ws, c)) return e;
    if (valType(c) != VT_STRING) return ERR_ARG_TYPE;
    const uint64_t size = c->data && c->cols > 0 ? uint64_t(c->cols) : 1; // characters and the terminator
    uint64_t words = valWordsFor(size);
    if (size > 1 && size % 8 == 1) --words; // the last word would hold only the terminator
    auto* d = static_cast<char*>(std::calloc(words, 8));
    if (!d) return ERR_NOMEM;
    if (c->data) std::memcpy(d, c->data, size - 1 < words * 8 ? size - 1 : words * 8);
    valRelease(ws, c);
    valSetMatrix(c, d, int64_t(words), 1);
    return 0;
}

int32_t intr_stocv(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    return oneArgumentBuiltin<stocvCell>(ws, st, stack, freed, frame, top);
}

static int32_t cvtosaCell(Workspace* ws, ExecState* st, ValueCell* c) {
    const uint32_t t = valType(c);
    if (t == VT_STRING || t == VT_STRARRAY) return 0;
    if (t == VT_SCALAR || (t == VT_MAT && matrixElements(c) == 0)) {
        StrText text; // an empty matrix has no element texts: the empty string
        if (t == VT_SCALAR) strFromCharElement(c->value, &text);
        if (!setStringBytes(ws, c, text.p, text.n)) return ERR_NOMEM;
        return 0;
    }
    if (t != VT_MAT) return ERR_TYPE_MISMATCH;
    if (valToStringArray(ws, st, c)) return -1; // the conversion reported its error
    return 0;
}

int32_t intr_cvtosa(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return oneArgumentBuiltin<cvtosaCell>(ws, st, stack, freed, frame, top);
}

static int32_t satocvCell(Workspace* ws, ExecState* st, ValueCell* c) {
    if (valIsDataframe(c)) { // a text dataframe: its cell texts
        if (dfTextColumnsKind(ws, c) != 2)
            return ERR_DATAFRAME_COLUMN_INCORRECT_TYPE;
        if (int32_t e = dfToStringArrayEx(ws, c, 1, 1)) return e;
    }
    const uint32_t t = valType(c);
    if (t == VT_MAT || t == VT_SCALAR) return 0; // already character elements
    if (t == VT_STRING) {
        StrText text;
        strFromString(c, &text);
        double e = 0;
        std::memcpy(&e, text.p, text.n < 8 ? text.n : 8);
        valRelease(ws, c);
        valSetScalar(c, e);
        return 0;
    }
    if (t != VT_STRARRAY || !c->data) return ERR_TYPE_MISMATCH;
    const uint64_t n = strElementCount(c);
    auto* d = static_cast<double*>(std::calloc(n ? n : 1, 8));
    if (!d) return ERR_NOMEM;
    for (uint64_t k = 0; k < n; ++k) {
        StrText text;
        strFromElement(c, k, &text);
        std::memcpy(&d[k], text.p, text.n < 8 ? text.n : 8);
    }
    const int64_t rows = c->rows, cols = c->cols;
    valRelease(ws, c);
    valSetMatrix(c, d, rows, cols);
    return 0;
}

int32_t intr_satocv(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return oneArgumentBuiltin<satocvCell>(ws, st, stack, freed, frame, top);
}

static int32_t chrsCell(Workspace* ws, ExecState* st, ValueCell* c) {
    const uint32_t t = valType(c);
    if (t != VT_SCALAR && t != VT_MAT) return ERR_ARG_TYPE;
    const uint64_t n = t == VT_SCALAR ? 1 : matrixElements(c);
    const double* codes = t == VT_SCALAR ? &c->value : static_cast<const double*>(c->data);
    auto* b = static_cast<char*>(std::calloc(valWordsFor(n + 1), 8));
    if (!b) return ERR_NOMEM;
    for (uint64_t k = 0; k < n; ++k) {
        int32_t code;
        if (!strTruncInt32(codes[k], &code)) { // NaN, infinities and huge codes have no byte
            std::free(b);
            return ERR_OUT_OF_RANGE;
        }
        b[k] = char(uint8_t(uint32_t(code) & 0xffu));
    }
    dfDetachMetainfo(ws, c);
    valRelease(ws, c);
    valSetString(c, b, n + 1);
    return 0;
}

int32_t intr_chrs(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    return oneArgumentBuiltin<chrsCell>(ws, st, stack, freed, frame, top);
}

static int32_t valsCell(Workspace* ws, ExecState* st, ValueCell* c) {
    if (valType(c) != VT_STRING) return ERR_ARG_TYPE;
    StrText text;
    strFromString(c, &text);
    if (text.n == 0) return ERR_NULL_STRING_ILLEGAL_HERE;
    if (double(text.n) > VALS_MAX_BYTES) return ERR_TOO_LARGE;
    if (text.n == 1) {
        double v = double(static_cast<unsigned char>(text.p[0]));
        valRelease(ws, c);
        valSetScalar(c, v);
        return 0;
    }
    auto* d = static_cast<double*>(valBlockAlloc(8 * text.n));
    if (!d) return ERR_NOMEM;
    for (uint64_t k = 0; k < text.n; ++k) d[k] = double(static_cast<unsigned char>(text.p[k]));
    const int64_t rows = int64_t(text.n);
    valRelease(ws, c);
    valSetMatrix(c, d, rows, 1);
    return 0;
}

int32_t intr_vals(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    return oneArgumentBuiltin<valsCell>(ws, st, stack, freed, frame, top);
}

static int32_t convertsatostrCell(Workspace* ws, ExecState* st, ValueCell* c) {
    if (valType(c) == VT_STRING) return 0;
    if (valType(c) != VT_STRARRAY) return ERR_TYPE_MISMATCH;
    const uint64_t n = c->data ? strElementCount(c) : 0;
    if (n > 1) return ERR_NOT_SCALAR;
    StrText text; // no element: the empty string
    if (n == 1) strFromElement(c, 0, &text);
    if (!setStringBytes(ws, c, text.p, text.n)) return ERR_NOMEM;
    return 0;
}

int32_t intr_convertsatostr(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            int32_t top) {
    return oneArgumentBuiltin<convertsatostrCell>(ws, st, stack, freed, frame, top);
}

static int32_t convertstrtosaCell(Workspace* ws, ExecState* st, ValueCell* c) {
    if (valType(c) == VT_STRARRAY) return 0;
    if (valType(c) != VT_STRING) return ERR_TYPE_MISMATCH;
    if (!c->data || c->cols < 1) { // an uninitialised string: the empty one
        if (!setStringBytes(ws, c, "", 0)) return ERR_NOMEM;
    }
    if (int32_t e = valStringToStrArray(c)) return e;
    return 0;
}

int32_t intr_convertstrtosa(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            int32_t top) {
    return oneArgumentBuiltin<convertstrtosaCell>(ws, st, stack, freed, frame, top);
}
