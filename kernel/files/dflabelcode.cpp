// The code a label text has in a dataframe's shared label table, for built-ins that compare
// dataframe elements with a string. Not the label tables' upkeep (dfrecords.cpp).
#include <cstdint>

#include "core/valuecell.h"
#include "files/dfrecords.h"
#include "files/dfservices.h"
#include "hashpool/hashtables.h"
#include "state/colmetainfo.h"

int32_t dfStringToColumnCode(Workspace* ws, const ValueCell* df, const char* text, double* out) {
    if (!text || valType(df) != VT_MAT || !(df->flags & VF_METADATA)) return 1;
    ColumnMetainfo* mi = dfCellMetainfo(ws, df);
    if (!mi || mi->columnCount < 1) return 1;
    const ColumnMetadata* first = dfSlotRecord(ws, mi, 0);
    if (!first || !dfIsTextKind(first->kind)) return 1;
    const IntStrHash* labels = dfRecordLabels(first);
    for (int64_t i = 1; i < mi->columnCount; ++i) {
        const ColumnMetadata* r = dfSlotRecord(ws, mi, i);
        if (!r || r->kind != first->kind) return 1;
        const IntStrHash* other = dfRecordLabels(r);
        if (other != labels && !(other && labels && tbbIntStrHashEqual(other, labels))) return 1;
    }
    const int32_t code = tbbIntStrHashKeyFromValue(labels, text);
    *out = code == HASHPOOL_ABSENT ? double(INT32_MIN) : double(code); // an absent label matches no code
    return 0;
}
