// asmatrix, hasmetadata and the column queries getcolnames, __getcoltypes, getcollabels,
// getcollabelvalues and getcoldateformats; the column-name operator of indexing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/dataframes/dfhandlers.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "hashpool/hashtables.h"
#include "core/fieldtext.h"

namespace {

// The requested columns of a query (all when the argument is absent): 0 or the call's exit in *exit.
bool queryColumns(const DfCall& c, ValueCell* df, ValueCell* ref, std::vector<int64_t>* cols, int32_t* exit) {
    if (!ref) {
        for (int64_t j = 0; j < df->cols; ++j) cols->push_back(j);
        return true;
    }
    int64_t n = 0;
    if (int32_t e = dfReferenceCount(ref, &n)) return *exit = c.fail(ref, e), false;
    if (n > df->cols) {
        *exit = c.failf(ERR_INVALID_ARG, "indices vector must have fewer elements than number of symbol columns");
        return false;
    }
    if (int32_t e = dfColumnIndexList(c.ws, df, ref, n, cols)) return *exit = c.fail(ref, e), false;
    return true;
}

// One string-array column of the texts.
int32_t textColumn(const DfCall& c, const std::vector<const char*>& texts, ValueCell* out) {
    KStrList list{};
    if (kstrlistInit(&list, texts.size())) return ERR_NOMEM;
    for (const char* t : texts)
        if (kstrlistAppend(&list, t ? t : "")) {
            kstrlistFree(&list);
            return ERR_NOMEM;
        }
    *out = ValueCell{};
    if (kstrlistToColumn(&list, out)) {
        kstrlistFree(&list);
        return ERR_NOMEM;
    }
    (void)c;
    return 0;
}

} // namespace

int32_t op_dfcolumnname(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)st;
    if (int32_t e = dfColumnNameToIndex(ws, stack, frame, top, &stack[top])) return StackWhackError(ws, stack, freed, top, e);
    return top;
}

int32_t intr_asmatrix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_ASMATRIX, 1, 1, false, &exit)) return exit;
    ValueCell* x = c.arg(1);
    if (valType(x) == VT_MAT) dfDetachMetainfo(ws, x);
    return top;
}

int32_t intr_hasmetadata(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_HASMETADATA, 1, 1, false, &exit)) return exit;
    ValueCell* x = c.arg(1);
    const double yes = valIsDataframe(x) ? 1.0 : 0.0;
    ValueCell r{};
    valSetScalar(&r, yes);
    valRelease(ws, x);
    return c.finish(&r);
}

int32_t intr_getcolnames(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_GETCOLNAMES, 1, 2, true, &exit)) return exit;
    ValueCell* df = c.arg(1);
    if (int32_t e = dfCheckDataframe(df)) return c.fail(df, e);
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi)
        return c.failf(ERR_INVALID_ARG, "in 'getcolnames': internal error. symbol marked as having metadata but none found");
    std::vector<int64_t> cols;
    if (c.args == 2) {
        ValueCell* ref = c.arg(2);
        if (valType(ref) != VT_SCALAR && valType(ref) != VT_MAT) return c.fail(ref, ERR_TYPE_MISMATCH);
        int64_t n = 0;
        if (int32_t e = dfReferenceCount(ref, &n)) return c.fail(ref, e);
        if (n > df->cols) return c.failf(ERR_ARGUMENTS_NOT_CONFORMABLE, "must conform with symbol column count.");
        for (int64_t i = 0; i < n; ++i) {
            const double v = valType(ref) == VT_SCALAR ? ref->value : static_cast<const double*>(ref->data)[i];
            if (!(v >= 1 && v < double(df->cols) + 1))
                return c.failf(ERR_INDEX_RANGE, "must conform with symbol column count.");
            cols.push_back(int64_t(v) - 1);
        }
    } else {
        for (int64_t j = 0; j < df->cols; ++j) cols.push_back(j);
    }
    std::vector<const char*> names;
    for (int64_t j : cols) {
        ColumnMetadata* r = dfSlotRecord(ws, mi, j);
        if (!r)
            return c.failf(ERR_ARGUMENT_MUST_DATAFRAME, "column '%lld' does not contain metadata",
                           static_cast<long long>(j + 1));
        names.push_back(r->name);
    }
    ValueCell out;
    if (int32_t e = textColumn(c, names, &out)) return c.fail(nullptr, e);
    valRelease(ws, df);
    return c.finish(&out);
}

int32_t intr___getcoltypes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_GETCOLTYPES_PRIV, 1, 2, true, &exit)) return exit;
    ValueCell* df = c.arg(1);
    if (int32_t e = dfCheckDataframe(df)) return c.fail(df, e);
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi)
        return c.failf(ERR_INVALID_ARG, "in 'getcoltypes': internal error. symbol marked as having metadata but none found");
    std::vector<int64_t> cols;
    if (!queryColumns(c, df, c.args == 2 ? c.arg(2) : nullptr, &cols, &exit)) return exit;
    auto* d = static_cast<double*>(valBlockAlloc(8 * (cols.empty() ? 1 : cols.size())));
    if (!d) return c.fail(nullptr, ERR_NOMEM);
    for (size_t q = 0; q < cols.size(); ++q) {
        ColumnMetadata* r = dfSlotRecord(ws, mi, cols[q]);
        d[q] = r ? double(r->kind) : double(DF_KIND_NUMBER);
    }
    ValueCell out{};
    valSetMatrix(&out, d, int64_t(cols.size()), 1);
    valRelease(ws, df);
    return c.finish(&out);
}

int32_t intr_getcollabels(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                          int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_GETCOLLABELS, 2, 2, false, &exit)) return exit;
    ValueCell* df = c.arg(1);
    ValueCell* ref = c.arg(2);
    if (int32_t e = dfCheckDataframe(df)) return c.fail(df, e);
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi) return c.failf(ERR_INVALID_ARG, "internal error. symbol marked as having metadata but none found.");
    int64_t n = 0;
    if (int32_t e = dfReferenceCount(ref, &n)) return c.fail(ref, e);
    const int64_t col = dfColumnIndexFromArg(ws, df, ref, 0);
    if (col < 0) return c.fail(ref, int32_t(-col));
    ColumnMetadata* r = dfSlotRecord(ws, mi, col);
    if (!r) return c.fail(ref, ERR_INDEX_RANGE);
    IntStrHash* map = dfRecordLabels(r);
    if (!map) return c.failf(ERR_DATAFRAME_COLUMN_INCORRECT_TYPE, "type must be string or category.");
    int32_t* codes;
    const char** texts;
    int64_t k;
    if (int32_t e = tbbIntStrHashPairs(map, &codes, &texts, &k)) return c.fail(nullptr, e);
    ValueCell labels{}, values{};
    std::vector<const char*> t(texts, texts + k);
    auto* d = static_cast<double*>(valBlockAlloc(8 * (k ? size_t(k) : 1)));
    int32_t e = d ? textColumn(c, t, &labels) : ERR_NOMEM;
    if (d)
        for (int64_t q = 0; q < k; ++q) d[q] = double(codes[q]);
    free(codes);
    free(texts);
    if (e) {
        free(d);
        return c.fail(nullptr, e);
    }
    valSetMatrix(&values, d, k, 1);
    valRelease(ws, df);
    valRelease(ws, ref);
    c.arg(1)[0] = labels;
    c.arg(2)[0] = values;
    return top;
}

int32_t intr_getcollabelvalues(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                               CallFrame* frame, int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_GETCOLLABELVALUES, 1, 2, true, &exit)) return exit;
    ValueCell* df = c.arg(1);
    if (int32_t e = dfCheckDataframe(df)) return c.fail(df, e);
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi) return c.failf(ERR_INVALID_ARG, "internal error. symbol marked as having metadata but none found.");
    std::vector<int64_t> cols;
    if (!queryColumns(c, df, c.args == 2 ? c.arg(2) : nullptr, &cols, &exit)) return exit;
    std::vector<IntStrHash*> maps;
    for (int64_t j : cols) {
        IntStrHash* map = dfRecordLabels(dfSlotRecord(ws, mi, j));
        if (!map) return c.failf(ERR_DATAFRAME_COLUMN_INCORRECT_TYPE, "type must be string or category.");
        maps.push_back(map);
    }
    KStrList list{};
    const int64_t rows = df->rows, k = int64_t(cols.size());
    if (kstrlistInit(&list, uint64_t(rows * k))) return c.fail(nullptr, ERR_NOMEM);
    const double* d = static_cast<const double*>(df->data);
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t q = 0; q < k; ++q) {
            const double v = d[i * df->cols + cols[q]];
            char buf[64];
            double num;
            const char* t = specialValueText(ws, v, &num, buf, sizeof buf, 0, "%*s")
                                ? buf
                                : dfLabelText(maps[size_t(q)], v, buf, sizeof buf);
            if (kstrlistAppend(&list, t ? t : "")) {
                kstrlistFree(&list);
                return c.fail(nullptr, ERR_NOMEM);
            }
        }
    ValueCell out{};
    if (kstrlistToValue(&list, &out, rows)) {
        kstrlistFree(&list);
        return c.fail(nullptr, ERR_NOMEM);
    }
    valRelease(ws, df);
    return c.finish(&out);
}

int32_t intr_getcoldateformats(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                               CallFrame* frame, int32_t top) {
    DfCall c;
    int32_t exit;
    if (!dfBeginCall(&c, ws, st, stack, freed, frame, top, OPC_GETCOLDATEFORMATS, 1, 2, true, &exit)) return exit;
    ValueCell* df = c.arg(1);
    if (int32_t e = dfCheckDataframe(df)) return c.fail(df, e);
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi)
        return c.failf(ERR_INVALID_ARG, "in '%s': internal error. symbol marked as having metadata but none found",
                       c.name());
    std::vector<int64_t> cols;
    if (!queryColumns(c, df, c.args == 2 ? c.arg(2) : nullptr, &cols, &exit)) return exit;
    std::vector<const char*> formats;
    for (int64_t j : cols) {
        ColumnMetadata* r = dfSlotRecord(ws, mi, j);
        if (!r)
            return c.failf(ERR_INVALID_ARG, "in 'getcoldateformats': column '%lld' does not contain metadata",
                           static_cast<long long>(j + 1));
        formats.push_back(r->kind == DF_KIND_DATE ? r->format : nullptr);
    }
    ValueCell out;
    if (int32_t e = textColumn(c, formats, &out)) return c.fail(nullptr, e);
    valRelease(ws, df);
    return c.finish(&out);
}
