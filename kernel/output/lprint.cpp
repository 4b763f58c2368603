// The printer spool: a temporary file of the workspace, created exclusively on first use, holding the
// printed lines with CR LF ends. Not the page handling nor the copy to a printer device.
#include "output/lprint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <unistd.h>

#include "engine/workspace.h"
#include "output/crlfwrite.h"

namespace {

const char* tempFolder() {
    const char* d = getenv("TEMP");
    if (!d || !*d) d = getenv("TMPDIR");
    if (!d || !*d) d = "/tmp";
    return d;
}

FILE* openSpool() {
    std::string path = std::string(tempFolder()) + "/orvex-lpt-XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "wb");
    if (!fp) close(fd);
    return fp;
}

} // namespace

int32_t lprintWrite(Workspace* ws, ExecState* exec, const char* text, int32_t flag, int32_t length) {
    (void)exec;
    (void)flag;
    if (!text) return 0;
    try {
        if (!ws->printerSpool) ws->printerSpool = openSpool();
        if (!ws->printerSpool) return 0;
        if (length < 0) return writeCrlf(ws->printerSpool, text) ? 1 : 0;
        std::string piece(text, strnlen(text, size_t(length)));
        return writeCrlf(ws->printerSpool, piece.c_str()) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
