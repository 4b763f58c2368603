// The workspace's table of open files: slots 4-100 handed out under the table's mutex, what each
// holds, and reads, writes and seeks of the slots that hold operating-system files.
// Not the file calls themselves (fileio.h) nor the built-ins over the handles.
#pragma once

#include <cstdint>
#include <functional>

#include <sys/stat.h>

struct Workspace;
struct ExecState;
struct FileHandleRecord;

constexpr int32_t FILE_TABLE_FIRST_SLOT = 4; // 1-3 are the standard streams

// Descriptor form's write piece.
constexpr uint64_t FILE_TABLE_FD_PIECE = 65536;

// Slot of an existing file opened for reading (mode 0) or reading and writing (1, 2); -1 (any
// other mode at once). st may be null (no trace line then).
int32_t fileTableOpen(Workspace* ws, ExecState* st, const char* path, int32_t mode);
// The error number of an open of an existing file that just gave -1: ERR_USER_INTERRUPT when a
// stop request ended its wait, ERR_TOO_MANY_FILES_OPEN when the table or the process ran out of
// descriptors, ERR_FILE_NOT_FOUND otherwise.
int32_t fileTableOpenError();
// Takes a free slot, then deletes the file if present and creates it empty for reading and
// writing (a device, pipe or socket is opened for writing in place, as fileIoOpenInPlace does);
// -1 without touching the file system when no slot is free.
int32_t fileTableCreate(Workspace* ws, ExecState* st, const char* path);
// Slot of a file opened for appending, created empty when missing: every write goes to the end
// of the file as it then is, also beside other processes appending to it; -1.
int32_t fileTableAppend(Workspace* ws, ExecState* st, const char* path);
// The descriptor forms: as above; writes go in 64 KiB pieces; created files get the workspace's
// file_permissions bits.
int32_t fileTableOpenFd(Workspace* ws, ExecState* st, const char* path, int32_t mode);
int32_t fileTableCreateFd(Workspace* ws, ExecState* st, const char* path);
// As the create forms, but the new file takes path's place only when its slot is closed and no
// write to it fell short: until then an existing file stays whole at path, and a failed or killed
// run leaves it so (or no file). Replacing keeps what the path is as fileIoAtomicBegin does; -1
// also where that refuses the path.
int32_t fileTableReplace(Workspace* ws, ExecState* st, const char* path);
int32_t fileTableReplaceFd(Workspace* ws, ExecState* st, const char* path);
// A runtime stream of fopen: slot, 0 when fopen fails (its errno kept as st->lastFileError), -1
// when no slot is free (the stream is closed again).
int32_t fileTableStreamOpen(Workspace* ws, ExecState* st, const char* path, const char* mode);
// Closes an operating-system file slot (or an outside opener's slot of kind 3 or 4, whose closer
// is registered by its subsystem): the close result, or -1 for any other slot. A replacing slot
// renames its file over the path here, or removes it after a failed write (result -1).
int32_t fileTableClose(Workspace* ws, ExecState* st, int32_t slot);
// Closes a stream slot: fclose's result, or -1 for any other slot.
int32_t fileTableStreamClose(Workspace* ws, ExecState* st, int32_t slot);
// Bytes read at the current position, or -1.
int64_t fileTableRead(Workspace* ws, int32_t slot, void* buf, uint64_t size);
// Bytes written at the current position: fewer than size on failure (noted in the slot), 0 for a
// slot that is not an operating-system file.
uint64_t fileTableWrite(Workspace* ws, int32_t slot, const void* data, uint64_t size);
// As fileTableWrite, with errno the reason when fewer bytes were written (0 when none is known):
// the rest of a short write, which says no reason, is written once more.
uint64_t fileTableWriteOrWhy(Workspace* ws, int32_t slot, const void* data, uint64_t size);
// New 64-bit position, or -1. Origin 0 start, 1 current, 2 end.
int64_t fileTableSeek(Workspace* ws, int32_t slot, int64_t offset, int32_t origin);
// Whether a slot 1-100 is in use, read under the table's mutex.
bool fileTableInUse(Workspace* ws, int32_t slot);
// The operating-system descriptor of slot, or -1 when it holds none.
int fileTableFd(Workspace* ws, int32_t slot);
// The runtime stream of a stream slot, or null.
void* fileTableStream(Workspace* ws, int32_t slot);
// The first slot in use whose file is the one `file` describes (a descriptor's file as it is
// open, another handle's by its name) and that `also` accepts; 0 when none is. Read under the
// table's mutex, which `also` must not take.
int32_t fileTableHandleOf(Workspace* ws, const struct stat& file, const std::function<bool(const FileHandleRecord&)>& also);
// The same where the caller holds ws->filesMutex.
int32_t fileTableHandleOfLocked(Workspace* ws, const struct stat& file,
                                const std::function<bool(const FileHandleRecord&)>& also);
// Takes the lowest free slot 4-100 (the caller holds ws->filesMutex): zeroed, state set, or -1.
int32_t fileTableTakeSlotLocked(Workspace* ws, int32_t state);
// Closes what a slot holds and zeroes it (the caller holds ws->filesMutex); the column types are
// freed. Outside openers' kinds go through the closer their subsystem registered.
int32_t fileTableReleaseLocked(Workspace* ws, int32_t slot);
// Closer of the slots of kind 3 or 4, set by the subsystem that opens them; its result is the
// close result.
void fileTableSetKindCloser(int32_t kind, int32_t (*closer)(FileHandleRecord* r));
