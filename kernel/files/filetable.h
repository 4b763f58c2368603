// The least of the workspace's table of open files that the output channels use: open an
// existing file, create one, write, seek and close slots 4-100 under the table's mutex.
// Not the data-file statements, record modes or traces of the full file table.
#pragma once

#include <cstdint>

struct Workspace;
struct ExecState;

constexpr int32_t FILE_TABLE_FIRST_SLOT = 4; // 1-3 are the standard streams

// Slot of an existing file opened for reading (mode 0) or reading and writing (1, 2); -1.
int32_t fileTableOpen(Workspace* ws, ExecState* st, const char* path, int32_t mode);
// Deletes the file if present and creates it for reading and writing; slot or -1.
int32_t fileTableCreate(Workspace* ws, ExecState* st, const char* path);
// Bytes written: fewer on failure, 0 for a slot that is not in use.
uint64_t fileTableWrite(Workspace* ws, int32_t slot, const void* data, uint64_t size);
// New position, or -1.
int64_t fileTableSeek(Workspace* ws, int32_t slot, int64_t offset, int32_t origin);
// 0, or -1 when the slot is not in use or closing fails; the slot is cleared either way.
int32_t fileTableClose(Workspace* ws, ExecState* st, int32_t slot);
// Whether a slot 1-100 is in use, read under the table's mutex.
bool fileTableInUse(Workspace* ws, int32_t slot);
