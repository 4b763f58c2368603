// Slots of the workspace's file table over C streams. Every slot number from a caller is
// checked against the table before use.
#include "files/filetable.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "state/workspace.h"

namespace {

// Keeps C streams in numbered records, so that callers hold a slot number and not the stream.
// Opening and creating get the stream first, then takeSlot records it in the lowest free slot. A
// record is free while its kind is 0, which is why closing zeroes it whole.
bool validSlot(int32_t slot) { return slot >= 1 && slot <= FILE_HANDLE_SLOTS; }

// Callers hold filesMutex, so no two can claim the same record. On -1 the table is full and fp
// still belongs to the caller.
int32_t takeSlot(Workspace* ws, const char* path, FILE* fp, int32_t mode) {
    for (int32_t s = FILE_TABLE_FIRST_SLOT; s <= FILE_HANDLE_SLOTS; ++s) {
        FileHandleRecord& r = ws->files[s];
        if (r.kind) continue;
        std::memset(&r, 0, sizeof r);
        r.kind = FILE_KIND_C_STREAM;
        r.state = FILE_STATE_STREAM;
        r.mode = mode;
        r.fp = fp;
        std::snprintf(r.name, sizeof r.name, "%s", path);
        return s;
    }
    return -1;
}

} // namespace

int32_t fileTableOpen(Workspace* ws, ExecState*, const char* path, int32_t mode) {
    if (mode < 0 || mode > 2) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    // Neither mode string creates or empties a file, so a missing one fails here.
    FILE* fp = std::fopen(path, mode == 0 ? "rb" : "r+b");
    if (!fp) return -1;
    int32_t s = takeSlot(ws, path, fp, mode);
    if (s < 0) std::fclose(fp);
    return s;
}

int32_t fileTableCreate(Workspace* ws, ExecState*, const char* path) {
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    // The result can be ignored: if the name is still there, O_EXCL makes the open below fail.
    unlink(path);
    int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    FILE* fp = fdopen(fd, "w+b");
    if (!fp) {
        // A failed fdopen leaves the descriptor open.
        close(fd);
        return -1;
    }
    int32_t s = takeSlot(ws, path, fp, 2);
    if (s < 0) std::fclose(fp);
    return s;
}

uint64_t fileTableWrite(Workspace* ws, int32_t slot, const void* data, uint64_t size) {
    if (!validSlot(slot) || !ws->files[slot].kind || !ws->files[slot].fp || size == 0) return 0;
    FILE* fp = ws->files[slot].fp;
    uint64_t n = std::fwrite(data, 1, size, fp);
    if (n == size && std::fflush(fp) != 0) return 0; // a full disk shows at the flush
    return n;
}

int64_t fileTableSeek(Workspace* ws, int32_t slot, int64_t offset, int32_t origin) {
    if (!validSlot(slot) || !ws->files[slot].kind || !ws->files[slot].fp) return -1;
    FILE* fp = ws->files[slot].fp;
    if (fseeko(fp, off_t(offset), origin) != 0) return -1;
    // Asks for the position because offset may be relative: offset -10 from the end of a 100-byte
    // file gives 90.
    return int64_t(ftello(fp));
}

int32_t fileTableClose(Workspace* ws, ExecState*, int32_t slot) {
    if (!validSlot(slot)) return -1;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    FileHandleRecord& r = ws->files[slot];
    if (!r.kind) return -1;
    int32_t rc = 0;
    // A standard stream gives up its slot but stays open for the rest of the process.
    if (r.fp && r.fp != stdin && r.fp != stdout && r.fp != stderr && std::fclose(r.fp) != 0) rc = -1;
    std::memset(&r, 0, sizeof r);
    return rc;
}

bool fileTableInUse(Workspace* ws, int32_t slot) {
    if (!validSlot(slot)) return false;
    std::lock_guard<std::mutex> lock(ws->filesMutex);
    return ws->files[slot].kind != 0;
}
