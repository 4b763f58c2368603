// A workspace's column-metadata registry: created last but one by workspace creation and
// freed with the workspace.
#include "files/dataframes/colmetaregistry.h"

#include <new>

#include "core/lrucache.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/databases/sqlgatelib.h"
#include "state/workspace.h"

int32_t dfRegistryCreate(Workspace* ws) {
    auto* r = new (std::nothrow) ColumnMetaRegistry();
    if (!r) return ERR_NOMEM;
    r->nextMetainfoId = 1;
    r->nextMetadataId = 1;
    r->cacheSize = ws->lruCapacity;
    r->cache = lruCreate(ws->lruCapacity);
    if (!r->cache) {
        delete r;
        return ERR_NOMEM;
    }
    ws->lruCache = r->cache;
    ws->columnMeta = r;
    return 0;
}

void dfRegistryFree(Workspace* ws) {
    lruFree(ws); // drops the cache's references first
    ws->lruCache = nullptr;
    if (ws->columnMeta) dfFreeAllMetainfo(ws);
    if (ws->columnMeta) dfFreeAllColumnMeta(ws);
    delete ws->columnMeta;
    ws->columnMeta = nullptr;
}

void dbReleaseOwner(Workspace* ws) {
    if (sqlgateLoaded()) sqlgate._dbFreeSQLGATE(ws->serial);
}
