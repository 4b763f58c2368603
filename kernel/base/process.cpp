// Program search, argument split and program start with posix_spawn.
// Not the command runner of `dos` and `ed` (core/shellcommand.cpp), which writes messages.
#include "base/process.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/paths.h"

extern char** environ;

namespace {

constexpr int32_t SIGNAL_STATUS_BASE = 128; // exit status of a child ended by a signal: 128 + signal

bool isExecutableFile(const char* path) {
    struct stat st{};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

int32_t procWaitChild(pid_t pid) {
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid, &status, 0);
        if (r == pid) return procDecodeWaitStatus(status);
        if (r < 0 && errno == EINTR) continue;
        return -1;
    }
}

int32_t procSpawnErrorCode(int err) {
    switch (err) {
    case 0:
    case ENOENT: return EXEC_NOT_FOUND;
    case EACCES:
    case ENOEXEC:
    case EPERM: return EXEC_NOT_EXECUTABLE;
    case ENOMEM: return EXEC_NO_MEMORY;
    default: return EXEC_OTHER;
    }
}

namespace {

} // namespace

char* findExecutableOnPath(const char* name, char* buffer, size_t size) {
    if (!name || !*name || size == 0) return nullptr;
    if (pathHasDirectory(name)) {
        if (strlen(name) >= size) return nullptr;
        memcpy(buffer, name, strlen(name) + 1);
        pathToNative(buffer);
        return isExecutableFile(buffer) ? buffer : nullptr;
    }
    const char* path = getenv("PATH");
    if (!path) return nullptr;
    std::string list(path, strnlen(path, PROC_PATH_LIST_MAX));
    size_t i = 0;
    while (i <= list.size()) {
        size_t j = list.find(':', i);
        if (j == std::string::npos) j = list.size();
        std::string entry = list.substr(i, j - i);
        i = j + 1;
        if (entry.empty()) continue; // an empty entry would mean the current folder
        if (entry.back() != '/') entry += '/';
        entry += name;
        if (entry.size() < size && isExecutableFile(entry.c_str())) {
            memcpy(buffer, entry.c_str(), entry.size() + 1);
            return buffer;
        }
    }
    return nullptr;
}

int32_t execSplitArguments(char* text, char** argv, int32_t maxArgs, int32_t* argc, const char** rest) {
    int32_t n = 0;
    char* p = text;
    *rest = nullptr;
    while (n < maxArgs) {
        while (isWhite(*p)) ++p;
        if (!*p) break;
        if (*p == '"') {
            char* start = p + 1;
            char* q = start;
            while (*q && !(*q == '"' && q[-1] != '\\')) ++q;
            if (!*q) {
                argv[n] = nullptr;
                *argc = n;
                return EXEC_SPLIT_UNMATCHED;
            }
            *q = ' ';
            char* after = q + 1;
            if (*after && !isWhite(*after)) {
                *rest = after;
                argv[n] = nullptr;
                *argc = n;
                return EXEC_SPLIT_SYNTAX;
            }
            argv[n++] = start;
            if (*after) *after++ = '\0';
            p = after;
        } else {
            argv[n++] = p;
            while (*p && !isWhite(*p)) ++p;
            if (*p) *p++ = '\0';
        }
    }
    argv[n] = nullptr;
    *argc = n;
    return EXEC_SPLIT_OK;
}

int32_t procDecodeWaitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return SIGNAL_STATUS_BASE + WTERMSIG(status);
    return -1;
}

int32_t procStart(const char* path, char* const* argv, bool wait) {
    pid_t pid = 0;
    int err = posix_spawnp(&pid, path, nullptr, nullptr, argv, environ);
    if (err != 0) return procSpawnErrorCode(err);
    if (wait) return procWaitChild(pid);
    procReapInBackground(pid);
    return int32_t(uint32_t(pid));
}

void procReapInBackground(pid_t pid) {
    try {
        std::thread([pid] { procWaitChild(pid); }).detach(); // the interpreter keeps nothing of it
    } catch (const std::system_error&) {
        // No reaper thread: the finished child stays a zombie until the process ends.
    }
}
