// The stored form of a structure value (ArchiveStructBlock): its size, writer and checked readers,
// in either byte order. Not the structure definitions themselves (compiler/structdef.h).
//
// ArchiveStructBlock (entry type 70, complexFlag D = stored definitions), no padding:
//   definitions   D StoredStructDef of 44 bytes: i32 member count, i32 index, char name[36]
//   member lists  per definition its StructMemberDef records (44 bytes: i32 type, i32 nested
//                 definition position, char name[36])
//   header        StoredStructHeader, 56 bytes
//   member table  rows x columns x members StoredStructMember records of 96 bytes
//   member data   in table order; a nested structure's table and data inline where it stands
// Every definition index is a position in the stored list. Offsets of member data count from the
// block's start. A swapped archive reverses every number in its width; names and characters stay.
#pragma once

#include <cstddef>
#include <cstdint>

struct ArchiveEntry;
struct OxaArchive;
struct OxaBlockOut;
struct StructDefTable;
struct ValueCell;
struct Workspace;

struct StoredStructDef {
    int32_t memberCount;
    int32_t index;
    char name[36];
};
static_assert(sizeof(StoredStructDef) == 44);

struct StoredStructHeader {
    uint8_t unused0[8];
    int32_t valueType;
    int32_t emptyFlag;
    int32_t defIndex;
    int32_t memberCount;
    uint64_t size; // words; readers compute it
    uint8_t unused32[8];
    uint64_t rows;
    uint64_t cols;
};
static_assert(sizeof(StoredStructHeader) == 56);
static_assert(offsetof(StoredStructHeader, size) == 24);
static_assert(offsetof(StoredStructHeader, rows) == 40);

struct StoredStructMember {
    char name[36];
    int32_t typeCode;
    double scalar;        // type 16
    int32_t valueType;
    int32_t emptyFlag;
    int32_t complexOrDef; // complex flag; type 19 the definition's position
    int32_t memberCount;  // type 19
    uint64_t size;        // words
    uint64_t dataOffset;  // from the block's start
    uint64_t rows;
    uint64_t cols;
};
static_assert(sizeof(StoredStructMember) == 96);
static_assert(offsetof(StoredStructMember, scalar) == 40);
static_assert(offsetof(StoredStructMember, complexOrDef) == 56);
static_assert(offsetof(StoredStructMember, size) == 64);
static_assert(offsetof(StoredStructMember, cols) == 88);

// Whether every definition index of the value is in t with its member count, and every member
// cell holds the kind of its slot: what the reader will accept back.
bool oxaStructStorable(const StructDefTable* t, const ValueCell* c);
// Bytes of a structure value's member table and data, nested structures included.
uint64_t oxaStructValueSize(const ValueCell* c);
// Bytes of the whole block written with the definition table t.
uint64_t oxaStructBlockSize(const StructDefTable* t, const ValueCell* c);

// Writes the block at out's position in out's order and fills the entry's kind, shape, D,
// dataSize and largeFlag: 0, OXA_SHORT_WRITE, or -ERR_NOMEM (a member table or a scratch copy).
// The value is never changed; after a failure no member table of the failing structure is written.
int32_t oxaWriteStruct(const StructDefTable* t, OxaBlockOut* out, ArchiveEntry* e, const ValueCell* v);

// Reads entry e's block as a structure of the workspace definition wsDef into out (overwritten
// only on success, owning its data): 0, OXA_SHORT_READ (a block cut short or damaged),
// OXA_MISMATCH when the stored definition does not match, or -ERR_NOMEM.
int32_t oxaReadStructValue(Workspace* ws, const OxaArchive* a, const ArchiveEntry* e, int32_t wsDef, ValueCell* out);
// The structure loader's read: as oxaReadStructValue with the workspace definition requiredDef, or
// with -1 the first workspace definition the stored one matches; with none, the stored definition
// is entered into the workspace, its nested definitions matched or entered first, and with rename
// under its name followed by _1 to _9 when the name is taken (reported with report). 0, a status
// of oxaReadStructValue, OXA_CANNOT_ENTER, or -ERR_NOMEM. Entered definitions stay on failure.
int32_t oxaLoadStructValue(Workspace* ws, const OxaArchive* a, const ArchiveEntry* e, int32_t requiredDef, bool rename,
                           bool report, ValueCell* out);
// The name of the stored definition of entry e's value: 0 with name filled (terminated, at most
// 32 characters), OXA_SHORT_READ, or -ERR_NOMEM.
int32_t oxaReadStructTypeName(const OxaArchive* a, const ArchiveEntry* e, char (&name)[36]);
