// Column metadata of dataframes as the value helpers see it: the metainfo record and its reference calls.
// Not the metadata registry, labels or date formats; those belong to the dataframe services that own
// the tables and fill the matrix kind's metadata operations (valuekinds.h) that these calls go through.
#pragma once

#include <cstdint>

#include "values/colmetainfo.h"
#include "values/valuekinds.h"

struct Workspace;
struct ValueCell;

// Detaches an owned dataframe's metainfo (released when no references are left), then clears the metadata mark.
inline void dfDetachMetainfo(Workspace* ws, ValueCell* c) { valDetachMetadata(ws, c); }
// Drops one reference of the metainfo with this id.
inline void dfReleaseMetainfoById(Workspace* ws, uint32_t id) { valReleaseMetadataId(ws, id); }
// A matrix with metadata drops one reference without a release at zero; the mark stays.
inline void dfDropMetainfoRef(Workspace* ws, ValueCell* c) { valDropMetadata(ws, c); }
// A matrix with metadata drops one reference, releasing the metainfo at zero; the mark is cleared.
inline void dfReleaseMetainfoRef(Workspace* ws, ValueCell* c) { valReleaseMetadata(ws, c); }
