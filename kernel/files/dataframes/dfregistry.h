// The workspace's column-metadata registry as the workspace clear resets it.
// Not the metadata lookups or reference counting.
#pragma once

struct Workspace;

// Empties the metadata, metainfo and label tables and resets their id counters.
void dfRegistryClear(Workspace* ws);
