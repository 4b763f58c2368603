// A workspace's column-metadata registry: metainfo and metadata records by id, names, and the
// cache. Not the dataframe built-ins that fill it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct Workspace;
struct LruCache;

struct ColumnMetaRegistry {
    std::unordered_map<int64_t, void*> metainfo;
    int64_t nextMetainfoId;      // starts at 1
    std::unordered_map<int64_t, void*> metadata;
    int64_t nextMetadataId;      // starts at 1
    int64_t cacheSize;           // df_lru_cache_size
    LruCache* cache;             // also the workspace's lruCache
    std::unordered_map<std::string, int64_t> names;
};

// 0, or 30 when it cannot be allocated.
int32_t dfRegistryCreate(Workspace* ws);
void dfRegistryFree(Workspace* ws);
// Releases the database owner record of the workspace's serial number.
void dbReleaseOwner(Workspace* ws);
