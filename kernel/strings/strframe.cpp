// Dataframe cells as texts for the string built-ins. Not the rewriting of a dataframe's labels.
#include "strings/strframe.h"

#include <cmath>
#include <cstring>

#include "core/fieldtext.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dftext.h"
#include "strings/strhandlers.h"
#include "strings/strtext.h"

namespace {

bool readsAsText(uint32_t kind) { return dfIsTextKind(kind) || kind == DF_KIND_DATE; }

} // namespace

// *column is set before each test, so on failure it names the column that failed; a dataframe
// without columns leaves it unwritten and counts as Text.
StrFrameColumns strFrameCheckColumns(Workspace* ws, const ValueCell* df, int64_t* column) {
    for (int64_t j = 0; j < df->cols; ++j) {
        const ColumnMetadata* r = dfCellRecord(ws, df, j);
        *column = j;
        if (!r) return StrFrameColumns::NoRecord;
        if (!readsAsText(r->kind)) return StrFrameColumns::NotText;
    }
    return StrFrameColumns::Text;
}

// t may point into buf, so buf has to live as long as t is used.
bool strFrameText(Workspace* ws, ValueCell* df, uint64_t k, StrText* t, char* buf) {
    const char* s = dfElementText(ws, df, k, 0, buf, STR_FRAME_TEXT);
    t->p = s ? s : "";
    t->n = s ? std::strlen(s) : 0;
    return s != nullptr;
}

double strFrameLength(Workspace* ws, ValueCell* df, uint64_t k) {
    const double x = static_cast<const double*>(df->data)[k];
    char buf[STR_FRAME_TEXT];
    double number;
    // Special values come first, before the column's record is looked up, so they have a length
    // even in a column without one. After that k % cols picks the column: k = 5 with 3 columns is
    // column 2.
    if (specialValueText(ws, x, &number, buf, sizeof buf, 0, "%*s")) return double(std::strlen(buf));
    const ColumnMetadata* r = dfCellRecord(ws, df, int64_t(k % uint64_t(df->cols)));
    if (!r) return 0;
    if (!readsAsText(r->kind)) return double(strnlenBounded(&x, CHAR_ELEMENT_BYTES));
    StrText t;
    strFrameText(ws, df, k, &t, buf);
    return double(t.n);
}
