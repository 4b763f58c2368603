// The built-ins that set column metadata: asdf, setcolnames/dfname, setcoltypes/dftype,
// setcollabels, setcoldateformats/asdate, setcolmetadata, copymetadata, normalizecollabels.
// Each works on a new metainfo that the value takes at the end; on failure the value is unchanged.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "dates/dtcalendar.h"
#include "dates/dthandlers.h"
#include "dates/dtparsecell.h"
#include "files/dataframes/dfargs.h"
#include "files/dataframes/dfhandlers.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "hashpool/hashtables.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

// Tests for an exponent of all ones, which covers NaNs and both infinities. Such values are
// neither codes nor dates, and the conversions below handle them apart.
bool isSpecial(double v) { return (std::bit_cast<uint64_t>(v) & 0x7FF0000000000000ull) == 0x7FF0000000000000ull; }
bool isText(const ValueCell* c) { return valType(c) == VT_STRING || valType(c) == VT_STRARRAY; }

// Strings and scalars count as one without a look at rows and cols; for other types the product of
// the two is the element count.
int64_t listCount(const ValueCell* c) {
    if (valType(c) == VT_STRING || valType(c) == VT_SCALAR) return 1;
    return c->rows * c->cols;
}

// A companion list: a string, a scalar when numbers are allowed, or a vector. 0, 732 or 71.
int32_t checkList(const ValueCell* c, bool numbers, bool texts) {
    // numbers and texts say which element types the caller accepts. A matrix or string array
    // without data fails as a type mismatch before its shape is looked at, so later code can index
    // the data.
    const uint32_t t = valType(c);
    if (t == VT_STRING) return texts ? 0 : ERR_TYPE_MISMATCH;
    if (t == VT_SCALAR) return numbers ? 0 : ERR_TYPE_MISMATCH;
    if ((t == VT_STRARRAY && texts) || (t == VT_MAT && numbers)) {
        if (!c->data) return ERR_TYPE_MISMATCH;
        return c->rows == 1 || c->cols == 1 ? 0 : ERR_ARGUMENT_MUST_VECTOR;
    }
    return ERR_TYPE_MISMATCH;
}

// The pointer belongs to the cell and lives as long as it does. A number yields null, which
// callers use to refuse it, and i must already be within listCount.
const char* listText(ValueCell* c, int64_t i) {
    if (valType(c) == VT_STRING) return c->data ? static_cast<const char*>(c->data) : nullptr;
    if (valType(c) == VT_STRARRAY) return c->data ? valStringElement(c, uint64_t(i)) : nullptr;
    return nullptr;
}

// *v is written only when true is returned. A text list gives false, on which kindOf goes on to
// read a word.
bool listNumber(const ValueCell* c, int64_t i, double* v) {
    if (valType(c) == VT_SCALAR) return *v = c->value, true;
    if (valType(c) == VT_MAT && c->data) return *v = static_cast<const double*>(c->data)[i], true;
    return false;
}

// The value as a dataframe of owned data: 0, or an error number.
int32_t prepareTarget(Workspace* ws, ValueCell* x, bool* wasText) {
    *wasText = isText(x);
    // The caller's wasText is set before this point because dfEnsureMetainfo below may turn the
    // text into a coded dataframe, after which its origin no longer shows. Empty and complex
    // matrices are refused while the value is still untouched.
    if (valType(x) == VT_MAT) {
        if (valIsEmpty(x) || !x->data) return ERR_MATRIX_EMPTY;
        if (valIsComplex(x)) return ERR_INVALID_ARG;
    }
    return dfEnsureMetainfo(ws, x, 1, nullptr, 0, nullptr);
}

// The call of a built-in that sets metadata of its first argument: begun as dfBeginCall begins it,
// with the target made ready (prepareTarget; *wasText, when given, whether it was text). The
// target, or null with *exit the built-in's result.
ValueCell* beginOnTarget(DfCall* c, Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                         CallFrame* frame, int32_t top, int32_t opcode, int32_t least, int32_t most, int32_t* exit,
                         bool* wasText = nullptr) {
    // On failure dfBeginCall has already set *exit, so null is all the caller has to test.
    if (!dfBeginCall(c, ws, st, stack, freed, frame, top, opcode, least, most, true, exit)) return nullptr;
    ValueCell* x = c->arg(1);
    bool text;
    if (int32_t e = prepareTarget(ws, x, &text)) {
        *exit = c->fail(x, e);
        return nullptr;
    }
    if (wasText) *wasText = text;
    return x;
}

// Columns being set, ascending, each with its position in the companion list.
struct SetColumns {
    // Two parallel vectors: columns count from 0 and positions index the names, kinds or formats
    // list. A columns argument of {3, 1} gives col {0, 2} and pos {1, 0}, so the second list
    // element belongs to the first column.
    std::vector<int64_t> col;
    std::vector<int64_t> pos;
};

// Resolves the columns argument (or all columns) against a list of n elements; 0 or the exit.
bool resolveColumns(const DfCall& c, ValueCell* x, ValueCell* ref, int64_t n, SetColumns* out, int32_t* exit) {
    // Returns true on success. On false the built-in must return *exit at once. A negative n skips
    // the size comparison for an explicit columns argument, which setcollabels needs since its
    // labels are not one per column.
    std::vector<int64_t> cols;
    // Without a columns argument each column is set, so the list must have one element per column.
    if (!ref) {
        if (n != x->cols) return *exit = c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "must conform with symbol column count."), false;
        for (int64_t j = 0; j < x->cols; ++j) cols.push_back(j);
    } else {
        int64_t k = 0;
        if (int32_t e = dfReferenceCount(ref, &k)) return *exit = c.fail(ref, e), false;
        if (k > x->cols) {
            *exit = c.failf(ERR_INVALID_ARG, "indices vector must have fewer elements than number of symbol columns");
            return false;
        }
        if (int32_t e = dfColumnIndexList(c.ws, x, ref, k, &cols)) return *exit = c.fail(ref, e), false;
        if (n >= 0 && k != n)
            return *exit = c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "must conform with indices argument size."), false;
    }
    // Sorting (column, position) pairs keeps each column tied to its list element: (2,0) and (0,1)
    // become (0,1) and (2,0). A nonzero result of the sort means that the user interrupted it.
    std::vector<int32_t> pairs(2 * cols.size());
    for (size_t q = 0; q < cols.size(); ++q) pairs[2 * q] = int32_t(cols[q]), pairs[2 * q + 1] = int32_t(q);
    if (tbb_sort_struct_ints(reinterpret_cast<int32_t(*)[2]>(pairs.data()), int64_t(cols.size()), engStopPoll))
        return *exit = c.fail(ref, ERR_USER_INTERRUPT), false;
    for (size_t q = 0; q < cols.size(); ++q) out->col.push_back(pairs[2 * q]), out->pos.push_back(pairs[2 * q + 1]);
    return true;
}

// A new metainfo from the cell's whose columns not being set are registered or named; the set
// columns' slots are 0. Null when out of memory.
ColumnMetainfo* copyForSetting(Workspace* ws, const ValueCell* x, const std::vector<int64_t>& setCols) {
    // The copied column ids are not yet counted references; the loop further down registers them
    // one by one. Slots to be set become 0 first, leaving room for the caller's new records.
    ColumnMetainfo* mi = dfCopyMetainfo(ws, x);
    if (!mi) return nullptr;
    std::vector<bool> set(static_cast<size_t>(mi->columnCount), false);
    for (int64_t j : setCols) set[size_t(j)] = true;
    for (int64_t j = 0; j < mi->columnCount; ++j)
        if (set[size_t(j)]) mi->columnIds[j] = 0;
    for (int64_t j = 0; j < mi->columnCount; ++j) {
        if (set[size_t(j)]) continue;
        if (dfRegisterOrNameColumn(ws, mi, j)) {
            // dfFreeMetainfo drops a count for each nonzero slot, so the ids not reached yet are
            // cleared. If column 1 of 5 fails, slots 2 to 4 become 0 before the free.
            for (int64_t k = j + 1; k < mi->columnCount; ++k) mi->columnIds[k] = 0;
            dfFreeMetainfo(ws, mi);
            return nullptr;
        }
    }
    return mi;
}

// A record for column j built from the old record's name (policy-unique) or a generic name.
ColumnMetadata* renamedRecord(Workspace* ws, ColumnMetainfo* mi, int64_t j, const ColumnMetadata* old) {
    // Making a new record instead of changing old matters because other values may share old. Slot
    // j must be 0 on entry, as copyForSetting leaves it: dfSetGenericColumnName would otherwise
    // rename the record it finds there. The caller sets the kind afterwards.
    if (old && old->name) return dfNewNamedColumnMeta(ws, mi, j, old->name);
    if (dfSetGenericColumnName(ws, mi, j)) return nullptr;
    return dfSlotRecord(ws, mi, j);
}

// Renumbers a text column's codes so that each text keeps its first code. *changed when a value
// changed or a code had no label; the map of the texts met into *out (null when nothing changed).
int32_t normalizeColumn(double* d, int64_t rows, int64_t cols, int64_t j, const IntStrHash* labels, IntStrHash** out) {
    *out = nullptr;
    bool changed = false;
    try {
        // codeTo maps each code met to the one it keeps, and textCode maps each text to its first
        // code. With 3 and 5 both labelled "a", the values 5, 3, 5 become 5, 5, 5, because 5 comes
        // first.
        std::map<int32_t, int32_t> codeTo;
        std::map<std::string, int32_t> textCode;
        IntStrHash* map = tbbIntStrHashCreate();
        if (!map) return ERR_NOMEM;
        for (int64_t i = 0; i < rows; ++i) {
            double& v = d[i * cols + j];
            if (isSpecial(v)) continue;
            const int32_t code = int32_t(std::trunc(v));
            auto seen = codeTo.find(code);
            // A code met before needs no label lookup; its value changes only when the code was
            // merged into another.
            if (seen != codeTo.end()) {
                if (seen->second != code) v = double(seen->second), changed = true;
                continue;
            }
            // A code without a label takes its own digits as text, so 7 becomes "7". That counts
            // as a change even if no value moves, because the new label has to reach the record.
            // If another code already carries the text "7", the two merge.
            const char* label = tbbIntStrHashValue(labels, code);
            std::string text = label ? label : std::to_string(code);
            if (!label) changed = true;
            auto t = textCode.find(text);
            if (t != textCode.end()) {
                codeTo[code] = t->second;
                v = double(t->second);
                changed = true;
            } else {
                textCode[text] = code;
                codeTo[code] = code;
                // The new map receives just the codes that occur in the column, so labels without
                // a row are left out of it.
                if (tbbIntStrHashInsert(map, code, text.c_str())) {
                    tbbIntStrHashFree(map);
                    return ERR_NOMEM;
                }
            }
        }
        // Ownership of the map passes to the caller with *out. An unchanged column gives null,
        // telling the caller to go on using the old labels, unused ones included.
        if (changed) *out = map;
        else tbbIntStrHashFree(map);
    } catch (...) {
        return ERR_NOMEM;
    }
    return 0;
}

// Labels from the values of a column: "%.15g" texts (date texts for an old date record),
// distinct non-empty texts sorted and numbered from 0, values replaced by codes. 0, 30 or
// ERR_USER_INTERRUPT.
int32_t buildLabelsFromValues(Workspace* ws, double* d, int64_t rows, int64_t cols, int64_t j,
                              const ColumnMetadata* old, IntStrHash** out) {
    try {
        // has records the fate of each row: 0 for a NaN or infinity, 1 for a row with a text, 2
        // for a date that has no text and keeps its value. The data is not written until the last
        // loop, since texts come from the old values.
        std::vector<std::string> text(static_cast<size_t>(rows));
        std::vector<char> has(static_cast<size_t>(rows), 0);
        for (int64_t i = 0; i < rows; ++i) {
            if (engStopPollAt(i)) return ERR_USER_INTERRUPT;
            const double v = d[i * cols + j];
            if (isSpecial(v)) continue;
            char buf[256];
            const char* t;
            if (old && old->kind == DF_KIND_DATE) {
                t = dfCodeToText(ws, old, v, buf, sizeof buf);
                if (!t) {
                    has[size_t(i)] = 2; // keeps its value
                    continue;
                }
            } else {
                // Fifteen digits turn 0.1 into "0.1" and not its longer binary expansion. Values
                // that agree to 15 digits share a label.
                snprintf(buf, sizeof buf, "%.15g", v);
                t = buf;
            }
            text[size_t(i)] = t;
            has[size_t(i)] = 1;
        }
        std::vector<const char*> distinct;
        std::map<std::string, int32_t> code;
        for (int64_t i = 0; i < rows; ++i)
            if (has[size_t(i)] == 1 && !text[size_t(i)].empty() && code.emplace(text[size_t(i)], 0).second) {}
        // The pointers refer to the map's own keys. They stay valid during the numbering below, as
        // it assigns to existing keys and a std::map does not move its nodes.
        for (auto& kv : code) distinct.push_back(kv.first.c_str());
        if (tbb_sort_sa_list(distinct.data(), int64_t(distinct.size()), engStopPoll)) return ERR_USER_INTERRUPT;
        IntStrHash* map = tbbIntStrHashCreateN(int64_t(distinct.size()));
        if (!map) return ERR_NOMEM;
        // The sorted order gives the codes. Values 10, 2, 10 have the texts "10" and "2", which
        // sort as texts with "10" first, so the column becomes 0, 1, 0.
        for (size_t k = 0; k < distinct.size(); ++k) {
            code[distinct[k]] = int32_t(k);
            if (tbbIntStrHashInsert(map, int32_t(k), distinct[k])) {
                tbbIntStrHashFree(map);
                return ERR_NOMEM;
            }
        }
        for (int64_t i = 0; i < rows; ++i) {
            double& v = d[i * cols + j];
            if (has[size_t(i)] == 2) continue;
            // Rows with an empty text and rows that held a NaN or infinity end as the missing
            // value and get no code.
            if (has[size_t(i)] == 1 && !text[size_t(i)].empty()) v = double(code[text[size_t(i)]]);
            else v = missingValue();
        }
        *out = map;
    } catch (...) {
        return ERR_NOMEM;
    }
    return 0;
}

// Kind of a kinds-list element: 0-3, -1 for an invalid word or negative number, 4+ above 3,
// -2 when it cannot be read.
int64_t kindOf(ValueCell* list, int64_t i) {
    // Tries a number first, then a word. -1 and -2 are kept apart because the caller reports the
    // first as an invalid argument and the second as a type mismatch.
    double v;
    if (listNumber(list, i, &v)) {
        if (std::isnan(v)) return -1;
        // Numbers are truncated: 2.9 is kind 2 and -1.5 is invalid. Anything above 1e9, infinity
        // included, is capped, because converting a huge double to an integer is undefined.
        const double t = std::trunc(v);
        return t < 0 ? -1 : t > 1e9 ? 1000000000 : int64_t(t);
    }
    const char* s = listText(list, i);
    if (!s) return -2;
    static const struct {
        const char* word;
        int64_t kind;
    } words[] = {{"number", 1}, {"string", 0}, {"category", 2}, {"date", 3}};
    // The comparison ignores case and stops after the length of the known word, so "Strings"
    // counts as string while "str" matches nothing.
    for (const auto& w : words)
        if (strncasecmp(s, w.word, strlen(w.word)) == 0) return w.kind;
    return -1;
}

// Conversions work on a private copy of the data, taken over only when every column succeeds,
// and on a new metainfo whose columns not being set are registered. False with the exit.
bool beginConversion(const DfCall& c, const ValueCell* x, const std::vector<int64_t>& setCols, bool message,
                     double** d, ColumnMetainfo** mi, int32_t* exit) {
    // An empty value still gets a block of 8 bytes. Once true is returned the caller owns *d and
    // *mi and must either pass both to takeConverted or release both.
    const uint64_t cells = uint64_t(x->rows) * uint64_t(x->cols);
    *d = static_cast<double*>(valBlockAlloc(8 * (cells ? cells : 1)));
    if (!*d) return *exit = c.fail(nullptr, ERR_NOMEM), false;
    memcpy(*d, x->data, 8 * cells);
    *mi = copyForSetting(c.ws, x, setCols);
    if (*mi) return true;
    // The copy is released here, so a caller that gets false has nothing to free.
    free(*d);
    *exit = message ? c.failf(ERR_NOMEM, "in '%s': could not create new metainfo.", c.name()) : c.fail(nullptr, ERR_NOMEM);
    return false;
}

// The value takes the converted data and the new metainfo; its own block and metainfo are released.
void takeConverted(Workspace* ws, ValueCell* x, double* d, ColumnMetainfo* mi) {
    // The shape is read first because the cell is reset below. Detaching needs the old metainfo id
    // in the cell and so comes before the reset too. A value that does not own its block leaves
    // block and metainfo alone.
    const int64_t rows = x->rows, cols = x->cols;
    if (valOwnsBlock(x)) {
        dfDetachMetainfo(ws, x);
        free(x->data);
    }
    *x = ValueCell{};
    valSetMatrix(x, d, rows, cols);
    x->flags |= VF_METADATA;
    x->value = double(mi->id);
}

// Releases the arguments above x and leaves x in the first argument's place.
int32_t finishWithX(const DfCall& c) {
    // The cell is copied out first, because finish works on the very argument cells x is in.
    ValueCell x = *c.arg(1);
    return c.finish(&x);
}

// setcolnames with the names list and optional columns argument; used by asdf too.
int32_t setNames(const DfCall& c, ValueCell* x, ValueCell* names, ValueCell* ref, int32_t* exit) {
    // Returns 0, or nonzero with *exit set. The new names go into a fresh metainfo while from
    // still describes x, so old records stay readable until dfAttachMetainfo replaces them.
    Workspace* ws = c.ws;
    if (int32_t e = checkList(names, false, true)) return *exit = c.fail(names, e), e;
    const int64_t n = listCount(names);
    // Names are checked before any record is made, so an empty header at position 4 leaves the
    // first three columns unnamed as well.
    for (int64_t i = 0; i < n; ++i) {
        const char* t = listText(names, i);
        if (!t || !*t)
            return *exit = c.failf(ERR_INVALID_ARG, "header at position %lld is an empty string.",
                                   static_cast<long long>(i + 1)),
                   ERR_INVALID_ARG;
    }
    SetColumns sc;
    if (!resolveColumns(c, x, ref, n, &sc, exit)) return 1;
    ColumnMetainfo* from = dfCellMetainfo(ws, x);
    ColumnMetainfo* mi = copyForSetting(ws, x, sc.col);
    if (!mi) return *exit = c.failf(ERR_NOMEM, "in '%s': could not create new metainfo.", c.name()), 1;
    for (size_t q = 0; q < sc.col.size(); ++q) {
        const int64_t j = sc.col[q];
        const char* want = listText(names, sc.pos[q]);
        ColumnMetadata* old = dfSlotRecord(ws, from, j);
        ColumnMetadata* r = dfNewNamedColumnMeta(ws, mi, j, want);
        if (!r) {
            dfDiscardMetainfo(ws, mi, int64_t(mi->columnCount));
            return *exit = c.fail(nullptr, ERR_NOMEM), 1;
        }
        // The record's name differs from the one asked for when that was taken and a unique one
        // was made. The user is told, and the call goes on.
        if (strcmp(r->name, want) != 0)
            reportMessagef(ws, "in '%s': trying to rename '%s' to '%s', but header already exists. Automatically renamed to '%s'.",
                           c.name(), old && old->name ? old->name : "", want, r->name);
        // Renaming keeps what the column is: the new record takes over the old kind and shares the
        // old labels, so its codes keep their meaning.
        if (old) {
            r->kind = old->kind;
            dfShareColumnLabels(ws, r, old);
        }
    }
    if (int32_t e = dfAttachMetainfo(ws, x, mi)) return *exit = c.fail(nullptr, e), e;
    return 0;
}

// Runs both setcolnames and dfname; the opcode sets them apart. The columns argument is optional
// and, when absent, is passed on as null for all columns.
int32_t setNamesCall(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top, int32_t opcode) {
    DfCall c;
    int32_t exit;
    ValueCell* x = beginOnTarget(&c, ws, st, stack, freed, frame, top, opcode, 2, 3, &exit);
    if (!x) return exit;
    if (setNames(c, x, c.arg(2), c.args == 3 ? c.arg(3) : nullptr, &exit)) return exit;
    return finishWithX(c);
}

// Runs both setcoltypes and dftype. Kinds are checked first, then the columns, and conversion
// starts after that on copies, so no failure leaves x half converted.
int32_t setTypesCall(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top, int32_t opcode) {
    DfCall c;
    int32_t exit;
    bool wasText;
    ValueCell* x = beginOnTarget(&c, ws, st, stack, freed, frame, top, opcode, 2, 3, &exit, &wasText);
    if (!x) return exit;
    ValueCell* kinds = c.arg(2);
    if (int32_t e = checkList(kinds, true, true)) return c.fail(kinds, e);
    const int64_t n = listCount(kinds);
    std::vector<int64_t> want(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t k = kindOf(kinds, i);
        if (k == -2) return c.failf(ERR_TYPE_MISMATCH, "in '%s': invalid type specified.", c.name());
        if (k < 0) return c.failf(ERR_INVALID_ARG, "in '%s': invalid type specified.", c.name());
        if (k > 3) return c.failf(ERR_INVALID_ARG, "in '%s': '%lld' is not a valid type.", c.name(), static_cast<long long>(k));
        // A target that came in as text holds label codes by now. Reading those as numbers or
        // dates would be meaningless, so such a target can become just string or category.
        if (wasText && !dfIsTextKind(uint32_t(k)))
            return c.failf(ERR_INVALID_ARG, "in '%s': cannot convert string/string array to date or numeric automatically.",
                           c.name());
        want[size_t(i)] = k;
    }
    SetColumns sc;
    if (!resolveColumns(c, x, c.args == 3 ? c.arg(3) : nullptr, n, &sc, &exit)) return exit;
    ColumnMetainfo* from = dfCellMetainfo(ws, x);
    // A slot of 0 is a plain number column and is allowed. A nonzero id whose record cannot be
    // found is refused, since the column's present kind is then unknown.
    for (int64_t j : sc.col)
        if (from->columnIds[j] && !dfSlotRecord(ws, from, j))
            return c.failf(ERR_INVALID_ARG, "in '%s': column '%lld' does not contain metadata.", c.name(),
                           static_cast<long long>(j + 1));
    double* d;
    ColumnMetainfo* mi;
    if (!beginConversion(c, x, sc.col, true, &d, &mi, &exit)) return exit;
    int32_t e = 0;
    for (size_t q = 0; q < sc.col.size() && !e; ++q) {
        const int64_t j = sc.col[q];
        const uint32_t kind = uint32_t(want[size_t(sc.pos[q])]);
        ColumnMetadata* old = dfSlotRecord(ws, from, j);
        const uint32_t oldKind = old ? old->kind : DF_KIND_NUMBER;
        // A column already of the wanted kind shares its old record, and its values stay as they
        // are.
        if (old && oldKind == kind) {
            mi->columnIds[j] = old->id;
            dfRegisterColumnMeta(ws, mi, j);
            // dfRegisterColumnMeta returns nothing; it zeroes the slot when memory runs out, so a
            // slot of 0 here is the sign of failure.
            if (!mi->columnIds[j]) e = ERR_NOMEM;
            continue;
        }
        ColumnMetadata* r = renamedRecord(ws, mi, j, old);
        if (!r) {
            e = ERR_NOMEM;
            break;
        }
        r->kind = kind;
        // Going from string to category, codes with the same text are merged. The column gets new
        // labels if that changed something and shares the old ones if not.
        if (old && oldKind == DF_KIND_STRING && kind == DF_KIND_CATEGORY) {
            IntStrHash* norm = nullptr;
            if ((e = normalizeColumn(d, x->rows, x->cols, j, dfRecordLabels(old), &norm))) break;
            if (norm) e = dfAttachLabelSet(ws, r, norm);
            else dfShareColumnLabels(ws, r, old);
            continue;
        }
        // Labels are carried over even to a number or date column. When such a column later
        // becomes text again, labels are found here and none are built from its values.
        if (old) dfShareColumnLabels(ws, r, old);
        // A text column without labels gets them from its values, which buildLabelsFromValues
        // replaces by codes in the private copy d.
        if (dfIsTextKind(kind) && !r->labels) {
            IntStrHash* map = nullptr;
            if (!(e = buildLabelsFromValues(ws, d, x->rows, x->cols, j, old, &map))) e = dfAttachLabelSet(ws, r, map);
        } else if (kind == DF_KIND_DATE) {
            e = dfSetRecordFormat(r, DF_DEFAULT_DATE_FORMAT);
        }
    }
    // x has not been touched so far, so dropping the copy and the new metainfo undoes the whole
    // call.
    if (e) {
        free(d);
        dfFreeMetainfo(ws, mi);
        return c.fail(nullptr, e);
    }
    takeConverted(ws, x, d, mi);
    return finishWithX(c);
}

// Parses a column's values as dates into d: 0, or the parse error (negative from the parser).
int32_t parseDates(Workspace* ws, double* d, int64_t rows, int64_t cols, int64_t j, const ColumnMetadata* old,
                   const char* pattern, int32_t opcode, int64_t* longest) {
    int32_t warnings = 0;
    *longest = 0;
    for (int64_t i = 0; i < rows; ++i) {
        double& v = d[i * cols + j];
        // NaNs and infinities are no dates and pass through unchanged.
        if (isSpecial(v)) continue;
        char buf[256];
        const char* text = nullptr;
        // Text columns are parsed from their labels, others from the digits of the number:
        // 20240131 is read as the text "20240131".
        if (old && dfIsTextKind(old->kind)) {
            text = dfCodeToText(ws, old, v, buf, sizeof buf);
        } else {
            snprintf(buf, sizeof buf, "%.15g", v);
            text = buf;
        }
        // A code without a label has nothing to parse and becomes missing, without an error.
        if (!text) {
            v = missingValue();
            continue;
        }
        std::string copy(text);
        // The parser gets the data and the element's index, i * cols + j, and a negative return is
        // an error number with its sign turned. The largest return is kept in *longest, from which
        // setDatesCall shortens the default format.
        const int64_t used = dtParseCell(ws, copy.c_str(), pattern, d, uint64_t(i * cols + j), &warnings, opcode);
        if (used < 0) return int32_t(-used);
        *longest = std::max(*longest, used);
    }
    return 0;
}

int32_t setDatesCall(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top, int32_t opcode) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, opcode, 1, 3, true, &exit)) return exit;
    ValueCell* x = c.arg(1);
    // Text with fewer than three arguments is not made a dataframe here. The marker below the
    // first argument is rewritten to the opcode of strctoposix, which then takes over the same
    // stack frame as its own call. This happens before prepareTarget, which would convert the
    // text.
    if (isText(x) && c.args < 3) {
        valMakeMarker(c.arg(1) - 1, int32_t(OPC_STRCTOPOSIX));
        return intr_strctoposix(ws, st, stack, freed, frame, top);
    }
    bool wasText;
    if (int32_t e = prepareTarget(ws, x, &wasText)) return c.fail(x, e);
    ValueCell* formats = c.args >= 2 ? c.arg(2) : nullptr;
    // Without formats there is no columns argument either, so one assumed format has to fit one
    // column.
    if (!formats && x->cols != 1)
        return c.failf(ERR_MISSING_ARGS, "'format' argument can only be omitted for column vectors.");
    if (formats)
        if (int32_t e = checkList(formats, false, true)) return c.fail(formats, e);
    const int64_t n = formats ? listCount(formats) : 1;
    SetColumns sc;
    if (!resolveColumns(c, x, c.args == 3 ? c.arg(3) : nullptr, n, &sc, &exit)) return exit;
    ColumnMetainfo* from = dfCellMetainfo(ws, x);
    double* d;
    ColumnMetainfo* mi;
    if (!beginConversion(c, x, sc.col, true, &d, &mi, &exit)) return exit;
    int32_t e = 0;
    // The two built-ins differ here: asdate parses number columns as well, while setcoldateformats
    // takes their values as they are and parses text columns. Columns that are dates already are
    // never parsed again; they just receive a format.
    const bool asdate = opcode == int32_t(OPC_ASDATE);
    for (size_t q = 0; q < sc.col.size() && !e; ++q) {
        const int64_t j = sc.col[q];
        ColumnMetadata* old = dfSlotRecord(ws, from, j);
        const uint32_t oldKind = old ? old->kind : DF_KIND_NUMBER;
        const char* given = formats ? listText(formats, sc.pos[q]) : nullptr;
        ColumnMetadata* r = renamedRecord(ws, mi, j, old);
        if (!r) {
            e = ERR_NOMEM;
            break;
        }
        r->kind = DF_KIND_DATE;
        std::string stored;
        // An empty format string counts as omitted. "%s" is chosen when no formats argument was
        // given and the column holds numbers; other omitted formats fall back to the default
        // pattern.
        const bool omitted = !given || !*given;
        std::string pattern = omitted ? (formats == nullptr && oldKind == DF_KIND_NUMBER ? "%s" : dtDefaultDateTimeFormat())
                                      : given;
        const bool usedDefault = pattern == dtDefaultDateTimeFormat();
        std::string derived;
        if ((asdate || dfIsTextKind(oldKind)) && oldKind != DF_KIND_DATE) {
            int64_t longest = 0;
            if ((e = parseDates(ws, d, x->rows, x->cols, j, old, pattern.c_str(), opcode, &longest))) break;
            // With the default pattern, the format to store is cut to the length the values used,
            // at most 19 characters: longest = 11 keeps the first 10. If nothing was parsed, the
            // default date format is taken.
            if (usedDefault)
                derived = longest <= 0 ? DF_DEFAULT_DATE_FORMAT
                                       : pattern.substr(0, size_t(std::min<int64_t>(longest - 1, 19)));
        }
        // A format given by the user is stored as it stands. "%s" is the exception: it serves for
        // parsing and cannot display a date, so the default date format is stored for it.
        if (!omitted && pattern != "%s") stored = given;
        else if (pattern == "%s") stored = DF_DEFAULT_DATE_FORMAT;
        else stored = derived.empty() ? DF_DEFAULT_DATE_FORMAT : derived;
        e = dfSetRecordFormat(r, stored.c_str());
    }
    if (e) {
        free(d);
        dfFreeMetainfo(ws, mi);
        return c.fail(nullptr, e);
    }
    takeConverted(ws, x, d, mi);
    return finishWithX(c);
}

// Header getters of asdf.
int32_t headerFromArray(Workspace* ws, ValueCell* headers, int64_t count, int64_t i, const char** text) {
    (void)ws, (void)count;
    *text = listText(headers, i);
    // Numbers have no text in a list and are refused with their position, counted from 1.
    if (!*text) {
        reportErrorf(ws, "header #%lld must be a string.", static_cast<long long>(i + 1));
        return ERR_TYPE_MISMATCH;
    }
    return 0;
}

int32_t headerFromArgs(Workspace* ws, ValueCell* headers, int64_t count, int64_t i, const char** text) {
    (void)count;
    // The headers are separate arguments in neighbouring stack cells, so the i-th is reached by
    // pointer. Size is checked before type: a vector gives ERR_NOT_SCALAR, while a single number
    // passes that test and fails below for having no text.
    ValueCell* h = headers + i;
    if (listCount(h) != 1 || (valType(h) != VT_STRING && valType(h) != VT_STRARRAY && valType(h) != VT_SCALAR &&
                              valType(h) != VT_MAT)) {
        reportErrorf(ws, "header #%lld must be a single value.", static_cast<long long>(i + 1));
        return ERR_NOT_SCALAR;
    }
    *text = listText(h, 0);
    if (!*text) {
        reportErrorf(ws, "header #%lld must be a string.", static_cast<long long>(i + 1));
        return ERR_TYPE_MISMATCH;
    }
    return 0;
}

} // namespace

int32_t intr_setcolnames(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return setNamesCall(ws, st, stack, freed, frame, top, OPC_SETCOLNAMES);
}
int32_t intr_dfname(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return setNamesCall(ws, st, stack, freed, frame, top, OPC_DFNAME);
}
int32_t intr_setcoltypes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return setTypesCall(ws, st, stack, freed, frame, top, OPC_SETCOLTYPES);
}
int32_t intr_dftype(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return setTypesCall(ws, st, stack, freed, frame, top, OPC_DFTYPE);
}
int32_t intr_setcoldateformats(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                               CallFrame* frame, int32_t top) {
    return setDatesCall(ws, st, stack, freed, frame, top, OPC_SETCOLDATEFORMATS);
}
// Shares setDatesCall with setcoldateformats, but the opcode is more than a name here: it makes
// number columns go through the parser.
int32_t intr_asdate(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return setDatesCall(ws, st, stack, freed, frame, top, OPC_ASDATE);
}

// Takes a value and either one list of headers or one header per argument. A value that is not yet
// a dataframe is converted with its headers in one step; a dataframe is renamed through setNames.
int32_t intr_asdf(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_ASDF, 1, 1000, true, &exit)) return exit;
    ValueCell* x = c.arg(1);
    ValueCell* headers = c.args >= 2 ? c.arg(2) : nullptr;
    int64_t h = c.args - 1;
    DfHeaderGetter getter = headerFromArgs;
    // A second argument with two or more elements is the list of headers. With a single element it
    // is handled as a separate header argument, which gives the same count of 1.
    if (c.args == 2 && valType(headers) != VT_SCALAR && listCount(headers) >= 2) {
        h = listCount(headers);
        getter = headerFromArray;
    }
    if (h > 0) {
        // Strings and scalars make one column, whatever their cols field holds.
        const bool single = valType(x) == VT_STRING || valType(x) == VT_SCALAR;
        const int64_t need = single ? 1 : x->cols;
        if (h != need)
            return c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "'%s' : number of headers must be equal to symbol column count.",
                           c.name());
    }
    if (!(valIsDataframe(x))) {
        if (valType(x) == VT_MAT && valIsComplex(x)) return c.fail(x, ERR_INVALID_ARG);
        if (int32_t e = dfEnsureMetainfo(ws, x, 1, headers, h, h > 0 ? getter : nullptr)) {
            if (e == ERR_INVALID_ARG)
                return c.failf(e, "symbol to convert to dataframe must be a string, string array, or matrix.");
            return c.fail(x, e);
        }
        return finishWithX(c);
    }
    // A dataframe without new headers is returned as it came.
    if (h == 0) return finishWithX(c);
    // A dataframe takes the headers as setcolnames gives them.
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(h))) return c.fail(nullptr, ERR_NOMEM);
    // The headers may be spread over several arguments, and setNames wants one list, so they are
    // gathered into a string column first.
    for (int64_t i = 0; i < h; ++i) {
        const char* t = nullptr;
        if (int32_t e = getter(ws, headers, h, i, &t)) {
            kstrlistFree(&list);
            return c.fail(nullptr, e);
        }
        if (kstrlistAppend(&list, t)) {
            kstrlistFree(&list);
            return c.fail(nullptr, ERR_NOMEM);
        }
    }
    ValueCell names{};
    if (kstrlistToColumn(&list, &names)) {
        kstrlistFree(&list);
        return c.fail(nullptr, ERR_NOMEM);
    }
    const int32_t e = setNames(c, x, &names, nullptr, &exit);
    // names is a local cell and not a stack argument, so finish and fail do not release it. It is
    // freed here before the result of setNames is looked at.
    valRelease(ws, &names);
    if (e) return exit;
    return finishWithX(c);
}

int32_t intr_setcollabels(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                          int32_t top) {
    DfCall c;
    int32_t exit;
    ValueCell* x = beginOnTarget(&c, ws, st, stack, freed, frame, top, OPC_SETCOLLABELS, 2, 4, &exit);
    if (!x) return exit;
    ValueCell* labels = c.arg(2);
    ValueCell* codes = c.args >= 3 ? c.arg(3) : nullptr;
    ValueCell* ref = c.args == 4 ? c.arg(4) : nullptr;
    // A list of labels says nothing about columns, so which column is meant is plain only when
    // there is a single one.
    if (!ref && x->cols != 1)
        return c.failf(ERR_NOT_COLUMN, "symbol must be a column vector if indices argument is omitted.");
    if (int32_t e = checkList(labels, false, true)) return c.fail(labels, e);
    const int64_t n = listCount(labels);
    if (codes) {
        if (int32_t e = checkList(codes, true, false)) return c.fail(codes, e);
        if (listCount(codes) != n) return c.failf(ERR_ROWS, "'labels' and 'values' must be the same size.");
    }
    SetColumns sc;
    // -1 switches off the size comparison, because the same labels go to each listed column.
    // Without ref, x->cols satisfies it trivially.
    if (!resolveColumns(c, x, ref, ref ? -1 : x->cols, &sc, &exit)) return exit;
    ColumnMetainfo* from = dfCellMetainfo(ws, x);
    ColumnMetainfo* mi = copyForSetting(ws, x, sc.col);
    if (!mi) return c.failf(ERR_NOMEM, "in '%s': could not create new metainfo.", c.name());
    int32_t e = 0;
    for (int64_t j : sc.col) {
        ColumnMetadata* old = dfSlotRecord(ws, from, j);
        ColumnMetadata* r = renamedRecord(ws, mi, j, old);
        // Each column gets a label set of its own, so later changes to one leave the others alone.
        // The error is set to ERR_NOMEM by hand because a null r leaves e at 0.
        if (!r || (e = dfNewLabelSetSized(ws, r, n))) {
            e = ERR_NOMEM;
            break;
        }
        // A text column keeps its kind; number and date columns become categories. The values are
        // not changed, they are just read as codes from now on.
        r->kind = old && dfIsTextKind(old->kind) ? old->kind : DF_KIND_CATEGORY;
        for (int64_t i = 0; i < n && !e; ++i) {
            // Without a values list the labels are numbered from 0, so "a", "b", "c" get 0, 1, 2.
            // Given codes are rounded, so 1.6 becomes 2.
            double v = double(i);
            if (codes) listNumber(codes, i, &v);
            v = std::round(v);
            // The test is negated so that a NaN, which fails every comparison, is refused too. The
            // lowest int32 is outside the range, as dfStringToColumnCode returns it for an absent
            // label.
            if (!(v >= -2147483647.0 && v <= 2147483647.0)) {
                e = ERR_INVALID_ARG;
                break;
            }
            const char* t = listText(labels, i);
            e = tbbIntStrHashInsert(r->labels->map, int32_t(v), t ? t : "");
        }
        if (e) break;
    }
    if (e) {
        dfFreeMetainfo(ws, mi);
        return c.fail(nullptr, e);
    }
    if ((e = dfAttachMetainfo(ws, x, mi))) return c.fail(nullptr, e);
    return finishWithX(c);
}

// Replaces the metadata of every column at once. The metainfo starts empty and not as a copy, so
// labels the columns had are not carried over.
int32_t intr_setcolmetadata(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            int32_t top) {
    DfCall c;
    int32_t exit;
    ValueCell* x = beginOnTarget(&c, ws, st, stack, freed, frame, top, OPC_SETCOLMETADATA, 3, 3, &exit);
    if (!x) return exit;
    ValueCell* names = c.arg(2);
    ValueCell* kinds = c.arg(3);
    if (int32_t e = checkList(names, false, true)) return c.fail(names, e);
    if (int32_t e = checkList(kinds, true, false)) return c.fail(kinds, e);
    if (x->cols != listCount(names) || x->cols != listCount(kinds))
        return c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "must conform with symbol column count.");
    // Kinds are read and checked into a vector before the metainfo exists, so a bad element has
    // nothing to undo.
    std::vector<uint32_t> k(static_cast<size_t>(x->cols));
    for (int64_t j = 0; j < x->cols; ++j) {
        double v;
        if (!listNumber(kinds, j, &v)) return c.fail(kinds, ERR_TYPE_MISMATCH);
        // Kinds are rounded here but truncated in setcoltypes: 1.6 is kind 2 here and kind 1
        // there. The negated range test also refuses a NaN.
        v = std::round(v);
        if (!(v >= 0 && v <= 3)) return c.failf(ERR_INVALID_ARG, "element %lld invalid", static_cast<long long>(j + 1));
        k[size_t(j)] = uint32_t(v);
    }
    ColumnMetainfo* mi = dfNewMetainfo(ws, x->cols);
    if (!mi) return c.fail(nullptr, ERR_NOMEM);
    for (int64_t j = 0; j < x->cols; ++j) {
        const char* t = listText(names, j);
        ColumnMetadata* r = dfNewNamedColumnMeta(ws, mi, j, t ? t : "");
        if (!r) {
            dfFreeMetainfo(ws, mi);
            return c.fail(nullptr, ERR_NOMEM);
        }
        r->kind = k[size_t(j)];
    }
    if (int32_t e = dfAttachMetainfo(ws, x, mi)) return c.fail(nullptr, e);
    return finishWithX(c);
}

int32_t intr_copymetadata(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                          int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_COPYMETADATA, 2, 4, true, &exit)) return exit;
    ValueCell* dst = c.arg(1);
    ValueCell* src = c.arg(2);
    // A source that is no dataframe has nothing to copy, so the destination is returned untouched,
    // without an error.
    if (!(valIsDataframe(src))) return finishWithX(c);
    bool wasText;
    if (int32_t e = prepareTarget(ws, dst, &wasText)) return c.fail(dst, e);
    if (valIsEmpty(src) || !src->data) return c.fail(src, ERR_MATRIX_EMPTY);
    if (valIsComplex(src)) return c.fail(src, ERR_INVALID_ARG);
    ColumnMetainfo* smi = dfCellMetainfo(ws, src);
    if (c.args == 2) {
        if (dst->cols != src->cols)
            return c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "source and destination column count must match");
        // dst carries a copy of src's column list, every record counted once more.
        ColumnMetainfo* mi = dfNewMetainfo(ws, dst->cols);
        if (!mi) return c.failf(ERR_NOMEM, "could not create new metainfo");
        for (int64_t j = 0; j < dst->cols; ++j) {
            // Source columns beyond its metainfo, or a source whose metainfo is not found, give 0,
            // and dfRegisterOrNameColumn then provides for the column.
            mi->columnIds[j] = smi && j < smi->columnCount ? smi->columnIds[j] : 0;
            if (dfRegisterOrNameColumn(ws, mi, j)) {
                // Slots after j hold no counted record yet, so the discard is told to cover the
                // first j + 1.
                dfDiscardMetainfo(ws, mi, j + 1);
                return c.failf(ERR_NOMEM, "could not create new metainfo");
            }
        }
        if (int32_t e = dfAttachMetainfo(ws, dst, mi)) return c.fail(nullptr, e);
        return finishWithX(c);
    }
    ValueCell* sref = c.arg(3);
    ValueCell* dref = c.args == 4 ? c.arg(4) : nullptr;
    int64_t ns = 0, nd = dst->cols;
    if (int32_t e = dfReferenceCount(sref, &ns)) return c.fail(sref, e);
    if (ns > dst->cols)
        return c.failf(ERR_INVALID_ARG, "indices vector must have fewer elements than number of symbol columns");
    std::vector<int64_t> scols, dcols;
    if (int32_t e = dfColumnIndexList(ws, src, sref, ns, &scols)) return c.fail(sref, e);
    if (dref) {
        if (int32_t e = dfReferenceCount(dref, &nd)) return c.fail(dref, e);
        if (nd > dst->cols)
            return c.failf(ERR_INVALID_ARG, "indices vector must have fewer elements than number of symbol columns");
        if (int32_t e = dfColumnIndexList(ws, dst, dref, nd, &dcols)) return c.fail(dref, e);
    } else {
        for (int64_t j = 0; j < dst->cols; ++j) dcols.push_back(j);
    }
    // A single source column is spread over every destination column: source {2} with destination
    // {1, 3, 4} gives all three the metadata of column 2. Otherwise the two lists must pair up one
    // to one.
    if (ns > 1 && ns != int64_t(dcols.size()))
        return c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "must conform with symbol column count.");
    // Destination columns not listed keep their own metadata; the listed ones start at 0 and are
    // filled from the source below.
    ColumnMetainfo* mi = copyForSetting(ws, dst, dcols);
    if (!mi) return c.failf(ERR_NOMEM, "could not create new metainfo");
    for (size_t q = 0; q < dcols.size(); ++q) {
        const int64_t j = dcols[q];
        const int64_t s = scols[ns == 1 ? 0 : q];
        mi->columnIds[j] = smi && s < smi->columnCount ? smi->columnIds[s] : 0;
        if (dfRegisterOrNameColumn(ws, mi, j)) {
            for (size_t r = q + 1; r < dcols.size(); ++r) mi->columnIds[dcols[r]] = 0;
            dfFreeMetainfo(ws, mi);
            return c.failf(ERR_NOMEM, "could not create new metainfo");
        }
    }
    if (int32_t e = dfAttachMetainfo(ws, dst, mi)) return c.fail(nullptr, e);
    return finishWithX(c);
}

// Merges codes that have the same text in text columns. Explicitly listed columns must all be
// text; without a list, columns of other kinds are skipped silently.
int32_t intr_normalizecollabels(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                                CallFrame* frame, int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_NORMALIZECOLLABELS, 1, 2, true, &exit)) return exit;
    ValueCell* x = c.arg(1);
    if (int32_t e = dfCheckDataframe(x)) return c.fail(x, e);
    ColumnMetainfo* from = dfCellMetainfo(ws, x);
    if (!from) return c.fail(x, ERR_ARGUMENT_MUST_DATAFRAME);
    std::vector<int64_t> cols;
    if (c.args == 2) {
        ValueCell* ref = c.arg(2);
        int64_t n = 0;
        if (int32_t e = dfReferenceCount(ref, &n)) return c.fail(ref, e);
        if (int32_t e = dfColumnIndexList(ws, x, ref, n, &cols)) return c.fail(ref, e);
        for (int64_t j : cols) {
            ColumnMetadata* r = dfSlotRecord(ws, from, j);
            if (!r)
                return c.failf(ERR_DATAFRAME_COLUMN_INCORRECT_TYPE, "Column does not contain metadata: %lld",
                               static_cast<long long>(j + 1));
            if (!dfIsTextKind(r->kind))
                return c.failf(ERR_DATAFRAME_COLUMN_INCORRECT_TYPE,
                               "Explicit column reference must be a string or category column: %s", r->name ? r->name : "");
        }
        // A column listed twice would be normalised and registered twice in the same slot, leaving
        // one count too many. Columns {3, 1, 3} are reduced to 0 and 2.
        std::sort(cols.begin(), cols.end());
        cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    } else {
        for (int64_t j = 0; j < x->cols; ++j) {
            ColumnMetadata* r = dfSlotRecord(ws, from, j);
            if (r && dfIsTextKind(r->kind)) cols.push_back(j);
        }
    }
    double* d;
    ColumnMetainfo* mi;
    if (!beginConversion(c, x, cols, false, &d, &mi, &exit)) return exit;
    int32_t e = 0;
    for (int64_t j : cols) {
        ColumnMetadata* old = dfSlotRecord(ws, from, j);
        IntStrHash* norm = nullptr;
        if ((e = normalizeColumn(d, x->rows, x->cols, j, dfRecordLabels(old), &norm))) break;
        // Nothing changed, so the column shares its old record and is counted as one more holder.
        if (!norm) {
            mi->columnIds[j] = old->id;
            dfRegisterColumnMeta(ws, mi, j);
            continue;
        }
        // The codes changed, so the column needs a record and labels of its own. Other values
        // sharing the old record still hold the old codes and go on reading them by the old
        // labels.
        ColumnMetadata* r = renamedRecord(ws, mi, j, old);
        if (!r) {
            // norm belongs to this function until dfAttachLabelSet receives it, so it has to be
            // freed when no record can be made.
            tbbIntStrHashFree(norm);
            e = ERR_NOMEM;
            break;
        }
        r->kind = old->kind;
        if ((e = dfAttachLabelSet(ws, r, norm))) break;
    }
    if (e) {
        free(d);
        dfFreeMetainfo(ws, mi);
        return c.fail(nullptr, e);
    }
    takeConverted(ws, x, d, mi);
    return finishWithX(c);
}
