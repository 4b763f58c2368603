// A string translated by a dataframe's column metadata: the code of a label in the shared label
// table, or the date value it denotes. Not the label tables' upkeep (dfrecords.cpp).
#include <cstdint>

#include "values/valuecell.h"
#include "dates/dtparsecell.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"
#include "values/colmetainfo.h"

int32_t dfStringToColumnCode(Workspace* ws, ValueCell* v, const ValueCell* x) {
    ColumnMetainfo* mi = valType(x) == VT_MAT && (x->flags & VF_METADATA) ? dfCellMetainfo(ws, x) : nullptr;
    if (!mi || mi->columnCount < 1) return ERR_ARGUMENT_MUST_DATAFRAME;
    const ColumnMetadata* first = dfSlotRecord(ws, mi, 0);
    if (!first) return ERR_ARGUMENT_MUST_DATAFRAME;
    const IntStrHash* labels = dfRecordLabels(first);
    for (int64_t i = 1; i < mi->columnCount; ++i) {
        const ColumnMetadata* r = dfSlotRecord(ws, mi, i);
        if (!r || r->kind != first->kind) return 1;
        if (dfIsTextKind(r->kind)) {
            const IntStrHash* other = dfRecordLabels(r);
            if (other != labels && !(other && labels && tbbIntStrHashEqual(other, labels))) return ERR_TYPE_MISMATCH;
        }
    }
    if (dfIsTextKind(first->kind)) {
        int32_t err = 0;
        const char* text = valToCStr(ws, v, &err);
        double value = missingValue(); // a text that cannot be read
        if (!err && text) {
            const int32_t code = tbbIntStrHashKeyFromValue(labels, text);
            value = double(code); // HASHPOOL_ABSENT (INT32_MIN) matches no code
        }
        valReleaseAny(ws, v);
        valSetScalar(v, value);
        return 0;
    }
    if (first->kind != DF_KIND_DATE) return ERR_DATAFRAME_COLUMN_INCORRECT_TYPE;
    int32_t err = 0;
    const char* text = valToCStr(ws, v, &err);
    if (err || !text) {
        valReleaseAny(ws, v);
        valSetMissing(v);
        return 0;
    }
    ValueCell date{}; // parsed from a copy, so v stays a string when the text is not a date
    if (!valSetStringDup(&date, text)) return ERR_NOMEM;
    err = dtStringsToPosix(ws, &date, 0); // 735 when the text is not a date
    double value = 0;
    if (!err) {
        value = valAsDouble(&date, &err);
        if (err) err = ERR_DATE_FORMAT_UNRECOGNIZED_MUST;
    }
    valReleaseAny(ws, &date);
    if (err) return err;
    valReleaseAny(ws, v);
    valSetScalar(v, value);
    return 0;
}
