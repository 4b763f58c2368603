// Creating archives and adding one variable, in the archive's own byte order. Not the readers.
#pragma once

#include <cstdint>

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
