// Saving workspace symbols into an archive (oxasave), in the archive's own byte order.
#pragma once

#include <cstdint>

struct ExecState;
struct ValueCell;
struct Workspace;

// Longest name pattern; a longer one matches nothing.
constexpr uint64_t OXA_PATTERN_MAX = 39;

// Whether pattern (n characters) selects name: a `*` matches every name beginning with the part
// before it, an empty pattern every name, anything else the name equal to it; case is ignored.
bool oxaMatchName(const char* name, const char* pattern, uint64_t n);
// Whether a symbol is saved: a pattern of the string or string array patterns matches and exclude
// is 0, or none matches and exclude is not 0.
bool oxaNameSelected(const char* name, const ValueCell* patterns, int64_t exclude);

// Modes of oxasave.
constexpr int64_t OXA_SAVE_NEW_ONLY = 0; // an existing file is refused (status 6)
constexpr int64_t OXA_SAVE_REPLACE = 1;  // and below: a new archive replaces the file
constexpr int64_t OXA_SAVE_UPDATE = 3;   // added to the archive, stored namesakes replaced
// (2 and above 3: added to the archive, a clashing symbol stored under a suffixed name)

// Writes the selected global symbols into the archive file. A new archive is written beside the
// file and renamed over it only when every write succeeded; an existing one gets its blocks first,
// then the directory, then the headers. 0, a status, or -ERR_NOMEM / -ERR_DISK_FULL.
int32_t oxaSaveSymbols(Workspace* ws, ExecState* st, const ValueCell* file, const ValueCell* patterns,
                       int64_t exclude, int64_t mode, int64_t report);
