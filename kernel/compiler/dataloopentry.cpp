// The one entry of dataloop translation: the lock around the translator and the report of its
// errors. Not the translator itself (dataloopstmt.cpp and its neighbours).
#include "compiler/dataloopentry.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "compiler/dataloop.h"
#include "base/errortable.h"
#include "base/kstrappend.h"
#include "core/messages.h"
#include "base/fmterror.h"
#include "base/globallocks.h"
#include "state/threadslots.h"

namespace {

const char* const MARKERS[4] = {
    "/* === user string one goes here === */",
    "/* === user string two goes here === */",
    "/* === user string three goes here === */",
    "/* === user string four goes here === */",
};

// The parts a record has, in the order file(line) : error V0000 : 'detail' : message (a failed
// write's own words, whole, in place of the table's text); a host's formatted-error hook gets them
// as an error record too.
void printError(const DataloopError& e) {
    char line[ERRLOG_BUFFER_LEN];
    int n = 0;
    if (e.file[0] && e.line != 0) n = std::snprintf(line, sizeof line, "%.80s(%d) : ", e.file, e.line);
    else if (e.file[0]) n = std::snprintf(line, sizeof line, "%.80s : ", e.file);
    else if (e.line != 0) n = std::snprintf(line, sizeof line, "(%d) : ", e.line);
    n += std::snprintf(line + n, sizeof line - n, "error V%04d : ", e.number);
    if (e.detail[0]) n += std::snprintf(line + n, sizeof line - n, "'%.80s' : ", e.detail);
    if (e.words.empty()) {
        std::snprintf(line + n, sizeof line - n, "%.80s\n", errText(e.number));
        writeErrorText(line);
    } else {
        writeErrorText((line + e.words + "\n").c_str());
    }
    formatted_error report{};
    report.errnum = uint32_t(e.number);
    report.kind = ERR_KIND_ERROR;
    report.line = e.line;
    std::snprintf(report.name, sizeof report.name, "%s", e.file);
    kstrCopyFitted(report.message, sizeof report.message, e.words.empty() ? errText(e.number) : e.words.c_str());
    std::snprintf(report.detail, sizeof report.detail, "%s", e.detail);
    engPutFormattedError(&report);
}

} // namespace

int32_t dataloopTranslateFile(const char* output, const char* source) {
    DataloopContext ctx{};
    int32_t result;
    {
        std::lock_guard<std::mutex> lock(dataloopMutex);
        result = dataloopTranslate(ctx, source, output, 1, MARKERS);
    }
    for (int32_t i = 0; i < ctx.errorsRecorded; i++) printError(ctx.errors[i]);
    dataloopFreeContext(ctx);
    return result;
}
