// Output-file writer of a run: one line buffered, every "\n" written as CR LF, fields that
// would cross the output width moved to a new line.
#include "output/outfile.h"

#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "core/errors.h"
#include "state/execstate.h"
#include "state/outputsinks.h"
#include "state/workspace.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "output/outerrors.h"

namespace {

// Writes program output to a file through the line buffer in ExecState. outfileWrite collects
// characters in outputLine and passes them to the file table when a line ends, the width is
// reached or a control character arrives, so text without a line end stays pending until a later
// write or outfileClose. Opening and resetting both end in outfileTake, which records the handle;
// outputFile is 0 while no file is open. Other code reaches the writer through the sinks
// registered at the end.
const char* const DEVICE_NAMES[] = {"CON", "AUX", "PRN", "NUL", "COM1", "COM2", "LPT1", "LPT2", "LPT3"};
constexpr char FORM_FEED = 12, CTRL_Z = 26;

// A width outside 1 to 256 counts as 256: 80 stays 80, 300 becomes 256. This cap bounds outputLine
// at 258 characters, a full line plus CR LF.
int32_t effectiveWidth(const ExecState* st) {
    int32_t w = st->outputWidth;
    return (w >= 1 && w <= OUT_WIDTH_UNBROKEN) ? w : OUT_WIDTH_UNBROKEN; // a width of 0 would break every character
}

bool put(Workspace* ws, int32_t h, const char* p, uint64_t n) {
    return n == 0 || fileTableWriteOrWhy(ws, h, p, n) == n;
}

// Writes the pending line (with CR LF when asked) and empties it.
bool writeLine(Workspace* ws, ExecState* st, int32_t h, bool crlf) {
    uint64_t n = uint64_t(st->pendingLineLength);
    if (crlf) {
        st->outputLine[n++] = '\r';
        st->outputLine[n++] = '\n';
    }
    bool ok = put(ws, h, st->outputLine, n);
    // Emptied even when the write failed, so a later call does not send the same text again.
    st->pendingLineLength = 0;
    return ok;
}

bool isDevice(const char* name) {
    // Case is ignored and the last part of a path counts too: /tmp/con is a device, con.txt is
    // not.
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    for (const char* d : DEVICE_NAMES)
        if (strcasecmp(base, d) == 0 || strcasecmp(name, d) == 0) return true;
    return false;
}

// The output file opened as slot h (-1: not opened): 1, or -1 after reporting error 87.
int32_t outfileTake(ExecState* st, int32_t h);

} // namespace

void outRaise(ExecState* st, int32_t err, const char* detail) {
    vmRaiseError(st, nullptr, err, detail, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                 int32_t(st->srcLine), &st->errorCounter);
}

void outMakeAbsolute(char* path, uint64_t size) {
    if (!path[0] || path[0] == '/' || isDevice(path)) return;
    char cwd[EXEC_NAME_LEN];
    if (!getcwd(cwd, sizeof cwd)) return; // a name that cannot be made full is used unchanged
    size_t a = std::strlen(cwd), b = std::strlen(path);
    if (a + 1 + b + 1 > size) return;
    // The name moves first, with memmove because the ranges can overlap. For a folder of 5
    // characters and a name of 7, 8 bytes go to offset 6 and 14 are needed in all.
    std::memmove(path + a + 1, path, b + 1);
    std::memcpy(path, cwd, a);
    path[a] = '/';
}

int32_t outfileWrite(Workspace* ws, ExecState* st, int32_t h, const char* text, int32_t field, int64_t length) {
    if (!text) return 1;
    const uint64_t len = length < 0 ? std::strlen(text) : uint64_t(length);
    const int32_t width = effectiveWidth(st);
    const bool unbroken = width == OUT_WIDTH_UNBROKEN;
    // With width 80, 70 characters pending and 10 to come, 80 >= 80 starts a new line before the
    // field. In unbroken mode the buffer is only emptied, without CR LF.
    if (field && uint64_t(st->pendingLineLength) + len >= uint64_t(width))
        if (!writeLine(ws, st, h, !unbroken)) return 0;
    for (uint64_t i = 0; i < len; ++i) {
        char c = text[i];
        bool ended = false;
        if (c == '\n') {
            if (!writeLine(ws, st, h, true)) return 0;
            ended = true;
        } else if (c == FORM_FEED || c == CTRL_Z) {
            st->outputLine[st->pendingLineLength++] = c;
            if (!writeLine(ws, st, h, false)) return 0;
            ended = true;
        } else if (c == '\r') {
            st->outputLine[st->pendingLineLength++] = c;
            // A CR LF pair is taken whole, or its LF would be written as another CR LF. A lone CR
            // goes out as it is.
            if (i + 1 < len && text[i + 1] == '\n') {
                st->outputLine[st->pendingLineLength++] = '\n';
                ++i;
            }
            if (!writeLine(ws, st, h, false)) return 0;
            ended = true;
        } else {
            if (st->pendingLineLength >= width)
                if (!writeLine(ws, st, h, !unbroken)) return 0;
            st->outputLine[st->pendingLineLength++] = c;
        }
        if (ended)
            while (i + 1 < len && text[i + 1] == '\n') {
                // The buffer is empty after a line end, so further line feeds can go straight to
                // the file.
                if (!put(ws, h, "\r\n", 2)) return 0;
                ++i;
            }
    }
    return 1;
}

int32_t outfileClose(Workspace* ws, ExecState* st) {
    int32_t h = st->outputFile;
    if (!h) return 1;
    // The pending part goes out without a line end. The state below is cleared whatever failed, so
    // the handle is not closed twice.
    bool ok = writeLine(ws, st, h, false);
    if (fileTableClose(ws, st, h) != 0) ok = false;
    st->outputFile = 0;
    st->outputFileOn = 0;
    st->pendingLineLength = 0;
    if (!ok) {
        outRaise(st, ERR_UNSUCCESSFUL_CLOSE_AUXILIARY_OUTPUT, nullptr);
        return -1;
    }
    return 1;
}

int32_t outfileOpen(Workspace* ws, ExecState* st) {
    outMakeAbsolute(st->outputFileName, sizeof st->outputFileName);
    if (st->outputFile) return 1;
    st->pendingLineLength = 0;
    int32_t h;
    if (isDevice(st->outputFileName)) {
        h = fileTableOpen(ws, st, st->outputFileName, 1);
    } else if (fileIoIsSpecial(st->outputFileName)) { // a pipe or device: written where it is
        h = fileTableOpen(ws, st, st->outputFileName, 2);
        // Output has to be added at the end; what cannot seek, such as a pipe, is closed and
        // opened through fileTableCreate instead.
        if (h > 0 && fileTableSeek(ws, h, 0, SEEK_END) < 0) {
            fileTableClose(ws, st, h);
            h = -1;
        }
        if (h < 0) h = fileTableCreate(ws, st, st->outputFileName);
    } else { // every line at the end, beside other programs appending to the file
        h = fileTableAppend(ws, st, st->outputFileName);
    }
    return outfileTake(st, h);
}

int32_t outfileReset(Workspace* ws, ExecState* st) {
    if (st->outputFile) outfileClose(ws, st);
    st->pendingLineLength = 0;
    outMakeAbsolute(st->outputFileName, sizeof st->outputFileName);
    int32_t h = isDevice(st->outputFileName) ? fileTableOpen(ws, st, st->outputFileName, 1)
                                             : fileTableCreate(ws, st, st->outputFileName);
    return outfileTake(st, h);
}

namespace {

int32_t outfileTake(ExecState* st, int32_t h) {
    if (h < 0) {
        fileIoNoteFailedWrite(); // the run's output is lost: a failed run under -x
        outRaise(st, ERR_COULDNT_OPEN, st->outputFileName);
        return -1;
    }
    st->outputFile = h;
    st->outputFileOn = 1;
    return 1;
}

} // namespace

void outputRegisterSinks() {
    outSinkRegister({.printerWrite = lprintWrite, .fileWrite = outfileWrite, .fileClose = outfileClose});
}
