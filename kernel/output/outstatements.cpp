// output, screen and comlog: sub-operation words from the code stream, names from a pushed
// operand, status lines through the program-output hook.
#include "output/outstatements.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <strings.h>
#include <unistd.h>

#include "state/callframe.h"
#include "core/errors.h"
#include "core/messages.h"
#include "core/pushops.h"
#include "core/symshow.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "files/io/filetable.h"
#include "output/outerrors.h"
#include "output/outfile.h"
#include "values/builtincall.h"

namespace {

// Carries out the statements that switch the output file, the screen and the command log, along
// with a few small system services. Each switching statement takes a word from the code stream
// that selects the action and advances pc past it; the file forms then read a name operand through
// takeName. The output file is handled by the outfile functions, while the command log is only a
// path and an on flag in Workspace, checked here by opening and closing the file.
const char* const COMLOG_REFUSED[] = {"CON", "COM1", "COM2", "AUX", "PRN", "LPT1", "LPT2", "LPT3"};
constexpr double SLEEP_MAX_SECONDS = 1e9; // about 31 years: beyond it the count is meaningless

// Pushes the name operand that follows in the code stream and copies its text into name.
// 0, or the status to return after an error.
int32_t takeName(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                 const uint32_t** pc, char* name, int32_t* status) {
    const uint32_t* p = *pc;
    int32_t code = int32_t(*p++);
    int32_t t = vmPushOperand(ws, st, stack, freed, p, top, code);
    *pc = p;
    if (t < 0) {
        *status = t;
        return 1;
    }
    ValueCell* c = &stack[t];
    // A cell without data is an error unless it is a scalar, which keeps its value in the cell
    // itself.
    if (!c->data && valType(c) != VT_SCALAR) {
        *status = StackWhackError(ws, stack, freed, t, ERR_NOT_INITIALIZED);
        return 1;
    }
    char text[VAL_CSTRING_MAX + 1];
    valToCString(text, c);
    std::snprintf(name, EXEC_NAME_LEN, "%s", text);
    valRelease(ws, c);
    return 0;
}

} // namespace

int32_t stmt_output(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top,
                    const uint32_t** pc) {
    uint32_t sub = *(*pc)++;
    switch (sub) {
    case OUT_SUB_OFF: outfileClose(ws, st); return top;
    case OUT_SUB_ON: outfileOpen(ws, st); return top;
    case OUT_SUB_RESET: outfileReset(ws, st); return top;
    case OUT_SUB_STATUS: {
        char b[EXEC_NAME_LEN + 32];
        std::snprintf(b, sizeof b, "Output file: %s", st->outputFileName);
        writeOutputText(b);
        writeOutputText(st->outputFile ? " is open\n" : " is closed\n");
        return top;
    }
    case OUT_SUB_FILE: {
        // The old file is closed before the new name is read and stays closed if that fails. The
        // new name is only stored; a later ON or RESET opens the file.
        if (st->outputFile) outfileClose(ws, st);
        int32_t status = 0;
        char name[EXEC_NAME_LEN];
        if (takeName(ws, st, stack, freed, top, pc, name, &status)) return status;
        std::memcpy(st->outputFileName, name, sizeof name);
        outMakeAbsolute(st->outputFileName, sizeof st->outputFileName);
        return top;
    }
    default: vmInternalError(ws, VM_INTERNAL_OUTPUT_STATEMENT); return StackWhackError(ws, stack, freed, top, 0);
    }
}

int32_t stmt_screen(Workspace* ws, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t top,
                    const uint32_t** pc) {
    uint32_t w = *(*pc)++;
    // Any word other than the status request is the new state: 0 turns the screen off, the rest
    // turn it on.
    if (w == SCREEN_STATUS) writeOutputText(ws->screenOn ? "Screen is on\n" : "Screen is off\n");
    else ws->screenOn = w ? 1 : 0;
    return top;
}

int32_t stmt_comlog(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top,
                    const uint32_t** pc) {
    uint32_t sub = *(*pc)++;
    switch (sub) {
    case OUT_SUB_OFF: ws->comlogOn = 0; return 0;
    case OUT_SUB_ON:
        if (!ws->comlogFile[0]) {
            writeOutputText("No command log file specified.\n");
            return 1;
        }
        ws->comlogOn = 1;
        return 0;
    case OUT_SUB_RESET: {
        // Mode wb empties the log or creates it. Nothing is written here, so the file is closed
        // again at once.
        FILE* f = ws->comlogFile[0] ? std::fopen(ws->comlogFile, "wb") : nullptr;
        if (!f) {
            outRaise(st, ERR_COULDNT_OPEN, ws->comlogFile);
            return 1;
        }
        std::fclose(f);
        ws->comlogOn = 1;
        return 0;
    }
    case OUT_SUB_STATUS:
        if (!ws->comlogFile[0]) {
            writeOutputText("No command log file specified\n");
            return 0;
        }
        {
            char b[WS_PATH_LEN + 32];
            std::snprintf(b, sizeof b, "Command log file: %s", ws->comlogFile);
            writeOutputText(b);
            writeOutputText(ws->comlogOn ? " is open\n" : " is closed\n");
        }
        return 0;
    case OUT_SUB_FILE: {
        // The old log is given up before the new name is checked, so every error below leaves
        // logging off and no log file set.
        ws->comlogOn = 0;
        ws->comlogFile[0] = '\0';
        int32_t status = 0;
        char name[EXEC_NAME_LEN];
        if (takeName(ws, st, stack, freed, top, pc, name, &status)) return 1;
        for (const char* d : COMLOG_REFUSED)
            if (strcasecmp(name, d) == 0) {
                outRaise(st, ERR_INVALID_FILENAME, name);
                return 1;
            }
        size_t n = std::strlen(name);
        // An empty name or one ending in a slash or backslash cannot name a file.
        if (n == 0 || name[n - 1] == '/' || name[n - 1] == '\\') {
            outRaise(st, ERR_INVALID_FILENAME, name);
            return 1;
        }
        outMakeAbsolute(name, sizeof name);
        // NUL is not in the refused list, but outMakeAbsolute leaves device names unchanged, so it
        // is refused here, like a name that could not be made full.
        if (name[0] != '/') {
            outRaise(st, ERR_INVALID_FILENAME, name);
            return 1;
        }
        // Mode ab shows that the file can be opened for writing, creates it if needed and keeps
        // its contents. The name is stored only after this succeeds, and logging stays off until
        // ON or RESET.
        FILE* f = std::fopen(name, "ab");
        if (!f) {
            outRaise(st, ERR_COULDNT_OPEN, name);
            return 1;
        }
        if (std::fclose(f) != 0) {
            outRaise(st, ERR_ERROR_CLOSING_FILE, name);
            return 1;
        }
        std::snprintf(ws->comlogFile, sizeof ws->comlogFile, "%s", name);
        return 0;
    }
    default: vmInternalError(ws, VM_INTERNAL_OUTPUT_STATEMENT); return 1;
    }
}

int32_t stmt_show(Workspace* ws, ExecState* st, uint32_t programBytes, const uint32_t** pc, int32_t top) {
    return symShowListing(ws, st, programBytes, pc, top, SHOW_DEST_SCREEN);
}

int32_t stmt_lshow(Workspace* ws, ExecState* st, uint32_t programBytes, const uint32_t** pc, int32_t top) {
    return symShowListing(ws, st, programBytes, pc, top, SHOW_DEST_PRINTER);
}

void printBreakNotice(int32_t line) {
    char b[64];
    if (line == 0) std::snprintf(b, sizeof b, "\n<Break>\n");
    else std::snprintf(b, sizeof b, "\n<Break in line %d>\n", line);
    engPutOutput(b);
}

uint64_t totalPhysicalMemory() {
    // sysconf returns -1 for a value it cannot give, which leads to 0 here. 4194304 pages of 4096
    // bytes give 16 GiB.
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    return (pages > 0 && size > 0) ? uint64_t(pages) * uint64_t(size) : 0;
}

int32_t sleepSeconds(double seconds) {
    engFlushOutput();
    // The negated test returns at once for NaN as well as for zero and negative values; the output
    // has been flushed even then.
    if (!(seconds > 0)) return 0;
    if (seconds > SLEEP_MAX_SECONDS) seconds = SLEEP_MAX_SECONDS;
    // Fractions of a millisecond are dropped: 1.2345 gives 1234 ms, split into 1 s and 234000000
    // ns.
    int64_t ms = int64_t(seconds * 1000.0);
    timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // An interrupted nanosleep writes the remaining time into ts, so the loop goes on with what is
    // left instead of starting over.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
    return 0;
}

int32_t fileHandleInUse(Workspace* ws, const ValueCell* c) {
    double h;
    if (argOneElement(c, ERR_ARG_TYPE, &h, ARG_EMPTY)) return 0;
    // The range is tested on the double, so NaN and huge values are turned away before the cast.
    // The cast drops a fraction: 2.7 is looked up as handle 2.
    if (!(h >= 1 && h <= FILE_HANDLE_SLOTS)) return 0;
    return fileTableInUse(ws, int32_t(h)) ? 1 : 0;
}
