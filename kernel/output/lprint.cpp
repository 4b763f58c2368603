// The printer spool of a workspace: text collected line by line in a temporary file and copied
// to the printer device at a form feed or a flush, in blocks of 256 bytes.
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "base/tempfiles.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "files/io/filetable.h"
#include "output/outerrors.h"
#include "output/lprint.h"
#include "output/outfile.h"

namespace {

constexpr uint64_t SPOOL_BLOCK = 256;
constexpr char FORM_FEED = 12;
constexpr const char* SPOOL_PREFIX = "orvexlpr.";

// A width outside 1..WS_LPRINT_LEN counts as WS_LPRINT_LEN, so lines are broken at that column at
// the latest.
int32_t printerWidth(const Workspace* ws) {
    int32_t w = ws->lpWidth;
    return (w >= 1 && w <= WS_LPRINT_LEN) ? w : WS_LPRINT_LEN;
}

// Needs an open spool. Moves the pending line into it and starts again at column 0; without crlf
// the caller decides what ends the line.
void spoolLine(Workspace* ws, bool crlf) {
    std::fwrite(ws->lprintLine, 1, size_t(ws->lpColumn), ws->printerSpool);
    if (crlf) std::fwrite("\r\n", 1, 2, ws->printerSpool);
    ws->lpColumn = 0;
}

// Copies the spool to the device; false when the device cannot be opened (the spool stays).
bool transfer(Workspace* ws, ExecState* st) {
    // An empty device name is treated like a device that fails to open.
    int32_t h = ws->printerDevice[0] ? fileTableOpen(ws, st, ws->printerDevice, 2) : -1;
    if (h < 0) {
        outRaise(st, ERR_FAILURE_OPENING_PRINTER_OUTPUT, nullptr);
        return false;
    }
    // A stream opened for update must be flushed or repositioned between writing and reading, and
    // the copy has to start at the first byte.
    std::fflush(ws->printerSpool);
    std::rewind(ws->printerSpool);
    char block[SPOOL_BLOCK];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, ws->printerSpool)) > 0)
        if (fileTableWrite(ws, h, block, n) != n) break;
    fileTableClose(ws, st, h);
    lprintCloseSpool(ws);
    return true;
}

} // namespace

bool lprintOpenSpool(Workspace* ws) {
    if (ws->printerSpool) return true;
    int fd = -1;
    if (tempFileName(ws->spoolFileName, sizeof ws->spoolFileName, ws->tmpPath, SPOOL_PREFIX, &fd)) return false;
    // From here the stream owns fd, and fclose closes both. Only when fdopen fails must fd be
    // closed by hand.
    ws->printerSpool = fdopen(fd, "w+b");
    if (!ws->printerSpool) {
        close(fd);
        unlink(ws->spoolFileName);
        ws->spoolFileName[0] = '\0';
        return false;
    }
    return true;
}

void lprintCloseSpool(Workspace* ws) {
    if (!ws->printerSpool) return;
    std::fclose(ws->printerSpool);
    ws->printerSpool = nullptr;
    if (ws->spoolFileName[0]) unlink(ws->spoolFileName);
    ws->spoolFileName[0] = '\0';
}

// Returns 0 on success, 1 when the spool cannot be opened and 2 when a form feed could not reach
// the printer; in that last case the rest of the text is still spooled. A negative length means
// that text is terminated.
int32_t lprintWrite(Workspace* ws, ExecState* st, const char* text, int32_t field, int64_t length) {
    if (!text) return 0;
    const uint64_t len = length < 0 ? std::strlen(text) : uint64_t(length);
    if (!lprintOpenSpool(ws)) {
        outRaise(st, ERR_FAILURE_BUFFERING_OUTPUT_PRINTER, nullptr);
        return 1;
    }
    int32_t result = 0;
    const int32_t width = printerWidth(ws);
    // A field is not split if a new line can hold it: at width 80 and column 75, a text of 5
    // already moves to the next line.
    if (field && len + uint64_t(ws->lpColumn) >= uint64_t(width)) spoolLine(ws, true);
    for (uint64_t i = 0; i < len; ++i) {
        char c = text[i];
        // A form feed earlier in the same text closes the spool after its transfer, so it may have
        // to be opened again.
        if (!ws->printerSpool && !lprintOpenSpool(ws)) {
            outRaise(st, ERR_FAILURE_BUFFERING_OUTPUT_PRINTER, nullptr);
            return 1;
        }
        if (c == '\n') {
            spoolLine(ws, true);
        } else if (c == '\r') {
            spoolLine(ws, false);
            std::fputc('\r', ws->printerSpool);
            // A CR LF pair is consumed together, otherwise the line feed would add a second CR.
            if (i + 1 < len && text[i + 1] == '\n') {
                std::fputc('\n', ws->printerSpool);
                ++i;
            }
        } else if (c == FORM_FEED) {
            spoolLine(ws, false);
            std::fputc(FORM_FEED, ws->printerSpool);
            if (!transfer(ws, st)) result = 2;
        } else {
            // The break waits for the next character, so a line of exactly the full width followed
            // by a line feed gives one line end, not two.
            if (ws->lpColumn >= width) spoolLine(ws, true);
            ws->lprintLine[ws->lpColumn++] = c;
        }
    }
    return result;
}

void lprintFlush(Workspace* ws, ExecState* st) {
    if (ws->lpColumn == 0 && !ws->printerSpool) return;
    if (!lprintOpenSpool(ws)) {
        outRaise(st, ERR_FAILURE_BUFFERING_OUTPUT_PRINTER, nullptr);
        return;
    }
    // An unfinished line is sent as it stands, without a line end.
    spoolLine(ws, false);
    transfer(ws, st);
}
