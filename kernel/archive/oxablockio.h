// Sequential input and output of the stored blocks of sparse matrices and structures, over an
// archive's file descriptor or a buffered stream, with the numbers in either byte order.
// Not the layouts themselves (oxasparse.h, oxastruct.h).
#pragma once

#include <cstdint>
#include <cstdio>

// Reads from pos on; nothing at or beyond end is ever read, so every count read from the block can
// be checked against the bytes that are left before it sizes an allocation.
struct OxaBlockIn {
    int fd = -1;             // the descriptor form; else stream
    FILE* stream = nullptr;
    uint64_t pos = 0;        // absolute position of the next byte
    uint64_t end = 0;        // first position that is not part of the block
    bool swapped = false;    // numbers stored byte-reversed

    uint64_t left() const { return end - pos; }
    // n bytes at pos into p: false when fewer are left or the read falls short.
    bool read(void* p, uint64_t n);
    // Moves pos: false for a position beyond end.
    bool seek(uint64_t at);
    // A number of the block's own width in this machine's order.
    bool u32(uint32_t* v);
    bool u64(uint64_t* v);
};

struct ArchiveEntry;
struct OxaArchive;

// The block of entry e (this machine's order) of an open archive, bounded by its dataSize.
OxaBlockIn oxaBlockInOf(const OxaArchive* a, const ArchiveEntry* e);

// A stream positioned at its block: pos is its position, end its file's length (regular files),
// or no bound for other streams. false when the position cannot be told.
bool oxaBlockInStream(FILE* stream, OxaBlockIn* in);

// Writes at the descriptor's or stream's current position and adds each whole write to *count.
struct OxaBlockOut {
    int fd = -1;
    FILE* stream = nullptr;
    uint64_t* count = nullptr;
    bool swapped = false;

    bool write(const void* p, uint64_t n); // false when the write falls short
    int64_t tell();
    bool seek(uint64_t at);
};
