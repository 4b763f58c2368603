// The printer spool: lines appended with CR LF ends to the workspace's spool file, which is created
// exclusively in the workspace's temporary folder on first use and sent or removed when the workspace's
// printer is released. Not the page handling nor the copy to a printer device.
#include "output/lprint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "engine/workspace.h"
#include "output/crlfwrite.h"

namespace {

constexpr size_t PIECE_LEN = 1024; // a counted text goes out in pieces of this size

const char* tempFolder(const Workspace* ws) {
    if (ws->tmpPath[0]) return ws->tmpPath;
    const char* d = getenv("TEMP");
    if (!d || !*d) d = getenv("TMPDIR");
    if (!d || !*d) d = "/tmp/";
    return d;
}

bool openSpool(Workspace* ws) {
    if (ws->printerSpool) return true;
    const char* dir = tempFolder(ws);
    size_t n = strlen(dir);
    const char* sep = (n && dir[n - 1] == '/') ? "" : "/";
    int len = snprintf(ws->spoolFileName, sizeof ws->spoolFileName, "%s%sorvexlpr.XXXXXX", dir, sep);
    if (len < 0 || size_t(len) >= sizeof ws->spoolFileName) {
        ws->spoolFileName[0] = '\0';
        return false;
    }
    int fd = mkstemp(ws->spoolFileName);
    if (fd < 0) {
        ws->spoolFileName[0] = '\0';
        return false;
    }
    ws->printerSpool = fdopen(fd, "w+b");
    if (!ws->printerSpool) {
        close(fd);
        unlink(ws->spoolFileName);
        ws->spoolFileName[0] = '\0';
        return false;
    }
    return true;
}

} // namespace

int32_t lprintWrite(Workspace* ws, ExecState* exec, const char* text, int32_t flag, int32_t length) {
    (void)exec;
    (void)flag;
    if (!text || !openSpool(ws)) return 0;
    if (length < 0) return writeCrlf(ws->printerSpool, text) ? 1 : 0;
    size_t left = strnlen(text, size_t(length));
    char piece[PIECE_LEN];
    while (left > 0) {
        size_t n = left < PIECE_LEN - 1 ? left : PIECE_LEN - 1;
        memcpy(piece, text, n);
        piece[n] = '\0';
        if (!writeCrlf(ws->printerSpool, piece)) return 0;
        text += n;
        left -= n;
    }
    return 1;
}
