// The operations of each value kind: how its block is freed and copied and its column metadata kept.
// Not the ownership policy: callers decide whether a cell's block is theirs to free.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;

// One kind's entry. Owners of a block layout register free, freeOnce and duplicate; a kind without
// them has a plain block (one allocation). The metadata entries apply to plain blocks only.
struct ValueKindOps {
    int32_t (*free)(Workspace* ws, ValueCell* c) = nullptr; // frees the block and what it holds
    int32_t (*freeOnce)(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c) = nullptr;
    int32_t (*duplicate)(Workspace* ws, ValueCell* c) = nullptr; // private copy in place; nonzero: cell unchanged
    void (*detachMetadata)(Workspace* ws, ValueCell* c) = nullptr;  // owned block gone: metainfo freed if unreferenced
    void (*releaseMetadata)(Workspace* ws, ValueCell* c) = nullptr; // one holder's reference dropped
    void (*retainMetadata)(Workspace* ws, ValueCell* c) = nullptr;  // one holder's reference taken
    void (*dropMetadata)(Workspace* ws, ValueCell* c) = nullptr;    // one reference dropped, none freed; mark kept
    // The references of a bare metainfo id (assignment's place, the LRU cache); entered for matrices.
    void (*retainMetadataId)(Workspace* ws, uint32_t id) = nullptr;
    void (*releaseMetadataId)(Workspace* ws, uint32_t id) = nullptr; // freed at zero
    // Text of element i, or null when the cell has none.
    const char* (*elementText)(Workspace* ws, ValueCell* c, uint64_t i) = nullptr;
    uint64_t (*storedSize)(const ValueCell* c) = nullptr; // bytes of the stored form (archives, the listing)
    // Indexed assignment of a string or dataframe into columns of a stored dataframe (rows all or
    // chosen; cols 0-based): texts become codes, column records merge. 0 or an error number.
    int32_t (*assignIntoFrame)(Workspace* ws, ValueCell* place, ValueCell* value, int32_t allRows,
                               const int64_t* cols, int64_t n) = nullptr;
    // Makes a matrix of POSIX times a dataframe of date columns; length: the longest parsed text;
    // formats: null, or each column's display format.
    int32_t (*makeDateColumns)(Workspace* ws, ValueCell* c, int64_t length, const char* const* formats) = nullptr;
    // Element k (0-based) fetched from a dataframe vector into result: result takes its column's metadata.
    int32_t (*vectorElementMeta)(Workspace* ws, int64_t k, ValueCell* result, const ValueCell* source) = nullptr;
};

// Enters the non-null operations of ops for a type code; called by the owners' registration functions.
void valRegisterKind(uint32_t type, const ValueKindOps& ops);
// Runs every owner's registration once; safe from many threads. The functions below call it themselves.
void valInitKinds();

// What a plain block's release does with the column metadata the cell carries.
enum class ValMeta : uint8_t {
    Keep,    // the mark and the reference stay
    Detach,  // the owner's metainfo is freed when nobody else holds it; the mark is cleared
    Release, // the cell's reference is dropped (freed at zero); the mark is cleared
};

// False for kinds whose cell carries no block of its own (scalars, structure pointers).
bool valHasBlock(const ValueCell* c);
// Frees the cell's block by its kind and nulls the data pointer; the ownership marks are not touched.
void valFreeBlock(Workspace* ws, ValueCell* c, ValMeta meta);
// The release pass's form: a block already freed in this pass (the freed-block set) is not freed again.
void valFreeBlockOnce(Workspace* ws, FreedBlockSet** setVar, FreedBlockSet* inUse, ValueCell* c);
// Replaces a shared block by a private copy, owned by the cell; 0, or ERR_NOMEM with the cell unchanged.
int32_t valDuplicateBlock(Workspace* ws, ValueCell* c);
// A plain block's metadata handled as valFreeBlock does, without freeing anything.
void valDetachMetadata(Workspace* ws, ValueCell* c);
// The cell becomes one more holder of its column metadata.
void valRetainMetadata(Workspace* ws, ValueCell* c);
// A plain block's metadata handled as valFreeBlock with ValMeta::Release does, without freeing anything.
void valReleaseMetadata(Workspace* ws, ValueCell* c);
// The cell drops its reference without a release at zero; the mark stays.
void valDropMetadata(Workspace* ws, ValueCell* c);
// One reference of a dataframe's metainfo by its id taken, or dropped (freed at zero).
void valRetainMetadataId(Workspace* ws, uint32_t id);
void valReleaseMetadataId(Workspace* ws, uint32_t id);
// Text of element i by the cell's kind: a string, a string-array element; null when the cell has none.
const char* valElementText(Workspace* ws, ValueCell* c, uint64_t i);
// The matrix owner's assignIntoFrame, or 0 when none is registered.
int32_t valAssignIntoFrame(Workspace* ws, ValueCell* place, ValueCell* value, int32_t allRows, const int64_t* cols,
                           int64_t n);
// The matrix owner's makeDateColumns, or 0 when none is registered.
int32_t valMakeDateColumns(Workspace* ws, ValueCell* c, int64_t length, const char* const* formats = nullptr);
// The matrix owner's vectorElementMeta, or 0 when none is registered.
int32_t valVectorElementMeta(Workspace* ws, int64_t k, ValueCell* result, const ValueCell* source);
// Byte size of the cell's stored form by its kind's owner; 0 when the kind registers none.
uint64_t valStoredSize(const ValueCell* c);

