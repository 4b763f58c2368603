// The write-and-rename of the HDF5 by-name writers: the copy, the name the library opens and the
// rename over the file. Not the library's calls (h5data.cpp).
#include "files/hdf5/h5replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/io/filetable.h"
#include "state/filehandle.h"
#include "state/workspace.h"

namespace {

constexpr size_t COPY_BUFFER = size_t(1) << 20; // the plain copy's piece where no kernel copy serves

std::atomic<bool> failedWrite{false};

// Whether an HDF5 handle of the workspace has the file open.
bool heldByHandle(Workspace* ws, const struct stat& file) {
    return fileTableHandleOf(ws, file, [](const FileHandleRecord& r) { return r.kind == FILE_KIND_HDF5; }) != 0;
}

bool copyPlain(int from, int to) {
    std::vector<char> buf(COPY_BUFFER);
    for (;;) {
        const int64_t n = fileIoRead(from, buf.data(), buf.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (fileIoWrite(to, buf.data(), uint64_t(n)) != n) return false;
    }
}

// The whole of from into the empty file to: shared blocks, else the kernel's copy, else a plain one.
bool copyContents(int from, int to) {
    if (ioctl(to, FICLONE, from) == 0) return true;
    struct stat st{};
    if (fstat(from, &st) != 0) return false;
    off_t left = st.st_size;
    bool started = false;
    while (left > 0) {
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(left), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && !started && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            return copyPlain(from, to);
        if (n <= 0) return false;
        started = true;
        left -= n;
    }
    return true;
}

// fd locked how, or errno with fd closed; *out takes the descriptor.
int32_t openLocked(const char* path, int flags, int how, int* out) {
    const int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return errno;
    if (const int32_t e = fileIoLockWaiting(fd, how)) {
        ::close(fd);
        return e;
    }
    *out = fd;
    return 0;
}

} // namespace

H5WriteLock::~H5WriteLock() {
    if (file_ >= 0) ::close(file_);
    if (folder_ >= 0) ::close(folder_);
}

int32_t H5WriteLock::folder(const char* file) {
    std::string real(PATH_MAX, '\0');
    std::string dir = realpath(file, real.data()) ? real.c_str() : file;
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    return openLocked(dir.c_str(), O_RDONLY | O_DIRECTORY, LOCK_EX, &folder_);
}

int32_t H5WriteLock::share(const char* file) {
    const int32_t e = openLocked(file, O_RDONLY | O_NONBLOCK, LOCK_SH, &file_);
    return e == ENOENT ? 0 : e;
}

int32_t H5WriteLock::awaitWritersInPlace(Workspace* ws, const char* file) {
    struct stat st{};
    if (::stat(file, &st) != 0 || heldByHandle(ws, st)) return 0; // this workspace's own lock would keep it out
    const int32_t e = share(file);
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    return e;
}

H5Replace::~H5Replace() {
    if (a_.fd >= 0) fileIoAtomicEnd(&a_, false);
}

int32_t H5Replace::begin(Workspace* ws, const char* file) {
    struct stat st{};
    existed_ = ::stat(file, &st) == 0;
    if (existed_ && S_ISREG(st.st_mode) && heldByHandle(ws, st)) {
        inPlace_ = true;
        std::snprintf(path_, sizeof path_, "%s", file);
        return 0;
    }
    if (const int32_t e = lock(file)) return e;
    if (fileIoAtomicBegin(&a_, file) != 0) return errno ? errno : EIO;
    existed_ = a_.replaces;
    if (existed_) fileIoRemoveEndedCopies(a_.target); // full-size copies of killed writers
    if (const int32_t e = existed_ ? lock_.share(a_.target) : 0) {
        fileIoAtomicEnd(&a_, false);
        return e;
    }

    if (existed_) {
        const int from = ::open(a_.target, O_RDONLY | O_CLOEXEC);
        const bool copied = from >= 0 && copyContents(from, a_.fd);
        const int e = errno;
        if (from >= 0) ::close(from);
        if (!copied) {
            fileIoAtomicEnd(&a_, false);
            fileIoNoteFailedWrite();
            return e ? e : EIO;
        }
    }
    // The library opens files by name and resolves links (an unnamed file's /proc link names no
    // file): the copy is named beside the file.
    if (fileIoAtomicName(&a_) != 0) {
        const int e = errno;
        fileIoAtomicEnd(&a_, false);
        fileIoNoteFailedWrite();
        return e ? e : EIO;
    }
    std::snprintf(path_, sizeof path_, "%s", a_.tmpPath);
    return 0;
}

bool H5Replace::commit() {
    if (inPlace_) return true;
    return fileIoAtomicEnd(&a_, true) == 0;
}

void h5NoteFailedWrite() {
    failedWrite.store(true);
    fileIoNoteFailedWrite();
}

bool h5WriteFailed() { return failedWrite.load(); }
