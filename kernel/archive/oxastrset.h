// Rewriting elements of a stored string array: a run of elements replaced by those of a string
// array, or one element by a string, in either record layout (by revision) and byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OxaArchive;
struct ArchiveEntry;
struct ValueCell;
struct StrArrayEntry;

// Replaces the elements of directory entry k (a->entries, read whole) from 1-based position p (not yet
// truncated) by x's elements (a string array) or by x itself (a string). Equal or shorter
// characters are rewritten in place; longer ones make a new block at the end of the data area,
// written whole, then the directory behind it, then the directory header; a failure there puts
// the old directory back. The directory is written here. 0, a status (OXA_OUT_OF_RANGE,
// OXA_SHORT_READ, OXA_SHORT_WRITE, OXA_STRARRAY_TOO_BIG, OXA_OFFSET_TOO_BIG), or -ERR_NOMEM.
int32_t oxaWriteSomeStrArray(OxaArchive* a, size_t k, const ValueCell* x, double p);
// The n records at pos of string-array entry e in native 64-bit form, checked to describe elements
// packed back to back from offset 0 inside a character area of chars bytes: 0 or OXA_SHORT_READ.
int32_t oxaReadStrTable(const OxaArchive* a, const ArchiveEntry* e, uint64_t pos, uint64_t n, uint64_t chars,
                        std::vector<StrArrayEntry>* r);
