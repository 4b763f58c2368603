// The reference a holder of a column metainfo id takes, as the workspace's LRU cache of derived metainfos needs it.
// Not the metadata registry; the matching release by id is in dfmeta.h.
#include "files/dfrelease.h"

// The workspace holds no metainfo registry yet, so no id is registered and there is
// nothing to count; the registry fills this in when it arrives.
void dfRetainMetainfo(Workspace* ws, uint32_t id) {}
