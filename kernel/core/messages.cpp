// Printf-style reporters, the error log, the engine-log formatter and the output hook wrappers.
// Not the record writers themselves (errors.cpp).
#include "core/messages.h"
#include "core/writefailure.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/paths.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "base/kstrappend.h"
#include "state/outputsinks.h"
#include "state/enginelog.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

// A record of the kind with no number, its message the expanded text (one too long for the record
// keeps its start and its end, the reason and the line end).
void fillMessage(formatted_error* rec, int32_t kind, const char* fmt, va_list ap) {
    *rec = formatted_error{};
    rec->kind = kind;
    va_list again;
    // The first expansion uses up ap, so a possible second one needs a copy taken beforehand.
    va_copy(again, ap);
    const int n = std::vsnprintf(rec->message, ERR_TEXT_LEN, fmt ? fmt : "", ap);
    // vsnprintf returns the full length without the terminator, so n == ERR_TEXT_LEN - 1 still
    // fits and n == ERR_TEXT_LEN does not. Only then is the text expanded again, into a string of
    // its exact size, and fitted into the record.
    if (n >= ERR_TEXT_LEN) {
        std::string whole(size_t(n) + 1, '\0');
        std::vsnprintf(whole.data(), whole.size(), fmt ? fmt : "", again);
        kstrCopyFitted(rec->message, ERR_TEXT_LEN, whole.c_str());
    }
    va_end(again);
}

} // namespace

void reportErrorf(Workspace* ws, const char* fmt, ...) {
    formatted_error rec;
    va_list ap;
    va_start(ap, fmt);
    fillMessage(&rec, ERR_KIND_ERROR, fmt, ap);
    va_end(ap);
    writeKernelMessage(ws, &rec);
}

void reportMessagef(Workspace* ws, const char* fmt, ...) {
    formatted_error rec;
    va_list ap;
    va_start(ap, fmt);
    fillMessage(&rec, ERR_KIND_INFO, fmt, ap);
    va_end(ap);
    writeKernelMessage(ws, &rec);
}

std::string writeFailureWords(const char* file, int err) {
    // What the path is takes precedence over errno; the fixed words serve only when neither gives
    // a reason.
    const char* why = pathNotFileReason(file);
    if (!why) why = err ? std::strerror(err) : "it could not be written whole";
    return std::string("could not write file '") + file + "': " + why;
}

std::string writeFailureText(int32_t opcode, const char* file, int err) {
    const char* builtin = opcodeSpelling(opcode);
    // An opcode without a spelling leaves the quotes empty; a null pointer must not reach the
    // string concatenation.
    return std::string("Warning in '") + (builtin ? builtin : "") + "': " + writeFailureWords(file, err);
}

void reportWriteFailure(Workspace* ws, int32_t opcode, const char* file, int err) {
    // The text goes through "%s" because a percent sign in the file name would otherwise be read
    // as a conversion.
    reportMessagef(ws, "%s", writeFailureText(opcode, file, err).c_str());
}

void reportErrorToFile(const char* path, int32_t kind, const char* fmt, ...) {
    formatted_error rec;
    va_list ap;
    va_start(ap, fmt);
    fillMessage(&rec, kind, fmt, ap);
    va_end(ap);
    writeKernelMessageToFile(path, &rec);
}

void reportMessageToFile(const char* path, const char* message, const char* detail,
                         const char* name, int32_t line, int32_t kind, int32_t errnum) {
    // Clearing the record first gives the fields not set below a defined zero value. The texts are
    // copied, not expanded, so percent signs in them stay as they are.
    formatted_error rec{};
    rec.errnum = uint32_t(errnum);
    rec.line = line;
    rec.kind = kind;
    kstrCopyFitted(rec.message, ERR_TEXT_LEN, message);
    kstrCopyFitted(rec.detail, ERR_TEXT_LEN, detail);
    errCopyBounded(rec.name, ERR_NAME_LEN, name);
    writeKernelMessageToFile(path, &rec);
}

void error_log(Workspace* ws, const char* fmt, ...) {
    char text[ERRLOG_BUFFER_LEN];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
    va_end(ap);
    // The limit is one character tighter than the buffer: 2046 characters pass, 2047 are refused
    // although they would fit. A negative n is a formatting failure and takes the same exit,
    // before anything is written.
    if (n < 0 || n >= ERRLOG_BUFFER_LEN - 1) {
        mtengLog(ERR_BUFFER_OVERWRITE_ERROR_LOG, "");
        return;
    }
    // Without a workspace the path is null; the hook is called with the text either way.
    errAppendToFile(ws ? ws->errorFile : nullptr, text);
    engPutError(text);
}

void engLogf(const char* fmt, ...) {
    char text[ENGLOG_TEXT_MAX + 1];
    va_list ap;
    va_start(ap, fmt);
    // A longer text is cut at ENGLOG_TEXT_MAX characters without notice.
    std::vsnprintf(text, sizeof text, fmt ? fmt : "", ap);
    va_end(ap);
    mtengLog(0, text);
}

int32_t writeOutputText(const char* text) {
    // A null text becomes an empty one, so the hook is always handed a string.
    engPutOutput(text ? text : "");
    return 1;
}

int32_t writeErrorText(const char* text) {
    engPutError(text ? text : "");
    return 1;
}

int32_t flushOutput(int32_t) {
    engFlushOutput();
    return 0;
}

int32_t outf(Workspace* ws, ExecState* state, const char* format, ...) {
    char text[OUTF_LEN];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Overflow is reported but does not stop the output: the first 1023 characters still go out
    // below.
    if (n >= int(sizeof text)) writeErrorText("Overwrite in outf()\a\n");
    // A null workspace counts as screen on. The output file does not depend on screenOn, so a run
    // with the screen off still fills it.
    if (!ws || ws->screenOn) writeOutputText(text);
    if (ws && state && state->outputFile) outSinkFileWrite(ws, state, state->outputFile, text, 1, -1);
    return 0;
}
