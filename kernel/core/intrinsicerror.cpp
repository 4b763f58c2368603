// The composed report of a failing built-in.
// Not the stack release of the error exit.
#include "core/intrinsicerror.h"

#include <cstdio>
#include <string>

#include "core/dispatch.h"
#include "values/valuecell.h"
#include "core/errors.h"
#include "base/kstrappend.h"
#include "state/execstate.h"

// Builds the message of a failing built-in and hands it to the error reporter. vmIntrinsicReportf
// packs its arguments for vmIntrinsicReportv, which has vmComposeIntrinsicText fill a fixed-size
// local buffer and passes that to vmReportError. The text grows left to right from operation,
// argument position and caller's message, and each part may be absent.
const char* vmOrdinalSuffix(int32_t k) {
    int32_t units = k % 10;
    int32_t hundreds = k % 100;
    // The teens break the units rule: 112 leaves 12 and gives "th", while 22 goes on to the switch
    // and gives "nd".
    if (hundreds == 11 || hundreds == 12 || hundreds == 13) return "th";
    switch (units) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

int32_t vmIntrinsicArgPosition(const ValueCell* stack, const ValueCell* cell, int32_t top, int32_t n) {
    // With n cells ending just below top, the first gets 1: cell index 7, top 9 and n 2 give 7 - 9
    // + 2 = 0, so top here is the index of the last cell, and top 8 gives 1.
    int64_t k = int64_t(cell - stack) - top + n;
    if (k < INT32_MIN || k > INT32_MAX) return 0;
    return int32_t(k);
}

void vmComposeIntrinsicText(char* buf, size_t size, int32_t opcode, const char* opName,
                            bool hasArg, int32_t argPos, const char* fmt, va_list ap) {
    if (!buf || size == 0) return;
    buf[0] = '\0';
    if (opcode != 0) {
        if (opName && opName[0])
            kstrAppendf(buf, size, ": %s", opName);
        else
            kstrAppendf(buf, size, ": OPC(%d)", int(opcode));
    }
    // An operation named inv with argument 2 gives ": inv : 2nd input"; with opcode 0 the text
    // starts at ": 2nd input", without the space.
    if (hasArg) {
        if (buf[0]) kstrAppendf(buf, size, " ");
        kstrAppendf(buf, size, ": %d%s input", int(argPos), vmOrdinalSuffix(argPos));
    }
    if (fmt && fmt[0]) {
        // Expanded whole, then fitted: a long path in the text keeps the reason after it.
        std::string whole(buf);
        if (!whole.empty()) whole += " : ";
        va_list again;
        // The measuring pass uses up ap, so the writing pass needs its own copy, taken beforehand.
        va_copy(again, ap);
        const int n = std::vsnprintf(nullptr, 0, fmt, ap);
        if (n > 0) {
            const size_t at = whole.size();
            // vsnprintf also writes a terminating zero, so one extra character is reserved and
            // then cut off by the second resize.
            whole.resize(at + size_t(n) + 1);
            std::vsnprintf(whole.data() + at, size_t(n) + 1, fmt, again);
            whole.resize(at + size_t(n));
        }
        va_end(again);
        kstrCopyFitted(buf, size, whole.c_str());
    }
}

int32_t vmIntrinsicReportv(ExecState* exec, int32_t opcode, const char* opName, bool hasArg,
                           int32_t argPos, int32_t error, const char* fmt, va_list ap) {
    // Nothing is composed or reported here, and the distinct return value tells the caller so.
    if (error == 0 || error == ERR_USER_INTERRUPT) return VM_REPORTED; // a stop: the executor reports it
    char text[VM_INTRINSIC_TEXT_LEN];
    vmComposeIntrinsicText(text, sizeof text, opcode, opName, hasArg, argPos, fmt, ap);
    // Without an exec there is no source position or error counter to pass, so zeros and nulls
    // stand in and the text is still reported.
    if (exec)
        vmReportError(exec, nullptr, error, text, 0, int32_t(exec->fileId), int32_t(exec->line),
                      exec->srcFile, int32_t(exec->srcLine), &exec->errorCounter, ERR_KIND_ERROR);
    else
        vmReportError(nullptr, nullptr, error, text, 0, 0, 0, nullptr, 0, nullptr, ERR_KIND_ERROR);
    return VM_OWN_TEXT;
}

int32_t vmIntrinsicReportf(ExecState* exec, int32_t opcode, const char* opName, bool hasArg,
                           int32_t argPos, int32_t error, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int32_t r = vmIntrinsicReportv(exec, opcode, opName, hasArg, argPos, error, fmt, ap);
    va_end(ap);
    return r;
}
