// Replacing stored variables and packing out the gaps of the data area, in the archive's own
// byte order. Not the adding of variables (oxawrite.h).
#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>

struct OxaArchive;
struct ValueCell;
struct Workspace;

// Largest piece one block move reads and writes.
constexpr uint64_t OXA_MOVE_PIECE = uint64_t(1) << 20;

// Copies n bytes from position src of srcFd to position dst of dstFd in pieces of at most
// OXA_MOVE_PIECE through buf (at least min(n, OXA_MOVE_PIECE) bytes). Within one descriptor an
// upward move that overlaps runs from the end, so no byte is overwritten before it is read.
// 0, OXA_SHORT_READ or OXA_SHORT_WRITE.
int32_t oxaCopyRange(int srcFd, int dstFd, void* buf, uint64_t src, uint64_t dst, uint64_t n);
// The move within one archive file.
int32_t oxaMoveBlock(int fd, void* buf, uint64_t src, uint64_t dst, uint64_t n);

// Replaces the stored variable name of the archive opened for writing (file at path) with value.
// A block that fits is rewritten at its place; a larger one grows in place when it ends the data
// area, else moves to its end, written over the old directory with the new directory behind it
// and committed by the directory header. With pack the blocks behind the variable close up over
// its old place, through a new file beside path renamed over it; where that file cannot be made,
// the update is made as without pack and the blocks behind the old place then move down inside
// the archive. 0, a status, or -ERR_NOMEM.
int32_t oxaUpdateValue(OxaArchive* a, const char* path, const Workspace* ws, ValueCell* value, const char* name,
                       bool pack);
// Changes part of stored variable k (a->entries' order) so that a failure or a kill leaves the old
// value or the new: its block is copied to the end of the data area, patch writes the changed
// bytes into the copy (which starts at file position pos), and the directory that points at the
// copy is committed by the directory header. 0, a status, or -ERR_NOMEM.
int32_t oxaReplaceBeside(OxaArchive* a, size_t k, const std::function<int32_t(uint64_t pos)>& patch);
// Closes every gap of the data area: the archive is copied packed into a new file beside path,
// renamed over it, or, where that file cannot be made (no room for it, a folder that cannot be
// written, a path a rename may not replace), packed in place. 0 (also when there is no gap), a
// status (that of packing in place when both ways fail), or -ERR_NOMEM.
int32_t oxaPack(OxaArchive* a, const char* path);
