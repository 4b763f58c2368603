// The stored form of a sparse matrix (SparseMatrixBlock): its size, writers and checked readers,
// in archives of either byte order and in the buffered streams of compiled-program files.
// Not the sparse library's record itself (sparselib/sparsematrix.h), whose fields the block mirrors.
//
// SparseMatrixBlock, 64-bit layout (entry revision 8 and above), no padding between the parts:
//   content  i32: 1 set without vector array, 2 set with its vectors, 4 diagonal, 8 optional arrays
//   header   96 bytes: i32 state, flag bit 0, bit 1, bit 2, class (bits 3-5), complex (bit 6),
//            bits 7-9, 0; u64 rows, columns, the four reserved words, diagonal length, nonzero
//            diagonal count
//   set      32 bytes (content 1 or 2): u64 vector count, vector length, total nonzeros, 8 ignored
//   vectors  (content 2) per vector a record of u64 length, capacity, nonzeros and 16 (real) or 24
//            (complex) ignored bytes; then capacity doubles (real parts), capacity doubles
//            (imaginary parts, complex only), capacity u64 positions
//   diagonal (content 4) diagonal length doubles, twice that for complex classes other than 5, 6
//   arrays   (content 8) rows + 1 u64, then columns + 1 u64
// 32-bit layout (revision below 8, read only): every count, size and position a u32; the header
// 64 bytes (u32 rows at 32, columns 36, reserved 40-55, diagonal length 56, count 60), the set 16,
// a vector record 20 (real) or 24 (complex). A swapped archive stores every number reversed in its
// own width. The complex flag comes from the entry (or the stored cell), and must agree with the
// header's complex field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "sparselib/sparsematrix.h"

struct ArchiveEntry;
struct OxaArchive;
struct OxaBlockIn;
struct OxaBlockOut;
struct ValueCell;

struct SparseMatrixBlockHeader {
    int32_t state;
    int32_t flagBit0;
    int32_t flagBit1;
    int32_t flagBit2;
    int32_t structClass;
    int32_t complexBit;
    int32_t flagBits7to9;
    int32_t reserved;
    uint64_t rows;
    uint64_t cols;
    uint64_t reservedWords[4];
    uint64_t diagLen;
    uint64_t nzDiag;
};
static_assert(sizeof(SparseMatrixBlockHeader) == 96);
static_assert(offsetof(SparseMatrixBlockHeader, rows) == 32);
static_assert(offsetof(SparseMatrixBlockHeader, reservedWords) == 48);
static_assert(offsetof(SparseMatrixBlockHeader, diagLen) == 80);

struct SparseMatrixBlockHeader32 {
    int32_t fields[8]; // as the first eight of the 64-bit header
    uint32_t rows;
    uint32_t cols;
    uint32_t reservedWords[4];
    uint32_t diagLen;
    uint32_t nzDiag;
};
static_assert(sizeof(SparseMatrixBlockHeader32) == 64);
static_assert(offsetof(SparseMatrixBlockHeader32, diagLen) == 56);

constexpr uint32_t SPARSE_BLOCK_SET = 1;     // a vector set without its vector array
constexpr uint32_t SPARSE_BLOCK_VECTORS = 2; // a vector set with its vectors
constexpr uint32_t SPARSE_BLOCK_DIAG = 4;
constexpr uint32_t SPARSE_BLOCK_ARRAYS = 8;  // the two optional index arrays

// Bytes of the block of a sparse value (0 for the empty value); registered as the stored size of
// sparse values (the symbol listing).
uint64_t sparseBlockSize(const ValueCell* c);
// Bytes of the block of a record, with the vectors real or complex by the flag.
uint64_t sparseMatrixBlockSize(const SparseMatrix* m, bool complex);

// Bytes of the vector records and arrays of set in the 64-bit layout or (narrow) the 32-bit one.
uint64_t sparseVectorsSize(const SparseVectorSet* set, bool complex, bool narrow);
// Writes the vectors of set at out's position in that layout and out's byte order: 0,
// OXA_SHORT_WRITE, or -ERR_NOMEM for the staging buffer. The set is never changed.
int32_t sparseVectorsWrite(OxaBlockOut* out, const SparseVectorSet* set, bool complex, bool narrow);

// The head of a stored block: content word, block header and, when the content word has one, the
// set record, as stored, with their numbers in this machine's order (count, length, total 0
// without a set record).
struct SparseBlockHead {
    unsigned char raw[4 + sizeof(SparseMatrixBlockHeader) + 32];
    uint64_t bytes = 0; // of raw in use
    uint32_t content = 0;
    uint32_t structClass = 0;
    uint64_t rows = 0, cols = 0, count = 0, length = 0, total = 0;
};
// Bytes of the content word and header, with the set record when withSet, in the layout revision selects.
uint64_t sparseBlockHeadBytes(uint32_t revision, bool withSet);
// Reads the head at in's position in in's byte order and the layout revision selects: 0 or
// OXA_SHORT_READ. Nothing is checked against the entry.
int32_t sparseBlockHeadRead(OxaBlockIn* in, uint32_t revision, SparseBlockHead* h);
// The bytes of head h with rows more rows and, when set is not null, its vectors counted in: the
// content word then says vectors, the set record (made when h has none) adds set's vectors and
// their entries, its ignored bytes zero. Written to out (room for raw); their number.
uint64_t sparseBlockHeadGrow(const SparseBlockHead* h, uint32_t revision, bool swapped, uint64_t rows,
                             const SparseVectorSet* set, unsigned char* out);

// Writes the 64-bit layout of m in out's byte order: 0, OXA_SHORT_WRITE, or -ERR_NOMEM for the
// scratch copies of the swapped form. The record is never changed.
int32_t sparseBlockWrite(OxaBlockOut* out, const SparseMatrix* m, bool complex);
// The same into a buffered stream at its position, native order; the bytes are added to *count.
int32_t sparseBlockWriteStream(FILE* stream, const SparseMatrix* m, uint64_t* count, int32_t complexFlag);

// Rebuilds m (contents undefined on entry) from the block at in's position, in in's byte order and
// the layout revision selects: 0, OXA_SHORT_READ (also for a damaged block: a count beyond the
// bytes left, positions beyond the vector length, counts that disagree), or -ERR_NOMEM. On failure
// nothing stays allocated and m holds no references.
int32_t sparseBlockRead(OxaBlockIn* in, uint32_t revision, SparseMatrix* m, bool complex);
// The same from a buffered stream at its position (64-bit layout, native order).
int32_t sparseBlockReadStream(FILE* stream, SparseMatrix* m, int32_t complexFlag);

// The value of a sparse entry (this machine's order) into out, overwritten only on success: the
// empty sparse value for dataSize 0; 0, a status, or -ERR_NOMEM. The block must fill its dataSize
// exactly and agree with the entry's shape.
int32_t oxaReadSparseValue(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out);
// A sparse value as the empty marker cell (type 38, empty, 1x1, one word): 0 or -ERR_NOMEM.
int32_t oxaEmptySparse(ValueCell* out);
