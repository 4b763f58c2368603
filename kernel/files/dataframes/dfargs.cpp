// Argument conventions of the dataframe built-ins and the conversion of plain values into dataframes.
#include "files/dataframes/dfargs.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <tbb/parallel_sort.h>

#include "core/opcodes.h"
#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/builtinargs.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "state/execstate.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"
#include "state/interrupts.h"
#include "state/workspace.h"

// Reads the arguments of a dataframe built-in, resolves column references and turns plain values
// into dataframes. dfBeginCall comes first, since finish relies on the marker flag it stores.
// Failures travel as positive error numbers, except from dfColumnIndexFromArg, which negates them
// to share its return value with 0-based columns. dfEnsureMetainfo builds the column records
// beside the value and changes the cell only in its last steps, so that an earlier failure has
// just the new records and data to undo.
int32_t DfCall::fail(const ValueCell* a, int32_t err) const { return builtinFailArg(*this, a, err); }

// The message is cut at 1023 characters. It is passed on through "%s", so a percent sign inside
// the formatted text is not read as a format again.
int32_t DfCall::failf(int32_t err, const char* fmt, ...) const {
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return vmIntrinsicErrorf(st, opcode, nullptr, args, stack, freed, top, err, "%s", text);
}

int32_t DfCall::failTrappable(int32_t err) const {
    if (!(st->trapFlags & TRAP_RETURN_CODES)) return fail(nullptr, err);
    ValueCell code{};
    valSetErrorCode(ws, &code, err);
    // finish neither releases the first argument nor keeps it, so it has to be given up here.
    valRelease(ws, arg(1));
    return finish(&code);
}

// The first argument is left alone because its storage may live on in *result; a caller that does
// not pass it on releases it beforehand. With the marker at stack[4] and the first argument at
// stack[5], the result lands in stack[4] and 4 is returned.
int32_t DfCall::finish(ValueCell* result) const {
    ValueCell* first = arg(1);
    ValueCell* dest = marker ? first - 1 : first;
    for (ValueCell* c = &stack[top]; c > first; --c) valRelease(ws, c);
    *dest = *result;
    return int32_t(dest - stack);
}

const char* DfCall::name() const {
    // Only the low 16 bits of the opcode count, read as signed: 0xFFFE looks up -2.
    const char* n = opcodeSpelling(int32_t(int16_t(opcode)));
    return n ? n : "";
}

bool dfBeginCall(DfCall* call, Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                 CallFrame* frame, int32_t top, int32_t opcode, int32_t least, int32_t most, bool withMarker,
                 int32_t* exit) {
    *call = DfCall{builtinCallOf(ws, st, stack, freed, frame, top, opcode, 0), withMarker};
    // Stays -1 when the frame holds too few cells, which the test against least then turns into
    // the missing-arguments exit.
    int32_t n = -1;
    if (withMarker) {
        // The marker takes a cell of its own: with least 2, three cells must lie above the frame's
        // top before the search starts.
        if (top - frame->top >= least + 1) n = valFindArgMarker(least, most, opcode, frame, stack, top);
    } else if (top - frame->top >= least) {
        // Without a marker the count is exactly least, and most plays no part.
        n = least;
    }
    if (n < least) {
        *exit = StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        return false;
    }
    call->args = n;
    // An argument still flagged as a reference is refused with the same error as an absent one, so
    // the built-in does not go on to read it as a value.
    for (int32_t k = 1; k <= n; ++k)
        if (call->arg(k)->flags & VF_REFERENCE) {
            *exit = StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
            return false;
        }
    return true;
}

// The order of the tests decides the error: an empty matrix without metadata is reported as not
// being a dataframe, not as empty.
int32_t dfCheckDataframe(const ValueCell* c) {
    if (valType(c) != VT_MAT || !(c->flags & VF_METADATA)) return ERR_ARGUMENT_MUST_DATAFRAME;
    if (valIsEmpty(c) || !c->data) return ERR_MATRIX_EMPTY;
    if (valIsComplex(c)) return ERR_INVALID_ARG;
    return 0;
}

int32_t dfReferenceCount(const ValueCell* ref, int64_t* n) {
    switch (valType(ref)) {
    case VT_STRING:
    case VT_SCALAR:
        *n = 1;
        return 0;
    case VT_MAT:
    case VT_STRARRAY:
        if (!ref->data) return ERR_TYPE_MISMATCH;
        // Only a row or a column will do: 1x4 and 4x1 both count 4, while 2x2 is refused.
        if (ref->rows != 1 && ref->cols != 1) return ERR_ARGUMENT_MUST_VECTOR;
        *n = ref->rows * ref->cols;
        return 0;
    default:
        return ERR_TYPE_MISMATCH;
    }
}

int64_t dfColumnIndexFromArg(Workspace* ws, const ValueCell* df, ValueCell* ref, int64_t i) {
    // Anything but a matrix counts as a single column, so only column 1 can be referenced in it.
    const int64_t cols = valType(df) == VT_MAT ? df->cols : 1;
    int64_t col;
    const uint32_t t = valType(ref);
    if (t == VT_SCALAR || t == VT_MAT) {
        double v;
        // A scalar reference ignores i; a matrix is bounds-checked against its own element count.
        if (t == VT_SCALAR) v = ref->value;
        else if (!ref->data || i >= ref->rows * ref->cols) return -ERR_INDEX_RANGE;
        else v = static_cast<const double*>(ref->data)[i];
        if (std::isnan(v) || std::isinf(v)) return -ERR_INVALID_INPUT_NAN_INF;
        const double tv = std::trunc(v);
        // Turns the 1-based number into a 0-based column, dropping the fraction: 2.9 gives column
        // 1, and 0.5 gives -1, which the range check refuses. Magnitudes beyond 9e18 are pinned
        // near the ends of int64 and fail the same check.
        col = tv > 9e18 ? INT64_MAX : tv < -9e18 ? INT64_MIN + 1 : int64_t(tv) - 1;
        if (col < 0 || col >= cols) {
            reportErrorf(ws, "column '%lld' is invalid", static_cast<long long>(tv));
            return -ERR_INDEX_RANGE;
        }
        return col;
    }
    if (t != VT_STRING && t != VT_STRARRAY) return -ERR_TYPE_MISMATCH;
    const char* text = ref->data ? valStringElement(ref, uint64_t(i)) : "";
    if (!text) text = "";
    // A dataframe is searched by its own column names; a plain matrix has none and accepts the
    // generic form only.
    if (valIsDataframe(df)) {
        col = dfNameLookup(ws, dfCellMetainfo(ws, df), text);
    } else {
        int number = 0;
        char extra;
        if (std::sscanf(text, "X%d%c", &number, &extra) < 1) {
            reportErrorf(ws, "column '%s' is invalid. Generic column names must be in the form [\"X1\", ..., \"X#\"].",
                         text);
            return -ERR_INVALID_ARG;
        }
        // "X3" means column 2 here; "X0" becomes -1 and is refused below.
        col = int64_t(number) - 1;
    }
    if (col < 0 || col >= cols) {
        reportErrorf(ws, "column '%s' is invalid", text);
        return -ERR_INDEX_RANGE;
    }
    return col;
}

// Keeps the order and the duplicates of ref. On failure *out holds the columns resolved before the
// offending element.
int32_t dfColumnIndexList(Workspace* ws, const ValueCell* df, ValueCell* ref, int64_t n, std::vector<int64_t>* out) {
    try {
        out->clear();
        out->reserve(size_t(n));
        for (int64_t i = 0; i < n; ++i) {
            const int64_t c = dfColumnIndexFromArg(ws, df, ref, i);
            if (c < 0) return int32_t(-c);
            out->push_back(c);
        }
    } catch (...) {
        return ERR_NOMEM;
    }
    return 0;
}

namespace {

// The header of column i through the getter, or null for a generic name.
int32_t headerOf(Workspace* ws, ValueCell* headers, int64_t count, DfHeaderGetter getter, int64_t i,
                 const char** text) {
    *text = nullptr;
    // Columns beyond the header list are not an error: with two headers for three columns, the
    // third gets a generic name.
    if (!getter || i >= count) return 0;
    return getter(ws, headers, count, i, text);
}

int32_t nameColumn(Workspace* ws, ColumnMetainfo* mi, int64_t i, const char* header) {
    if (header) return dfNewNamedColumnMeta(ws, mi, i, header) ? 0 : ERR_NOMEM;
    return dfSetGenericColumnName(ws, mi, i);
}

// A stop request met in the loops of stringArrayToCodes.
struct StopAsked {};

// Codes of a string array's columns: category records with sorted (or first-seen) labels.
int32_t stringArrayToCodes(Workspace* ws, ValueCell* c, int32_t sorted, ValueCell* headers, int64_t count,
                           DfHeaderGetter getter) {
    const int64_t rows = c->rows, cols = c->cols;
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    // Asks for at least 8 bytes, so that an array without elements does not ask for a block of
    // size zero.
    auto* d = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
    if (!d) return ERR_NOMEM;
    ColumnMetainfo* mi = dfNewMetainfo(ws, cols);
    if (!mi) {
        free(d);
        return ERR_NOMEM;
    }
    int32_t e = 0;
    for (int64_t j = 0; j < cols && !e; ++j) {
        const char* header = nullptr;
        if ((e = headerOf(ws, headers, count, getter, j, &header))) break;
        if ((e = nameColumn(ws, mi, j, header))) break;
        ColumnMetadata* r = dfSlotRecord(ws, mi, j);
        r->kind = DF_KIND_CATEGORY;
        try {
            // The distinct texts numbered as they first come (no copies) through a hash table of
            // their numbers; each row takes its text's number.
            std::vector<int32_t> row(static_cast<size_t>(rows), -1);
            // The views point into c's own texts, so c must not be released before the last use of
            // seen.
            std::vector<std::string_view> seen;
            std::vector<uint64_t> seenHash;
            // The size must stay a power of two, because size - 1 serves as the bit mask; -1 marks
            // a free slot.
            std::vector<int32_t> slot(64, -1);
            for (int64_t q = 0; q < rows; ++q) {
                if (engStopPollAt(q)) throw StopAsked{};
                const char* t = valStringElement(c, uint64_t(q * cols + j));
                // A null text keeps -1 in row and ends as a missing value, without a label of its
                // own.
                if (!t) continue;
                const std::string_view v(t);
                const uint64_t h = hashpoolHash64(v.data(), v.size(), 0);
                size_t mask = slot.size() - 1, at = size_t(h) & mask;
                // Linear probing, comparing hashes before texts. It ends because the table is kept
                // at most half full, so a free slot is always met.
                while (slot[at] >= 0 && (seenHash[size_t(slot[at])] != h || seen[size_t(slot[at])] != v))
                    at = (at + 1) & mask;
                if (slot[at] < 0) {
                    slot[at] = int32_t(seen.size());
                    seen.push_back(v);
                    seenHash.push_back(h);
                    // The 33rd distinct text makes 66 > 64 and doubles the table to 128 slots.
                    if (2 * seen.size() > slot.size()) { // at most half full: numbers placed again
                        slot.assign(2 * slot.size(), -1);
                        mask = slot.size() - 1;
                        for (size_t k = 0; k < seen.size(); ++k) {
                            // The texts in seen are distinct, so placing them again needs only the
                            // stored hashes and a free slot, no comparisons.
                            size_t b = size_t(seenHash[k]) & mask;
                            while (slot[b] >= 0) b = (b + 1) & mask;
                            slot[b] = int32_t(k);
                        }
                    }
                    // Taken from seen and not from slot[at], since growing the table may have
                    // moved the entry.
                    row[size_t(q)] = int32_t(seen.size() - 1);
                } else {
                    row[size_t(q)] = slot[at];
                }
            }
            // Last chance to stop before the sort, which does not poll.
            if (engStopPoll()) throw StopAsked{};
            // codes in the texts' byte order, or in the order they first come
            std::vector<int32_t> code(seen.size());
            for (size_t k = 0; k < code.size(); ++k) code[k] = int32_t(k);
            if (sorted) {
                std::vector<int32_t> order(code);
                tbb::parallel_sort(order.begin(), order.end(),
                                   [&](int32_t x, int32_t y) { return seen[size_t(x)] < seen[size_t(y)]; });
                // Inverts the sorted order into a code for each first-seen number. Texts arriving
                // as c, a, b sort to order {1, 2, 0}, which gives the codes {2, 0, 1}: c becomes
                // 2, a 0 and b 1.
                for (size_t k = 0; k < order.size(); ++k) code[size_t(order[k])] = int32_t(k);
            }
            IntStrHash* map = tbbIntStrHashCreateN(int64_t(seen.size()));
            if (!map) throw std::bad_alloc();
            // data() serves as a C string here because each view spans a whole null-terminated
            // text.
            for (size_t k = 0; k < seen.size(); ++k)
                if (tbbIntStrHashInsert(map, code[k], seen[k].data())) {
                    // Until dfAttachLabelSet takes the map nothing else owns it, so a failed
                    // insertion must free it before throwing.
                    tbbIntStrHashFree(map);
                    throw std::bad_alloc();
                }
            if ((e = dfAttachLabelSet(ws, r, map))) break;
            for (int64_t q = 0; q < rows; ++q) {
                if (engStopPollAt(q)) throw StopAsked{};
                const int32_t k = row[size_t(q)];
                d[q * cols + j] = k < 0 ? missingValue() : double(code[size_t(k)]);
            }
        } catch (const StopAsked&) {
            // Exceptions become error numbers here, so that a stop or a failed allocation still
            // reaches the cleanup after the loop.
            e = ERR_USER_INTERRUPT;
        } catch (...) {
            e = ERR_NOMEM;
        }
    }
    // c has not been changed yet; only the new block and metainfo are undone.
    if (e) {
        free(d);
        dfFreeMetainfo(ws, mi);
        return e;
    }
    valRelease(ws, c);
    *c = ValueCell{};
    valSetMatrix(c, d, rows, cols);
    c->flags |= VF_METADATA;
    // A matrix flagged VF_METADATA carries its metainfo id, as a double, in the value field.
    c->value = double(mi->id);
    return 0;
}

} // namespace

int32_t dfEnsureMetainfo(Workspace* ws, ValueCell* c, int32_t sorted, ValueCell* headers, int64_t count,
                         DfHeaderGetter getter) {
    switch (valType(c)) {
    case VT_SCALAR: {
        const char* header = nullptr;
        if (int32_t e = headerOf(ws, headers, count, getter, 0, &header)) return e;
        ColumnMetainfo* mi = dfNewMetainfo(ws, 1);
        if (!mi) return ERR_NOMEM;
        if (int32_t e = nameColumn(ws, mi, 0, header)) {
            dfFreeMetainfo(ws, mi);
            return e;
        }
        // The scalar's number sits in c->value, so it must move into matrix storage before the
        // metainfo id takes over that field.
        if (valScalarToMatrix(c)) {
            dfFreeMetainfo(ws, mi);
            return ERR_NOMEM;
        }
        c->flags |= VF_METADATA;
        c->value = double(mi->id);
        return 0;
    }
    case VT_MAT: {
        // Already a dataframe: its names stay and the given headers are ignored.
        if (c->flags & VF_METADATA) return 0;
        if (valIsEmpty(c) || !c->data) return ERR_MATRIX_EMPTY;
        ColumnMetainfo* mi = dfNewMetainfo(ws, c->cols);
        if (!mi) return ERR_NOMEM;
        for (int64_t j = 0; j < c->cols; ++j) {
            const char* header = nullptr;
            int32_t e = headerOf(ws, headers, count, getter, j, &header);
            if (!e) e = nameColumn(ws, mi, j, header);
            if (e) {
                dfFreeMetainfo(ws, mi);
                return e;
            }
        }
        return dfAttachMetainfo(ws, c, mi);
    }
    case VT_STRING: {
        const char* header = nullptr;
        if (int32_t e = headerOf(ws, headers, count, getter, 0, &header)) return e;
        const bool hasText = c->data != nullptr;
        ColumnMetainfo* mi = dfNewMetainfo(ws, 1);
        auto* d = static_cast<double*>(valBlockAlloc(8));
        // Both allocations are judged together; the error branch below copes with either one being
        // null.
        int32_t e = mi && d ? nameColumn(ws, mi, 0, header) : ERR_NOMEM;
        ColumnMetadata* r = e ? nullptr : dfSlotRecord(ws, mi, 0);
        // With text, the column becomes a category whose label 0 is that text, and the cell holds
        // 0. Without text no label set is made and the cell is a missing value.
        if (r && hasText) {
            r->kind = DF_KIND_CATEGORY;
            IntStrHash* map = tbbIntStrHashCreate();
            if (!map || tbbIntStrHashInsert(map, 0, static_cast<const char*>(c->data))) {
                tbbIntStrHashFree(map);
                e = ERR_NOMEM;
            } else {
                e = dfAttachLabelSet(ws, r, map);
            }
        }
        if (e) {
            free(d);
            if (mi) dfFreeMetainfo(ws, mi);
            return e;
        }
        d[0] = hasText ? 0.0 : missingValue();
        // The label was inserted from c->data above, so the string can be released only now.
        valRelease(ws, c);
        *c = ValueCell{};
        valSetMatrix(c, d, 1, 1);
        c->flags |= VF_METADATA;
        c->value = double(mi->id);
        return 0;
    }
    case VT_STRARRAY:
        if (!c->data) return ERR_MATRIX_EMPTY;
        return stringArrayToCodes(ws, c, sorted, headers, count, getter);
    default:
        return ERR_INVALID_ARG;
    }
}
