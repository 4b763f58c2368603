// Whole-file copy (written beside the destination and renamed, so a failed copy leaves nothing
// half-written) and the log file's session header.
#include "core/filehelpers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "state/enginelog.h"
#include "state/workspace.h"

namespace {

// Writes all n bytes; false on any short or failed write.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        // A signal that arrives before any byte is taken gives EINTR; the write is repeated with p
        // and n unchanged.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        // A write may take only part of the buffer: of 1000 bytes with 400 taken, the next pass
        // offers the 600 from p + 400.
        p += w;
        n -= size_t(w);
    }
    return true;
}

} // namespace

int32_t fileCopy(const char* destination, const char* source) {
    if (!destination || !source) return -1;
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat st{};
    // Only a regular file has a size that the check after the loop can hold the byte count
    // against.
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return -1;
    }
    const int64_t size = int64_t(st.st_size);
    char* buffer = nullptr;
    int out = -1;
    std::string work;
    try {
        // Keeping the destination's directory lets the final rename replace it in one step within
        // a file system. mkostemp overwrites the six X's in place, so work then holds the real
        // name for rename and unlink.
        work = std::string(destination) + ".XXXXXX";
    } catch (const std::bad_alloc&) {
        close(in);
        return -1;
    }
    out = mkostemp(work.data(), O_CLOEXEC);
    bool ok = out >= 0;
    // mkostemp creates the file for its owner alone; the source's permission bits are put back,
    // without set-id or sticky bits.
    if (ok) ok = fchmod(out, st.st_mode & 0777) == 0;
    if (ok) ok = (buffer = static_cast<char*>(malloc(FILE_COPY_CHUNK))) != nullptr;
    int64_t copied = 0;
    while (ok) {
        ssize_t r = read(in, buffer, FILE_COPY_CHUNK);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) ok = false;
        // End of file (r == 0) leaves ok true, while a read error has just cleared it.
        if (r <= 0) break;
        ok = writeAll(out, buffer, size_t(r));
        copied += r;
    }
    free(buffer);
    ok = ok && copied >= size; // a source that came up short is a failed copy
    close(in);
    // close can report a write error that was held back, so its result must be known before the
    // rename.
    if (out >= 0 && close(out) != 0) ok = false;
    if (ok) ok = rename(work.c_str(), destination) == 0;
    if (!ok && out >= 0) unlink(work.c_str());
    return ok ? 0 : -1;
}

void logSessionHeader(Workspace* ws) {
    if (!ws || ws->logFile[0] == '\0') return;
    time_t now = time(nullptr);
    char when[64];
    if (!ctime_r(&now, when)) when[0] = '\0';
    // ctime_r ends its text with a newline, which would break the header line; an empty text
    // passes through unchanged.
    when[strcspn(when, "\n")] = '\0';
    FILE* fp = fopen(ws->logFile, "a");
    if (!fp) {
        mtengLog(ERR_CANNOT_OPEN_LOG_FILE_512, ws->logFile);
        return;
    }
    fprintf(fp, "\nSession: %s\n\n", when);
    fclose(fp);
}
