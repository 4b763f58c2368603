// Run-time error reports and the two writers that turn a formatted_error into a line.
// Not the printf-style reporters (messages.cpp) nor the error exit that releases the stack.
#include "core/errors.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "base/errortable.h"
#include "core/sourcefiles.h"
#include "base/kstrappend.h"
#include "state/execstate.h"
#include "state/program.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

const char* const MAIN_PROGRAM_NAME = "<main>";

std::atomic<uint64_t> errorReports{0}; // reports of kind ERR_KIND_ERROR made in this process

// A record filled without terminators is still read safely.
void terminateTexts(formatted_error* r) {
    r->name[ERR_NAME_LEN - 1] = '\0';
    r->message[ERR_TEXT_LEN - 1] = '\0';
    r->detail[ERR_TEXT_LEN - 1] = '\0';
}

bool isPlainMessage(const formatted_error* r) {
    return r->line == 0 && r->name[0] == '\0' && r->detail[0] == '\0' && r->errnum == 0;
}

// "\t%s, Line %d in", then the procedure name or "<main>" after two blanks.
// Returns true when every piece fitted.
bool appendTracebackLine(char* buf, size_t size, const formatted_error* r) {
    if (kstrAppendf(buf, size, "\t%s, Line %d in", r->name, int(r->line))) return false;
    const char* proc = r->message;
    char mainName[16];
    if (proc[0] == '\0') {
        mainName[0] = '\0';
        kstrAppendf(mainName, sizeof mainName, " %s", MAIN_PROGRAM_NAME);
        proc = mainName;
    }
    return kstrAppendf(buf, size, " %s\n", proc) == 0;
}

int32_t appendErrorPrefix(char* buf, size_t size, const formatted_error* r) {
    if (r->errnum != 0) return kstrAppendf(buf, size, "error V%04d : ", int(r->errnum));
    return kstrAppendf(buf, size, "error : ");
}

void deliver(const char* path, const char* line, const formatted_error* r, int32_t textLine) {
    if (r->kind == ERR_KIND_ERROR) errorReports.fetch_add(1, std::memory_order_relaxed);
    errAppendToFile(path, line);
    engPutError(line);
    if (textLine == 0 || r->line != 0 || r->name[0]) {
        engPutFormattedError(r);
        return;
    }
    formatted_error withLine = *r;
    withLine.line = textLine;
    engPutFormattedError(&withLine);
}

void buildWorkspaceLine(char* buf, size_t size, const formatted_error* r) {
    if (isPlainMessage(r)) {
        kstrAppendf(buf, size, r->kind == ERR_KIND_ERROR ? "error : %s\n" : "%s\n", r->message);
        return;
    }
    const char* quoteFmt = r->noQuotes ? " %s" : " '%s'";
    switch (r->kind) {
    case ERR_KIND_TRACEBACK:
        appendTracebackLine(buf, size, r);
        return;
    case ERR_KIND_ERROR:
        if (appendErrorPrefix(buf, size, r)) return;
        break;
    case ERR_KIND_CONTINUATION:
        if (kstrAppendf(buf, size, " ")) return;
        break;
    default:
        if (kstrAppendf(buf, size, "%s\n", r->message)) return;
        if (r->detail[0]) kstrAppendf(buf, size, quoteFmt, r->detail);
        return;
    }
    // Common tail: each piece only while the previous ones fitted.
    if (kstrAppendf(buf, size, "%s", r->message)) return;
    if (r->detail[0] && kstrAppendf(buf, size, quoteFmt, r->detail)) return;
    if ((r->message[0] || r->detail[0]) && kstrAppendf(buf, size, "\n")) return;
    if (r->name[0] && r->line != 0 && kstrAppendf(buf, size, "\t%s", r->name)) return;
    if (r->line != 0 && kstrAppendf(buf, size, ", line %d", int(r->line))) return;
    kstrAppendf(buf, size, "\n");
}

void buildFileLine(char* buf, size_t size, const formatted_error* r) {
    if (isPlainMessage(r)) {
        kstrAppendf(buf, size, r->kind == ERR_KIND_ERROR ? "error : %s\n" : "%s\n", r->message);
        return;
    }
    if (r->kind == ERR_KIND_TRACEBACK) {
        appendTracebackLine(buf, size, r);
        return;
    }
    // Every piece is bounded; once the buffer is full the later pieces add nothing.
    if (r->kind == ERR_KIND_ERROR)
        appendErrorPrefix(buf, size, r);
    else if (r->kind == ERR_KIND_NOTE)
        kstrAppendf(buf, size, "\t");
    if (r->message[0]) kstrAppendf(buf, size, "%s", r->message);
    if (r->detail[0]) kstrAppendf(buf, size, " '%s'", r->detail);
    if (r->name[0]) kstrAppendf(buf, size, r->kind == ERR_KIND_NOTE ? " %s" : "\n\t%s", r->name);
    if (r->line != 0) kstrAppendf(buf, size, ", line %d", int(r->line));
    kstrAppendf(buf, size, "\n");
}

} // namespace

uint64_t errErrorReports() { return errorReports.load(std::memory_order_relaxed); }

void errCopyBounded(char* dst, size_t size, const char* src) {
    if (!dst || size == 0) return;
    if (!src) {
        dst[0] = '\0';
        return;
    }
    size_t n = strnlen(src, size - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void errAppendToFile(const char* path, const char* text) {
    if (!path || !path[0] || !text) return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    // One write per line, so lines of several threads do not mix inside a line.
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text += n;
        left -= size_t(n);
    }
    ::close(fd);
}

void errWorkspaceLine(char* buf, size_t size, const formatted_error* report) {
    if (!buf || size == 0) return;
    buf[0] = '\0';
    if (!report) return;
    formatted_error r = *report;
    terminateTexts(&r);
    if (r.name[0] == '\0' && r.kind != ERR_KIND_TRACEBACK) r.line = 0;
    buildWorkspaceLine(buf, size, &r);
}

static_assert(KSTR_SCRATCH_LEN > ERR_TEXT_LEN + 64, "a message with the words before it is one piece");

void writeKernelMessage(Workspace* ws, formatted_error* report, int32_t textLine) {
    if (!report) return;
    terminateTexts(report);
    char line[ERR_LINE_LEN];
    line[0] = '\0';
    buildWorkspaceLine(line, sizeof line, report);
    deliver(ws ? ws->errorFile : nullptr, line, report, textLine);
}

void writeKernelMessageToFile(const char* path, formatted_error* report, int32_t textLine) {
    if (!report) return;
    terminateTexts(report);
    char line[ERR_FILE_LINE_LEN];
    line[0] = '\0';
    buildFileLine(line, sizeof line, report);
    deliver(path, line, report, textLine);
}

int32_t vmReportError(ExecState* exec, const char* fileName, int32_t error, const char* detail,
                      int32_t quote, int32_t fileId, int32_t line, const char* srcFile,
                      int32_t srcLine, int32_t* counter, int32_t kind) {
    if (error == 0) return -1;
    if (counter) {
        // The fourth and later reports of one counter are counted and dropped.
        if (*counter < INT32_MAX) ++*counter;
        if (*counter > ERR_REPORTS_PER_COUNTER) return -1;
    }

    formatted_error rec{};
    rec.errnum = uint32_t(error);
    rec.kind = kind;
    rec.noQuotes = quote == 0 ? 1 : 0;
    errCopyBounded(rec.message, ERR_TEXT_LEN, errText(error));
    // The slice error of a thread block's task (not of a thread loop's pass) names the block.
    static constexpr char LOOP_WORD[] = "THREADFOR";
    const char* text = errText(error);
    if (error == ERR_THREADFOR_SLICE_INDEXING_ERROR && exec && exec->taskCallDepth > 0 && !execInLoopPass(exec) &&
        std::strncmp(text, LOOP_WORD, sizeof LOOP_WORD - 1) == 0) {
        rec.message[0] = '\0';
        kstrAppendf(rec.message, ERR_TEXT_LEN, "THREADBEGIN%s", text + sizeof LOOP_WORD - 1);
    }

    char place[ERR_NAME_LEN];
    place[0] = '\0';
    if (fileName) {
        errCopyBounded(place, sizeof place, fileName);
    } else if (exec && exec->ws && fileId != 0) {
        if (srcFileNameById(exec->ws->sourceFiles, fileId, place, sizeof place) != 0) place[0] = '\0';
    }

    if (srcLine != 0) {
        if (srcFile && srcFile[0]) {
            rec.line = srcLine;
            errCopyBounded(rec.name, ERR_NAME_LEN, srcFile);
        }
        if (line != 0) {
            rec.line = line;
            if (place[0]) errCopyBounded(rec.name, ERR_NAME_LEN, place);
        }
    } else {
        rec.line = line;
        if (place[0]) errCopyBounded(rec.name, ERR_NAME_LEN, place);
    }
    kstrCopyFitted(rec.detail, ERR_TEXT_LEN, detail); // a long path keeps the reason after it

    // No file and no line: a statement of program text, whose line the record takes.
    int32_t textLine = 0;
    const EngineThreadSlots& slots = engThreadSlots();
    if (rec.line == 0 && !rec.name[0] && slots.runPc) textLine = progTextLineAt(slots.compiled, *slots.runPc);
    writeKernelMessage(exec ? exec->ws : nullptr, &rec, textLine);
    return -1;
}

int32_t vmRaiseError(ExecState* exec, const char* fileName, int32_t error, const char* detail,
                     int32_t fileId, int32_t line, const char* srcFile, int32_t srcLine,
                     int32_t* counter) {
    return vmReportError(exec, fileName, error, detail, 1, fileId, line, srcFile, srcLine, counter,
                         ERR_KIND_ERROR);
}

int32_t vmRaiseWarning(ExecState* exec, const char* fileName, int32_t error, const char* detail,
                       int32_t fileId, int32_t line, const char* srcFile, int32_t srcLine,
                       int32_t* counter) {
    return vmReportError(exec, fileName, error, detail, 1, fileId, line, srcFile, srcLine, counter,
                         ERR_KIND_INFO);
}

int32_t vmInternalError(Workspace* ws, int32_t code) {
    formatted_error rec{};
    rec.kind = ERR_KIND_ERROR;
    kstrAppendf(rec.message, ERR_TEXT_LEN, "Internal executer error %d\n", int(code));
    writeKernelMessage(ws, &rec);
    return -1;
}
