// Block input and output over descriptors and streams.
#include "archive/oxablockio.h"

#include <sys/stat.h>

#include "archive/oxaaccess.h"
#include "files/io/fileio.h"
#include "files/io/probe.h"

// Moves bytes between memory and a descriptor when fd is 0 or more, otherwise a stream. Input
// keeps its own position and refuses to pass end; on a descriptor it seeks before each read, so
// nothing depends on where the descriptor was left. Output writes wherever its target currently
// stands.
bool OxaBlockIn::read(void* p, uint64_t n) {
    if (n > left()) return false;
    if (n == 0) return true;
    bool ok;
    if (fd >= 0) {
        ok = fileIoSeek(fd, int64_t(pos), 0) == int64_t(pos) && fileIoRead(fd, p, n) == int64_t(n);
    } else {
        ok = std::fread(p, 1, size_t(n), stream) == size_t(n);
    }
    if (ok) pos += n;
    return ok;
}

bool OxaBlockIn::seek(uint64_t at) {
    if (at > end) return false;
    // A descriptor needs no move here because read seeks for itself. A stream already at the
    // position is left alone, so this also succeeds on one that cannot seek.
    if (fd < 0 && at != pos && std::fseek(stream, long(at), SEEK_SET) != 0) return false;
    pos = at;
    return true;
}

bool OxaBlockIn::u32(uint32_t* v) {
    if (!read(v, 4)) return false;
    if (swapped) *v = swap32(*v);
    return true;
}

bool OxaBlockIn::u64(uint64_t* v) {
    if (!read(v, 8)) return false;
    if (swapped) *v = swap64(*v);
    return true;
}

bool oxaBlockInStream(FILE* stream, OxaBlockIn* in) {
    const long at = std::ftell(stream);
    if (at < 0) return false;
    *in = OxaBlockIn{};
    in->stream = stream;
    in->pos = uint64_t(at);
    in->end = UINT64_MAX;
    struct stat st;
    // A position past the file's length becomes the end, since left() would wrap otherwise: 100
    // bytes with position 120 gives end 120 and nothing left.
    if (fstat(fileno(stream), &st) == 0 && S_ISREG(st.st_mode)) in->end = uint64_t(st.st_size) > in->pos ? uint64_t(st.st_size) : in->pos;
    return true;
}

bool OxaBlockOut::write(const void* p, uint64_t n) {
    if (n == 0) return true;
    const bool ok = fd >= 0 ? fileIoWrite(fd, p, n) == int64_t(n) : std::fwrite(p, 1, size_t(n), stream) == size_t(n);
    if (ok && count) *count += n;
    return ok;
}

int64_t OxaBlockOut::tell() { return fd >= 0 ? fileIoSeek(fd, 0, 1) : int64_t(std::ftell(stream)); }

bool OxaBlockOut::seek(uint64_t at) {
    if (fd >= 0) return fileIoSeek(fd, int64_t(at), 0) == int64_t(at);
    return std::fseek(stream, long(at), SEEK_SET) == 0;
}

OxaBlockIn oxaBlockInOf(const OxaArchive* a, const ArchiveEntry* e) {
    OxaBlockIn in;
    in.fd = a->fd;
    in.swapped = a->swapped;
    // Entry offsets count from the data area: dataStart 128 and dataOffset 16 give position 144.
    in.pos = uint64_t(a->dir.dataStart) + uint64_t(e->dataOffset);
    in.end = in.pos + uint64_t(e->dataSize);
    return in;
}
