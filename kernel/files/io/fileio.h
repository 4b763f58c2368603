// The one layer over POSIX file calls that the table of open files and the archive code use:
// open with the emulated share modes, read and write loops in pieces, 64-bit seeks, truncation,
// the exclusive whole-file lock with retries, and read-only mappings of whole files.
// Share modes are emulated by flock(2) locks, which bind only openers that take them too.
#pragma once

#include <climits>
#include <cstdint>

// Largest byte count one read(2) or write(2) call of this layer is given.
constexpr uint64_t FILEIO_PIECE = uint64_t(4) << 20;

// Open types of fileIoOpen and fileIoOpenLocked.
constexpr int32_t FILEIO_READ = 1;       // read, existing file
constexpr int32_t FILEIO_CREATE = 2;     // read and write (write only when locked), created or truncated
constexpr int32_t FILEIO_READWRITE = 3;  // read and write, existing file
constexpr int32_t FILEIO_CREATE_NEW = 4; // read and write, created; fails (EEXIST) when the file exists
constexpr int32_t FILEIO_APPEND = 5;     // read and write, created when missing; every write goes to the end

// The whole-file lock: one attempt and this many retries, this far apart.
constexpr int32_t FILEIO_LOCK_RETRIES = 10;
constexpr int32_t FILEIO_LOCK_WAIT_MS = 100;

// Descriptor, or -1 (any other type gives -1 without touching the file system). Created files get
// the permission bits perm, less the umask. An open that waits (a pipe no program writes) gives
// way to a stop request: -1 with errno EINTR.
int fileIoOpen(const char* path, int32_t type, int32_t perm = 0666);
// Opens without sharing: type 1 takes a shared lock at once, types 2 and 3 the exclusive
// whole-file lock with its retries; -1 when the open or the lock fails (the descriptor is closed).
int fileIoOpenLocked(const char* path, int32_t type, int32_t perm = 0666);
// 0 on success, 1 on failure.
int32_t fileIoClose(int fd);
// Whether path names a device, pipe or socket (links followed): what a writer writes in place,
// never replaces.
bool fileIoIsSpecial(const char* path);
// Opens such a path for writing in place: a pipe only when a reader has it open (else -1 with
// ENXIO, never a wait for one); the descriptor blocks on writes. -1 with errno on failure.
int fileIoOpenInPlace(const char* path);
// Writes the file's data to the device: 0, or 1 on failure.
int32_t fileIoSync(int fd);
// Reads up to size bytes in pieces of at most `piece` bytes, retrying on EINTR; the total read
// (less than size only at the end of the file), or -1 when a call fails.
int64_t fileIoRead(int fd, void* buf, uint64_t size, uint64_t piece = FILEIO_PIECE);
// Writes size bytes in pieces of at most `piece` bytes, retrying on EINTR and on short writes;
// size, or -1 when a call fails or writes nothing.
int64_t fileIoWrite(int fd, const void* data, uint64_t size, uint64_t piece = FILEIO_PIECE);
// Writes pieces of at most `piece` bytes and stops at the first piece not written in full; the
// bytes written, which differ from size on failure.
uint64_t fileIoWritePieces(int fd, const void* data, uint64_t size, uint64_t piece);
// New position, or -1. Origin 0 start, 2 end, anything else the current position.
int64_t fileIoSeek(int fd, int64_t offset, int32_t origin);
// Size of the open file, or -1.
int64_t fileIoSize(int fd);
// 0 on success, 1 on failure.
int32_t fileIoTruncate(int fd, int64_t size);
// Exclusive whole-file lock: 0, or -1 after the attempt and `retries` waits of waitMs.
int32_t fileIoLockRetry(int fd, int32_t retries = FILEIO_LOCK_RETRIES, int32_t waitMs = FILEIO_LOCK_WAIT_MS);
// 0, or -1.
int32_t fileIoUnlock(int fd);
// How long a writer waits for another program's write of the same file before it gives up.
constexpr int32_t FILEIO_WRITER_WAIT_MS = 10000;
// Takes the flock(2) lock how (LOCK_EX, LOCK_SH) of fd, trying until FILEIO_WRITER_WAIT_MS have
// passed: 0, EWOULDBLOCK when another holder kept it all that time, EINTR for a stop request, or
// errno.
int32_t fileIoLockWaiting(int fd, int how);
// The exclusive lock of a file written in place, *fd open on path with flags, waiting as
// fileIoLockWaiting does. A writer that replaces the file by a rename holds the lock across the
// rename: where path names another file once the lock is held, *fd is closed, opened again on path
// and locked in turn, the wait counted from the start. 0, or as fileIoLockWaiting (also the
// errno of a failed reopen, *fd then -1).
int32_t fileIoLockInPlace(int* fd, const char* path, int flags);
// write(2) calls this layer has made on the calling thread.
uint64_t fileIoWriteCalls();
// Writes that failed in this process (this layer's and those other writers note), so that a run
// can tell it lost output even where the program went on.
void fileIoNoteFailedWrite();
uint64_t fileIoFailedWrites();
// Of those, the ones noted on the calling thread; and taking back n of them, noted on this thread,
// where the caller reached its goal another way after they failed.
uint64_t fileIoThreadFailedWrites();
void fileIoWithdrawFailedWrites(uint64_t n);
// Around the write of a writer whose status goes to the program: whether a write of this thread
// failed since it was made, and then the error of that call (errno as the write left it), for the
// writer's warning (reportWriteFailure).
class WriteFailureWatch
{
public:
    WriteFailureWatch();
    bool failed(int* err) const;

private:
    uint64_t before_;
};

// A read-only mapping of a whole open file; an empty file maps to data null and size 0.
struct FileIoMapping {
    const char* data;
    uint64_t size;
};
// 0, or -1 (m is then empty).
int32_t fileIoMapRead(int fd, FileIoMapping* m);
void fileIoUnmap(FileIoMapping* m);

// Writes a whole file through a temporary file beside it, renamed over the target when every
// write succeeded, so a failure never leaves a partial file where the good one was. The temporary
// file is unnamed until the rename where the file system allows, so a killed writer leaves none.
// Replacing keeps what the path is: a symbolic link is followed and its target replaced; an
// existing file keeps its owner and mode; a device, pipe or socket is written in place (opened as
// fileIoOpenInPlace does, its write errors the writer's), never renamed over; a folder, and a
// file with other hard links, is refused.
// A new file (no target yet) is only given its name at the end and needs no sync, as there is no
// old contents to keep; a replacement starts the writeback of what fileIoAtomicWrite has written
// as it goes and syncs once before the rename.
struct FileIoAtomic {
    int fd;                 // -1 when not open
    char tmpPath[PATH_MAX + 32]; // empty while the file is unnamed; the target's name and a tag
    char target[PATH_MAX];       // the file replaced, links resolved
    bool replaces;          // the target existed at the start
    uint64_t written;       // bytes written through fileIoAtomicWrite
    bool inPlace;           // a device, pipe or socket written directly: no temporary file
};
// Fresh temporary names tried before giving up.
constexpr int FILEIO_TEMP_ATTEMPTS = 100;
// A replacement that cannot begin (but for EINVAL and ENAMETOOLONG), or that fails at its end (a
// write in place also when the writer ends it as failed: part of it is there),
// counts as a failed write.
// 0, or -1 with errno (no temporary file then): EINVAL for a folder, EMLINK for a file with other
// hard links, EPERM where its owner cannot be kept, ENXIO for a pipe nobody reads.
int32_t fileIoAtomicBegin(FileIoAtomic* a, const char* target, int32_t perm = 0666);
// Writes size bytes as fileIoWrite does; a replacement's writeback starts for each step written.
int64_t fileIoAtomicWrite(FileIoAtomic* a, const void* buf, uint64_t size);
// Bytes written between two starts of writeback.
constexpr uint64_t FILEIO_WRITEBACK_STEP = uint64_t(8) << 20;
// Writes as fileIoWrite does, in steps of FILEIO_WRITEBACK_STEP; *written is the file position of
// the next byte and grows by each step. With writeback, the writeback of each step starts once it
// is written, so a sync after the writes has little left to wait for.
int64_t fileIoWriteSteps(int fd, const void* buf, uint64_t size, bool writeback, uint64_t* written);
// Names the temporary file beside the target now (a.tmpPath), for a library that opens files by
// name and will not open an unnamed one; a kill leaves it then, under the target's name with the
// writer's process id, a hex tag and "~" ("a.h5.4711.0badcafe~"). 0, or -1 (nothing changed;
// EINVAL for a target written in place).
int32_t fileIoAtomicName(FileIoAtomic* a);
// Removes the named copies of target that writers of this user left when they ended without
// finishing (their process gone), under an exclusive lock on target; nothing when another holds
// one. Never a copy of a running process, nor a file of another form.
void fileIoRemoveEndedCopies(const char* target);
// Syncs (a replacement), closes and names or renames when ok is true; otherwise removes the
// temporary file. 0 when the target now holds the new contents, -1 otherwise.
int32_t fileIoAtomicEnd(FileIoAtomic* a, bool ok);
