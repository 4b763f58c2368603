// The command runner of `dos` and `ed`: a command line through /bin/sh, or the interactive command window.
// Not the program search and start (base/process.h), which write no messages.
#include "core/shellcommand.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <spawn.h>
#include <unistd.h>

#include "base/paths.h"
#include "base/process.h"
#include "core/messages.h"

extern char** environ;

namespace {

constexpr const char* SHELL_PATH = "/bin/sh";

// Writes a message of at most PROC_TEXT_MAX characters to the error output.
void errorMessagef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void errorMessagef(const char* fmt, ...) {
    char text[PROC_TEXT_MAX + 1];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    writeErrorText(text);
}

// Starts the interactive command window: COMSPEC, else the login shell.
int32_t openCommandWindow() {
    char shell[PROC_TEXT_MAX + 1];
    envCopy(shell, sizeof shell, "COMSPEC");
    if (!shell[0]) envCopy(shell, sizeof shell, "SHELL");
    if (!shell[0]) {
        errorMessagef("No COMSPEC environment variable - cannot determine command window executable\n");
        return 0;
    }
    pathToNative(shell);
    const char* slash = strrchr(shell, '/');
    char* name = slash ? shell + (slash - shell) + 1 : shell;
    char* argv[] = {name, nullptr};
    pid_t pid = 0;
    int err = posix_spawnp(&pid, name, nullptr, nullptr, argv, environ);
    if (err != 0) {
        switch (procSpawnErrorCode(err)) {
        case EXEC_NOT_FOUND: errorMessagef("File not found: %s\n", name); break;
        case EXEC_NOT_EXECUTABLE: errorMessagef("File not executable: %s\n", name); break;
        case EXEC_NO_MEMORY: errorMessagef("Not enough memory\n"); break;
        default: errorMessagef("Unknown error running %s\n", name); break;
        }
        return 1;
    }
    int32_t status = procWaitChild(pid);
    if (status != 0) errorMessagef("%s exit status %d\n", name, status);
    return 1;
}

} // namespace

int32_t shellRunCommand(Workspace* ws, ExecState* exec, const char* text) {
    errno = 0;
    if (!text || !*text) return openCommandWindow();
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(text), nullptr};
    pid_t pid = 0;
    int err = posix_spawn(&pid, SHELL_PATH, nullptr, nullptr, argv, environ);
    if (err != 0) {
        switch (err) {
        case ENOENT: errorMessagef("Command processor not found\n"); break;
        case E2BIG: errorMessagef("Argument list too long\n"); break;
        case ENOEXEC:
        case EACCES: errorMessagef("Command processor not executable\n"); break;
        case ENOMEM: errorMessagef("Not enough memory\n"); break;
        default: errorMessagef("Unknown error executing '%s'\n", text); break;
        }
        return 1;
    }
    int32_t status = procWaitChild(pid);
    if (status != 0) {
        char line[PROC_TEXT_MAX + 1];
        snprintf(line, sizeof line, "Command '%s' exit status %d\n", text, status);
        outf(ws, exec, "%s", line);
    }
    return 1;
}
