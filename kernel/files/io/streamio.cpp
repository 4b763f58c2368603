// fopen and the line readers and writers of runtime streams. Not the positions and indicators
// (streamstate.cpp) nor the table of open files (filetable.cpp).
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <sys/types.h>

#include "state/interrupts.h"
#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "values/valuecell.h"
#include "files/dataframes/dfargs.h"
#include "files/io/fileio.h"
#include "files/io/filetable.h"
#include "files/filesystem/fsysnames.h"
#include "files/io/streamargs.h"
#include "files/io/streamhandlers.h"
#include "values/strelems.h"

namespace {

// A text argument of fopen: a string, or a number's 8 bytes. 0 or an error number.
int32_t openArgText(const ValueCell* c, char* dest) {
    switch (valType(c)) {
    case VT_STRING:
    case VT_SCALAR:
        return fsysNameText(c, dest);
    case VT_MAT:
        return valIsEmpty(c) || !c->data ? ERR_MATRIX_EMPTY : fsysNameText(c, dest);
    default:
        return ERR_ARG_TYPE;
    }
}

// The line count or size argument: at least 1 (104), read as an unsigned 32-bit count.
int32_t countArg(const ValueCell* c, uint32_t* n) {
    double x;
    if (int32_t e = streamNumberArg(c, false, &x)) return e;
    if (!(x >= 1.0)) return ERR_ARGUMENT_MUST_POSITIVE;
    *n = x >= 4294967295.0 ? UINT32_MAX : uint32_t(x);
    return 0;
}

// Before a read: 0 when a character follows, 125 at the end of the file, 82 on a read error.
int32_t probeNext(ExecState* st, FILE* fp) {
    StreamErrno keep;
    const int ch = std::getc(fp);
    if (ch == EOF) {
        const bool failed = std::ferror(fp) != 0;
        keep.done(st, failed);
        return failed ? ERR_ERROR_READING_FILE : ERR_READ_PAST_END_FILE;
    }
    std::ungetc(ch, fp);
    keep.done(st, false);
    return 0;
}

// Length of a line without its final line feed (and a carriage return before it).
size_t withoutLineEnd(const char* s, size_t n) {
    if (n && s[n - 1] == '\n') {
        --n;
        if (n && s[n - 1] == '\r') --n;
    }
    return n;
}

// The readers' common start: the handle, the count and the end-of-file probe (for a single line
// only when more than the terminator fits). True, or false with the exit in *exit.
bool readerBegin(DfCall* call, Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                 CallFrame* frame, int32_t top, int32_t opcode, bool lines, FILE** fp, uint32_t* n, int32_t* exit) {
    if (!streamBeginCall(call, ws, st, stack, freed, frame, top, opcode, 2, StreamHandleTests::LineReaders, fp,
                         exit))
        return false;
    if (int32_t e = countArg(call->arg(2), n)) {
        *exit = call->fail(call->arg(2), e);
        return false;
    }
    if (lines || *n > 1) {
        if (int32_t e = probeNext(st, *fp)) {
            *exit = call->fail(nullptr, e);
            return false;
        }
    }
    return true;
}

int32_t readLine(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                 int32_t top, int32_t opcode, bool keepLineFeed) {
    DfCall call;
    FILE* fp;
    uint32_t n;
    int32_t exit;
    if (!readerBegin(&call, ws, st, stack, freed, frame, top, opcode, false, &fp, &n, &exit)) return exit;
    const uint64_t room = uint64_t(n) > uint64_t(INT_MAX) ? uint64_t(INT_MAX) : n; // fgets counts in int
    auto* buf = static_cast<char*>(valBlockAlloc(valWordsFor(room) * 8));
    if (!buf) return call.fail(nullptr, ERR_NOMEM);
    buf[0] = '\0';
    if (room > 1) {
        StreamErrno keep;
        const bool failed = std::fgets(buf, int(room), fp) == nullptr;
        keep.done(st, failed);
        if (failed) {
            std::free(buf);
            return call.fail(nullptr, ERR_ERROR_READING_FILE);
        }
    }
    size_t len = std::strlen(buf);
    if (!keepLineFeed) len = withoutLineEnd(buf, len);
    const uint64_t words = valWordsFor(len + 1);
    std::memset(buf + len, 0, words * 8 - len); // zero-padded to whole words
    if (void* shrunk = std::realloc(buf, words * 8)) buf = static_cast<char*>(shrunk);
    ValueCell result{};
    valSetString(&result, buf, len + 1);
    valRelease(ws, call.arg(1));
    return call.finish(&result);
}

// One line of any length with its line feed, appended to chars; false at the end of the file.
// A read error gives *err 82.
bool appendLine(ExecState* st, FILE* fp, std::vector<char>* chars, int32_t* err) {
    StreamErrno keep;
    char* line = nullptr;
    size_t cap = 0;
    const ssize_t n = getline(&line, &cap, fp);
    const bool failed = n < 0 && std::ferror(fp);
    keep.done(st, failed);
    if (failed) *err = errno == ENOMEM ? ERR_NOMEM : ERR_ERROR_READING_FILE;
    try {
        if (n > 0) chars->insert(chars->end(), line, line + n);
    } catch (const std::bad_alloc&) {
        std::free(line);
        throw;
    }
    std::free(line);
    return n > 0;
}

int32_t readLines(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top, int32_t opcode, bool keepLineFeed) {
    DfCall call;
    FILE* fp;
    uint32_t n;
    int32_t exit;
    if (!readerBegin(&call, ws, st, stack, freed, frame, top, opcode, true, &fp, &n, &exit)) return exit;
    std::vector<char> chars;
    std::vector<StrArrayEntry> lines;
    const long start = std::ftell(fp);
    try {
        int32_t err = 0;
        while (lines.size() < n) {
            if (engStopPollAt(int64_t(lines.size()))) { // the stream back where the read began
                if (start >= 0) std::fseek(fp, start, SEEK_SET);
                return call.fail(nullptr, ERR_USER_INTERRUPT);
            }
            const size_t at = chars.size();
            if (!appendLine(st, fp, &chars, &err)) break;
            const size_t len = keepLineFeed ? chars.size() - at : withoutLineEnd(chars.data() + at, chars.size() - at);
            chars.resize(at + len);
            chars.push_back('\0');
            lines.push_back(StrArrayEntry{at, len + 1});
        }
        if (err) return call.fail(nullptr, err);
    } catch (const std::bad_alloc&) {
        return call.fail(nullptr, ERR_NOMEM);
    }
    ValueCell result{};
    if (lines.size() == 1) {
        auto* s = static_cast<char*>(valBlockAlloc(valWordsFor(chars.size()) * 8));
        if (!s) return call.fail(nullptr, ERR_NOMEM);
        std::memset(s, 0, valWordsFor(chars.size()) * 8);
        std::memcpy(s, chars.data(), chars.size());
        valSetString(&result, s, chars.size());
    } else {
        uint64_t words;
        char* b = strArrayBlockNew(lines.size(), chars.size(), &words);
        if (!b) return call.fail(nullptr, ERR_NOMEM);
        std::memcpy(b, lines.data(), STRARRAY_ENTRY_BYTES * lines.size());
        std::memcpy(b + STRARRAY_ENTRY_BYTES * lines.size(), chars.data(), chars.size());
        strArraySetCell(&result, b, words, int64_t(lines.size()), 1);
    }
    valRelease(ws, call.arg(1));
    return call.finish(&result);
}

// Writes one text, with a line feed when asked: whether it was written whole.
bool writeText(ExecState* st, FILE* fp, const char* p, size_t n, bool lineFeed) {
    StreamErrno keep;
    bool ok = std::fwrite(p, 1, n, fp) == n;
    if (ok && lineFeed) ok = std::fputc('\n', fp) != EOF;
    if (!ok) streamNoteFailedWrite();
    keep.done(st, !ok);
    return ok;
}

constexpr size_t WRITE_BATCH_BYTES = size_t(1) << 20; // elements gathered before one write

// Writes the elements of a string array in row order, gathered into batches, each element with a
// line feed when asked; stops at the first failure. The number of elements written whole.
uint64_t writeElements(ExecState* st, FILE* fp, const ValueCell* s, bool lineFeed) {
    const uint64_t count = uint64_t(s->rows) * uint64_t(s->cols);
    std::vector<char> batch;
    std::vector<size_t> ends; // where each element of the batch ends in it
    try {
        batch.resize(WRITE_BATCH_BYTES);
        ends.reserve(WRITE_BATCH_BYTES / 16);
    } catch (const std::bad_alloc&) { // element by element, without a batch
        uint64_t k = 0;
        for (; k < count; ++k) {
            const TextRef t = textElement(s, k);
            if (!writeText(st, fp, t.p, strnlen(t.p, t.len), lineFeed)) break;
        }
        return k;
    }
    size_t used = 0;
    uint64_t done = 0; // elements before the batch, all written
    auto flush = [&]() -> bool {
        if (used == 0) return true;
        StreamErrno keep;
        const size_t n = std::fwrite(batch.data(), 1, used, fp);
        if (n != used) streamNoteFailedWrite();
        keep.done(st, n != used);
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= n) ++whole;
        done += whole;
        const bool ok = n == used;
        used = 0;
        ends.clear();
        return ok;
    };
    for (uint64_t k = 0; k < count; ++k) {
        const TextRef t = textElement(s, k);
        const size_t len = strnlen(t.p, t.len);
        if (used + len + 1 > WRITE_BATCH_BYTES) {
            if (!flush()) return done;
            if (len + 1 > WRITE_BATCH_BYTES) { // a long element goes out on its own
                if (!writeText(st, fp, t.p, len, lineFeed)) return done;
                ++done;
                continue;
            }
        }
        std::memcpy(batch.data() + used, t.p, len);
        used += len;
        if (lineFeed) batch[used++] = '\n';
        ends.push_back(used);
    }
    flush();
    return done;
}

int32_t writeTexts(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, int32_t opcode, bool lineFeed) {
    DfCall call;
    FILE* fp;
    int32_t exit;
    if (!streamBeginCall(&call, ws, st, stack, freed, frame, top, opcode, 2, StreamHandleTests::All, &fp, &exit))
        return exit;
    const ValueCell* s = call.arg(2);
    double written = 0;
    const WriteFailureWatch watch;
    if (valType(s) == VT_STRING) {
        const char* p = s->data ? static_cast<const char*>(s->data) : "";
        written = writeText(st, fp, p, strnlen(p, s->cols > 0 ? size_t(s->cols) : 0), lineFeed) ? 1 : 0;
    } else if (valType(s) == VT_STRARRAY && s->data) {
        written = double(writeElements(st, fp, s, lineFeed));
    } else {
        return call.fail(s, ERR_ARG_TYPE);
    }
    if (int err; watch.failed(&err)) streamWarnFailedWrite(ws, call.arg(1), opcode, err);
    return streamFinishNumber(call, written);
}

} // namespace

STREAM_HANDLER(intr_fopen) {
    DfCall call;
    int32_t exit;
    if (!dfBeginCall(&call, ws, st, stack, freed, frame, top, int32_t(OPC_F_OPEN), 2, 2, false, &exit)) return exit;
    char name[FSYS_NAME_BUF], mode[FSYS_NAME_BUF];
    for (int32_t k = 1; k <= 2; ++k)
        if (int32_t e = openArgText(call.arg(k), k == 1 ? name : mode)) return call.fail(call.arg(k), e);
    if (!name[0]) return call.fail(call.arg(1), ERR_INVALID_FILENAME);
    if (!streamModeValid(mode)) return call.failf(ERR_INVALID_MODE, "%s", mode);
    const int32_t h = fileTableStreamOpen(ws, st, name, mode);
    if (h < 0) return call.failf(ERR_TOO_MANY_FILES_OPEN, "%s", name);
    return streamFinishNumber(call, double(h));
}

STREAM_HANDLER(intr_fgets) { return readLine(ws, st, stack, freed, frame, top, int32_t(OPC_FGETS), true); }
STREAM_HANDLER(intr_fgetst) { return readLine(ws, st, stack, freed, frame, top, int32_t(OPC_FGETST), false); }
STREAM_HANDLER(intr_fgetsa) { return readLines(ws, st, stack, freed, frame, top, int32_t(OPC_FGETSA), true); }
STREAM_HANDLER(intr_fgetsat) { return readLines(ws, st, stack, freed, frame, top, int32_t(OPC_FGETSAT), false); }
STREAM_HANDLER(intr_fputs) { return writeTexts(ws, st, stack, freed, frame, top, int32_t(OPC_FPUTS), false); }
STREAM_HANDLER(intr_fputst) { return writeTexts(ws, st, stack, freed, frame, top, int32_t(OPC_FPUTST), true); }
