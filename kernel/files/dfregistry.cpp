// Reset of the column-metadata registry for the workspace clear: the tables are emptied, the id
// counters start again at 1 and the LRU cache of derived metainfos is made anew.
#include "files/dfregistry.h"

#include "core/lrucache.h"
#include "engine/workspace.h"
#include "files/colmetaregistry.h"

void dfRegistryClear(Workspace* ws) {
    ColumnMetaRegistry* r = ws->columnMeta;
    if (!r) return;
    r->metainfo.clear();
    r->metadata.clear();
    r->names.clear();
    r->nextMetainfoId = 1;
    r->nextMetadataId = 1;
    lruFree(ws);
    r->cache = lruCreate(ws->lruCapacity); // null when memory runs out: the cache is then simply absent
    r->cacheSize = ws->lruCapacity;
    ws->lruCache = r->cache;
}
