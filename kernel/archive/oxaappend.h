// Appending to stored variables: rows of matrices and string arrays, planes of N-d arrays,
// characters of strings, in either byte order.
#pragma once

#include <cstddef>

#include <cstdint>

struct OxaArchive;
struct ValueCell;

// Grows directory entry k (a->entries, read whole) by x. The last block of the data area grows
// where it lies, any other is rebuilt at the data end (its old place a gap); a stored sparse
// matrix takes x's rows as vectors inside its block, in the block's own layout. New bytes past the
// old data end are written first, stored bytes moved after, counts inside the block, then the
// directory behind the new data end and the directory header last; on a failure the old directory
// goes back at its old place. 0, a status (OXA_UNSUPPORTED, OXA_INDEX_COUNT for a shape that
// differs, OXA_X_COMPLEX, OXA_X_REAL, OXA_SHORT_READ, OXA_SHORT_WRITE, OXA_STRARRAY_TOO_BIG,
// OXA_OFFSET_TOO_BIG), or -ERR_NOMEM.
int32_t oxaAppendValue(OxaArchive* a, size_t k, const ValueCell* x);
