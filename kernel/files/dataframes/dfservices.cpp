// Column-metadata services of the operators over the workspace's registry: metainfos by id, element
// metadata and column names. Not the column records (dfrecords.cpp) nor the texts (dftext.cpp).
#include "files/dataframes/dfservices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "base/errortable.h"
#include "core/lrucache.h"
#include "core/messages.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "state/workspace.h"
#include "files/dataframes/colmetaregistry.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"

namespace {

// Element-cache keys: the metainfo id in the high word, the 1-based column in the low word; the
// top bit keeps them apart from the column-selection keys of indexing.
constexpr uint64_t DF_ELEMENT_KEY_MARK = uint64_t(1) << 63;

// Null both for a null workspace and for one without a registry, so callers test one result for
// the two cases.
ColumnMetaRegistry* registry(Workspace* ws) { return ws ? ws->columnMeta : nullptr; }


// The dataframe being indexed: the nearest indexed reference below the top; its cell, or null with err.
const ValueCell* indexedVariable(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top,
                                 int32_t* err) {
    // The scan starts one below top, where the name being resolved sits, and ends before the cell
    // at frame->top. Cells without VF_INDEXED, such as other index arguments, are passed over. The
    // first flagged reference decides the result, even when it cannot be resolved.
    for (int32_t k = top - 1; k > frame->top; --k) {
        const ValueCell* r = &stack[k];
        if (!(r->flags & VF_INDEXED)) continue;
        // In a reference cell rows is no row count but a location, and its unit depends on the
        // type: a byte offset into the symbol values for 6, a cell offset from argBase for 7, an
        // address for 21.
        const int64_t loc = r->rows;
        switch (valType(r)) {
        case 6:
            // The offset has to fall on a symbol boundary and inside the table: 3 *
            // SYM_VALUE_BYTES names symbol 3 and needs a symbolCount of at least 4. A break leaves
            // the switch and ends in ERR_INVALID_ARG below.
            if (loc < 0 || loc % SYM_VALUE_BYTES != 0 || loc / SYM_VALUE_BYTES >= ws->symbolCount) break;
            return &reinterpret_cast<SymbolValue*>(reinterpret_cast<char*>(ws->values) + loc)->cell;
        case 7:
            if (loc < 0 || int64_t(frame->argBase) + loc > ws->stackSize) break;
            return &stack[frame->argBase + loc];
        case 21:
            return reinterpret_cast<const ValueCell*>(loc);
        default:
            break;
        }
        *err = ERR_INVALID_ARG;
        // A reference was met but does not resolve. This error differs from the one for no
        // reference at all, and dfColumnNameToIndex uses the difference to decide whether it
        // reports a message.
        return nullptr;
    }
    *err = ERR_INVALID_NAME;
    return nullptr;
}

// The column number of a name in the dataframe; 0 when the name is not registered.
int64_t lookupColumn(Workspace* ws, const ValueCell* df, const char* name) {
    // The id of a dataframe's metainfo is kept as a double in the cell's value. The lookup counts
    // from 0, so index 2 becomes column 3 and a result of -1 becomes 0.
    ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(df->value));
    return mi ? dfNameLookup(ws, mi, name) + 1 : 0;
}

// Looks the name up and reports its own failures. *out is a column number from 1 when 0 is
// returned.
int32_t nameToNumber(Workspace* ws, const ValueCell* df, const char* name, int64_t* out) {
    // This test comes before the lookup because value holds a metainfo id just for dataframes;
    // elsewhere it would be read as a meaningless id.
    if (!valIsDataframe(df)) {
        reportErrorf(ws, "indexing error: attempting to access column '%s' - symbol isn't a dataframe.", name);
        return ERR_INVALID_ARG;
    }
    *out = lookupColumn(ws, df, name);
    if (*out < 1) {
        reportErrorf(ws, "indexing error: column '%s' not found.", name);
        return ERR_INVALID_NAME;
    }
    return 0;
}

} // namespace

// Without a registry nothing is locked and lock_ stays null, which the destructor tests. The mutex
// is recursive, so functions that lock for themselves, such as dfFindMetainfo, can be called while
// the guard is held.
DfRegistryGuard::DfRegistryGuard(Workspace* ws) : lock_(nullptr) {
    if (ColumnMetaRegistry* r = registry(ws)) {
        r->lock.lock();
        lock_ = &r->lock;
    }
}

DfRegistryGuard::~DfRegistryGuard() {
    if (lock_) static_cast<std::recursive_mutex*>(lock_)->unlock();
}

// The lock covers the lookup and not the use of the returned pointer. A caller that goes on
// reading the metainfo while other threads may free it holds a DfRegistryGuard around both.
ColumnMetainfo* dfFindMetainfo(Workspace* ws, uint32_t id) {
    ColumnMetaRegistry* r = registry(ws);
    if (!r) return nullptr;
    std::lock_guard<std::recursive_mutex> g(r->lock);
    auto it = r->metainfo.find(int64_t(id));
    return it == r->metainfo.end() ? nullptr : static_cast<ColumnMetainfo*>(it->second);
}

// The new metainfo is already in the table but counted by nobody. The caller either hands it to a
// value or releases it with dfFreeMetainfo.
ColumnMetainfo* dfNewMetainfo(Workspace* ws, int64_t n) {
    ColumnMetaRegistry* r = registry(ws);
    if (!r || n < 0) return nullptr;
    auto* mi = static_cast<ColumnMetainfo*>(calloc(1, sizeof(ColumnMetainfo)));
    if (!mi) return nullptr;
    // At least one element is requested, since calloc may answer a size of 0 with null, which
    // would read as out of memory.
    mi->columnIds = static_cast<uint32_t*>(calloc(size_t(n ? n : 1), sizeof(uint32_t)));
    if (!mi->columnIds) {
        free(mi);
        return nullptr;
    }
    mi->columnCount = n;
    std::lock_guard<std::recursive_mutex> g(r->lock);
    mi->id = uint32_t(r->nextMetainfoId++);
    // Inserting into the map can throw when memory runs out. Both blocks are then freed and the id
    // just drawn stays unused.
    try {
        r->metainfo[int64_t(mi->id)] = mi;
    } catch (...) {
        free(mi->columnIds);
        free(mi);
        return nullptr;
    }
    return mi;
}

// Takes the entry out of the table first, then gives back what the columns hold: their names in
// the index and one count of each record. Each nonzero slot is taken as counted, so callers must
// zero slots they have not registered.
void dfFreeMetainfo(Workspace* ws, ColumnMetainfo* mi) {
    if (!mi) return;
    bool listed = false;
    if (ColumnMetaRegistry* r = registry(ws)) {
        std::lock_guard<std::recursive_mutex> g(r->lock);
        listed = r->metainfo.erase(int64_t(mi->id)) > 0;
    }
    if (listed) {
        for (int64_t i = 0; i < mi->columnCount; ++i) {
            ColumnMetadata* rec = dfSlotRecord(ws, mi, i);
            if (!rec) continue;
            if (rec->name) {
                ColumnMetaRegistry* r = registry(ws);
                std::lock_guard<std::recursive_mutex> g(r->lock);
                // The index has one entry per name and metainfo, and the last column registered
                // under a name owns it. If columns 0 and 2 are both "a", the entry holds 2:
                // freeing column 0 leaves it, freeing column 2 removes it.
                auto it = r->names.find({std::string(rec->name), mi->id});
                if (it != r->names.end() && it->second == i) r->names.erase(it);
            }
            dfDropColumnMeta(ws, rec);
        }
    }
    free(mi->columnIds);
    free(mi);
}

// Frees the metainfos without dropping record counts or names. That suits dfRegistryClear, which
// frees the column records and empties the name index itself right after; elsewhere counts and
// names would be left behind.
void dfFreeAllMetainfo(Workspace* ws) {
    ColumnMetaRegistry* r = registry(ws);
    if (!r) return;
    std::lock_guard<std::recursive_mutex> g(r->lock);
    for (auto& [id, p] : r->metainfo) {
        auto* mi = static_cast<ColumnMetainfo*>(p);
        free(mi->columnIds);
        free(mi);
    }
    r->metainfo.clear();
}

void dfRegisterColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t k) {
    ColumnMetadata* rec = dfSlotRecord(ws, mi, k);
    if (!rec) return;
    if (rec->name) {
        // Under the duplicate-header policy a name that another column holds is not shared. The
        // slot gets a record of its own, or 0 when the copy fails, and the count below is skipped.
        if ((ws->policy & POLICY_CHECK_DF_HEADER_DUPES) && dfNameHeldElsewhere(ws, mi, rec->name, k)) {
            ColumnMetadata* copy = dfCopyColumnMeta(ws, mi, k, DF_COPY_NAME | DF_COPY_KIND | DF_COPY_LABELS);
            mi->columnIds[k] = copy ? copy->id : 0; // the copy's count is the slot's reference
            return;
        }
        ColumnMetaRegistry* r = registry(ws);
        std::lock_guard<std::recursive_mutex> g(r->lock);
        // The name is indexed before the record is counted. If the insertion throws, the slot is
        // zeroed and dfFreeMetainfo will not drop a count that was never taken.
        try {
            r->names[{std::string(rec->name), mi->id}] = k;
        } catch (...) {
            mi->columnIds[k] = 0; // out of memory: the slot reads as an unnamed number column
            return;
        }
    }
    // The registry lock is no longer held here, and a record can be shared by several metainfos,
    // so the count is raised atomically.
    std::atomic_ref<int32_t>(rec->refCount).fetch_add(1);
}

// Names the record in the slot, making one first when the slot is empty. A record already there is
// renamed in place, so callers that must not touch a shared record clear the slot beforehand. For
// k = 2 the name starts as "X3" and is then made unique.
int32_t dfSetGenericColumnName(Workspace* ws, ColumnMetainfo* mi, int64_t k) {
    if (!mi || k < 0 || k >= mi->columnCount) return ERR_NOMEM;
    ColumnMetadata* rec = dfSlotRecord(ws, mi, k);
    if (!rec) {
        rec = dfNewColumnMeta(ws);
        if (!rec) return ERR_NOMEM;
        mi->columnIds[k] = rec->id;
    }
    char generic[32];
    snprintf(generic, sizeof generic, "X%lld", static_cast<long long>(k + 1));
    char* name = dfUniqueColumnName(ws, mi, generic);
    if (!name) return ERR_NOMEM;
    const int32_t e = dfNameColumn(ws, mi, k, rec, name);
    free(name);
    return e;
}

// A metainfo with a positive count stays registered for its other holders; this cell merely loses
// its flag.
void dfReleaseMetainfo(Workspace* ws, ValueCell* c) {
    if (c->flags & VF_METADATA) {
        ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value));
        if (mi && mi->refCount <= 0) dfFreeMetainfo(ws, mi);
    }
    c->flags &= ~VF_METADATA;
}

// A 1x1 matrix with the metadata bit in place of the fetched value.
static int32_t elementAsDataframe(ValueCell* result, double v, uint32_t id) {
    // The cell's value field is needed for the metainfo id, so the number moves to a block of its
    // own. It is allocated before result is touched, which leaves result intact on ERR_NOMEM.
    auto* p = static_cast<double*>(malloc(sizeof(double)));
    if (!p) return ERR_NOMEM;
    *p = v;
    *result = ValueCell{};
    valSetMatrix(result, p, 1, 1);
    result->flags |= VF_METADATA;
    result->value = double(id);
    return 0;
}

// Turns the scalar already fetched into result into a 1x1 dataframe that keeps its column's
// metadata. An unflagged source leaves result a plain number.
int32_t dfVectorElementMeta(Workspace* ws, int64_t position, ValueCell* result, const ValueCell* source) {
    if (!(source->flags & VF_METADATA)) return 0;
    // Held to the end, so from cannot be freed by another thread while its column ids are read and
    // copied.
    DfRegistryGuard guard(ws);
    ColumnMetainfo* from = dfFindMetainfo(ws, uint32_t(source->value));
    if (!from) {
        reportErrorf(ws, "in vector indexing: internal error. symbol marked as having metadata but none found. "
                         "Please notify Tarnex.");
        return ERR_INVALID_ARG;
    }
    const double v = result->value;
    // A one-column source has exactly the metadata the element needs, so its metainfo id is
    // reused.
    if (source->cols == 1) return elementAsDataframe(result, v, from->id);
    ColumnMetainfo* mi = dfNewMetainfo(ws, 1);
    if (!mi) return ERR_NOMEM;
    // Elements lie row by row and position counts from 0: with 3 columns, position 7 is in column
    // 7 % 3 = 1, the second.
    const int64_t col = source->cols > 0 ? position % source->cols : 0;
    mi->columnIds[0] = col < from->columnCount ? from->columnIds[col] : 0;
    dfRegisterColumnMeta(ws, mi, 0);
    if (int32_t e = elementAsDataframe(result, v, mi->id)) {
        dfFreeMetainfo(ws, mi);
        return e;
    }
    return 0;
}

// The guard spans both the lookup and the reading of kind. Number and date columns give false, as
// do complex values.
bool dfElementKeepsMeta(Workspace* ws, const ValueCell* source, int64_t column) {
    if (!valIsDataframe(source) || valIsComplex(source)) return false;
    DfRegistryGuard guard(ws);
    const ColumnMetadata* r = dfCellRecord(ws, source, column);
    return r && dfIsTextKind(r->kind);
}

// Here column counts from 1, unlike in dfElementKeepsMeta. Repeated fetches from one column share
// a cached one-column metainfo instead of making a new one each time.
int32_t dfScalarElementMeta(Workspace* ws, ValueCell* result, const ValueCell* source, double value,
                            int64_t column) {
    const uint32_t srcId = uint32_t(source->value);
    if (source->rows * source->cols == 1) return elementAsDataframe(result, value, srcId);
    // Source id 5 and column 3 give 0x8000000500000003.
    const uint64_t key = DF_ELEMENT_KEY_MARK | (uint64_t(srcId) << 32) | uint64_t(uint32_t(column));
    ColumnMetaRegistry* reg = registry(ws);
    if (!reg) return elementAsDataframe(result, value, 0);
    std::lock_guard<std::recursive_mutex> g(reg->lock); // the cache's evictions free metainfos
    ColumnMetainfo* from = dfFindMetainfo(ws, srcId);
    if (!from) return elementAsDataframe(result, value, 0);
    const uint32_t want = column >= 1 && column - 1 < from->columnCount ? from->columnIds[column - 1] : 0;
    uint32_t id = 0;
    if (ws->lruCache) lruGet(ws, key, &id);
    const ColumnMetainfo* hit = id ? dfFindMetainfo(ws, id) : nullptr;
    // A cached id is not taken on trust: its metainfo may be gone, or the source's column may hold
    // another record by now. It is reused if it still has one column with the wanted record id;
    // otherwise a new one replaces it under the same key.
    if (!hit || hit->columnCount != 1 || hit->columnIds[0] != want) {
        ColumnMetainfo* mi = dfNewMetainfo(ws, 1);
        if (!mi) return ERR_NOMEM;
        mi->columnIds[0] = want;
        dfRegisterColumnMeta(ws, mi, 0);
        id = mi->id;
        if (ws->lruCache) lruPut(ws, key, id);
    }
    return elementAsDataframe(result, value, id);
}

int32_t dfColumnNameToIndex(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top, ValueCell* c) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    const uint32_t t = valType(c);
    const char* name = nullptr;
    // A string without data reads as the empty name and fails later as not found, while a string
    // array without data is a type mismatch.
    if (t == VT_STRING) name = c->data ? static_cast<const char*>(c->data) : "";
    else if (t == VT_STRARRAY && c->rows * c->cols == 1 && c->data) name = valStringElement(c, 0);
    if (!name) return ERR_TYPE_MISMATCH;
    int32_t err = 0;
    const ValueCell* df = indexedVariable(ws, stack, frame, top, &err);
    if (!df) {
        if (err == ERR_INVALID_ARG)
            reportErrorf(ws, "indexing error: attempting to access column '%s' - symbol isn't a dataframe.", name);
        return err;
    }
    int64_t col = 0;
    if (int32_t e = nameToNumber(ws, df, name, &col)) return e;
    // name points into c's own text, so c can be released only after the lookup and its messages
    // are done.
    valRelease(ws, c);
    *c = ValueCell{};
    valSetScalar(c, double(col));
    return 0;
}

// One name goes through dfColumnNameToIndex. For several, the numbers are gathered in a separate
// block and c is replaced after the last name resolves, so a failure leaves c as it was.
int32_t dfColumnNamesToIndices(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top,
                               ValueCell* c) {
    const uint32_t t = valType(c);
    if (t == VT_STRING || (t == VT_STRARRAY && c->rows * c->cols == 1))
        return dfColumnNameToIndex(ws, stack, frame, top, c);
    if (t != VT_STRARRAY || !c->data) return ERR_TYPE_MISMATCH;
    if (c->rows != 1 && c->cols != 1) return ERR_ARGUMENT_MUST_VECTOR;
    int32_t err = 0;
    const ValueCell* df = indexedVariable(ws, stack, frame, top, &err);
    if (!df) return err;
    if (!valIsDataframe(df)) return ERR_INVALID_ARG;
    const uint64_t n = uint64_t(c->rows * c->cols);
    auto* cols = static_cast<double*>(malloc(n * sizeof(double)));
    if (!cols) return ERR_NOMEM;
    for (uint64_t q = 0; q < n; ++q) {
        int64_t col = 0;
        // The first name that fails ends the call; nameToNumber has already reported it.
        if (int32_t e = nameToNumber(ws, df, valStringElement(c, q), &col)) {
            free(cols);
            return e;
        }
        cols[q] = double(col);
    }
    valRelease(ws, c);
    *c = ValueCell{};
    // The result is a column whatever the shape of the names: a 1x3 list gives a 3x1 matrix.
    valSetMatrix(c, cols, int64_t(n), 1);
    return 0;
}
