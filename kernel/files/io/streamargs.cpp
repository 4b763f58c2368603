// The handle and number arguments of the stream-file built-ins and the last file error.
#include "files/io/streamargs.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/errortable.h"
#include "core/messages.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "state/execstate.h"
#include "state/filehandle.h"
#include "state/workspace.h"

namespace {

// Turns the argument cells of stream built-ins into streams and numbers. streamBeginCall starts
// the call and resolves the handle through streamSlotArg and the table of open files;
// streamFinishNumber ends it. The argument readers only return an error number, which
// streamBeginCall or the handler reports. StreamErrno brackets a library call, so done must run
// before anything else changes errno.
constexpr size_t STREAM_MODE_MAX = 3; // "r+b": a letter, then '+' and 'b'

} // namespace

bool streamModeValid(const char* m) {
    // The empty mode needs its own test, since strchr also finds the terminator of "arw".
    if (m[0] == '\0' || std::strlen(m) > STREAM_MODE_MAX || !std::strchr("arw", m[0])) return false;
    bool plus = false, binary = false;
    for (const char* p = m + 1; *p; ++p) {
        if (*p != '+' && *p != 'b') return false;
        // "r+b" and "rb+" pass, while "r++" fails at the second plus.
        bool& seen = *p == '+' ? plus : binary;
        if (seen) return false;
        seen = true;
    }
    return true;
}

namespace {

// The slot of a stream handle argument: 0 with *slot, or the error.
int32_t streamSlotArg(Workspace* ws, const ValueCell* c, StreamHandleTests tests, int32_t* slot) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    double h;
    if (valType(c) == VT_SCALAR) {
        h = c->value;
    } else if (valType(c) == VT_MAT) {
        const bool empty = valIsEmpty(c) || !c->data;
        if (tests == StreamHandleTests::All) {
            if (empty) return ERR_MATRIX_EMPTY;
            if (valIsComplex(c)) return ERR_NOT_REAL;
        }
        if (empty || c->rows != 1 || c->cols != 1) return ERR_FILE_HANDLE_MUST_SCALAR;
        h = static_cast<const double*>(c->data)[0];
    } else {
        return ERR_ARG_TYPE;
    }
    // Written as a negation so that NaN fails too; 2.5 fails because it truncates to 2. An
    // infinity passes and is caught by the range test.
    if (!(std::trunc(h) == h)) return ERR_FILE_HANDLE_MUST_INTEGER;
    // Must come before the conversion to int32_t, which is undefined for values out of range.
    if (h < 1 || h > FILE_HANDLE_SLOTS) return ERR_BAD_FILE_HANDLE;
    *slot = int32_t(h);
    return fileTableInUse(ws, *slot) ? 0 : ERR_FILE_HANDLE_NOT_OPEN;
}

} // namespace

int32_t streamHandleArg(Workspace* ws, const ValueCell* c, StreamHandleTests tests, FILE** fp) {
    *fp = nullptr;
    int32_t slot;
    if (int32_t e = streamSlotArg(ws, c, tests, &slot)) return e;
    *fp = static_cast<FILE*>(fileTableStream(ws, slot));
    // The slot is in use but holds no stream a caller may have, such as an operating-system file
    // or slots 1-3.
    return *fp ? 0 : ERR_INVALID_FILE_TYPE;
}

bool streamBeginCall(DfCall* call, Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                     CallFrame* frame, int32_t top, int32_t opcode, int32_t args, StreamHandleTests tests,
                     FILE** fp, int32_t* exit) {
    if (!dfBeginCall(call, ws, st, stack, freed, frame, top, opcode, args, args, false, exit)) return false;
    if (int32_t e = streamHandleArg(ws, call->arg(1), tests, fp)) {
        *exit = call->fail(call->arg(1), e);
        return false;
    }
    return true;
}

int32_t streamFinishNumber(const DfCall& call, double x) {
    ValueCell result{};
    valSetScalar(&result, x);
    valRelease(call.ws, call.arg(1));
    return call.finish(&result);
}

// A larger matrix is accepted and gives its first element, so [7 8 9] reads as 7.
int32_t streamNumberArg(const ValueCell* c, bool realOnly, double* x) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (valType(c) == VT_SCALAR) {
        *x = c->value;
        return 0;
    }
    if (valType(c) != VT_MAT) return ERR_ARG_TYPE;
    if (valIsEmpty(c) || !c->data) return ERR_MATRIX_EMPTY;
    if (realOnly && valIsComplex(c)) return ERR_NOT_REAL;
    *x = static_cast<const double*>(c->data)[0];
    return 0;
}

void streamNoteFailedWrite() {
    if (errno != EBADF) fileIoNoteFailedWrite();
}

void streamWarnFailedWrite(Workspace* ws, const ValueCell* c, int32_t opcode, int err) {
    int32_t slot;
    if (streamSlotArg(ws, c, StreamHandleTests::All, &slot) != 0) return;
    FileHandleRecord& r = ws->files[slot];
    if (r.writeFailed) return; // said once
    // The mark lives in the slot and is zeroed at its release, so a stream opened there later can
    // warn again.
    r.writeFailed = 1;
    reportWriteFailure(ws, opcode, r.name, err);
}

void StreamErrno::done(ExecState* st, bool failed) {
    // A failure that left errno at 0 counts as having no reason: the earlier number returns and
    // lastFileError stays as it was.
    if (failed && errno != 0) {
        if (st) st->lastFileError = errno;
    } else {
        errno = saved_;
    }
}
