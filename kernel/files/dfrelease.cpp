// Reference counting of column metainfos by id, as the workspace's LRU cache of derived metainfos needs it.
// Not the metadata registry; these are its two reference entry points.
#include "files/dfrelease.h"

// The workspace holds no metainfo registry yet, so no id is registered and there is
// nothing to count; the registry fills these in when it arrives.
void dfRetainMetainfo(Workspace* ws, uint32_t id) {}

void dfReleaseMetainfoById(Workspace* ws, uint32_t id) {}
