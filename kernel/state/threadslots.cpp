// Per-thread interpreter slots and the wrappers that call their hooks.
// Not the installation of hooks, which the embedding interface does.
#include "state/threadslots.h"

#include <cstdio>
#include <cstring>

namespace {
thread_local EngineThreadSlots tlsSlots{};
}

EngineThreadSlots& engThreadSlots() { return tlsSlots; }

void engPutOutput(const char* text) {
    if (tlsSlots.programOutput) tlsSlots.programOutput(text);
}

void engPutError(const char* text) {
    // The default echo to standard error gives way to a host's formatted-error hook.
    if (tlsSlots.errorOutput == engStderrHook && tlsSlots.formattedError) return;
    if (tlsSlots.errorOutput) tlsSlots.errorOutput(text);
}

void engPutFormattedError(const formatted_error* report) {
    if (tlsSlots.formattedError) tlsSlots.formattedError(report);
}

void engFlushOutput() {
    if (tlsSlots.flushOutput) tlsSlots.flushOutput();
}

int engInputChar() { return tlsSlots.inputChar ? tlsSlots.inputChar() : -1; }
int engInputCharWait() { return tlsSlots.inputCharWait ? tlsSlots.inputCharWait() : -1; }
int engInputString(char* buffer, int size) {
    return tlsSlots.inputString ? tlsSlots.inputString(buffer, size) : -1;
}
int engInputCheck() { return tlsSlots.inputCheck ? tlsSlots.inputCheck() : -1; }
int engCursorPosition() { return tlsSlots.cursorPosition ? tlsSlots.cursorPosition() : 1; }

int32_t engSetLastError(int32_t err) {
    int32_t prev = tlsSlots.lastError;
    tlsSlots.lastError = err;
    return prev;
}

void engStdoutHook(const char* text) {
    std::fputs(text, stdout);
}

void engStderrHook(const char* text) {
    std::fputs(text, stderr);
}

int engStdinStringHook(char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!std::fgets(buffer, size, stdin)) buffer[0] = '\0';
    return int(std::strlen(buffer));
}
