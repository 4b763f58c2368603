// Partial reads of stored variables: a run of consecutive elements from a 1-based position.
#pragma once

#include <cstddef>
#include <cstdint>

struct OxaArchive;
struct ArchiveEntry;
struct ValueCell;

// Reads count elements of entry e (this machine's order) from the position that index gives,
// shaped by orders, into out, which is overwritten only on success. Every position and count is
// checked against the stored block before any element is read: 0, a status (OXA_OUT_OF_RANGE,
// OXA_INDEX_COUNT, OXA_SHORT_READ, OXA_UNSUPPORTED, OXA_RESULT_TOO_BIG, OXA_STRARRAY_TOO_BIG),
// -ERR_NOMEM, -ERR_NOT_SCALAR for a string addressed by more than one value, or -ERR_INVALID_ARG
// for kinds without elements to read (sparse matrices, structures).
int32_t oxaReadSome(const OxaArchive* a, const ArchiveEntry* e, const double* index, uint64_t indexCount,
                    const double* orders, uint64_t orderCount, ValueCell* out);
// Overwrites stored elements of directory entry k (a->entries, read whole) from the position that
// index gives with x's elements. Numbers and characters are written into a copy of the block that
// then takes its place (oxaReplaceBeside: a failure or a kill leaves the old value or the new),
// after every position, kind and complexity check; string arrays go to oxaWriteSomeStrArray. 0, a status
// (OXA_OUT_OF_RANGE, OXA_INDEX_COUNT, OXA_UNSUPPORTED, OXA_X_COMPLEX, OXA_X_REAL, OXA_SHORT_WRITE,
// ...), -ERR_NOMEM, or -ERR_NOT_SCALAR for a string addressed by more than one value.
int32_t oxaWriteSome(OxaArchive* a, size_t k, const ValueCell* x, const double* index, uint64_t indexCount);
