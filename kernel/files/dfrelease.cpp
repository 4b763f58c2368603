// The reference a holder of a column metainfo id takes, as the workspace's LRU cache of derived metainfos needs it.
// Not the metadata registry; the matching release by id is in dfmeta.h.
#include "files/dfrelease.h"

#include <atomic>

#include "files/dfmeta.h"
#include "files/dfservices.h"

void dfRetainMetainfo(Workspace* ws, uint32_t id) {
    if (ColumnMetainfo* mi = dfFindMetainfo(ws, id)) std::atomic_ref<int32_t>(mi->refCount).fetch_add(1);
}
