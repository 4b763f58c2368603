// Column records of dataframes: names, kinds, label sets and date formats shared by reference
// count, the name map and the operations that create, name, share, attach and release them.
// Not the built-ins over them (dfqueries.cpp, dfsetmeta.cpp, dfjoin.cpp).
#pragma once

#include <cstdint>

#include "values/colmetainfo.h"

struct Workspace;
struct ValueCell;
struct IntStrHash;

// Column kinds.
constexpr uint32_t DF_KIND_STRING = 0;
constexpr uint32_t DF_KIND_NUMBER = 1;
constexpr uint32_t DF_KIND_CATEGORY = 2;
constexpr uint32_t DF_KIND_DATE = 3;

constexpr int32_t DF_NAME_MAX = 31;                  // characters of a name made unique
constexpr const char* DF_DEFAULT_DATE_FORMAT = "%Y-%m-%d";

// Flags of dfCopyColumnMeta.
constexpr int32_t DF_COPY_NAME = 1;
constexpr int32_t DF_COPY_KIND = 2;
constexpr int32_t DF_COPY_LABELS = 4; // with DF_COPY_KIND

struct ColumnLabelSet {
    IntStrHash* map;
    int32_t refCount; // column records sharing it
};

struct ColumnMetadata {
    char* name;       // owned, or null
    uint32_t id;
    uint32_t kind;
    ColumnLabelSet* labels; // kinds 0 and 2
    char* format;           // kind 3, owned
    int32_t refCount;       // metainfo slots and other holders
    Workspace* ws;
};

const char* dfKindName(uint32_t kind); // null for other numbers
inline bool dfIsTextKind(uint32_t kind) { return kind == DF_KIND_STRING || kind == DF_KIND_CATEGORY; }

ColumnMetadata* dfFindColumnMeta(Workspace* ws, uint32_t id);
// The record of column i of a metainfo, or null.
ColumnMetadata* dfSlotRecord(Workspace* ws, const ColumnMetainfo* mi, int64_t i);
// The metainfo of a dataframe cell, or null (no bit, or not in the table).
ColumnMetainfo* dfCellMetainfo(Workspace* ws, const ValueCell* c);
// The record of column i of a dataframe cell, or null.
ColumnMetadata* dfCellRecord(Workspace* ws, const ValueCell* c, int64_t i);
// The label map of a text record, or null.
IntStrHash* dfRecordLabels(const ColumnMetadata* r);

// A new kind-1 record with count 1, entered in the table; null when out of memory.
ColumnMetadata* dfNewColumnMeta(Workspace* ws);
// A record for column i named after name (unique under the duplicate-header policy); slot i takes
// it and the name map gets it. Null when out of memory.
ColumnMetadata* dfNewNamedColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t i, const char* name);
// A new record from column i's record (null when it has none); the slot is not changed.
ColumnMetadata* dfCopyColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t i, int32_t flags);
ColumnMetadata* dfCopyOrNewColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t i, int32_t flags);
// Text records share a text source's label set; a date record copies a date source's format.
void dfShareColumnLabels(Workspace* ws, ColumnMetadata* target, const ColumnMetadata* source);
// Gives a record a new empty label set (with room for n labels): 0 or 30.
int32_t dfNewLabelSetSized(Workspace* ws, ColumnMetadata* r, int64_t n);
// Wraps map in a new label set on the record (the old one dropped); on failure the map is freed. 0 or 30.
int32_t dfAttachLabelSet(Workspace* ws, ColumnMetadata* r, IntStrHash* map);
// Sets the record's date format to a copy of text: 0 or 30.
int32_t dfSetRecordFormat(ColumnMetadata* r, const char* text);
// Drops one reference; the record goes with its last.
void dfDropColumnMeta(Workspace* ws, ColumnMetadata* r);
// Frees every record (registry clear and free).
void dfFreeAllColumnMeta(Workspace* ws);
// Sets a record's name (a copy) and enters (name, metainfo) to column i. 0 or 30.
int32_t dfNameColumn(Workspace* ws, ColumnMetainfo* mi, int64_t i, ColumnMetadata* r, const char* name);
// 1 when the name map holds (name, metainfo) at a column other than i.
int32_t dfNameHeldElsewhere(Workspace* ws, const ColumnMetainfo* mi, const char* name, int64_t i);
// The 0-based column of a name in a metainfo, or -1.
int64_t dfNameLookup(Workspace* ws, const ColumnMetainfo* mi, const char* name);
// An owned name absent from the name map for this metainfo; null when out of memory.
char* dfUniqueColumnName(Workspace* ws, const ColumnMetainfo* mi, const char* name);
// Under the duplicate-header policy a name held at another column gets a unique name; else a copy.
char* dfPolicyColumnName(Workspace* ws, const ColumnMetainfo* mi, const char* name, int64_t i);

// A metainfo over a given id array (taken over), registered; null when ids is null or out of memory.
ColumnMetainfo* dfCreateMetainfo(Workspace* ws, uint32_t* ids, int64_t n);
// A metainfo with the cell's column count and a copy of its ids (no references taken).
ColumnMetainfo* dfCopyMetainfo(Workspace* ws, const ValueCell* c);
// Registers every non-zero slot and names every zero one generically (used after dfCopyMetainfo
// for the columns a built-in does not set). 0 or 30.
int32_t dfRegisterOrNameColumn(Workspace* ws, ColumnMetainfo* mi, int64_t i);
// Frees a partly built metainfo: slots from `from` on, which took no reference, are zeroed first.
void dfDiscardMetainfo(Workspace* ws, ColumnMetainfo* mi, int64_t from);
// Gives the cell owned data and the metainfo (its old one detached). 0, or 30 (metainfo freed).
int32_t dfAttachMetainfo(Workspace* ws, ValueCell* c, ColumnMetainfo* mi);
// As dfAttachMetainfo for a stored value: the metainfo gains a reference, the old one loses one.
int32_t dfReplaceStoredMetainfo(Workspace* ws, ValueCell* c, ColumnMetainfo* mi);

// 1 when the cell is not a non-empty dataframe, column i has no record or i is past the count.
uint32_t dfColumnKind(Workspace* ws, const ValueCell* c, int64_t i);
// 2 when the cell is a non-empty dataframe whose every column is a text record, else 0.
uint32_t dfTextColumnsKind(Workspace* ws, const ValueCell* c);
// Releases the cell's metainfo when its count is 0, whatever the cell's type; clears the bit.
void dfReleaseFloatingMetainfo(Workspace* ws, ValueCell* c);
// Subtracts one reference without a release; the bit stays.
void dfUnrefMetainfo(Workspace* ws, ValueCell* c);
