// The dataframe side of indexed assignment: texts into text columns become codes, partial
// assignments keep kinds and labels, whole columns take the source's records under their own names.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "hashpool/hashtables.h"

// 0 when every assigned column pair keeps its kind and labels; 731 for a column outside a
// metainfo; else 1.
int32_t dfCheckPartialAssign(Workspace* ws, const ValueCell* dst, const ValueCell* src, const int64_t* cols, int64_t n) {
    ColumnMetainfo* dmi = dfCellMetainfo(ws, dst);
    ColumnMetainfo* smi = dfCellMetainfo(ws, src);
    // Without metainfo on both sides there are no kinds or labels to compare.
    if (!dmi || !smi) return 0;
    for (int64_t k = 0; k < n; ++k) {
        // A one-column source serves every target column; otherwise the k-th source column goes
        // with cols[k].
        const int64_t s = smi->columnCount == 1 ? 0 : k;
        if (cols[k] >= dmi->columnCount || s >= smi->columnCount) return ERR_ARGUMENT_MUST_DATAFRAME;
        // The same id means the same record, so kind and labels agree without a look.
        if (dmi->columnIds[cols[k]] == smi->columnIds[s]) continue;
        const ColumnMetadata* a = dfSlotRecord(ws, dmi, cols[k]);
        const ColumnMetadata* b = dfSlotRecord(ws, smi, s);
        // A column without a record counts as a number column.
        const uint32_t ka = a ? a->kind : DF_KIND_NUMBER, kb = b ? b->kind : DF_KIND_NUMBER;
        if (ka != kb) return 1;
        // Equal kinds are not enough for text: code 0 could stand for "no" on one side and "yes"
        // on the other.
        if (dfIsTextKind(ka) && !tbbIntStrHashEqual(dfRecordLabels(a), dfRecordLabels(b))) return 1;
    }
    return 0;
}

// Merges the records of whole assigned columns into a new metainfo the stored place takes.
int32_t dfMergeAssignedColumns(Workspace* ws, ValueCell* dst, const ValueCell* src, const int64_t* cols, int64_t n) {
    ColumnMetainfo* dmi = dfCellMetainfo(ws, dst);
    ColumnMetainfo* smi = dfCellMetainfo(ws, src);
    if (!dmi || !smi) return 0;
    // The work is done on a copy, and the stored metainfo is replaced only after every column has
    // succeeded.
    ColumnMetainfo* mi = dfCopyMetainfo(ws, dst);
    if (!mi) return ERR_NOMEM;
    // Marks the slots that were given a record of their own; the rest hold ids copied from dst and
    // not registered for mi until the end.
    std::vector<bool> changed(size_t(mi->columnCount), false);
    int32_t e = 0;
    for (int64_t k = 0; k < n && !e; ++k) {
        const int64_t d = cols[k], s = smi->columnCount == 1 ? 0 : k;
        if (d >= mi->columnCount || s >= smi->columnCount) continue;
        if (mi->columnIds[d] == smi->columnIds[s]) continue;
        ColumnMetadata* a = dfSlotRecord(ws, dmi, d);
        ColumnMetadata* b = dfSlotRecord(ws, smi, s);
        // A source slot with id 0 is accepted as having no record, but a nonzero id must resolve.
        // The target needs a name because the column keeps it.
        if ((smi->columnIds[s] && !b) || !a || !a->name) {
            reportErrorf(ws, "column '%lld' does not contain metadata", static_cast<long long>(s + 1));
            e = ERR_INVALID_ARG;
            break;
        }
        changed[size_t(d)] = true;
        // With equal names the source's record can be shared by its id. Otherwise a new record
        // under the target's name takes over the source's kind and labels.
        if (b && b->name && strcmp(a->name, b->name) == 0) {
            mi->columnIds[d] = b->id;
            dfRegisterColumnMeta(ws, mi, d);
            continue;
        }
        ColumnMetadata* r = dfNewColumnMeta(ws);
        if (!r || dfNameColumn(ws, mi, d, r, a->name)) {
            if (r) dfDropColumnMeta(ws, r);
            // The slot's new record is gone, so the cleanup must treat the slot as unchanged.
            changed[size_t(d)] = false;
            e = ERR_NOMEM;
            break;
        }
        mi->columnIds[d] = r->id;
        if (b) {
            r->kind = b->kind;
            dfShareColumnLabels(ws, r, b);
        }
    }
    if (e) {
        // The unchanged ids were never registered for mi; clearing them keeps dfFreeMetainfo from
        // giving up records it does not hold.
        for (int64_t j = 0; j < mi->columnCount; ++j)
            if (!changed[size_t(j)]) mi->columnIds[j] = 0;
        dfFreeMetainfo(ws, mi);
        return e;
    }
    for (int64_t j = 0; j < mi->columnCount; ++j)
        if (!changed[size_t(j)]) dfRegisterColumnMeta(ws, mi, j);
    return dfReplaceStoredMetainfo(ws, dst, mi);
}

int32_t dfAssignIntoFrame(Workspace* ws, ValueCell* place, ValueCell* value, int32_t allRows, const int64_t* cols,
                          int64_t n) {
    if (n < 1) return 0;
    if (valType(value) == VT_STRING || valType(value) == VT_STRARRAY) {
        const ColumnMetadata* r = dfCellRecord(ws, place, cols[0]);
        if (!r || r->kind == DF_KIND_NUMBER) return 0; // a number column takes the character element
        return dfStringsToCodes(ws, place, cols[0], value, 1);
    }
    if (!allRows) {
        const int32_t e = dfCheckPartialAssign(ws, place, value, cols, n);
        // 1 is only the check's internal answer for a mismatch and becomes a real error number
        // here; other results pass through.
        if (e == 1) return ERR_DATAFRAME_PARTIAL_ASSIGNMENTS_REQUIRE;
        return e;
    }
    return dfMergeAssignedColumns(ws, place, value, cols, n);
}
