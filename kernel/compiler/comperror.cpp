// Compile errors: one report with its file and line, at most three per compile.
// Not the run-time reporters of the executors.
#include "compiler/comperror.h"

#include <cstring>

#include "compiler/compsession.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/messages.h"
#include "core/sourcefiles.h"
#include "state/workspace.h"

namespace {

void reportDetail(SourceFileTable* files, const char* errorFile, int32_t err, const char* detail, bool quoted,
                  int32_t fileId, int32_t line, const char* srcFileName, int32_t srcLine, int32_t* counter,
                  int32_t fileMode, int32_t kind, int32_t textLine) {
    if (err == 0) return;
    if (counter && ++*counter > COMP_MESSAGES_MAX) return;
    static thread_local formatted_error report;
    std::memset(&report, 0, sizeof report);
    report.errnum = uint32_t(err);
    report.kind = kind;
    errCopyBounded(report.message, sizeof report.message, errText(err));
    char name[COMP_FILENAME_MAX + 1] = "";
    int32_t at = 0;
    if (fileMode) {
        if (srcFileName) errCopyBounded(name, sizeof name, srcFileName);
        if (srcLine != 0) at = srcLine;
        if (line != 0) at = line;
        if (fileId > 0) srcFileNameById(files, fileId, name, sizeof name);
    } else if (fileId > 0) {
        srcFileNameById(files, fileId, name, sizeof name);
        at = line;
    }
    report.line = at;
    errCopyBounded(report.name, COMP_FILENAME_MAX + 1, name);
    if (detail && quoted) {
        errCopyBounded(report.detail, COMP_DETAIL_MAX + 1, detail);
    } else if (detail) { // the detail carries its own quotes: it follows the message as it is
        const size_t n = std::strlen(report.message);
        if (n + 1 < sizeof report.message) {
            report.message[n] = ' ';
            errCopyBounded(report.message + n + 1, sizeof report.message - n - 1, detail);
        }
    }
    // A statement of program text: the line within the text goes to the record alone.
    writeKernelMessageToFile(errorFile, &report, !fileMode && fileId <= 0 ? textLine : 0);
}

void report(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line, int32_t kind,
            bool quoted = true) {
    Workspace* ws = cp->ws;
    reportDetail(ws ? ws->sourceFiles : nullptr, ws ? ws->errorFile : "", err, detail, quoted, fileId, line,
                 cp->srcFileName, cp->srcLine, &cp->msgCount, cp->fileMode, kind, cp->textLine);
}

} // namespace

void compReportError(SourceFileTable* files, const char* errorFile, int32_t err, const char* detail,
                     int32_t fileId, int32_t line, const char* srcFileName, int32_t srcLine,
                     int32_t* counter, int32_t fileMode, int32_t kind) {
    reportDetail(files, errorFile, err, detail, true, fileId, line, srcFileName, srcLine, counter, fileMode, kind, 0);
}

int32_t compFailUnquoted(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line) {
    ++cp->errorCount;
    report(cp, err, detail, fileId, line, ERR_KIND_ERROR, false);
    return 0;
}

void compError(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line) {
    report(cp, err, detail, fileId, line, ERR_KIND_ERROR);
}

void compReportWarning(CompileSession* cp, int32_t err, const char* detail, int32_t fileId,
                       int32_t line) {
    report(cp, err, detail, fileId, line, ERR_KIND_INFO);
}

int32_t compFail(CompileSession* cp, int32_t err, const char* detail, int32_t fileId, int32_t line) {
    ++cp->errorCount;
    compError(cp, err, detail, fileId, line);
    return 0;
}

int32_t compInternalError(const char* errorFile, int32_t number) {
    reportErrorToFile(errorFile, ERR_KIND_ERROR, "Internal compiler error %d\n", number);
    return 1;
}

char* compSourceName(const CompileSession* cp, int32_t fileId, char* dest, int32_t size) {
    if (size <= 0) return dest;
    dest[0] = 0;
    const Workspace* ws = cp->ws;
    if (fileId > 0 && ws) srcFileNameById(ws->sourceFiles, fileId, dest, size);
    else errCopyBounded(dest, size_t(size), cp->srcFileName);
    return dest;
}
