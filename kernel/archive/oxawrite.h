// Creating archives and adding one variable, in the archive's own byte order. Not the readers.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "archive/oxaformat.h"

struct ArchiveEntry;
struct OxaArchive;
struct ValueCell;
struct Workspace;

// A new empty archive of 128 bytes. overwrite 0 creates exclusively (OXA_EXISTS when the file is
// there); otherwise an existing file is truncated once its lock is held. A status.
int32_t oxaCreate(const ValueCell* file, int64_t overwrite);
// Adds value under name to the archive opened for writing: its block at the end of the data area,
// then the whole directory behind it (synced), then the directory header that counts it. A
// failed write puts the old directory back. 0, a status, or -ERR_NOMEM. A scalar is stored as a
// 1x1 matrix (the cell is converted); a swapped archive may reverse the value's own storage.
// Sparse matrices and structures go through their block writers; a structure also stores the
// workspace's definition table (no workspace: OXA_UNSUPPORTED).
int32_t oxaWriteValue(OxaArchive* a, ValueCell* value, const char* name, const Workspace* ws = nullptr);

// A value's block as it will be stored: where its bytes are, in the archive's order.
struct OxaBlock {
    const void* data = nullptr;
    uint64_t bytes = 0;
    uint64_t numberWords = 0;            // 8-byte numbers from the start that a swapped archive reverses
    const ValueCell* composed = nullptr; // a sparse matrix or structure, written by its own writer
    void* copy = nullptr;                // reversed copy of the numbers, owned
    OxaBlock() = default;
    OxaBlock(const OxaBlock&) = delete;
    OxaBlock& operator=(const OxaBlock&) = delete;
    ~OxaBlock() { std::free(copy); }
};
// Fills entry e's kind, shape, dataSize and largeFlag for value (name, entryIndex, dataOffset and
// revision untouched; e otherwise cleared by the caller) and readies its bytes for an archive of
// that order. With mayChange the cell may be converted (scalar to 1x1 matrix) or reversed in
// place; without it the value is never changed. 0, a status, or -ERR_NOMEM.
int32_t oxaPrepareBlock(const Workspace* ws, ValueCell* value, bool swapped, bool mayChange, ArchiveEntry* e,
                        OxaBlock* b);
// Writes a prepared block at pos of descriptor fd: 0, OXA_SHORT_WRITE, or -ERR_NOMEM.
int32_t oxaWriteBlock(const Workspace* ws, int fd, bool swapped, uint64_t pos, const OxaBlock& b, ArchiveEntry* e);
// size bytes at pos: 0 or OXA_SHORT_WRITE.
int32_t oxaWriteAt(int fd, uint64_t pos, const void* data, uint64_t size);

// A committed directory moved out of a writer's way. A writer that will write in front of `end`
// (new blocks where the directory lies, the new directory behind them) first sets the directory
// aside behind end: a copy written and synced, then the directory header that points to it. A
// kill at any point then leaves the old contents or, after oxaCommit, the new.
struct OxaAside {
    int64_t oldSize = 0;          // the file's length before
    ArchiveDirHeader oldDir; // the directory header before, this machine's order
    bool moved = false;           // a copy was committed
};
// a's directory (a->entries, read) set aside behind end; a->dir is left as it was. A status.
int32_t oxaSetAside(OxaArchive* a, uint64_t end, OxaAside* aside);
// Syncs, writes dir (this machine's order) as the directory header, then cuts the file at end,
// the end of the new directory. 0 once the header is written, else OXA_SHORT_WRITE.
int32_t oxaCommit(OxaArchive* a, const ArchiveDirHeader& dir, uint64_t end);
// After a failure: the old directory back at its place and committed, the file cut to its old
// length. Where that fails the copy set aside stays committed.
void oxaRestore(OxaArchive* a, const OxaAside& aside);
