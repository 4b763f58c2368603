// Slots of the workspace's table of open files over the POSIX file layer. Every slot number
// from a caller is checked against the table before use.
#include "files/io/filetable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include "base/errortable.h"
#include "base/stoppoll.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "files/io/fileio.h"
#include "state/execstate.h"
#include "state/filehandle.h"
#include "state/workspace.h"

namespace {

// Keeps the workspace's open files in the numbered records of ws->files. Opens of existing files,
// appends and streams get their descriptor or stream first and a slot afterwards; the creating and
// replacing forms take the slot first. Slots are taken and released with ws->filesMutex held,
// while reads, writes and seeks look up their record without it. Closing ends in
// fileTableReleaseLocked, which picks the way to close from the record's kind and state and then
// zeroes it, and a zeroed record is a free slot.
int32_t (*kindClosers[2])(FileHandleRecord*) = {nullptr, nullptr};

// Slots 1-3 fail here, so a caller's handle cannot close or write to the standard streams. The
// upper bound is included and slots index ws->files directly, so the array needs FILE_HANDLE_SLOTS
// + 1 records.
bool userSlot(int32_t slot) { return slot >= FILE_TABLE_FIRST_SLOT && slot <= FILE_HANDLE_SLOTS; }

// Null for a free slot, a stream or an outside opener's kind. The mutex is not taken, so the
// caller must see that the slot is not closed while it uses the record.
FileHandleRecord* osFile(Workspace* ws, int32_t slot) {
    if (!userSlot(slot)) return nullptr;
    FileHandleRecord& r = ws->files[slot];
    return r.state == FILE_STATE_OS && r.kind != FILE_KIND_HDF5 && r.kind != FILE_KIND_RSBRIDGE ? &r : nullptr;
}

// Takes the name from the record, so it has to run after the name is stored and before the release
// zeroes the slot.
void trace(Workspace* ws, ExecState* st, const char* verb, int32_t slot) {
    if (!ws->traceFiles || !st) return;
    char src[1024] = "";
    srcFileNameById(ws->sourceFiles, int32_t(st->fileId), src, sizeof src);
    char line[2300];
    std::snprintf(line, sizeof line, "%s %s at line %d in %s with handle %d\n", verb, ws->files[slot].name,
                  int32_t(st->line), src, slot);
    writeOutputText(line);
}

// The state is not set here: fileTableTakeSlotLocked has already zeroed the record and marked it.
// A path longer than the name field is cut.
void fill(Workspace* ws, int32_t slot, const char* path, int fd, int32_t mode, int32_t fdForm) {
    FileHandleRecord& r = ws->files[slot];
    r.fd = fd;
    r.fdForm = fdForm;
    r.mode = mode;
    std::snprintf(r.name, sizeof r.name, "%s", path);
}

// The slot of path opened with the layer's open type; open forms: 0 the table's own, 1 the
// descriptor form.
int32_t openAs(Workspace* ws, ExecState* st, const char* path, int32_t type, int32_t fdForm) {
    const int fd = fileIoOpen(path, type); // outside the table's lock: the open of a pipe waits
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    int32_t slot = fileTableTakeSlotLocked(ws, FILE_STATE_OS);
    if (slot < 0) {
        fileIoClose(fd);
        errno = EMFILE; // the table is full, whatever the close left
        return -1;
    }
    // The record knows two modes, 0 for reading and 2 for the rest: an open asked for with mode 1
    // is stored as 2, and so is an append.
    fill(ws, slot, path, fd, type == FILEIO_READ ? 0 : 2, fdForm);
    trace(ws, st, "open  ", slot);
    return slot;
}

int32_t openExisting(Workspace* ws, ExecState* st, const char* path, int32_t mode, int32_t fdForm) {
    if (mode < 0 || mode > 2 || !path) return -1;
    return openAs(ws, st, path, mode == 0 ? FILEIO_READ : FILEIO_READWRITE, fdForm);
}

int32_t createNew(Workspace* ws, ExecState* st, const char* path, int32_t fdForm) {
    if (!path || !path[0]) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    int32_t slot = fileTableTakeSlotLocked(ws, FILE_STATE_OS); // before the file system is touched
    if (slot < 0) return -1;
    int fd;
    if (fileIoIsSpecial(path)) { // a device or pipe is written, never deleted and made a file
        fd = fileIoOpenInPlace(path);
    } else {
        // Deleting first gives the path a new file, so a process that still has the old one open
        // keeps its contents. The result is not checked: a path that does not exist fails here and
        // the create goes on.
        unlink(path);
        fd = fileIoOpen(path, FILEIO_CREATE, fdForm ? ws->filePermissions : 0666);
    }
    if (fd < 0) {
        // Taking the slot marked it as used, so it must be zeroed again, or each failed create
        // would cost the table a slot.
        std::memset(&ws->files[slot], 0, sizeof ws->files[slot]);
        return -1;
    }
    fill(ws, slot, path, fd, 2, fdForm);
    trace(ws, st, "create", slot);
    return slot;
}

// The replacing forms: the new file unnamed (or under a temporary name) beside path.
int32_t replaceNew(Workspace* ws, ExecState* st, const char* path, int32_t fdForm) {
    if (!path || !path[0]) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    int32_t slot = fileTableTakeSlotLocked(ws, FILE_STATE_OS);
    if (slot < 0) return -1;
    auto* t = new (std::nothrow) FileIoAtomic;
    if (!t || fileIoAtomicBegin(t, path, fdForm ? ws->filePermissions : 0666)) {
        delete t;
        std::memset(&ws->files[slot], 0, sizeof ws->files[slot]);
        return -1;
    }
    // The descriptor is that of the new file, while the name kept is the path it is to replace.
    fill(ws, slot, path, t->fd, 2, fdForm);
    // From here the slot owns t: fileTableReleaseLocked ends the replacement and deletes it.
    ws->files[slot].replacing = t;
    trace(ws, st, "create", slot);
    return slot;
}

} // namespace

int32_t fileTableTakeSlotLocked(Workspace* ws, int32_t state) {
    for (int32_t s = FILE_TABLE_FIRST_SLOT; s <= FILE_HANDLE_SLOTS; ++s) {
        FileHandleRecord& r = ws->files[s];
        // All three fields must be unset, so a record marked only by its kind or its stream is not
        // handed out.
        if (r.state != 0 || r.kind != 0 || r.fp) continue;
        // Clears leftovers before the state is set; the other way round would wipe the mark that
        // reserves the slot.
        std::memset(&r, 0, sizeof r);
        r.state = state;
        return s;
    }
    return -1;
}

int32_t fileTableReleaseLocked(Workspace* ws, int32_t slot) {
    FileHandleRecord& r = ws->files[slot];
    int32_t rc = 0;
    std::free(r.columnTypes);
    r.columnTypes = nullptr;
    // Tested before the state, so a record of these kinds goes to its closer whatever its state
    // says.
    if (r.kind == FILE_KIND_HDF5 || r.kind == FILE_KIND_RSBRIDGE) {
        // The first kind gives index 0 and the other 1, which needs the two constants to be
        // consecutive. With no closer registered the result is -1, and the slot is still freed
        // below.
        auto closer = kindClosers[r.kind - FILE_KIND_HDF5];
        rc = closer ? closer(&r) : -1;
    } else if (r.state == FILE_STATE_OS && r.replacing) {
        r.state = 0;
        // A noted short write passes false here, which drops the new file instead of putting it in
        // the path's place.
        rc = fileIoAtomicEnd(r.replacing, !r.writeFailed);
        delete r.replacing;
    } else if (r.state == FILE_STATE_OS) {
        r.state = 0;
        rc = fileIoClose(r.fd);
    } else if (r.fp && r.fp != stdin && r.fp != stdout && r.fp != stderr) {
        // The three standard streams do not get here: their record is zeroed but the stream stays
        // open for the process.
        rc = std::fclose(r.fp);
        if (rc != 0) fileIoNoteFailedWrite(); // what the stream still held is lost
    }
    // Done even when the close failed, so a handle cannot be closed a second time.
    std::memset(&r, 0, sizeof r);
    return rc;
}

int32_t fileTableHandleOf(Workspace* ws, const struct stat& file, const std::function<bool(const FileHandleRecord&)>& also) {
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    return fileTableHandleOfLocked(ws, file, also);
}

int32_t fileTableHandleOfLocked(Workspace* ws, const struct stat& file,
                                const std::function<bool(const FileHandleRecord&)>& also) {
    for (int32_t slot = FILE_TABLE_FIRST_SLOT; slot <= FILE_HANDLE_SLOTS; ++slot) {
        const FileHandleRecord& r = ws->files[slot];
        if (!r.state) continue;
        struct stat st{};
        // A descriptor is asked directly because its path may since have been deleted or given to
        // another file. Comparing device and inode makes two spellings of a path, or two hard
        // links, count as the same file.
        const bool open = r.state == FILE_STATE_OS && r.fd >= 0 ? fstat(r.fd, &st) == 0 : ::stat(r.name, &st) == 0;
        if (open && st.st_dev == file.st_dev && st.st_ino == file.st_ino && also(r)) return slot;
    }
    return 0;
}

// Other kinds are ignored. Setting a null closer makes later closes of that kind return -1.
void fileTableSetKindCloser(int32_t kind, int32_t (*closer)(FileHandleRecord* r)) {
    if (kind == FILE_KIND_HDF5 || kind == FILE_KIND_RSBRIDGE) kindClosers[kind - FILE_KIND_HDF5] = closer;
}

// Reads errno, so it must be called straight after the failed open, before anything else can
// change it. A full table arrives here as the EMFILE that openAs sets.
int32_t fileTableOpenError() {
    if (errno == EINTR) return ERR_USER_INTERRUPT; // the program was stopped while the open waited
    return errno == EMFILE || errno == ENFILE ? ERR_TOO_MANY_FILES_OPEN : ERR_FILE_NOT_FOUND;
}

int32_t fileTableOpen(Workspace* ws, ExecState* st, const char* path, int32_t mode) {
    return openExisting(ws, st, path, mode, 0);
}

int32_t fileTableOpenFd(Workspace* ws, ExecState* st, const char* path, int32_t mode) {
    return openExisting(ws, st, path, mode, 1);
}

int32_t fileTableCreate(Workspace* ws, ExecState* st, const char* path) { return createNew(ws, st, path, 0); }

int32_t fileTableAppend(Workspace* ws, ExecState* st, const char* path) {
    return path && path[0] ? openAs(ws, st, path, FILEIO_APPEND, 0) : -1;
}

int32_t fileTableCreateFd(Workspace* ws, ExecState* st, const char* path) { return createNew(ws, st, path, 1); }

int32_t fileTableReplace(Workspace* ws, ExecState* st, const char* path) { return replaceNew(ws, st, path, 0); }

int32_t fileTableReplaceFd(Workspace* ws, ExecState* st, const char* path) { return replaceNew(ws, st, path, 1); }

int32_t fileTableStreamOpen(Workspace* ws, ExecState* st, const char* path, const char* mode) {
    if (!path || !mode) return 0;
    int saved = errno;
    // Cleared so that a nonzero value afterwards comes from this open; if none was set, the
    // caller's earlier number is put back.
    errno = 0;
    FILE* fp = nullptr;
    {
        const StopWakeableWait wait; // the open of a pipe waits for its other end
        // A signal that interrupts fopen only leads to another try, unless a stop was requested;
        // then fp stays null and EINTR becomes the last file error.
        for (;;) {
            if (baseStopPoll()) {
                errno = EINTR;
                break;
            }
            fp = std::fopen(path, mode);
            if (fp || errno != EINTR) break;
        }
    }
    int err = errno;
    if (!fp) {
        if (err != 0 && st) st->lastFileError = err;
        if (err == 0) errno = saved;
        return 0;
    }
    if (err == 0) errno = saved;
    // Locked only now, so an open waiting on a pipe does not hold up other users of the table.
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    int32_t slot = fileTableTakeSlotLocked(ws, FILE_STATE_STREAM);
    if (slot < 0) {
        std::fclose(fp);
        return -1;
    }
    FileHandleRecord& r = ws->files[slot];
    r.kind = FILE_KIND_C_STREAM;
    r.fp = fp;
    std::snprintf(r.name, sizeof r.name, "%s", path);
    // Four bytes hold the longest mode streamModeValid accepts, such as "r+b", and its terminator.
    std::snprintf(r.openMode, 4, "%s", mode);
    trace(ws, st, "open", slot);
    return slot;
}

int32_t fileTableClose(Workspace* ws, ExecState* st, int32_t slot) {
    if (!userSlot(slot)) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    FileHandleRecord& r = ws->files[slot];
    // Stream slots are refused here and belong to fileTableStreamClose.
    if (r.state != FILE_STATE_OS && r.kind != FILE_KIND_HDF5 && r.kind != FILE_KIND_RSBRIDGE) return -1;
    trace(ws, st, "close ", slot);
    return fileTableReleaseLocked(ws, slot);
}

int32_t fileTableStreamClose(Workspace* ws, ExecState* st, int32_t slot) {
    if (!userSlot(slot)) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    FileHandleRecord& r = ws->files[slot];
    if (r.state != FILE_STATE_STREAM || !r.fp) return -1;
    trace(ws, st, "close ", slot);
    return fileTableReleaseLocked(ws, slot);
}

int64_t fileTableRead(Workspace* ws, int32_t slot, void* buf, uint64_t size) {
    FileHandleRecord* r = osFile(ws, slot);
    return r ? fileIoRead(r->fd, buf, size) : -1;
}

uint64_t fileTableWrite(Workspace* ws, int32_t slot, const void* data, uint64_t size) {
    FileHandleRecord* r = osFile(ws, slot);
    if (!r || size == 0) return 0;
    // In the descriptor form 200000 bytes go out as three pieces of 65536 and one of 3392.
    const uint64_t n = fileIoWritePieces(r->fd, data, size, r->fdForm ? FILE_TABLE_FD_PIECE : FILEIO_PIECE);
    // No later write clears this mark; it lasts until the slot is released.
    if (n != size) r->writeFailed = 1;
    return n;
}

uint64_t fileTableWriteOrWhy(Workspace* ws, int32_t slot, const void* data, uint64_t size) {
    errno = 0;
    uint64_t n = fileTableWrite(ws, slot, data, size);
    // If 60 of 100 bytes were written and errno is still 0, the remaining 40 are tried from byte
    // 60: they either complete the write or may give the reason.
    if (n > 0 && n < size && errno == 0) n += fileTableWrite(ws, slot, static_cast<const char*>(data) + n, size - n);
    return n;
}

int64_t fileTableSeek(Workspace* ws, int32_t slot, int64_t offset, int32_t origin) {
    FileHandleRecord* r = osFile(ws, slot);
    if (!r || origin < 0 || origin > 2) return -1;
    return fileIoSeek(r->fd, offset, origin);
}

bool fileTableInUse(Workspace* ws, int32_t slot) {
    // Starts at 1, not 4, so the standard streams can be asked about too.
    if (slot < 1 || slot > FILE_HANDLE_SLOTS) return false;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    const FileHandleRecord& r = ws->files[slot];
    return r.state != 0 || r.kind != 0;
}

int fileTableFd(Workspace* ws, int32_t slot) {
    FileHandleRecord* r = osFile(ws, slot);
    return r ? r->fd : -1;
}

void* fileTableStream(Workspace* ws, int32_t slot) {
    // Slots 1-3 give null even when they are in use.
    if (!userSlot(slot)) return nullptr;
    FileHandleRecord& r = ws->files[slot];
    return r.state == FILE_STATE_STREAM ? r.fp : nullptr;
}
