// __jsonparse: JSON text, a path of object keys, and the value it names as a scalar, a string, the
// missing value or a dataframe. Not the writer (jsondump.cpp); nlohmann JSON parses strictly.
#include "extdata/jsonparse.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/intrinsicerror.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "values/valuekinds.h"
#include "extdata/exthandlers.h"
#include "extdata/exttext.h"
#include "extdata/jsondump.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"

using nlohmann::json;

// Turns a JSON text into one value on the interpreter's stack. The built-in reads its arguments
// into a JsonReadMode and a key list; jsonExtractKeys then parses the text, follows the keys from
// the root and picks a conversion by the type it lands on. Objects and arrays are built in a
// FrameBuilder, which owns the block and metainfo until finish hands them to a cell. Array
// conversion names the columns first, settles their kinds, fills the cells and renumbers category
// codes last, because a final code depends on all the strings in its column.
constexpr int32_t JSON_MAX_ARGS = 1000;

namespace {

bool isNumericKey(const JsonReadMode& how, const std::string& key) {
    return how.numericKeys && tbbGenericStrIntHashExists(how.numericKeys, key.c_str());
}

// The leading number of a text; the missing value without one or out of the range of a double.
double textToNumber(const std::string& s) {
    const char* p = s.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // count against this text.
    errno = 0;
    const double x = std::strtod(p, &end);
    // Text after the number is ignored: "12abc" gives 12, while "abc" leaves end at p and gives
    // the missing value. "1e999" overflows to infinity with ERANGE and is missing too. An
    // underflow may also set ERANGE but is not infinite, so its tiny or zero result stands.
    if (end == p || (errno == ERANGE && std::isinf(x))) return missingValue();
    return x;
}

// Number of columns the first element of an array gives.
size_t elementWidth(const json& v) {
    // An empty object or array has width 0, like null. When it comes first, jsonValuesFromArray
    // gives the missing value for the whole array, whatever follows.
    if (v.is_object() || v.is_array()) return v.size();
    return v.is_null() ? 0 : 1;
}

double scalarNumber(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    return missingValue();
}

// A category column while it is filled: the texts of its strings in the order met, the JSON texts
// of its objects and arrays, and where each cell came from.
struct CategoryColumn {
    // Cells hold this code, the text's position in stringTexts, until settleCategory swaps it for
    // the sorted one.
    std::map<std::string, int32_t> strings; // text -> code in the order met
    std::vector<std::string> stringTexts;
    std::vector<std::pair<int64_t, std::string>> nested; // (row, compact JSON text)
    std::vector<int64_t> nestedCells;                    // block index of each nested entry
};

// Builds the dataframe block and metainfo of one call; frees both unless handed to a cell.
struct FrameBuilder {
    Workspace* ws;
    ColumnMetainfo* mi = nullptr;
    double* block = nullptr;
    int64_t rows = 0, cols = 0;

    // Covers early returns and exceptions, including a begin that got only as far as the metainfo.
    // finish nulls both pointers, so nothing is freed here after a hand-over.
    ~FrameBuilder() {
        if (mi) dfFreeMetainfo(ws, mi);
        std::free(block);
    }
    int32_t begin(int64_t n, int64_t m) {
        rows = n;
        cols = m;
        mi = dfNewMetainfo(ws, m);
        if (!mi) return ERR_NOMEM;
        block = static_cast<double*>(valBlockAlloc(size_t(8 * n * m)));
        if (!block) return ERR_NOMEM;
        // Cells that no JSON value reaches, such as a key absent from a later row, keep this fill.
        // fillCell relies on it when it returns without writing.
        std::fill(block, block + n * m, missingValue());
        return 0;
    }
    ColumnMetadata* record(int64_t j) { return dfSlotRecord(ws, mi, j); }
    int32_t name(int64_t j, const std::string& text) {
        if (text.empty()) return dfSetGenericColumnName(ws, mi, j);
        return dfNewNamedColumnMeta(ws, mi, j, text.c_str()) ? 0 : ERR_NOMEM;
    }
    // Has to run before label on the same column, since label inserts into the set created here.
    int32_t makeCategory(int64_t j) {
        ColumnMetadata* r = record(j);
        r->kind = DF_KIND_CATEGORY;
        return dfNewLabelSetSized(ws, r, 0);
    }
    int32_t label(int64_t j, int32_t code, const std::string& text) {
        return tbbIntStrHashInsert(record(j)->labels->map, code, text.c_str());
    }
    // The block passes to the local cell and the metainfo to dfAttachMetainfo, and each member is
    // nulled first so that the destructor cannot free it again. When attaching fails, only the
    // block is left to free, and result stays unwritten.
    int32_t finish(ValueCell* result) {
        ValueCell c{};
        valSetMatrix(&c, block, rows, cols);
        block = nullptr;
        ColumnMetainfo* m = mi;
        mi = nullptr;
        if (int32_t e = dfAttachMetainfo(ws, &c, m)) { // frees the metainfo
            std::free(c.data);
            return e;
        }
        *result = c;
        return 0;
    }
};

// Gives the column's texts their final codes: strings in ascending byte order, then the objects and
// arrays after them, so that the two never share a code. Columns without strings keep row codes.
int32_t settleCategory(FrameBuilder& fb, int64_t j, CategoryColumn& col) {
    // fillCell stored the row number in each nested cell, so labelling those numbers is enough and
    // no cell changes. Equal texts in rows 0 and 2 keep separate codes 0 and 2 here.
    if (col.strings.empty()) {
        for (const auto& [row, text] : col.nested)
            if (int32_t e = fb.label(j, int32_t(row), text)) return e;
        return 0;
    }
    // Maps codes in the order met to sorted codes. For "b", "a", "b" the cells hold 0, 1, 0; the
    // map walks "a" (old 1) and then "b" (old 0), so newOfOld is {1, 0} and the cells become 1, 0,
    // 1.
    std::vector<int32_t> newOfOld(col.stringTexts.size());
    int32_t next = 0;
    for (auto& [text, old] : col.strings) { // std::map walks its keys in byte order
        newOfOld[size_t(old)] = next;
        if (int32_t e = fb.label(j, next++, text)) return e;
    }
    // Nested cells hold row numbers, not string codes. They are marked before the renumbering
    // loop, which would otherwise translate row 0 as if it were the first string met. The flags
    // use block indexes, hence rows * cols of them for one column.
    std::vector<bool> isNested(size_t(fb.rows * fb.cols), false);
    for (int64_t k : col.nestedCells) isNested[size_t(k)] = true;
    for (int64_t i = 0; i < fb.rows; ++i) {
        double& cell = fb.block[i * fb.cols + j];
        if (isNested[size_t(i * fb.cols + j)] || !std::isfinite(cell)) continue;
        const double t = std::trunc(cell);
        // A number from the JSON can also sit in this column, so the cell must be a whole number
        // within the code range before it indexes newOfOld. A 1.5 or -1 becomes the missing value.
        const bool known = t == cell && t >= 0 && t < double(newOfOld.size());
        cell = known ? double(newOfOld[size_t(t)]) : missingValue();
    }
    std::map<std::string, int32_t> nestedCodes;
    for (size_t q = 0; q < col.nested.size(); ++q) {
        const std::string& text = col.nested[q].second;
        int32_t code;
        // An object or array whose compact text equals a string of the column takes that string's
        // code and adds no second label. Other nested texts are numbered on from the strings,
        // equal ones sharing a code: after two strings the first new text gets 2.
        if (auto s = col.strings.find(text); s != col.strings.end()) {
            code = newOfOld[size_t(s->second)];
        } else if (auto n = nestedCodes.find(text); n != nestedCodes.end()) {
            code = n->second;
        } else {
            code = next++;
            nestedCodes.emplace(text, code);
            if (int32_t e = fb.label(j, code, text)) return e;
        }
        fb.block[col.nestedCells[q]] = double(code);
    }
    return 0;
}

// One value into a cell of the block.
void fillCell(FrameBuilder& fb, int64_t i, int64_t j, const json& v, bool category, bool numericKey,
              const JsonReadMode& how, CategoryColumn* col) {
    double& cell = fb.block[i * fb.cols + j];
    if (v.is_null()) return;
    if (v.is_boolean() || v.is_number()) {
        cell = scalarNumber(v);
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (!category) {
            // A string in a number column is read only in numeric mode or under a numeric key;
            // otherwise the cell keeps the missing value set by begin.
            if (how.mode == JSON_MODE_NUMBERS || numericKey) cell = textToNumber(s);
            return;
        }
        // emplace leaves an existing entry alone, so a repeated string keeps its first code. col
        // must be non-null whenever category is true; both callers derive the two together.
        auto [it, added] = col->strings.emplace(s, int32_t(col->stringTexts.size()));
        if (added) col->stringTexts.push_back(s);
        cell = double(it->second);
    } else if (category) {
        col->nested.emplace_back(i, jsonSerialize(v, -1));
        col->nestedCells.push_back(i * fb.cols + j);
        // Provisional: the row number is the final code only if the column turns out to hold no
        // strings.
        cell = double(i);
    }
}

int32_t valuesByColumns(const json& array, const std::string& baseName, const JsonReadMode& how, FrameBuilder& fb) {
    // The first element fixes the columns, and the caller has checked that it is not empty.
    // Objects iterate in key order, so {"b":1,"a":2} gives the columns a, b.
    const json& first = array[0];
    const int64_t m = fb.cols;
    // a. names
    if (first.is_object()) {
        int64_t k = 0;
        for (auto it = first.begin(); it != first.end(); ++it, ++k)
            if (int32_t e = fb.name(k, it.key())) return e;
    } else {
        // A base name "x" gives x_1, x_2 and so on; an empty one is passed on empty, so that
        // name() picks generic names.
        for (int64_t k = 0; k < m; ++k)
            if (int32_t e = fb.name(k, baseName.empty() ? std::string() : baseName + "_" + std::to_string(k + 1)))
                return e;
    }
    std::vector<bool> numericKey(size_t(m), false);
    for (int64_t k = 0; k < m; ++k) numericKey[size_t(k)] = isNumericKey(how, fb.record(k)->name ? fb.record(k)->name : "");
    // b. kinds: 0 open, 1 number, 2 category
    std::vector<int> kind(size_t(m), 0);
    // Counts the undecided columns so that the scan can stop early. settle lowers it at most once
    // per column, because it returns at once for a decided one.
    int64_t open = m;
    auto settle = [&](int64_t j, const json& v, bool objectRow) {
        if (kind[size_t(j)]) return;
        int k;
        // The first value other than an undecided string settles the column, and null counts as a
        // number. With no mode or numeric key, "a" followed by 3 gives a number column in which
        // "a" stays missing, while "a" followed by [1] gives a category column.
        if (v.is_object() || v.is_array() || how.mode == JSON_MODE_CATEGORY) k = 2;
        else if (v.is_string()) k = (how.mode == JSON_MODE_NUMBERS || (objectRow && numericKey[size_t(j)])) ? 1 : 0;
        else k = 1;
        if (k) {
            kind[size_t(j)] = k;
            --open;
        }
    };
    // Object rows are matched by column name and array rows by position, whatever shape the first
    // row had. Unknown keys and surplus elements are dropped, and a scalar row visits no cell, so
    // it stays missing throughout.
    auto forEachCell = [&](const json& row, auto&& fn) {
        if (row.is_object()) {
            for (auto it = row.begin(); it != row.end(); ++it) {
                const int64_t j = dfNameLookup(fb.ws, fb.mi, it.key().c_str());
                if (j >= 0 && j < m) fn(j, it.value(), true);
            }
        } else if (row.is_array()) {
            for (int64_t j = 0; j < int64_t(row.size()) && j < m; ++j) fn(j, row[size_t(j)], false);
        }
    };
    for (size_t i = 0; i < array.size() && open > 0; ++i) forEachCell(array[i], settle);
    std::vector<std::unique_ptr<CategoryColumn>> cats(static_cast<size_t>(m));
    for (int64_t j = 0; j < m; ++j) {
        // Kinds 0 and 2 both become categories, since a column still open has shown only strings.
        // The entry in cats stays null for a number column, and the loops below test for that.
        if (kind[size_t(j)] == 1) continue;
        if (int32_t e = fb.makeCategory(j)) return e;
        cats[size_t(j)] = std::make_unique<CategoryColumn>();
    }
    // fill
    for (size_t i = 0; i < array.size(); ++i)
        forEachCell(array[i], [&](int64_t j, const json& v, bool) {
            fillCell(fb, int64_t(i), j, v, cats[size_t(j)] != nullptr, numericKey[size_t(j)], how, cats[size_t(j)].get());
        });
    // Codes can be settled only after the last row, because a later string may sort ahead of those
    // already met.
    for (int64_t j = 0; j < m; ++j)
        if (cats[size_t(j)])
            if (int32_t e = settleCategory(fb, j, *cats[size_t(j)])) return e;
    return 0;
}

int32_t valuesInOneColumn(const json& array, const std::string& baseName, const JsonReadMode& how, FrameBuilder& fb) {
    if (int32_t e = fb.name(0, baseName)) return e;
    // Object rows are looked up by the recorded name, which is the generic one when baseName is
    // empty.
    const std::string name = fb.record(0)->name ? fb.record(0)->name : "";
    const bool numericKey = isNumericKey(how, baseName);
    bool category;
    if (how.mode == JSON_MODE_NUMBERS || numericKey) {
        category = false;
    } else {
        category = true;
        // Without a mode the first element that is not a string decides: an object or array makes
        // a category column, a number, boolean or null a number column. Strings alone leave it a
        // category.
        if (how.mode == JSON_MODE_NONE)
            for (const json& v : array)
                if (!v.is_string()) {
                    category = v.is_object() || v.is_array();
                    break;
                }
    }
    std::unique_ptr<CategoryColumn> col;
    if (category) {
        if (int32_t e = fb.makeCategory(0)) return e;
        col = std::make_unique<CategoryColumn>();
    }
    static const json none;
    for (size_t i = 0; i < array.size(); ++i) {
        const json& el = array[i];
        const json* v = &el;
        // A row supplies one value: the first item of an array, the member of an object named like
        // the column, or the element itself. An empty array or absent member points at the shared
        // null, which fillCell skips.
        if (el.is_array()) {
            v = el.empty() ? &none : &el[0];
        } else if (el.is_object()) {
            auto it = el.find(name);
            v = it == el.end() ? &none : &*it;
        }
        fillCell(fb, int64_t(i), 0, *v, category, numericKey, how, col.get());
    }
    return col ? settleCategory(fb, 0, *col) : 0;
}

int32_t setMessage(ValueCell* result, const std::string& text) {
    return extSetStringBytes(result, text.data(), text.size()) ? ERR_NOMEM : ERR_JSON_PARSE_ERROR;
}

} // namespace

int32_t jsonValuesFromArray(const json& array, const std::string& baseName, const JsonReadMode& how, Workspace* ws,
                            ValueCell* result) {
    const size_t n = array.size();
    const size_t m = n ? elementWidth(array[0]) : 0;
    if (n == 0 || m == 0) {
        valSetMissing(result);
        return 0;
    }
    FrameBuilder fb{ws};
    try {
        if (int32_t e = fb.begin(int64_t(n), int64_t(m))) return e;
        // A one-member object still goes by columns, so that its key names the column. Only a
        // scalar or a one-item array in first place takes the single-column route.
        const bool byColumns = array[0].is_object() || m != 1;
        if (int32_t e = byColumns ? valuesByColumns(array, baseName, how, fb) : valuesInOneColumn(array, baseName, how, fb))
            return e;
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return fb.finish(result);
}

int32_t jsonValueFromElement(const json& object, const JsonReadMode& how, Workspace* ws, ValueCell* result) {
    if (object.empty()) {
        valSetMissing(result);
        return 0;
    }
    // An object that merely wraps an array is read as that array: {"x":[1,2]} gives two rows in a
    // column x, not one row holding the array's text.
    if (object.size() == 1 && object.begin().value().is_array())
        return jsonValuesFromArray(object.begin().value(), object.begin().key(), how, ws, result);
    FrameBuilder fb{ws};
    try {
        if (int32_t e = fb.begin(1, int64_t(object.size()))) return e;
        int64_t j = 0;
        for (auto it = object.begin(); it != object.end(); ++it, ++j) {
            if (int32_t e = fb.name(j, it.key())) return e;
            const json& v = it.value();
            double& cell = fb.block[j];
            if (v.is_string()) {
                if (how.mode == JSON_MODE_NUMBERS || isNumericKey(how, it.key())) {
                    cell = textToNumber(v.get_ref<const std::string&>());
                    continue;
                }
            } else if (!v.is_object() && !v.is_array()) {
                cell = scalarNumber(v);
                continue;
            }
            // Reached by objects, arrays and strings not wanted as numbers. With a single row,
            // code 0 is enough and no renumbering is needed.
            if (int32_t e = fb.makeCategory(j)) return e;
            const std::string label = v.is_string() ? v.get<std::string>() : jsonSerialize(v, -1);
            if (int32_t e = fb.label(j, 0, label)) return e;
            cell = 0;
        }
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return fb.finish(result);
}

int32_t jsonExtractKeys(const std::string& text, const std::vector<std::string>& keys, const JsonReadMode& how,
                        Workspace* ws, ValueCell* result) {
    try {
        // cur points into doc, so conversion has to finish before doc goes out of scope.
        const json doc = jsonParseDocument(text); // strict: one value, no comments
        const json* cur = &doc;
        for (const std::string& key : keys) {
            // Only objects can be stepped into; an array or scalar met with keys still to follow
            // gives the same message as an absent key.
            auto it = cur->is_object() ? cur->find(key) : cur->end();
            if (!cur->is_object() || it == cur->end())
                return setMessage(result, "failed to find requested key: '" + key + "'");
            cur = &*it;
        }
        // The last key gives array columns their base name and is the name a string is tested
        // under against the numeric keys.
        const std::string base = keys.empty() ? std::string() : keys.back();
        const json& v = *cur;
        if (v.is_null()) {
            valSetMissing(result);
        } else if (v.is_object()) {
            return jsonValueFromElement(v, how, ws, result);
        } else if (v.is_array()) {
            if (v.empty()) valSetMissing(result);
            else return jsonValuesFromArray(v, base, how, ws, result);
        } else if (v.is_string()) {
            const std::string& s = v.get_ref<const std::string&>();
            if (how.mode == JSON_MODE_NUMBERS || isNumericKey(how, base)) valSetScalar(result, textToNumber(s));
            else if (extSetStringBytes(result, s.data(), s.size())) return ERR_NOMEM;
        } else {
            valSetScalar(result, scalarNumber(v));
        }
        return 0;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it has to be caught first, or running out of
        // memory would be reported as a parse message.
        return ERR_NOMEM;
    } catch (const std::exception& ex) {
        return setMessage(result, jsonErrorText(ex));
    }
}

namespace {

struct TextSet {
    StrIntHash* set = nullptr;
    ~TextSet() {
        if (set) tbbGenericStrIntHashFree(set);
    }
};

// Keys of the arguments from the third on: 0, or the error that ends the built-in.
int32_t collectKeys(Workspace* ws, ValueCell* args, int32_t n, std::vector<std::string>* keys) {
    if (n == 3) {
        int32_t e;
        const double x = valAsDouble(&args[2], &e);
        if (!e && !std::isfinite(x)) return 0; // a missing value: no keys
    }
    for (int32_t a = 2; a < n; ++a) {
        ValueCell* c = &args[a];
        const int64_t count = valElementCount(c);
        const int32_t position = a - 1;
        // -1 is no error number but a signal to the caller, which answers it with its own message
        // about key vectors.
        if (count > 1 && valType(c) != VT_STRARRAY && !valIsDataframe(c)) return -1;
        for (int64_t j = 0; j < (count > 1 ? count : 1); ++j) {
            const uint64_t at = count > 1 && j < c->rows ? uint64_t(j * c->cols) : 0;
            const char* t = valElementText(ws, c, at);
            if (!t) {
                reportErrorf(ws, "key #%d must be a string.\n", position);
                return ERR_TYPE_MISMATCH;
            }
            keys->emplace_back(t);
        }
    }
    return 0;
}

} // namespace

int32_t intr___jsonparse(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    constexpr int32_t op = int32_t(OPC_JSONPARSE_PRIV);
    const int32_t d = valFindArgMarker(1, JSON_MAX_ARGS, op, frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // The arguments fill the top d slots: with top 9 and d 3 they are 7, 8 and 9.
    for (int32_t k = top - d + 1; k <= top; ++k)
        if (stack[k].flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* args = &stack[top - d + 1];
    const char* source = valElementText(ws, &args[0], 0);
    if (!source) return vmIntrinsicError(st, op, &args[0], d, stack, freed, top, ERR_TYPE_MISMATCH);
    JsonReadMode how;
    // Owns the key set for the rest of the call, error returns included. how only borrows the
    // pointer, so this has to outlive jsonExtractKeys.
    TextSet numericKeys;
    if (d >= 2) {
        ValueCell* second = &args[1];
        // A single element without text is the mode number; anything else, a single string
        // included, is a list of numeric keys.
        if (valElementCount(second) == 1 && !valElementText(ws, second, 0)) {
            int32_t e;
            const double x = std::round(valAsDouble(second, &e));
            if (e) return vmIntrinsicError(st, op, second, d, stack, freed, top, ERR_TYPE_MISMATCH);
            // The range is tested before the cast, because converting a double outside int32_t is
            // undefined.
            how.mode = x >= INT32_MIN && x <= INT32_MAX ? int32_t(x) : JSON_MODE_NONE; // NaN: not given
        } else {
            const int64_t n = valElementCount(second);
            numericKeys.set = tbbGenericStrIntHashCreate();
            if (!numericKeys.set) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            for (int64_t k = 0; k < n; ++k) {
                const char* t = valStringElement(second, uint64_t(k));
                if (!t)
                    return vmIntrinsicErrorf(st, op, second, d, stack, freed, top, ERR_TYPE_MISMATCH,
                                             "numeric_keys arg must be a string");
                if (tbbGenericStrIntHashInsert(numericKeys.set, t, 1))
                    return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            }
            how.numericKeys = numericKeys.set;
        }
    }
    std::vector<std::string> keys;
    std::string text;
    try {
        if (int32_t e = collectKeys(ws, args, d, &keys)) {
            if (e < 0)
                return vmIntrinsicErrorf(st, op, nullptr, d, stack, freed, top, ERR_TYPE_MISMATCH,
                                         "keys vector argument must be a dataframe or string array");
            return StackWhackError(ws, stack, freed, top, e);
        }
        text = source;
    } catch (const std::bad_alloc&) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    ValueCell result{};
    const int32_t e = jsonExtractKeys(text, keys, how, ws, &result);
    return jsonFinishCall(ws, st, op, stack, freed, top, d, e, &result);
}
