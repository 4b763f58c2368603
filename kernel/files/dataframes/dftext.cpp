// Texts of dataframe elements and the conversions between texts and a column's codes.
#include "files/dataframes/dftext.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "dates/dtcalendar.h"
#include "dates/dtformat.h"
#include "dates/dtparsecell.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"
#include "core/fieldtext.h"
#include "state/workspace.h"

namespace {

constexpr int32_t DF_ELEMENT_TEXT = 1024; // buffer of one element's text in conversions
constexpr size_t DF_COMPARE_TEXT = 64;    // the comparison buffers of the string operators

// True when all eleven exponent bits are set, which covers both infinities and every NaN; sign and
// payload are ignored.
bool isSpecial(double v) { return (std::bit_cast<uint64_t>(v) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull; }


// Never returns 0, so callers can use the result as a modulus.
int64_t cellColumns(const ValueCell* c) { return c->cols > 0 ? c->cols : 1; }

// Text of element i of a dataframe for a comparison: set *fromText for a non-number column.
const char* compareText(Workspace* ws, const ValueCell* c, uint64_t i, bool* fromText, char* buf) {
    *fromText = false;
    if (valIsDataframe(c) && c->data) {
        const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
        // An index past the end falls back to element 0 instead of failing, so a 1x1 dataframe
        // yields its one element for every i.
        if (i >= n) i = 0;
        // Elements are stored row by row, so the column is the remainder: with 3 columns, i = 7 is
        // row 2, column 1.
        ColumnMetadata* r = dfCellRecord(ws, c, int64_t(i % uint64_t(cellColumns(c))));
        if (r && r->kind != DF_KIND_NUMBER) {
            *fromText = true;
            const double v = static_cast<const double*>(c->data)[i];
            double num;
            // Infinities and NaNs are turned into text here first, because dfCodeToText has no
            // label or date for them and the comparison would then count as not applicable.
            if (isSpecial(v) && specialValueText(ws, v, &num, buf, DF_COMPARE_TEXT, 0, "%*s")) return buf;
            return dfCodeToText(ws, r, v, buf, int32_t(DF_COMPARE_TEXT));
        }
    }
    // Strings arrive here with *fromText still false. A number column also ends here and gives
    // null, which the callers take as "no text comparison".
    return dfElementText(ws, const_cast<ValueCell*>(c), i, 0, nullptr, 0);
}

} // namespace

// The result is either the map's own text or the caller's buffer, so it is valid only as long as
// the one it came from. Null means there is neither a label nor room for the number.
const char* dfLabelText(const IntStrHash* map, double code, char* buffer, int32_t size) {
    if (!map || std::isnan(code) || std::isinf(code)) return nullptr;
    const double t = std::trunc(code);
    // The range is tested before the cast because converting an out-of-range double to int32_t is
    // undefined. Fractions are cut toward zero, so 2.9 looks up code 2.
    const int32_t k = t >= -2147483648.0 && t <= 2147483647.0 ? int32_t(t) : DF_CODE_ABSENT;
    if (const char* s = tbbIntStrHashValue(map, k)) return s;
    // A caller that passes no buffer gets real labels only; with a buffer, a code without a label
    // comes back as its decimal digits.
    if (!buffer || size < 1) return nullptr;
    snprintf(buffer, size_t(size), "%d", k);
    return buffer;
}

// Null tells the caller that the value has no text of its own and must be formatted as a number if
// text is needed. This is the answer for number columns, for missing records, and for text columns
// with no label map or a special value. Only the date branch uses fallback.
const char* dfCodeToText(Workspace* ws, const ColumnMetadata* r, double value, char* buffer, int32_t size,
                         const char* fallback) {
    (void)ws;
    if (!r) return nullptr;
    if (dfIsTextKind(r->kind)) {
        if (!r->labels || !r->labels->map || isSpecial(value)) return nullptr;
        return dfLabelText(r->labels->map, value, buffer, size);
    }
    if (r->kind == DF_KIND_DATE) {
        // Date text is always built in the buffer, so without one even a valid date gives the
        // fallback.
        if (!buffer || size < 2 || isSpecial(value)) return fallback;
        return dtColumnDateText(r->format, value, buffer, size_t(size), fallback);
    }
    return nullptr;
}

// For string cells the index goes through unchecked and must be in range; for dataframes an index
// past the end reads element 0. With a null buffer a dataframe can yield labels found in the map,
// but no formatted date or number.
const char* dfElementText(Workspace* ws, ValueCell* c, uint64_t i, int32_t mode, void* buffer, int32_t size) {
    (void)mode;
    const uint32_t t = valType(c);
    if (t == VT_STRING || t == VT_STRARRAY) return c->data ? valStringElement(c, i) : nullptr;
    if (!valIsDataframe(c) || !c->data || valIsEmpty(c)) return nullptr;
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    if (i >= n) i = 0;
    ColumnMetadata* r = dfCellRecord(ws, c, int64_t(i % uint64_t(cellColumns(c))));
    return dfCodeToText(ws, r, static_cast<const double*>(c->data)[i], static_cast<char*>(buffer), size);
}

// Needs no buffer, since it returns only texts held by the column's label map. Row and column are
// checked separately, and either one out of range becomes 0 on its own.
const char* dfElementTextRef(Workspace* ws, const ValueCell* c, int64_t row, int64_t column) {
    if (!valIsDataframe(c) || !c->data) return nullptr;
    if (row >= c->rows || row < 0) row = 0;
    if (column >= c->cols || column < 0) column = 0;
    ColumnMetadata* r = dfCellRecord(ws, c, column);
    if (!r || !dfIsTextKind(r->kind)) return nullptr;
    return dfCodeToText(ws, r, static_cast<const double*>(c->data)[row * c->cols + column], nullptr, 0);
}

// Replaces the cell in place. All texts are gathered first and the new block is allocated before
// the old data is released, so a failure up to that point leaves the cell as it was.
int32_t dfToStringArrayEx(Workspace* ws, ValueCell* c, int32_t precision, int32_t force) {
    const uint32_t t = valType(c);
    if (t != VT_MAT && t != VT_SCALAR) return ERR_TYPE_MISMATCH;
    const uint64_t n = t == VT_SCALAR ? 1 : uint64_t(c->rows) * uint64_t(c->cols);
    const double* d = t == VT_SCALAR ? &c->value : static_cast<const double*>(c->data);
    if (!d || n == 0) return ERR_TYPE_MISMATCH;
    const int64_t rows = t == VT_SCALAR ? 1 : c->rows, cols = t == VT_SCALAR ? 1 : c->cols;
    ColumnMetainfo* mi = t == VT_MAT ? dfCellMetainfo(ws, c) : nullptr;
    std::string texts;
    std::vector<uint64_t> ends;
    try {
        ends.reserve(n);
        texts.reserve(n < 11 ? size_t(precision) * 70 : n * size_t(precision + 7));
        char buf[DF_ELEMENT_TEXT];
        char label[DF_ELEMENT_TEXT]; // text may point here until it is appended
        for (uint64_t q = 0; q < n; ++q) {
            const double v = d[q];
            ColumnMetadata* r = mi ? dfSlotRecord(ws, mi, int64_t(q % uint64_t(cols))) : nullptr;
            const char* text = nullptr;
            // Without force, a plain matrix with no metadata takes the raw-byte branch for every
            // element, as do number columns of a dataframe.
            if (force || (r && r->kind != DF_KIND_NUMBER)) {
                double num;
                if (specialValueText(ws, v, &num, buf, sizeof buf, 0, "%*s")) {
                    text = buf;
                } else {
                    text = dfCodeToText(ws, r, v, label, sizeof label); // a label is appended whole
                    // Reached for number columns under force and for text columns without a label
                    // map; the value is then printed with the requested precision.
                    if (!text) {
                        snprintf(buf, sizeof buf, "%.*g", precision, v);
                        text = buf;
                    }
                }
            } else {
                // The eight bytes of the double are taken as characters, not as a number. The
                // added terminator is needed when all eight are in use; otherwise the text ends at
                // the first zero byte.
                memcpy(buf, &v, 8);
                buf[8] = '\0';
                text = buf;
            }
            texts.append(text);
            // Records where the terminator will stand, not where the next text starts; the entry
            // loop below relies on this.
            ends.push_back(texts.size());
            texts.push_back('\0');
        }
    } catch (...) {
        // Exceptions from the string and vector stop here and become an error code; the cell has
        // not been touched yet.
        return ERR_NOMEM;
    }
    uint64_t words = 0;
    const uint64_t chars = texts.size();
    // One block holds the n entries followed directly by the characters, so a single free releases
    // both.
    auto* block = static_cast<char*>(calloc(1, STRARRAY_ENTRY_BYTES * n + chars + 8));
    if (!block) return ERR_NOMEM;
    auto* entries = reinterpret_cast<StrArrayEntry*>(block);
    char* area = block + STRARRAY_ENTRY_BYTES * n;
    memcpy(area, texts.data(), chars);
    uint64_t start = 0;
    for (uint64_t q = 0; q < n; ++q) {
        // Offsets count from the start of the character area and lengths include the terminator.
        // For "ab" and "c" the ends are 2 and 4, giving entries {0, 3} and {3, 2}.
        entries[q] = StrArrayEntry{start, ends[q] - start + 1};
        start = ends[q] + 1;
    }
    words = valWordsFor(STRARRAY_ENTRY_BYTES * n + chars);
    // From here on d must not be read, as it points into the data being released. Everything still
    // needed, including rows and cols, was copied out earlier.
    dfDetachMetainfo(ws, c);
    valRelease(ws, c);
    *c = ValueCell{};
    c->data = block;
    c->size = words;
    c->rows = rows;
    c->cols = cols;
    c->flags = VT_STRARRAY;
    // A single element is stored as a plain string rather than a 1x1 string array.
    if (n == 1 && valStrArrayToString(c)) return ERR_NOMEM;
    return 0;
}

// Returns 1 for equal, 0 for different and -1 when this is not a text comparison, so the caller
// must compare in another way. Each buffer must hold at least DF_COMPARE_TEXT bytes.
int32_t dfElementTextEqual(Workspace* ws, const ValueCell* l, uint64_t li, const ValueCell* r, uint64_t ri,
                           int64_t length, char* bufL, char* bufR) {
    if (!valIsDataframe(l) && !valIsDataframe(r)) return -1;
    bool tl, tr;
    const char* a = compareText(ws, l, li, &tl, bufL);
    const char* b = compareText(ws, r, ri, &tr, bufR);
    if ((!tl && !tr) || !a || !b) return -1;
    // Two dataframe texts are compared whole; length counts only when one side is not a dataframe
    // text.
    if ((tl && tr) || length <= 0) return strcmp(a, b) == 0 ? 1 : 0;
    // Only the first length characters must match, but the full lengths must agree too: with
    // length 3, "abcd" equals "abcx" but "abc" does not equal "abcd".
    return strncmp(a, b, size_t(length)) == 0 && strlen(a) == strlen(b) ? 1 : 0;
}

// Unlike dfElementTextEqual, "not a text comparison" is reported as 0, and *order is then left
// unset. A return of 1 means *order holds -1, 0 or 1.
int32_t dfElementTextCompare(Workspace* ws, const ValueCell* l, uint64_t li, const ValueCell* r, uint64_t ri,
                             int64_t length, char* bufL, char* bufR, int32_t* order) {
    if (!valIsDataframe(l) && !valIsDataframe(r)) return 0;
    bool tl, tr;
    const char* a = compareText(ws, l, li, &tl, bufL);
    const char* b = compareText(ws, r, ri, &tr, bufR);
    if ((!tl && !tr) || !a || !b) return 0;
    int d = (tl && tr) || length <= 0 ? strcmp(a, b) : strncmp(a, b, size_t(length));
    *order = d < 0 ? -1 : d > 0 ? 1 : 0;
    return 1;
}

// Turns the string operand into codes or dates in place, so that the two operands can then be
// compared as numbers. Exactly one operand must be a dataframe and the other a string or string
// array. Returns 1, with both operands unchanged, when the columns are of different kinds.
int32_t dfPrepareTextComparison(Workspace* ws, ValueCell* a, ValueCell* b) {
    auto isText = [](const ValueCell* c) { return valType(c) == VT_STRING || valType(c) == VT_STRARRAY; };
    ValueCell* df = nullptr;
    ValueCell* strings = nullptr;
    if (valIsDataframe(a) && isText(b)) df = a, strings = b;
    else if (valIsDataframe(b) && isText(a)) df = b, strings = a;
    else return ERR_ARGUMENT_MUST_DATAFRAME;
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi) return ERR_ARGUMENT_MUST_DATAFRAME;
    const ColumnMetadata* first = nullptr;
    for (int64_t i = 0; i < mi->columnCount; ++i) {
        ColumnMetadata* r = dfSlotRecord(ws, mi, i);
        if (!r) continue;
        if (!first) {
            first = r;
            continue;
        }
        if (r->kind != first->kind) return 1;
        // The strings are converted with column 0's labels alone, so every text column must map
        // codes to the same texts. Sharing one label set skips the costly map comparison.
        if (dfIsTextKind(r->kind) && r->labels != first->labels &&
            !tbbIntStrHashEqual(dfRecordLabels(r), dfRecordLabels(first)))
            return ERR_TYPE_MISMATCH;
    }
    // Adding is off, so a comparison never changes the dataframe's labels; an unknown text becomes
    // DF_CODE_ABSENT.
    return dfStringsToCodes(ws, df, 0, strings, 0);
}

namespace {

// The code of one text in a column's labels, adding it when asked: 0 or an error.
double textCode(const IntStrHash* map, const char* text) {
    // Only looks up: a text that is not in the map gives DF_CODE_ABSENT, and nothing is inserted.
    const int32_t k = tbbIntStrHashKeyFromValue(map, text);
    return double(k);
}

} // namespace

// Overwrites strings with numbers: date values for a date column, label codes for a text column. A
// single text becomes a scalar, more become a matrix of the same shape. With add set, unknown
// texts are first given codes in the column's labels.
int32_t dfStringsToCodes(Workspace* ws, ValueCell* df, int64_t column, ValueCell* strings, int32_t add) {
    ColumnMetadata* r = dfCellRecord(ws, df, column);
    if (!r) return ERR_ARGUMENT_MUST_DATAFRAME;
    if (r->kind == DF_KIND_NUMBER) return ERR_DATAFRAME_COLUMN_INCORRECT_TYPE;
    const bool single = valType(strings) == VT_STRING || (strings->rows * strings->cols == 1);
    if (r->kind == DF_KIND_DATE) {
        // An empty string means a missing date and is not passed to the date parser.
        if (valType(strings) == VT_STRING && (!strings->data || !*static_cast<const char*>(strings->data))) {
            valRelease(ws, strings);
            *strings = ValueCell{};
            valSetScalar(strings, missingValue());
            return 0;
        }
        const int32_t e = dtStringsToPosix(ws, strings, 0);
        // A negative result is reported as a type mismatch, while a positive one is already an
        // error code and is passed on.
        if (e) return e < 0 ? ERR_TYPE_MISMATCH : e;
        if (single && valType(strings) == VT_MAT) {
            const double v = static_cast<const double*>(strings->data)[0];
            valRelease(ws, strings);
            *strings = ValueCell{};
            valSetScalar(strings, v);
        }
        return 0;
    }
    const uint64_t n = valType(strings) == VT_STRING ? 1 : uint64_t(strings->rows) * uint64_t(strings->cols);
    auto missingText = [&](uint64_t q) {
        const char* t = strings->data ? valStringElement(strings, q) : nullptr;
        return t == nullptr;
    };
    auto lookupAll = [&](const IntStrHash* map, double* out, bool* absent) {
        *absent = false;
        for (uint64_t q = 0; q < n; ++q) {
            // A null text becomes a missing value and does not count as absent, so it never causes
            // a label to be added.
            if (missingText(q)) {
                out[q] = missingValue();
                continue;
            }
            out[q] = textCode(map, valStringElement(strings, q));
            if (out[q] == double(DF_CODE_ABSENT)) *absent = true;
        }
    };
    auto* out = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
    if (!out) return ERR_NOMEM;
    bool absent = false;
    lookupAll(dfRecordLabels(r), out, &absent);
    if (absent && add) {
        if (int32_t e = dfAddLabels(ws, df, column, strings)) {
            free(out);
            return e;
        }
        // dfAddLabels gives the column a new record, so the old r and its map must not be used any
        // more. The whole lookup is repeated to pick up the new codes.
        r = dfCellRecord(ws, df, column);
        lookupAll(dfRecordLabels(r), out, &absent);
        if (absent && single) {
            free(out);
            return ERR_INVALID_ARG;
        }
    }
    // The shape has to be read before strings is released and cleared.
    const int64_t rows = valType(strings) == VT_STRING ? 1 : strings->rows;
    const int64_t cols = valType(strings) == VT_STRING ? 1 : strings->cols;
    valRelease(ws, strings);
    *strings = ValueCell{};
    if (single) {
        valSetScalar(strings, out[0]);
        free(out);
    } else {
        // The matrix takes over out, so unlike the scalar branch it is not freed here.
        valSetMatrix(strings, out, rows, cols);
    }
    return 0;
}

// Never edits the existing label map. The column gets a new record with a cloned map, and the
// finished metainfo replaces the stored one only at the end, so a failure leaves the dataframe's
// labels as they were.
int32_t dfAddLabels(Workspace* ws, ValueCell* df, int64_t column, const ValueCell* strings) {
    ColumnMetainfo* from = dfCellMetainfo(ws, df);
    if (!from) return ERR_ARGUMENT_MUST_DATAFRAME;
    ColumnMetadata* old = dfSlotRecord(ws, from, column);
    if (!old) return ERR_DATAFRAME_COLUMN_INCORRECT_TYPE;
    ColumnMetainfo* mi = dfCopyMetainfo(ws, df);
    if (!mi) return ERR_NOMEM;
    // The copied id still names the old record, which is about to be replaced, so it is cleared
    // and the loop below skips this column.
    mi->columnIds[column] = 0;
    for (int64_t i = 0; i < mi->columnCount; ++i) {
        if (i == column) continue;
        if (dfRegisterOrNameColumn(ws, mi, i)) {
            dfDiscardMetainfo(ws, mi, i + 1);
            return ERR_NOMEM;
        }
    }
    ColumnMetadata* r = old->name ? dfNewNamedColumnMeta(ws, mi, column, old->name) : dfNewColumnMeta(ws);
    IntStrHash* map = r ? tbbIntStrHashClone(dfRecordLabels(old)) : nullptr;
    // A null map is normal for a column that had no labels and gets an empty one; if the column
    // did have labels, null means the clone failed.
    if (r && !map && !dfRecordLabels(old)) map = tbbIntStrHashCreate();
    if (!r || !map || dfAttachLabelSet(ws, r, map)) {
        // The id of an unnamed record is not in mi yet, so freeing mi would not reach it and it
        // must be dropped separately.
        if (r && !old->name) dfDropColumnMeta(ws, r);
        dfFreeMetainfo(ws, mi);
        return ERR_NOMEM;
    }
    mi->columnIds[column] = r->id;
    r->kind = old->kind;
    // The size is just a first guess at a free code; the loop below steps over codes in use. With
    // codes 0, 1 and 5 taken, new texts get 3, 4 and then 6.
    int32_t next = int32_t(tbbIntStrHashSize(map));
    const uint64_t n = valType(strings) == VT_STRING ? 1 : uint64_t(strings->rows) * uint64_t(strings->cols);
    for (uint64_t q = 0; q < n; ++q) {
        const char* t = strings->data ? valStringElement(const_cast<ValueCell*>(strings), q) : nullptr;
        // The check runs against the growing map, so a text repeated in strings gets one code.
        if (!t || tbbIntStrHashKeyFromValue(map, t) != DF_CODE_ABSENT) continue;
        while (tbbIntStrHashExists(map, next)) ++next;
        if (tbbIntStrHashInsert(map, next, t)) {
            dfFreeMetainfo(ws, mi);
            return ERR_NOMEM;
        }
    }
    return dfReplaceStoredMetainfo(ws, df, mi);
}

// Attaches date metadata only; the numbers in the matrix are not converted and must already be
// date values.
int32_t dfMakeDateColumns(Workspace* ws, ValueCell* c, int64_t length, const char* const* formats) {
    if (valType(c) != VT_MAT) return ERR_TYPE_MISMATCH;
    ColumnMetainfo* mi = dfNewMetainfo(ws, c->cols);
    if (!mi) return ERR_NOMEM;
    const std::string full = dtDefaultDateTimeFormat();
    // A positive length keeps the first length - 1 characters of the full format, at most 19:
    // length 11 keeps 10, and 25 keeps 19.
    std::string format = length <= 0 ? DF_DEFAULT_DATE_FORMAT : full.substr(0, size_t(std::min<int64_t>(length - 1, 19)));
    for (int64_t i = 0; i < c->cols; ++i) {
        ColumnMetadata* r = nullptr;
        // When given, formats must have an entry for every column, and length then has no effect.
        const char* f = formats ? formats[i] : format.c_str();
        if (dfSetGenericColumnName(ws, mi, i) || !(r = dfSlotRecord(ws, mi, i)) || dfSetRecordFormat(r, f)) {
            dfDiscardMetainfo(ws, mi, i + 1);
            return ERR_NOMEM;
        }
        r->kind = DF_KIND_DATE;
    }
    return dfAttachMetainfo(ws, c, mi);
}

namespace {

// One column's call of a label transform through the label map's copy.
struct ColumnTransform {
    DfLabelTransform transform;
    int64_t column;
    void* context;
};

// The map copy passes on just a text and one pointer, so the column number and the caller's
// context travel together in that pointer.
char* applyColumnTransform(const char* text, void* context) {
    const auto* t = static_cast<const ColumnTransform*>(context);
    return t->transform(text, t->column, t->context);
}

} // namespace

// Rewrites label texts, not data: the codes in the matrix stay as they are, and new records with
// transformed maps replace the old ones once every column has succeeded.
int32_t dfTransformLabels(Workspace* ws, ValueCell* c, DfLabelTransform transform, void* context) {
    if (!valIsDataframe(c) || valIsEmpty(c) || !c->data) return ERR_ARGUMENT_MUST_DATAFRAME;
    if (dfTextColumnsKind(ws, c) != 2) return ERR_DATAFRAME_COLUMN_INCORRECT_TYPE;
    ColumnMetainfo* from = dfCellMetainfo(ws, c);
    ColumnMetainfo* mi = dfNewMetainfo(ws, c->cols);
    if (!mi) return ERR_INVALID_ARG;
    for (int64_t i = 0; i < c->cols; ++i) {
        ColumnMetadata* old = dfSlotRecord(ws, from, i);
        ColumnMetadata* r = old->name ? dfNewNamedColumnMeta(ws, mi, i, old->name) : dfNewColumnMeta(ws);
        ColumnTransform ct{transform, i, context};
        IntStrHash* map = r ? tbbIntStrHashCopyApply(dfRecordLabels(old) ? dfRecordLabels(old) : nullptr,
                                                      applyColumnTransform, &ct)
                            : nullptr;
        // The id is stored before the failure check so that discarding mi also covers this record.
        if (r && !old->name) mi->columnIds[i] = r->id;
        if (r) r->kind = old->kind;
        // A null map is an error only if the old column had labels; a column without them simply
        // stays without.
        if (!r || (dfRecordLabels(old) && !map) || (map && dfAttachLabelSet(ws, r, map))) {
            // The count includes the current column only if its record was created.
            dfDiscardMetainfo(ws, mi, r ? i + 1 : i);
            return ERR_NOMEM;
        }
    }
    return dfAttachMetainfo(ws, c, mi);
}
