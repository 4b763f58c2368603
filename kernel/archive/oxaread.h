// Reading one stored variable whole into a value, in either byte order. Not the look-up (oxaaccess.h).
#pragma once

#include <cstdint>

struct OxaArchive;
struct ArchiveEntry;
struct ValueCell;

// Builds the value of entry e (this machine's order) into out, which is overwritten only on
// success: 0, a status (OXA_SHORT_READ also for a block that disagrees with its entry,
// OXA_UNSUPPORTED for an element format other than doubles), -ERR_NOMEM, or -ERR_INVALID_ARG for
// kinds these readers do not build (sparse matrices, structures, unknown codes).
int32_t oxaReadValue(const OxaArchive* a, const ArchiveEntry* e, ValueCell* out);
// A block of n bytes rounded up to whole words (at least one) whose last word is zero, or null.
char* oxaAllocWords(uint64_t n);
