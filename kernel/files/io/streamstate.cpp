// Positions, flushing and the indicators of runtime streams, the text of the last file error, and
// eof over every kind of handle. Not the readers and writers (streamio.cpp).
#include <cmath>
#include <cstring>

#include <sys/types.h>

#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/io/filetable.h"
#include "files/io/streamargs.h"
#include "files/io/streamhandlers.h"
#include "state/execstate.h"
#include "state/filehandle.h"
#include "state/workspace.h"

namespace {

// Answers the position, flush, error and end-of-file built-ins of open files. A handler first lets
// streamBeginCall check the call and deliver the FILE pointer, and returns exit at once when that
// fails; it then makes its C library call and ends in streamFinishNumber. A StreamErrno set up
// before the C call is told the outcome through done. intr_fstrerror reads the last error from the
// state and resets it, and intr_eof checks its handle itself because it also accepts handles that
// have no FILE.
constexpr double SEEK_OFFSET_LIMIT = 9.2e18; // beyond it no 64-bit offset holds the value

int32_t errorIndicator(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top, int32_t opcode, bool clear) {
    DfCall call;
    FILE* fp;
    int32_t exit;
    if (!streamBeginCall(&call, ws, st, stack, freed, frame, top, opcode, 1, StreamHandleTests::All, &fp, &exit)) return exit;
    // The indicator is read before it is cleared, so the clearing call still returns the state it
    // found. clearerr resets the end-of-file indicator as well.
    const double set = std::ferror(fp) ? 1 : 0;
    if (clear) std::clearerr(fp);
    return streamFinishNumber(call, set);
}

// eof of a handle that is not a runtime stream: 0 or 1 into *at, or an error number.
int32_t slotAtEnd(Workspace* ws, int32_t slot, double* at) {
    const FileHandleRecord& r = ws->files[slot];
    switch (r.kind) {
    case FILE_KIND_HDF5:
        *at = r.position >= r.rows ? 1 : 0;
        return 0;
    case FILE_KIND_RSBRIDGE:
        return ERR_INVALID_FILE_TYPE;
    case FILE_KIND_PLAIN: { // a plain file: its own position against its size
        const int64_t pos = fileTableSeek(ws, slot, 0, 1);
        // Asking for the end moves the file position, which is why pos was taken first and is put
        // back below. With pos 10 in a file of 10 bytes the answer is 1.
        const int64_t end = fileTableSeek(ws, slot, 0, 2);
        // Restoring the position is part of the test: if it failed, the next read would start at
        // the end of the file.
        if (pos < 0 || end < 0 || fileTableSeek(ws, slot, pos, 0) != pos) return ERR_ERROR_READING_FILE;
        *at = pos >= end ? 1 : 0;
        return 0;
    }
    default:
        *at = r.position >= r.fileSize ? 1 : 0;
        return 0;
    }
}

} // namespace

STREAM_HANDLER(intr_fseek) {
    DfCall call;
    FILE* fp;
    int32_t exit;
    if (!streamBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_FSEEK), 3, StreamHandleTests::All, &fp,
                         &exit)) return exit;
    double offset, origin;
    if (int32_t e = streamNumberArg(call.arg(2), true, &offset)) return call.fail(call.arg(2), e);
    if (int32_t e = streamNumberArg(call.arg(3), false, &origin)) return call.fail(call.arg(3), e);
    // Written as a negated equality so that a NaN is refused too. An infinity passes here and is
    // caught by the range test, which must come before the value indexes WHENCE.
    if (!(std::trunc(origin) == origin)) return call.fail(call.arg(3), ERR_NOT_INTEGER);
    if (origin < 0 || origin > 2) return call.fail(call.arg(3), ERR_ARG_RANGE);
    static constexpr int WHENCE[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    StreamErrno keep;
    bool failed;
    // The limit lies just under 2^63, about 9.223e18, so the conversion to off_t is defined. A
    // fraction is cut toward zero: 2.9 seeks to 2 and -2.9 to -2. A NaN fails the comparison and
    // takes the other branch.
    if (std::fabs(offset) < SEEK_OFFSET_LIMIT) {
        failed = fseeko(fp, off_t(std::trunc(offset)), WHENCE[int(origin)]) != 0;
    } else {
        errno = EINVAL; // no offset of the stream's width holds it
        failed = true;
    }
    keep.done(st, failed);
    return streamFinishNumber(call, failed ? 1 : 0);
}

STREAM_HANDLER(intr_ftell) {
    DfCall call;
    FILE* fp;
    int32_t exit;
    if (!streamBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_FTELL), 1, StreamHandleTests::All, &fp,
                         &exit)) return exit;
    StreamErrno keep;
    const off_t at = ftello(fp);
    keep.done(st, at < 0);
    // -1 marks a failure; a real position is zero or more. A double holds positions exactly up to
    // 2^53.
    return streamFinishNumber(call, at < 0 ? -1.0 : double(at));
}

STREAM_HANDLER(intr_fflush) {
    DfCall call;
    FILE* fp;
    int32_t exit;
    if (!streamBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_FFLUSH), 1, StreamHandleTests::All, &fp,
                         &exit)) return exit;
    StreamErrno keep;
    const int r = std::fflush(fp);
    if (r != 0) {
        // errno is kept across the two reporting calls, which may change it, and put back so that
        // done works with the cause of the failed flush.
        const int e = errno;
        streamNoteFailedWrite();
        streamWarnFailedWrite(ws, call.arg(1), int32_t(OPC_FFLUSH), e); // the buffered rest is lost
        errno = e;
    }
    keep.done(st, r != 0);
    return streamFinishNumber(call, r == 0 ? 0 : -1);
}

STREAM_HANDLER(intr_fcheckerr) {
    return errorIndicator(ws, st, stack, freed, frame, top, int32_t(OPC_FCHECKERR), false);
}

STREAM_HANDLER(intr_fclearerr) {
    return errorIndicator(ws, st, stack, freed, frame, top, int32_t(OPC_FCLEARERR), true);
}

STREAM_HANDLER(intr_fstrerror) {
    (void)frame;
    // The built-in has no argument cell to reuse: its result goes into a new cell above top, so it
    // has to check for stack room itself.
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    char text[256] = "";
    if (st->lastFileError) {
        const char* s = strerror_r(st->lastFileError, text, sizeof text); // GNU form: may not use text
        if (s != text) std::snprintf(text, sizeof text, "%s", s);
        const size_t n = std::strlen(text);
        if (n && text[n - 1] == '\n') text[n - 1] = '\0';
        // Reading the error uses it up; a second call with no new failure in between gives empty
        // text.
        st->lastFileError = 0;
    }
    if (!valSetStringDup(&stack[top + 1], text)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    return top + 1;
}

STREAM_HANDLER(intr_eof) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_VEOF), 1, 1, false, &exit)) return exit;
    const ValueCell* c = call.arg(1);
    double h;
    if (int32_t e = argOneElement(c, ERR_FILE_HANDLE_MUST_SCALAR, &h)) return call.fail(c, e);
    if (!(std::trunc(h) == h)) return call.fail(c, ERR_FILE_HANDLE_MUST_INTEGER);
    // The range is tested before the conversion to int32_t, which would be undefined for a huge
    // value, and before the table is asked about the slot.
    if (h < 1 || h > FILE_HANDLE_SLOTS || !fileTableInUse(ws, int32_t(h))) return call.fail(c, ERR_BAD_FILE_HANDLE);
    const auto slot = int32_t(h);
    double at;
    if (auto* fp = static_cast<FILE*>(fileTableStream(ws, slot))) {
        StreamErrno keep;
        // feof turns true only after a read has hit the end, so one character is read ahead and
        // pushed back. At the last byte this gives 0, after it 1.
        const int ch = std::getc(fp);
        // getc returns EOF for a read error as well; without the end-of-file indicator it counts
        // as a failure, not as the end.
        const bool failed = ch == EOF && !std::feof(fp);
        keep.done(st, failed);
        if (failed) return call.fail(nullptr, ERR_ERROR_READING_FILE);
        if (ch != EOF) std::ungetc(ch, fp);
        at = ch == EOF ? 1 : 0;
    } else if (int32_t e = slotAtEnd(ws, slot, &at)) {
        return call.fail(c, e);
    }
    return streamFinishNumber(call, at);
}
