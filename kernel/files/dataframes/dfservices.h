// Column-metadata services that operators call: metainfo lookup and creation, column registration,
// element metadata, column names, texts of columns. Not the label and name tables themselves.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct CallFrame;
struct ColumnMetainfo;

// Holds the workspace's registry lock for a scope, so that metainfos found under it are not freed
// by another thread task (element-cache evictions among them) until the scope ends.
class DfRegistryGuard {
public:
    explicit DfRegistryGuard(Workspace* ws);
    ~DfRegistryGuard();
    DfRegistryGuard(const DfRegistryGuard&) = delete;
    DfRegistryGuard& operator=(const DfRegistryGuard&) = delete;

private:
    void* lock_;
};

// The registered metainfo with this id, or null.
ColumnMetainfo* dfFindMetainfo(Workspace* ws, uint32_t id);
// A metainfo of n columns with zeroed ids, a new id, reference count 0, registered; null when out of memory.
ColumnMetainfo* dfNewMetainfo(Workspace* ws, int64_t n);
// Takes the metainfo out of the table and frees it.
void dfFreeMetainfo(Workspace* ws, ColumnMetainfo* mi);
// Frees every registered metainfo (registry clear and free).
void dfFreeAllMetainfo(Workspace* ws);
// Makes column k a counted holder of the record its id names (nothing for id 0 or an unknown id).
void dfRegisterColumnMeta(Workspace* ws, ColumnMetainfo* mi, int64_t k);
// Gives column k generic number metadata named "X" and k + 1; 0, or 30 when out of memory.
int32_t dfSetGenericColumnName(Workspace* ws, ColumnMetainfo* mi, int64_t k);
// Releases the cell's metainfo when unreferenced and clears its metadata flag, whatever its ownership.
void dfReleaseMetainfo(Workspace* ws, ValueCell* c);

// Element fetches from a dataframe: 0, 117 (a flagged source without metainfo, reported) or 30.
int32_t dfVectorElementMeta(Workspace* ws, int64_t position, ValueCell* result, const ValueCell* source);
int32_t dfScalarElementMeta(Workspace* ws, ValueCell* result, const ValueCell* source, double value,
                            int64_t column);
// True when column (from 0) of a dataframe holds strings or categories: a single element of it
// keeps the column's metadata, whatever the scalar-indexing policy, since its code alone means nothing.
bool dfElementKeepsMeta(Workspace* ws, const ValueCell* source, int64_t column);

// Column names of the indexed dataframe as numbers; the cell is replaced. 0 or an error number
// (105, 71, 472, 117, 732, 30), the name errors reported.
int32_t dfColumnNameToIndex(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top, ValueCell* c);
int32_t dfColumnNamesToIndices(Workspace* ws, ValueCell* stack, const CallFrame* frame, int32_t top, ValueCell* c);

// A matrix or dataframe in place as a string array (a string for one element): 0, 71 or 30.
int32_t dfToStringArrayEx(Workspace* ws, ValueCell* c, int32_t precision, int32_t allColumns);
// Text comparisons of dataframe elements: equal 1, different 0, not applicable -1; the order form
// returns 1 when applicable with -1, 0 or 1 in *order, else 0.
int32_t dfElementTextEqual(Workspace* ws, const ValueCell* l, uint64_t li, const ValueCell* r, uint64_t ri,
                           int64_t length, char* bufL, char* bufR);
int32_t dfElementTextCompare(Workspace* ws, const ValueCell* l, uint64_t li, const ValueCell* r, uint64_t ri,
                             int64_t length, char* bufL, char* bufR, int32_t* order);

// Translates the string cell v by the column metadata of x: the code of its label in the label
// table every string or category column shares (INT32_MIN when absent), or the date value it
// denotes for date columns; v becomes that inline scalar and 0 is returned. Else nonzero (1
// columns of different kinds, 71 different label tables, 733 another kind, 735 not a date,
// 731 no metainfo), v unchanged; nothing is reported.
int32_t dfStringToColumnCode(Workspace* ws, ValueCell* v, const ValueCell* x);
