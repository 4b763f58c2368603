// A workspace's column-metadata registry: metainfo and column records by id, the name map and
// the element cache. Not the dataframe built-ins that fill it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

struct Workspace;
struct LruCache;

struct ColumnMetaRegistry {
    std::unordered_map<int64_t, void*> metainfo; // ColumnMetainfo by id
    int64_t nextMetainfoId;                      // starts at 1
    std::unordered_map<int64_t, void*> metadata; // ColumnMetadata by id
    int64_t nextMetadataId;                      // starts at 1
    int64_t cacheSize;                           // df_lru_cache_size
    LruCache* cache;                             // also the workspace's lruCache
    // (column name, metainfo id) to the 0-based column number.
    std::map<std::pair<std::string, uint32_t>, int64_t> names;
    // Guards the tables and the element cache: thread tasks share the workspace's registry.
    std::recursive_mutex lock;
};

// 0, or 30 when it cannot be allocated.
int32_t dfRegistryCreate(Workspace* ws);
void dfRegistryFree(Workspace* ws);
// Releases the database owner record of the workspace's serial number.
void dbReleaseOwner(Workspace* ws);
