// The matrix kind's metadata operations: the column-metadata calls of the value helpers (values/dfmeta.h).
// Not the registry itself (colmetaregistry.cpp) nor the services over it (dfservices.cpp).
#include <atomic>

#include "values/dfmeta.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"

namespace {

void frameDetach(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c) && valOwnsBlock(c)) {
        DfRegistryGuard guard(ws); // the count is read and the metainfo freed as one step
        ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value));
        if (mi && std::atomic_ref<int32_t>(mi->refCount).load() == 0) dfFreeMetainfo(ws, mi);
    }
    c->flags &= ~VF_METADATA;
}

void frameReleaseById(Workspace* ws, uint32_t id) {
    DfRegistryGuard guard(ws);
    ColumnMetainfo* mi = dfFindMetainfo(ws, id);
    if (mi && std::atomic_ref<int32_t>(mi->refCount).fetch_sub(1) <= 1) dfFreeMetainfo(ws, mi);
}

void frameDropRef(Workspace* ws, ValueCell* c) {
    if (valType(c) != VT_MAT || !(c->flags & VF_METADATA)) return;
    if (ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value))) std::atomic_ref<int32_t>(mi->refCount).fetch_sub(1);
}

void frameReleaseRef(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c)) frameReleaseById(ws, uint32_t(c->value));
    c->flags &= ~VF_METADATA;
}

void frameRetainById(Workspace* ws, uint32_t id) {
    if (ColumnMetainfo* mi = dfFindMetainfo(ws, id)) std::atomic_ref<int32_t>(mi->refCount).fetch_add(1);
}

void frameRetainRef(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c)) frameRetainById(ws, uint32_t(c->value));
}

const char* dfKindElementText(Workspace* ws, ValueCell* c, uint64_t i) {
    return dfElementText(ws, c, i, 0, nullptr, 0);
}

} // namespace

void dfRegisterValueKind() {
    valRegisterKind(VT_MAT, {.detachMetadata = frameDetach,
                             .releaseMetadata = frameReleaseRef,
                             .retainMetadata = frameRetainRef,
                             .dropMetadata = frameDropRef,
                             .retainMetadataId = frameRetainById,
                             .releaseMetadataId = frameReleaseById,
                             .assignIntoFrame = dfAssignIntoFrame,
                             .makeDateColumns = dfMakeDateColumns,
                             .vectorElementMeta = dfVectorElementMeta});
    valRegisterKind(VT_MAT, {.elementText = dfKindElementText});
    valRegisterKind(VT_STRING, {.elementText = dfKindElementText});
    valRegisterKind(VT_STRARRAY, {.elementText = dfKindElementText});
}
