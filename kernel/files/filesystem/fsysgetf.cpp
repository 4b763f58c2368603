// getf: a whole file read into a string through the table of open files.
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/io/filetable.h"
#include "files/filesystem/fsyshandlers.h"
#include "files/filesystem/fsysnames.h"

namespace {

constexpr char TEXT_END = 0x1a;                 // Ctrl-Z ends the text of a file read in text mode
// The limit also keeps size + 1 and the rounding up to whole words far from overflow.
constexpr int64_t GETF_SIZE_MAX = int64_t(1) << 56; // larger than any block the allocator gives

} // namespace

// Finds the file's length by seeking to its end, reads it with one call into a block that has room
// for the terminator, and hands that block to the result cell. Once the file is open, each way out
// has to close h, and a failure after the allocation has to free buf as well.
FSYS_HANDLER(intr_getf) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_GETF), 2, 2, false, &exit)) return exit;
    ValueCell* nameArg = call.arg(1);
    const ValueCell* modeArg = call.arg(2);
    const uint32_t t = valType(nameArg);
    if (t != VT_MAT && t != VT_STRING && t != VT_SCALAR) return call.fail(nameArg, ERR_ARG_TYPE);
    double mode;
    if (int32_t e = argFirstElement(modeArg, ERR_ARG_TYPE, &mode)) return call.fail(modeArg, e);
    // A NaN differs from both numbers, so it is refused here too.
    if (mode != 0.0 && mode != 1.0) return call.fail(modeArg, ERR_INVALID_MODE_GETF);
    char name[FSYS_NAME_BUF];
    if (int32_t e = fsysNameText(nameArg, name)) return call.fail(nameArg, e);
    const int32_t h = fileTableOpen(ws, st, name, 0);
    if (h < 0) {
        const int32_t e = fileTableOpenError();
        // An interrupt by the user keeps its own error number; any other failure to open is
        // reported as a file not found.
        return e == ERR_USER_INTERRUPT ? call.fail(nullptr, e) : call.failf(ERR_FILE_NOT_FOUND, "%s", name);
    }
    struct stat sb{};
    const int fd = fileTableFd(ws, h);
    const bool folder = fd >= 0 && fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode); // opens, but reads fail
    // The -1 sends a folder through the same error exit as a failed seek. Origin 2 is the end of
    // the file, origin 0 below its start.
    const int64_t size = folder ? -1 : fileTableSeek(ws, h, 0, 2);
    if (size < 0 || fileTableSeek(ws, h, 0, 0) != 0) {
        fileTableClose(ws, st, h);
        return call.failf(ERR_ERROR_READING_FILE, "%s", name);
    }
    char* buf = size < GETF_SIZE_MAX ? static_cast<char*>(valBlockAlloc(valWordsFor(uint64_t(size) + 1) * 8)) : nullptr;
    if (!buf) {
        fileTableClose(ws, st, h);
        return call.fail(nullptr, ERR_NOMEM);
    }
    // An empty file skips the read and passes the length test with 0 equal to 0.
    const int64_t got = size ? fileTableRead(ws, h, buf, uint64_t(size)) : 0;
    fileTableClose(ws, st, h);
    if (got != size) { // a short read: the file changed or failed under us
        std::free(buf);
        return call.failf(ERR_ERROR_READING_FILE, "%s", name);
    }
    uint64_t n = uint64_t(size);
    if (mode == 0.0)
        if (const void* z = std::memchr(buf, TEXT_END, n)) n = uint64_t(static_cast<const char*>(z) - buf);
    // In a file of 10 bytes with Ctrl-Z at offset 4, n becomes 4. The block for 11 bytes is 2
    // words, so 16 - 4 = 12 bytes are cleared and nothing after the mark survives.
    std::memset(buf + n, 0, valWordsFor(uint64_t(size) + 1) * 8 - n); // terminator and padding
    ValueCell result{};
    // The length given to the cell counts the terminating zero, so an empty file yields length 1.
    valSetString(&result, buf, n + 1);
    valRelease(ws, nameArg);
    return call.finish(&result);
}
