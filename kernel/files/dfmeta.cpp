// Column-metadata calls of the value helpers.
// Not the registry itself (colmetaregistry.cpp) nor the services over it (dfservices.cpp).
#include "files/dfmeta.h"

#include <atomic>

#include "core/valuecell.h"
#include "core/valuekinds.h"
#include "files/dfrelease.h"
#include "files/dfservices.h"
#include "files/dftext.h"

// Keeps the reference counts of column metainfos in step with the matrix cells that carry a
// metainfo's id in their value field. Detaching takes no reference away and frees the metainfo
// only if its count is already 0, releasing lowers the count and frees at the last reference, and
// dropping lowers it without freeing. The value helpers reach these functions through the hooks
// registered at the end.
void dfDetachMetainfo(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c) && valOwnsBlock(c)) {
        DfRegistryGuard guard(ws); // the count is read and the metainfo freed as one step
        ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value));
        // A count above 0 means that other holders remain, so the metainfo stays registered and
        // only this cell loses its flag.
        if (mi && std::atomic_ref<int32_t>(mi->refCount).load() == 0) dfFreeMetainfo(ws, mi);
    }
    c->flags &= ~VF_METADATA;
}

void dfReleaseMetainfoById(Workspace* ws, uint32_t id) {
    DfRegistryGuard guard(ws);
    ColumnMetainfo* mi = dfFindMetainfo(ws, id);
    // fetch_sub returns the count from before the subtraction, so 1 means that the last reference
    // has just gone.
    if (mi && std::atomic_ref<int32_t>(mi->refCount).fetch_sub(1) <= 1) dfFreeMetainfo(ws, mi);
}

void dfDropMetainfoRef(Workspace* ws, ValueCell* c) {
    if (valType(c) != VT_MAT || !(c->flags & VF_METADATA)) return;
    // The metainfo stays registered even when the count reaches 0 here; dfDetachMetainfo on an
    // owning cell with the same id can free it later.
    if (ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value))) std::atomic_ref<int32_t>(mi->refCount).fetch_sub(1);
}

void dfReleaseMetainfoRef(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c)) dfReleaseMetainfoById(ws, uint32_t(c->value));
    c->flags &= ~VF_METADATA;
}

static void dfRetainMetainfoRef(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c)) dfRetainMetainfo(ws, uint32_t(c->value));
}

static const char* dfKindElementText(Workspace* ws, ValueCell* c, uint64_t i) {
    return dfElementText(ws, c, i, 0, nullptr, 0);
}

void dfRegisterValueKind() {
    valRegisterKind(VT_MAT, {.detachMetadata = dfDetachMetainfo,
                             .releaseMetadata = dfReleaseMetainfoRef,
                             .retainMetadata = dfRetainMetainfoRef,
                             .dropMetadata = dfDropMetainfoRef,
                             .retainMetadataId = dfRetainMetainfo,
                             .releaseMetadataId = dfReleaseMetainfoById,
                             .assignIntoFrame = dfAssignIntoFrame});
    valRegisterKind(VT_MAT, {.elementText = dfKindElementText});
    valRegisterKind(VT_STRING, {.elementText = dfKindElementText});
    valRegisterKind(VT_STRARRAY, {.elementText = dfKindElementText});
}
