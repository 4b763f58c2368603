// oxawrite32: adding one variable to a native archive through the workspace's table of open files,
// every file position below 2^31.
#pragma once

#include <cstdint>

struct ExecState;
struct ValueCell;
struct Workspace;

// First file position the 32-bit writer never reads or writes.
constexpr uint64_t OXA32_LIMIT = uint64_t(1) << 31;

// Adds value under name to the archive file, its slot taken from the table of open files for the
// call and the file held under the exclusive whole-file lock. Matrices, arrays and strings get
// revision 0 and are stored as their cells hold them (empty flag not consulted). 0, a status
// (OXA_UNSUPPORTED when a position would reach OXA32_LIMIT; nothing is written then), -ERR_NOMEM,
// or -ERR_ARG_TYPE for a kind that is not stored (after the directory was read).
int32_t oxaWrite32(Workspace* ws, ExecState* st, const ValueCell* file, ValueCell* value, const ValueCell* nameCell);
