// Input wrappers over the calling thread's hooks, and the process-wide clear-screen entry that the
// front end installs (the desktop forwards it to its command window, the console programs clear the terminal).
#include "core/consoleinput.h"

#include <atomic>
#include <cctype>

#include "state/threadslots.h"

namespace {
std::atomic<ClsHook> clsHook{nullptr};
} // namespace

int32_t inputKey() { return engInputChar(); }

int32_t inputKeyWait() {
    engFlushOutput();
    return engInputCharWait();
}

int32_t inputString(void* unused, char* buffer, int32_t size) {
    (void)unused;
    engFlushOutput();
    int32_t r = engInputString(buffer, size);
    if (r == -1 && buffer && size > 0) buffer[0] = '\0';
    return r;
}

int32_t askContinue() {
    int32_t k = inputKeyWait();
    if (k >= 0 && k <= 255) k = std::tolower(k);
    return (k == 'n' || k == 'q') ? 0 : 1;
}

void consoleSetClsHook(ClsHook hook) { clsHook.store(hook); }

void emitClsCommand() {
    if (ClsHook h = clsHook.load()) h();
}
