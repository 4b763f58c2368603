// Column metadata of dataframes as the value helpers see it: the metainfo record and its reference calls.
// Not the metadata registry, labels or date formats; those belong to the data-file services that own the tables.
#pragma once

#include <cstdint>

#include "state/colmetainfo.h"

struct Workspace;
struct ValueCell;

// Detaches an owned dataframe's metainfo (released when no references are left), then clears the metadata mark.
void dfDetachMetainfo(Workspace* ws, ValueCell* c);
// Drops one reference of the metainfo with this id.
void dfReleaseMetainfoById(Workspace* ws, uint32_t id);
// A matrix with metadata drops one reference without a release at zero; the mark stays.
void dfDropMetainfoRef(Workspace* ws, ValueCell* c);
// A matrix with metadata drops one reference, releasing the metainfo at zero; the mark is cleared.
void dfReleaseMetainfoRef(Workspace* ws, ValueCell* c);
