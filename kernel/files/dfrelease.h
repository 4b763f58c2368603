// Reference counting of column metainfos by id, as the workspace's LRU cache of derived metainfos needs it.
// Not the metadata registry; these are its two reference entry points.
#pragma once

#include <cstdint>

struct Workspace;

// Adds one reference when the id is registered.
void dfRetainMetainfo(Workspace* ws, uint32_t id);
// Drops one reference and releases the metainfo at the last one.
void dfReleaseMetainfoById(Workspace* ws, uint32_t id);
