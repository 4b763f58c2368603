// Reset of the column-metadata registry for the workspace clear: the tables are emptied, the id
// counters start again at 1 and the LRU cache of derived metainfos is made anew.
#include "files/dataframes/dfregistry.h"

#include "core/lrucache.h"
#include "state/workspace.h"
#include "files/dataframes/colmetaregistry.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"

void dfRegistryClear(Workspace* ws) {
    ColumnMetaRegistry* r = ws->columnMeta;
    if (!r) return;
    lruFree(ws); // drops the cache's references first
    r->cache = nullptr;
    ws->lruCache = nullptr;
    dfFreeAllMetainfo(ws);
    dfFreeAllColumnMeta(ws);
    r->names.clear();
    r->nextMetainfoId = 1;
    r->nextMetadataId = 1;
    r->cache = lruCreate(ws->lruCapacity); // null when memory runs out: the cache is then simply absent
    r->cacheSize = ws->lruCapacity;
    ws->lruCache = r->cache;
}
