// Steps shared by the selecting, shifting and reshaping built-ins: new blocks on a cell and
// string-array picks. Not a built-in.
#include "matrix/select/selcommon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"

void selSetMatrix(Workspace* ws, ValueCell* c, double* data, int64_t rows, int64_t cols, bool complex,
                  bool keepMeta) {
    // Decided before the cell changes, since it depends on the cell's old type and flags.
    const bool meta = keepMeta && (c->flags & VF_METADATA) && valType(c) == VT_MAT;
    if (!meta) dfDetachMetainfo(ws, c);
    // The old block goes before the new one is set, so data must not be the block that the cell
    // already owns.
    if (valOwnsBlock(c) && valType(c) != VT_SCALAR) std::free(c->data);
    // On a cell with metadata, value holds the metainfo id. It is saved here and put back with the
    // flag once valSetMatrix has run.
    const double id = c->value;
    valSetMatrix(c, data, rows, cols);
    if (complex) {
        c->flags |= VF_COMPLEX;
        // The imaginary half follows the real one in the same block, so the size covers both.
        c->size *= 2;
    }
    if (meta) {
        c->flags |= VF_METADATA;
        c->value = id;
    }
}

int32_t selPickStrings(const ValueCell* src, const uint64_t* pick, int64_t rows, int64_t cols, ValueCell* out) {
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    const StrArrayEntry* e = valStrArrayEntries(src);
    const char* chars = valStrArrayChars(src);
    uint64_t total = 0;
    // An element picked twice is counted and copied twice. The pick values aren't checked here, so
    // the caller must keep them within src.
    for (uint64_t k = 0; k < n; k++) total += e[pick[k]].length;
    const uint64_t words = 2 * n + valWordsFor(total);
    // At least one word is requested, so an empty result still has a block and null means only
    // that memory ran out.
    auto* block = static_cast<char*>(std::calloc(size_t(words ? words : 1), 8));
    if (!block) return ERR_NOMEM;
    auto* table = reinterpret_cast<StrArrayEntry*>(block);
    char* dst = block + STRARRAY_ENTRY_BYTES * n;
    uint64_t at = 0;
    for (uint64_t k = 0; k < n; k++) {
        const StrArrayEntry& s = e[pick[k]];
        // Offsets count from the start of the character area, not of the block: lengths 3 and 5
        // give offsets 0 and 3.
        table[k].offset = at;
        table[k].length = s.length;
        std::memcpy(dst + at, chars + s.offset, size_t(s.length));
        at += s.length;
    }
    out->flags = VT_STRARRAY;
    out->rows = rows;
    out->cols = cols;
    out->size = words;
    out->data = block;
    return 0;
}

int32_t selKeepStrings(Workspace* ws, ValueCell* c, const uint64_t* pick, int64_t rows, int64_t cols) {
    ValueCell out{};
    // Built in a separate cell because the characters are copied from c. When this fails, c is
    // still whole.
    if (int32_t err = selPickStrings(c, pick, rows, cols, &out)) return err;
    valReleaseAny(ws, c);
    out.value = 0;
    *c = out;
    return 0;
}

uint64_t selElementCount(const ValueCell* c) {
    if (valType(c) == VT_SCALAR) return 1;
    // Stops a negative extent from turning into a huge unsigned count.
    if (c->rows <= 0 || c->cols <= 0) return 0;
    return uint64_t(c->rows) * uint64_t(c->cols);
}

double selRound(double x) { return std::trunc(std::round(x)); }

int32_t selSetMissingMatrix(Workspace* ws, ValueCell* c, bool keepMeta) {
    auto* d = static_cast<double*>(std::malloc(sizeof(double)));
    if (!d) return ERR_NOMEM;
    d[0] = missingValue();
    selSetMatrix(ws, c, d, 1, 1, false, keepMeta);
    return 0;
}

int32_t selSpreadColumnMeta(Workspace* ws, ValueCell* c, int64_t cols) {
    if (!valIsDataframe(c) || c->cols != 1 || cols <= 1) return 0;
    // Stays 0 for every new column when no usable metainfo is found.
    uint32_t record = 0;
    {
        DfRegistryGuard guard(ws);
        const ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value));
        // Only the record number leaves the guarded scope; the pointer mi is not used after the
        // guard ends.
        if (mi && mi->columnCount >= 1 && mi->columnIds) record = mi->columnIds[0];
    }
    ColumnMetainfo* spread = dfNewMetainfo(ws, cols);
    if (!spread) return ERR_NOMEM;
    for (int64_t k = 0; k < cols; k++) {
        spread->columnIds[k] = record;
        dfRegisterColumnMeta(ws, spread, k);
    }
    // The old metainfo is detached only once the new one is filled, so running out of memory above
    // leaves the cell unchanged. The cell still has one column afterwards; the caller sets the new
    // block with keepMeta true.
    dfDetachMetainfo(ws, c);
    c->flags |= VF_METADATA;
    c->value = double(spread->id);
    return 0;
}
