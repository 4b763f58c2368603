// Column records, label sets, the name map and the metainfo operations over them.
#include "files/dataframes/dfrecords.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/dataframes/colmetaregistry.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "hashpool/hashtables.h"
#include "state/workspace.h"

namespace {

ColumnMetaRegistry* registry(Workspace* ws) { return ws ? ws->columnMeta : nullptr; }

int32_t atomicAdd(int32_t& v, int32_t d) { return std::atomic_ref<int32_t>(v).fetch_add(d); }

bool headerPolicy(Workspace* ws) { return (ws->policy & POLICY_CHECK_DF_HEADER_DUPES) != 0; }

char* copyText(const char* s) {
    if (!s) return nullptr;
    const size_t n = strlen(s) + 1;
    auto* p = static_cast<char*>(malloc(n));
    if (p) memcpy(p, s, n);
    return p;
}

void dropLabelSet(ColumnLabelSet* set) {
    if (!set) return;
    if (atomicAdd(set->refCount, -1) <= 1) {
        tbbIntStrHashFree(set->map);
        free(set);
    }
}

void releaseRecord(Workspace* ws, ColumnMetadata* r) {
    if (ColumnMetaRegistry* reg = registry(ws)) {
        std::lock_guard<std::recursive_mutex> g(reg->lock);
        reg->metadata.erase(int64_t(r->id));
    }
    if (dfIsTextKind(r->kind)) dropLabelSet(r->labels);
    else if (r->labels) dropLabelSet(r->labels);
    free(r->format);
    free(r->name);
    free(r);
}

} // namespace

const char* dfKindName(uint32_t kind) {
    static const char* const names[] = {"string", "number", "category", "date"};
    return kind < 4 ? names[kind] : nullptr;
}

ColumnMetadata* dfFindColumnMeta(Workspace* ws, uint32_t id) {
    ColumnMetaRegistry* r = registry(ws);
    if (!r || id == 0) return nullptr;
    std::lock_guard<std::recursive_mutex> g(r->lock);
    auto it = r->metadata.find(int64_t(id));
    return it == r->metadata.end() ? nullptr : static_cast<ColumnMetadata*>(it->second);
}

ColumnMetadata* dfSlotRecord(Workspace* ws, const ColumnMetainfo* mi, int64_t i) {
    if (!mi || i < 0 || i >= mi->columnCount) return nullptr;
    return dfFindColumnMeta(ws, mi->columnIds[i]);
}

ColumnMetainfo* dfCellMetainfo(Workspace* ws, const ValueCell* c) {
    if (valType(c) != VT_MAT || !(c->flags & VF_METADATA)) return nullptr;
    return dfFindMetainfo(ws, uint32_t(c->value));
}

ColumnMetadata* dfCellRecord(Workspace* ws, const ValueCell* c, int64_t i) {
    return dfSlotRecord(ws, dfCellMetainfo(ws, c), i);
}

IntStrHash* dfRecordLabels(const ColumnMetadata* r) {
    return r && dfIsTextKind(r->kind) && r->labels ? r->labels->map : nullptr;
}

ColumnMetadata* dfNewColumnMeta(Workspace* ws) {
    ColumnMetaRegistry* reg = registry(ws);
    if (!reg) return nullptr;
    auto* r = static_cast<ColumnMetadata*>(calloc(1, sizeof(ColumnMetadata)));
    if (!r) return nullptr;
    r->kind = DF_KIND_NUMBER;
    r->refCount = 1;
    r->ws = ws;
    std::lock_guard<std::recursive_mutex> g(reg->lock);
    r->id = uint32_t(reg->nextMetadataId++);
    try {
        reg->metadata[int64_t(r->id)] = r;
    } catch (...) {
        free(r);
        return nullptr;
    }
    return r;
}

int64_t dfNameLookup(Workspace* ws, const ColumnMetainfo* mi, const char* name) {
    ColumnMetaRegistry* reg = registry(ws);
    if (!reg || !mi || !name) return -1;
    std::lock_guard<std::recursive_mutex> g(reg->lock);
    try {
        auto it = reg->names.find({std::string(name), mi->id});
        return it == reg->names.end() ? -1 : it->second;
    } catch (...) {
        return -1;
    }
}

int32_t dfNameHeldElsewhere(Workspace* ws, const ColumnMetainfo* mi, const char* name, int64_t i) {
    const int64_t at = dfNameLookup(ws, mi, name);
    return at >= 0 && at != i ? 1 : 0;
}

static int32_t enterName(Workspace* ws, const ColumnMetainfo* mi, const char* name, int64_t i) {
    ColumnMetaRegistry* reg = registry(ws);
    if (!reg || !name) return 0;
    std::lock_guard<std::recursive_mutex> g(reg->lock);
    try {
        reg->names[{std::string(name), mi->id}] = i;
    } catch (...) {
        return ERR_NOMEM;
    }
    return 0;
}

char* dfUniqueColumnName(Workspace* ws, const ColumnMetainfo* mi, const char* name) {
    if (!name) return nullptr;
    std::string cand(name, strnlen(name, DF_NAME_MAX));
    try {
        for (uint64_t n = 2; dfNameLookup(ws, mi, cand.c_str()) >= 0; ++n) {
            const std::string suffix = "_" + std::to_string(n);
            // The suffix always survives the cut, so the search ends with a new name.
            cand = std::string(name).substr(0, DF_NAME_MAX - suffix.size()) + suffix;
            if (strlen(name) + suffix.size() <= size_t(DF_NAME_MAX)) cand = std::string(name) + suffix;
        }
    } catch (...) {
        return nullptr;
    }
    return copyText(cand.c_str());
}

char* dfPolicyColumnName(Workspace* ws, const ColumnMetainfo* mi, const char* name, int64_t i) {
    if (headerPolicy(ws) && dfNameHeldElsewhere(ws, mi, name, i)) return dfUniqueColumnName(ws, mi, name);
    return copyText(name);
}

int32_t dfNameColumn(Workspace* ws, ColumnMetainfo* mi, int64_t i, ColumnMetadata* r, const char* name) {
    char* copy = copyText(name);
    if (!copy) return ERR_NOMEM;
    free(r->name);
    r->name = copy;
    return enterName(ws, mi, r->name, i);
}

ColumnMetadata* dfNewNamedColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t i, const char* name) {
    ColumnMetadata* r = dfNewColumnMeta(ws);
    if (!r) return nullptr;
    r->name = dfPolicyColumnName(ws, mi, name, i);
    if (!r->name || enterName(ws, mi, r->name, i)) {
        releaseRecord(ws, r);
        return nullptr;
    }
    mi->columnIds[i] = r->id;
    return r;
}

void dfShareColumnLabels(Workspace* ws, ColumnMetadata* target, const ColumnMetadata* source) {
    (void)ws;
    if (!target || !source || target == source) return;
    if (dfIsTextKind(target->kind) && dfIsTextKind(source->kind)) {
        if (source->labels == target->labels) return;
        if (source->labels) atomicAdd(source->labels->refCount, 1);
        dropLabelSet(target->labels);
        target->labels = source->labels;
    } else if (target->kind == DF_KIND_DATE && source->kind == DF_KIND_DATE && source->format) {
        dfSetRecordFormat(target, source->format); // a failed copy leaves the default format
    }
}

ColumnMetadata* dfCopyColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t i, int32_t flags) {
    ColumnMetadata* from = dfSlotRecord(ws, mi, i);
    if (!from) return nullptr;
    ColumnMetadata* r = dfNewColumnMeta(ws);
    if (!r) return nullptr;
    if ((flags & DF_COPY_NAME) && from->name) {
        r->name = dfPolicyColumnName(ws, mi, from->name, i);
        if (!r->name || enterName(ws, mi, r->name, i)) {
            releaseRecord(ws, r);
            return nullptr;
        }
    }
    if (flags & DF_COPY_KIND) {
        r->kind = from->kind;
        if (flags & DF_COPY_LABELS) dfShareColumnLabels(ws, r, from);
    }
    return r;
}

ColumnMetadata* dfCopyOrNewColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t i, int32_t flags) {
    if (!dfSlotRecord(ws, mi, i)) return dfNewColumnMeta(ws);
    return dfCopyColumnMeta(ws, mi, i, flags);
}

int32_t dfAttachLabelSet(Workspace* ws, ColumnMetadata* r, IntStrHash* map) {
    (void)ws;
    auto* set = static_cast<ColumnLabelSet*>(calloc(1, sizeof(ColumnLabelSet)));
    if (!set) {
        tbbIntStrHashFree(map);
        return ERR_NOMEM;
    }
    set->map = map;
    set->refCount = 1;
    dropLabelSet(r->labels);
    r->labels = set;
    return 0;
}

int32_t dfNewLabelSetSized(Workspace* ws, ColumnMetadata* r, int64_t n) {
    IntStrHash* map = n > 0 ? tbbIntStrHashCreateN(n) : tbbIntStrHashCreate();
    if (!map) return ERR_NOMEM;
    return dfAttachLabelSet(ws, r, map);
}

int32_t dfSetRecordFormat(ColumnMetadata* r, const char* text) {
    char* copy = copyText(text);
    if (!copy) return ERR_NOMEM;
    free(r->format);
    r->format = copy;
    return 0;
}

void dfDropColumnMeta(Workspace* ws, ColumnMetadata* r) {
    if (r && atomicAdd(r->refCount, -1) <= 1) releaseRecord(ws, r);
}

void dfFreeAllColumnMeta(Workspace* ws) {
    ColumnMetaRegistry* reg = registry(ws);
    if (!reg) return;
    std::lock_guard<std::recursive_mutex> g(reg->lock);
    auto records = std::move(reg->metadata);
    reg->metadata.clear();
    for (auto& [id, p] : records) {
        auto* r = static_cast<ColumnMetadata*>(p);
        dropLabelSet(r->labels);
        free(r->format);
        free(r->name);
        free(r);
    }
    reg->names.clear();
}

ColumnMetainfo* dfCreateMetainfo(Workspace* ws, uint32_t* ids, int64_t n) {
    if (!ids) return nullptr;
    ColumnMetainfo* mi = dfNewMetainfo(ws, n);
    if (!mi) return nullptr;
    free(mi->columnIds);
    mi->columnIds = ids;
    return mi;
}

ColumnMetainfo* dfCopyMetainfo(Workspace* ws, const ValueCell* c) {
    const int64_t n = valType(c) == VT_MAT ? c->cols : 1;
    ColumnMetainfo* mi = dfNewMetainfo(ws, n);
    if (!mi) return nullptr;
    if (ColumnMetainfo* from = dfCellMetainfo(ws, c))
        for (int64_t i = 0; i < n && i < from->columnCount; ++i) mi->columnIds[i] = from->columnIds[i];
    return mi;
}

int32_t dfRegisterOrNameColumn(Workspace* ws, ColumnMetainfo* mi, int64_t i) {
    if (dfSlotRecord(ws, mi, i)) {
        dfRegisterColumnMeta(ws, mi, i);
        return mi->columnIds[i] ? 0 : ERR_NOMEM;
    }
    mi->columnIds[i] = 0;
    return dfSetGenericColumnName(ws, mi, i);
}

void dfDiscardMetainfo(Workspace* ws, ColumnMetainfo* mi, int64_t from) {
    if (!mi) return;
    for (int64_t i = from < 0 ? 0 : from; i < mi->columnCount; ++i) mi->columnIds[i] = 0;
    dfFreeMetainfo(ws, mi);
}

int32_t dfAttachMetainfo(Workspace* ws, ValueCell* c, ColumnMetainfo* mi) {
    if (c->data && !valOwnsBlock(c)) {
        const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
        auto* copy = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
        if (!copy) {
            if (mi) dfFreeMetainfo(ws, mi);
            return ERR_NOMEM;
        }
        memcpy(copy, c->data, 8 * n);
        const int64_t rows = c->rows, cols = c->cols;
        c->flags &= ~VF_METADATA; // a borrowed metainfo stays with its holder
        valSetMatrix(c, copy, rows, cols);
    } else {
        dfDetachMetainfo(ws, c);
    }
    if (mi) {
        c->flags |= VF_METADATA;
        c->value = double(mi->id);
    }
    return 0;
}

int32_t dfReplaceStoredMetainfo(Workspace* ws, ValueCell* c, ColumnMetainfo* mi) {
    const bool had = (c->flags & VF_METADATA) != 0;
    const uint32_t old = had ? uint32_t(c->value) : 0;
    atomicAdd(mi->refCount, 1);
    c->flags |= VF_METADATA;
    c->value = double(mi->id);
    if (had && old != mi->id) dfReleaseMetainfoById(ws, old);
    return 0;
}

uint32_t dfColumnKind(Workspace* ws, const ValueCell* c, int64_t i) {
    if (valType(c) != VT_MAT || valIsEmpty(c) || !(c->flags & VF_METADATA)) return DF_KIND_NUMBER;
    ColumnMetadata* r = dfCellRecord(ws, c, i);
    return r ? r->kind : DF_KIND_NUMBER;
}

uint32_t dfTextColumnsKind(Workspace* ws, const ValueCell* c) {
    if (valType(c) != VT_MAT || valIsEmpty(c) || !(c->flags & VF_METADATA)) return 0;
    ColumnMetainfo* mi = dfCellMetainfo(ws, c);
    if (!mi) return 0;
    for (int64_t i = 0; i < mi->columnCount; ++i) {
        ColumnMetadata* r = dfSlotRecord(ws, mi, i);
        if (!r || !dfIsTextKind(r->kind)) return 0;
    }
    return 2;
}

void dfReleaseFloatingMetainfo(Workspace* ws, ValueCell* c) {
    if (c->flags & VF_METADATA) {
        ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value));
        if (mi && std::atomic_ref<int32_t>(mi->refCount).load() <= 0) dfFreeMetainfo(ws, mi);
    }
    c->flags &= ~VF_METADATA;
}

void dfUnrefMetainfo(Workspace* ws, ValueCell* c) { dfDropMetainfoRef(ws, c); }
