// POSIX file layer: every loop retries on EINTR; offsets and sizes are 64-bit.
#include "files/io/fileio.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/stoppoll.h"
#include "base/tempfiles.h"

namespace {

thread_local uint64_t writeCalls = 0;

int openFlags(int32_t type, bool locked) {
    switch (type) {
    case FILEIO_READ: return O_RDONLY;
    case FILEIO_CREATE: return (locked ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC;
    case FILEIO_READWRITE: return O_RDWR;
    case FILEIO_CREATE_NEW: return O_RDWR | O_CREAT | O_EXCL;
    case FILEIO_APPEND: return O_RDWR | O_CREAT | O_APPEND;
    default: return -1;
    }
}

ssize_t writeOnce(int fd, const char* p, size_t n) {
    for (;;) {
        ++writeCalls;
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        return w;
    }
}

// open(2) retried on EINTR, except after a stop request: a pipe that no program writes holds its
// reader's open until the program is stopped, which breaks the wait. -1 with errno EINTR then.
int openRetrying(const char* path, int flags, mode_t mode) {
    const StopWakeableWait wait;
    for (;;) {
        if (baseStopPoll()) {
            errno = EINTR;
            return -1;
        }
        const int fd = ::open(path, flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

void waitMs(int32_t ms) {
    timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

} // namespace

int fileIoOpen(const char* path, int32_t type, int32_t perm) {
    int flags = openFlags(type, false);
    if (flags < 0 || !path) return -1;
    return openRetrying(path, flags | O_CLOEXEC, mode_t(perm & 07777));
}

int fileIoOpenLocked(const char* path, int32_t type, int32_t perm) {
    int flags = openFlags(type, true);
    if (flags < 0 || !path) return -1;
    // Created files are truncated only once the lock is held.
    const int fd = openRetrying(path, (flags & ~O_TRUNC) | O_CLOEXEC, mode_t(perm & 07777));
    if (fd < 0) return -1;
    bool ok;
    if (type == FILEIO_READ) {
        int r;
        do r = flock(fd, LOCK_SH | LOCK_NB);
        while (r != 0 && errno == EINTR);
        ok = r == 0;
    } else {
        ok = fileIoLockRetry(fd) == 0 && (type != FILEIO_CREATE || fileIoTruncate(fd, 0) == 0);
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int32_t fileIoClose(int fd) { return ::close(fd) == 0 ? 0 : 1; }

bool fileIoIsSpecial(const char* path) {
    struct stat st{};
    return path && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

int fileIoOpenInPlace(const char* path) {
    int fd;
    do fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) { // writes wait for the reader
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

int32_t fileIoSync(int fd) {
    int r;
    do r = ::fdatasync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : 1;
}

int64_t fileIoRead(int fd, void* buf, uint64_t size, uint64_t piece) {
    char* p = static_cast<char*>(buf);
    uint64_t total = 0;
    if (piece == 0) piece = FILEIO_PIECE;
    while (total < size) {
        size_t ask = size_t(size - total < piece ? size - total : piece);
        ssize_t r = ::read(fd, p + total, ask);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        total += uint64_t(r);
        if (size_t(r) < ask) break; // end of the file
    }
    return int64_t(total);
}

namespace {

// Writes pieces of at most `piece` bytes; a short piece ends the loop when stopShort is set and is
// continued otherwise. The total written; *failed when a call failed or wrote nothing.
uint64_t writeLoop(int fd, const void* data, uint64_t size, uint64_t piece, bool stopShort, bool* failed) {
    const char* p = static_cast<const char*>(data);
    uint64_t total = 0;
    *failed = false;
    if (piece == 0) piece = FILEIO_PIECE;
    while (total < size) {
        size_t ask = size_t(size - total < piece ? size - total : piece);
        ssize_t w = writeOnce(fd, p + total, ask);
        if (w <= 0) {
            *failed = true;
            fileIoNoteFailedWrite();
            break;
        }
        total += uint64_t(w);
        if (stopShort && size_t(w) != ask) break;
    }
    return total;
}

} // namespace

int64_t fileIoWrite(int fd, const void* data, uint64_t size, uint64_t piece) {
    bool failed;
    uint64_t total = writeLoop(fd, data, size, piece, false, &failed);
    return failed ? -1 : int64_t(total);
}

uint64_t fileIoWritePieces(int fd, const void* data, uint64_t size, uint64_t piece) {
    bool failed;
    return writeLoop(fd, data, size, piece, true, &failed);
}

int64_t fileIoSeek(int fd, int64_t offset, int32_t origin) {
    int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    off_t r = ::lseek(fd, off_t(offset), whence);
    return r < 0 ? -1 : int64_t(r);
}

int64_t fileIoSize(int fd) {
    struct stat st{};
    return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

int32_t fileIoTruncate(int fd, int64_t size) {
    if (size < 0) return 1;
    int r;
    do r = ::ftruncate(fd, off_t(size));
    while (r != 0 && errno == EINTR);
    if (r != 0) return 1;
    return fileIoSeek(fd, size, 0) == size ? 0 : 1;
}

int32_t fileIoLockRetry(int fd, int32_t retries, int32_t waitMsEach) {
    for (int32_t attempt = 0;; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || attempt >= retries) return -1;
        waitMs(waitMsEach);
    }
}

int32_t fileIoUnlock(int fd) { return flock(fd, LOCK_UN) == 0 ? 0 : -1; }

namespace {

constexpr long WRITER_POLL_NS = 5000000; // between two tries of a lock another writer holds

int64_t monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int32_t lockUntil(int fd, int how, int64_t end) {
    for (;;) {
        if (flock(fd, how | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        if (baseStopPoll()) return EINTR;
        if (monotonicMs() >= end) return EWOULDBLOCK;
        timespec pause{0, WRITER_POLL_NS};
        nanosleep(&pause, nullptr);
    }
}

} // namespace

int32_t fileIoLockWaiting(int fd, int how) { return lockUntil(fd, how, monotonicMs() + FILEIO_WRITER_WAIT_MS); }

int32_t fileIoLockInPlace(int* fd, const char* path, int flags) {
    const int64_t end = monotonicMs() + FILEIO_WRITER_WAIT_MS;
    for (;;) {
        if (const int32_t e = lockUntil(*fd, LOCK_EX, end)) return e;
        struct stat held{}, named{};
        if (fstat(*fd, &held) != 0) return errno;
        if (::stat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return 0;
        ::close(*fd);
        *fd = openRetrying(path, flags | O_CLOEXEC, 0);
        if (*fd < 0) return errno;
    }
}

uint64_t fileIoWriteCalls() { return writeCalls; }

namespace {
std::atomic<uint64_t> failedWrites{0};
thread_local uint64_t threadFailedWrites = 0;
}

void fileIoNoteFailedWrite() {
    failedWrites.fetch_add(1, std::memory_order_relaxed);
    ++threadFailedWrites;
}
uint64_t fileIoThreadFailedWrites() { return threadFailedWrites; }
void fileIoWithdrawFailedWrites(uint64_t n) {
    n = n < threadFailedWrites ? n : threadFailedWrites;
    threadFailedWrites -= n;
    failedWrites.fetch_sub(n, std::memory_order_relaxed);
}
uint64_t fileIoFailedWrites() { return failedWrites.load(std::memory_order_relaxed); }

WriteFailureWatch::WriteFailureWatch() : before_(threadFailedWrites) {}

bool WriteFailureWatch::failed(int* err) const {
    *err = errno;
    return threadFailedWrites != before_;
}

int32_t fileIoMapRead(int fd, FileIoMapping* m) {
    m->data = nullptr;
    m->size = 0;
    int64_t size = fileIoSize(fd);
    if (size < 0) return -1;
    if (size == 0) return 0;
    if (uint64_t(size) > uint64_t(SIZE_MAX)) return -1;
    void* p = mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) return -1;
    m->data = static_cast<const char*>(p);
    m->size = uint64_t(size);
    return 0;
}

void fileIoUnmap(FileIoMapping* m) {
    if (m->data) munmap(const_cast<char*>(m->data), size_t(m->size));
    m->data = nullptr;
    m->size = 0;
}

namespace {

// The file that replacing target writes: a symbolic link's final target, so the link stays; an
// existing file only when it is a regular one with no other hard link (a rename would split it).
// 0 with *st filled and *exists set, or -1 with errno.
int32_t atomicTarget(FileIoAtomic* a, const char* target, struct stat* st, bool* exists) {
    const size_t n = std::strlen(target);
    if (n == 0 || n >= sizeof a->target) return errno = ENAMETOOLONG, -1;
    std::memcpy(a->target, target, n + 1);
    *exists = false;
    if (lstat(target, st) != 0) return errno == ENOENT ? 0 : -1;
    if (S_ISLNK(st->st_mode)) {
        char real[PATH_MAX];
        if (!realpath(target, real) || std::strlen(real) >= sizeof a->target) return -1; // a dangling link
        std::memcpy(a->target, real, std::strlen(real) + 1);
        if (stat(real, st) != 0) return -1;
    }
    if (S_ISDIR(st->st_mode)) return errno = EINVAL, -1;
    if (!S_ISREG(st->st_mode)) {
        a->inPlace = true;
        return 0;
    }
    if (st->st_nlink > 1) return errno = EMLINK, -1;
    *exists = true;
    return 0;
}

// The folder part of path ("." for a bare name) into dir.
void folderOf(const char* path, char* dir, size_t size) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) std::snprintf(dir, size, ".");
    else if (slash == path) std::snprintf(dir, size, "/");
    else std::snprintf(dir, size, "%.*s", int(slash - path), path);
}

// An unnamed file in the target's folder, which a kill leaves nowhere; -1 where the file system
// has none.
int openUnnamed(const char* target, int32_t perm) {
    char dir[sizeof FileIoAtomic::target];
    folderOf(target, dir, sizeof dir);
    return ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(perm & 0777));
}

constexpr int COPY_TAG_DIGITS = 8; // the hex tag of a named copy, after the writer's process id

// Whether a name's rest after "<target>.<pid>" is a named copy's: '.', the tag and "~".
bool isCopyTag(const char* rest) {
    if (*rest++ != '.') return false;
    for (int k = 0; k < COPY_TAG_DIGITS; ++k)
        if (!std::isxdigit(static_cast<unsigned char>(rest[k]))) return false;
    return std::strcmp(rest + COPY_TAG_DIGITS, "~") == 0;
}

// A fresh temporary name beside the target into a->tmpPath.
void freshName(FileIoAtomic* a) {
    static std::atomic<uint32_t> counter{0};
    const uint32_t tag = uint32_t(getpid()) * 2654435761u ^ counter.fetch_add(1) ^ uint32_t(time(nullptr));
    std::snprintf(a->tmpPath, sizeof a->tmpPath, "%s.%d.%0*x~", a->target, int(getpid()), COPY_TAG_DIGITS, tag);
}

// O_EXCL under a fresh name beside the target.
int openNamed(FileIoAtomic* a, int32_t perm) {
    for (int attempt = 0; attempt < FILEIO_TEMP_ATTEMPTS; ++attempt) {
        freshName(a);
        int fd = ::open(a->tmpPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(perm & 0777));
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) break;
    }
    a->tmpPath[0] = '\0';
    return -1;
}

// The replaced file's owner and mode on the new one; false where the owner cannot be kept, so
// the replacement never gives the data to anyone else.
bool keepOwnerAndMode(int fd, const struct stat& st) {
    if ((st.st_uid != geteuid() || st.st_gid != getegid()) && fchown(fd, st.st_uid, st.st_gid) != 0) return false;
    return fchmod(fd, st.st_mode & 07777) == 0;
}

} // namespace

namespace {

int32_t atomicBegin(FileIoAtomic* a, const char* target, int32_t perm);
int32_t atomicEnd(FileIoAtomic* a, bool ok);

} // namespace

// A replacement that cannot begin or end lost what it was to write: a failed write of the run;
// not a target that is no regular file or a name too long, which are the program's mistakes.
int32_t fileIoAtomicBegin(FileIoAtomic* a, const char* target, int32_t perm) {
    if (atomicBegin(a, target, perm) == 0) return 0;
    const int e = errno;
    if (e != EINVAL && e != ENAMETOOLONG) fileIoNoteFailedWrite();
    errno = e;
    return -1;
}

int32_t fileIoAtomicEnd(FileIoAtomic* a, bool ok) {
    const bool inPlace = a->inPlace;
    const int32_t r = atomicEnd(a, ok);
    if (r != 0 && (ok || inPlace)) fileIoNoteFailedWrite(); // in place, what was written stays
    return r;
}

namespace {

int32_t atomicBegin(FileIoAtomic* a, const char* target, int32_t perm) {
    a->fd = -1;
    a->tmpPath[0] = a->target[0] = '\0';
    a->replaces = false;
    a->inPlace = false;
    a->written = 0;
    struct stat st;
    bool exists;
    if (atomicTarget(a, target, &st, &exists)) return -1;
    if (a->inPlace) return (a->fd = fileIoOpenInPlace(a->target)) < 0 ? -1 : 0;
    int fd = openUnnamed(a->target, perm);
    if (fd < 0) fd = openNamed(a, perm);
    if (fd < 0) return -1;
    a->fd = fd;
    a->replaces = exists;
    a->written = 0;
    if (exists && !keepOwnerAndMode(fd, st)) {
        const int e = errno;
        atomicEnd(a, false);
        errno = e;
        return -1;
    }
    return 0;
}

void selfLink(const FileIoAtomic* a, char* self, size_t size) { std::snprintf(self, size, "/proc/self/fd/%d", a->fd); }

// The unnamed file under a fresh name beside the target, for the rename.
bool nameUnnamed(FileIoAtomic* a) {
    char self[64];
    selfLink(a, self, sizeof self);
    for (int attempt = 0; attempt < FILEIO_TEMP_ATTEMPTS; ++attempt) {
        freshName(a);
        if (linkat(AT_FDCWD, self, AT_FDCWD, a->tmpPath, AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
    a->tmpPath[0] = '\0';
    return false;
}

// A new file's end: the finished file takes the target's name unless one has appeared since
// (then false with EEXIST, and the file is replaced as any other). 1 done, 0 failed, -1 EEXIST.
int32_t nameNewFile(FileIoAtomic* a) {
    int r;
    if (a->tmpPath[0] == '\0') {
        char self[64];
        selfLink(a, self, sizeof self);
        r = linkat(AT_FDCWD, self, AT_FDCWD, a->target, AT_SYMLINK_FOLLOW);
    } else {
        r = renameat2(AT_FDCWD, a->tmpPath, AT_FDCWD, a->target, RENAME_NOREPLACE);
        if (r == 0) a->tmpPath[0] = '\0';
    }
    if (r == 0) return 1;
    return errno == EEXIST ? -1 : 0;
}

// The end of a new file (see nameNewFile); -1 when a file has taken the name meanwhile.
int32_t endNewFile(FileIoAtomic* a) {
    const int32_t named = nameNewFile(a);
    if (named < 0) return -1;
    const bool closed = ::close(a->fd) == 0;
    a->fd = -1;
    if (named == 1 && !closed) unlink(a->target); // the file just named, with an error at close
    if (a->tmpPath[0]) unlink(a->tmpPath);
    a->tmpPath[0] = '\0';
    return named == 1 && closed ? 1 : 0;
}

} // namespace

void fileIoRemoveEndedCopies(const char* target) {
    const int fd = ::open(target, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
        char dir[sizeof FileIoAtomic::target];
        folderOf(target, dir, sizeof dir);
        const char* base = std::strrchr(target, '/');
        const std::string prefix = std::string(base ? base + 1 : target) + '.';
        removeEndedProcessFiles(dir, prefix.c_str(), isCopyTag);
        flock(fd, LOCK_UN);
    }
    ::close(fd);
}

int32_t fileIoAtomicName(FileIoAtomic* a) {
    if (a->fd < 0 || a->inPlace) return errno = EINVAL, -1;
    return a->tmpPath[0] || nameUnnamed(a) ? 0 : -1;
}

int64_t fileIoWriteSteps(int fd, const void* buf, uint64_t size, bool writeback, uint64_t* written) {
    const char* p = static_cast<const char*>(buf);
    uint64_t done = 0;
    while (done < size) {
        const uint64_t step = std::min(size - done, FILEIO_WRITEBACK_STEP);
        const int64_t w = fileIoWrite(fd, p + done, step);
        if (w < 0) return w;
        if (writeback) // advice: a sync after the writes waits for what is still unwritten
            sync_file_range(fd, off64_t(*written), off64_t(w), SYNC_FILE_RANGE_WRITE);
        *written += uint64_t(w);
        done += uint64_t(w);
        if (uint64_t(w) < step) break;
    }
    return int64_t(done);
}

int64_t fileIoAtomicWrite(FileIoAtomic* a, const void* buf, uint64_t size) {
    return fileIoWriteSteps(a->fd, buf, size, a->replaces && !a->inPlace, &a->written);
}

namespace {

int32_t atomicEnd(FileIoAtomic* a, bool ok) {
    if (a->fd < 0) return -1;
    if (a->inPlace) { // what was written is there, whole or not: the result says which
        const bool closed = ::close(a->fd) == 0;
        a->fd = -1;
        return ok && closed ? 0 : -1;
    }
    if (ok && !a->replaces) {
        const int32_t r = endNewFile(a);
        if (r >= 0) return r == 1 ? 0 : -1;
        // a file has taken the name since the start: it is replaced as any other
    }
    if (ok && fileIoSync(a->fd)) ok = false;
    if (ok && a->tmpPath[0] == '\0' && !nameUnnamed(a)) ok = false;
    if (::close(a->fd) != 0) ok = false;
    a->fd = -1;
    if (ok) ok = ::rename(a->tmpPath, a->target) == 0;
    if (!ok && a->tmpPath[0]) unlink(a->tmpPath);
    a->tmpPath[0] = '\0';
    return ok ? 0 : -1;
}

} // namespace
