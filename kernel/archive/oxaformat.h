// The OXA archive file: its fixed records, entry kinds and status numbers, and the byte-order
// conversion of the records. Not the opening, reading or writing of archives (oxaaccess.h).
//
// File map (offsets from the start of the file):
//   0    ArchiveHeader      40 bytes, a byte-order probe with magic 0xABCDEF08, version 2
//   40   ArchiveDirHeader   88 bytes
//   dataStart (128)         the data area, dataSize bytes: one block per entry, gaps allowed
//   dataStart + dataSize    the directory: variableCount ArchiveEntry records of 144 bytes
//
// ArchiveHeader: i32 -1, 0, -1, 0, -1 (probe words); i32 swapFlag (0 native, -1 big-endian);
//   i32 bitOrderFlag (0); u32 magic; i32 version; i32 reserved.
// ArchiveDirHeader: i32 dirMarker (1); i32 reserved; 8 bytes; i64 variableCount; u32 dataStart;
//   28 bytes; i64 dataSize; i64 reserved; 16 bytes.
// ArchiveEntry: i32 type, elementFormat, dimensionCount, complexFlag; u32 revision; i32 largeFlag;
//   i64 rows, columns, entryIndex, dataOffset, dataSize; char name[80] (terminated, zero-filled).
//
// Blocks (native order): matrix rows x columns doubles in row order, imaginary parts after the
// real parts; N-d array its N orders as doubles, then the elements; string its storage (characters,
// terminator, padding to 8 bytes); string array of revision 8 16-byte descriptors {u64 offset,
// u64 length with terminator} then the packed characters and padding; revision below 8 8-byte
// descriptors {u32 offset, u32 length}. An empty value has dataSize 0 and no block.
//
// A byte-swapped archive (swapFlag -1) stores reversed: the header's magic and version; the
// directory header's 4-byte fields at 0, 4, 24 and 8-byte fields at 16, 56, 64; the entry's
// 4-byte fields at 0-20 and 8-byte fields at 24-56; every double of matrix and array blocks;
// both words of every string-array descriptor. Names and characters are never reversed.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t OXA_MAGIC = 0xABCDEF08u;
constexpr int32_t OXA_VERSION = 2;
constexpr int32_t OXA_VERSION_READONLY = 1; // readable, refused by writers
constexpr uint32_t OXA_DATA_START = 128;
constexpr uint32_t OXA_REVISION = 8;        // entry revision every writer stores
constexpr int32_t OXA_FORMAT_DOUBLE = 10;   // elementFormat of blocks of 8-byte doubles
constexpr uint32_t OXA_NAME_BYTES = 80;     // name field, terminator included
constexpr uint64_t OXA_LARGE_BLOCK = 0x7FFFFFFFu; // blocks this long or longer set largeFlag
constexpr uint64_t OXA_STRARRAY_LIMIT = 0xFFFFFFFFu; // string-array blocks of revision above 8
constexpr size_t OXA_PATH_BYTES = 1024;     // path buffer, terminator included

struct ArchiveHeader {
    int32_t probe[5];
    int32_t swapFlag;
    int32_t bitOrderFlag;
    uint32_t magic;
    int32_t version;
    int32_t reserved;
};
static_assert(sizeof(ArchiveHeader) == 40);
static_assert(offsetof(ArchiveHeader, swapFlag) == 20);
static_assert(offsetof(ArchiveHeader, bitOrderFlag) == 24);
static_assert(offsetof(ArchiveHeader, magic) == 28);
static_assert(offsetof(ArchiveHeader, version) == 32);

struct ArchiveDirHeader {
    int32_t dirMarker;
    int32_t reserved4;
    uint8_t reserved8[8];
    int64_t variableCount;
    uint32_t dataStart;
    uint8_t reserved28[28];
    int64_t dataSize;
    int64_t reserved64;
    uint8_t reserved72[16];
};
static_assert(sizeof(ArchiveDirHeader) == 88);
static_assert(offsetof(ArchiveDirHeader, reserved4) == 4);
static_assert(offsetof(ArchiveDirHeader, variableCount) == 16);
static_assert(offsetof(ArchiveDirHeader, dataStart) == 24);
static_assert(offsetof(ArchiveDirHeader, dataSize) == 56);
static_assert(offsetof(ArchiveDirHeader, reserved64) == 64);

struct ArchiveEntry {
    int32_t type;
    int32_t elementFormat;
    int32_t dimensionCount;
    int32_t complexFlag;
    uint32_t revision;
    int32_t largeFlag;
    int64_t rows;
    int64_t columns;
    int64_t entryIndex;
    int64_t dataOffset;
    int64_t dataSize;
    char name[OXA_NAME_BYTES];
};
static_assert(sizeof(ArchiveEntry) == 144);
static_assert(offsetof(ArchiveEntry, revision) == 16);
static_assert(offsetof(ArchiveEntry, largeFlag) == 20);
static_assert(offsetof(ArchiveEntry, rows) == 24);
static_assert(offsetof(ArchiveEntry, columns) == 32);
static_assert(offsetof(ArchiveEntry, entryIndex) == 40);
static_assert(offsetof(ArchiveEntry, dataOffset) == 48);
static_assert(offsetof(ArchiveEntry, dataSize) == 56);
static_assert(offsetof(ArchiveEntry, name) == 64);

enum ArchiveEntryType : int32_t {
    OXA_ARRAY = 20,
    OXA_MATRIX = 30,
    OXA_STRING = 40,
    OXA_STRARRAY = 50,
    OXA_SPARSE = 60,
    OXA_STRUCT = 70,
};

// Status numbers of every archive built-in; 0 is success.
enum ArchiveStatus : int32_t {
    OXA_OK = 0,
    OXA_EMPTY_NAME = 1,
    OXA_CANNOT_OPEN = 2,
    OXA_SHORT_WRITE = 3,
    OXA_SHORT_READ = 4,   // also a damaged archive: a directory or block that disagrees with the file
    OXA_NOT_ARCHIVE = 5,
    OXA_EXISTS = 6,
    OXA_CANNOT_CREATE = 7,
    OXA_NOT_FOUND = 8,
    OXA_NAME_TOO_LONG = 9,
    OXA_NO_VARIABLES = 10,
    OXA_DUPLICATE = 11,
    OXA_CANNOT_SHORTEN = 12,
    OXA_RESULT_TOO_BIG = 13, // a partial read of a string array would pass OXA_STRARRAY_LIMIT
    OXA_STRARRAY_TOO_BIG = 14,
    OXA_OUT_OF_RANGE = 15,   // a partial request outside the stored elements
    OXA_OLD_VERSION = 16,
    OXA_UNSUPPORTED = 17,
    OXA_INDEX_COUNT = 18,    // an N-d position of neither 1 nor dimensionCount values
    OXA_X_COMPLEX = 19,      // complex data for a real stored variable
    OXA_X_REAL = 20,         // real data for a complex stored variable
    OXA_OFFSET_TOO_BIG = 22, // a 32-bit string-array record cannot hold an offset or length
    OXA_EMPTY_SWAPPED = 23,
    OXA_SKIPPED = 24,        // a variable was skipped while loading
    OXA_SWAPPED_32 = 25,     // the 32-bit writer does not write byte-swapped archives
    OXA_MISMATCH = 26,     // a stored structure definition differs from the one asked for
    OXA_CANNOT_ENTER = 27, // a stored structure definition cannot enter the workspace
};

// Converts the numeric fields between the archive's order and this machine's; a no-op unless
// swapped. Each conversion is its own inverse.
void oxaOrderHeader(ArchiveHeader* h, bool swapped);
void oxaOrderDirHeader(ArchiveDirHeader* d, bool swapped);
void oxaOrderEntry(ArchiveEntry* e, bool swapped);
// Names compare without regard to the case of ASCII letters, whatever the locale.
bool oxaNameEqual(const char* a, const char* b);
