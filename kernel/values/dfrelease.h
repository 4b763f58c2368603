// The reference a holder of a column metainfo id takes, as the workspace's LRU cache of derived metainfos needs it.
// Not the metadata registry; the matching release by id is in dfmeta.h.
#pragma once

#include <cstdint>

#include "values/valuekinds.h"

struct Workspace;

// Adds one reference when the id is registered.
inline void dfRetainMetainfo(Workspace* ws, uint32_t id) { valRetainMetadataId(ws, id); }
