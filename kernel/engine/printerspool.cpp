// Printer release of a freed workspace. The spool command is split into words and started
// with posix_spawnp (no shell), the spool file as its last argument; a device is opened
// without O_CREAT, so a missing device never turns into a stray file.
#include "engine/printerspool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "state/enginelog.h"
#include "state/workspace.h"
#include "output/lprint.h"

extern char** environ;

namespace {
constexpr size_t COPY_BLOCK = 256;   // pages are copied to the device in blocks of this size

std::vector<std::string> splitWords(const char* command) {
    std::vector<std::string> words;
    std::string w;
    for (const char* p = command;; ++p) {
        if (*p == '\0' || *p == ' ' || *p == '\t') {
            if (!w.empty()) words.push_back(w);
            w.clear();
            if (*p == '\0') break;
        } else {
            w.push_back(*p);
        }
    }
    return words;
}

int32_t runSpooler(const char* command, const char* spoolFile) {
    std::vector<std::string> words = splitWords(command);
    if (words.empty()) return 0;
    words.push_back(spoolFile);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 456;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 456;
    }
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? 0 : 456;
}

int32_t copyToDevice(const char* device, FILE* spool) {
    int fd = open(device, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return 454;
    std::rewind(spool);
    char block[COPY_BLOCK];
    size_t n;
    int32_t rc = 0;
    while ((n = std::fread(block, 1, sizeof block, spool)) > 0)
        if (write(fd, block, n) != ssize_t(n)) {
            rc = 454;
            break;
        }
    close(fd);
    return rc;
}
} // namespace

int32_t wsPrinterRelease(Workspace* ws) {
    bool pending = ws->lpColumn > 0;
    if (!pending && !ws->printerSpool) return 0;
    int32_t rc = 0;
    if (pending) {
        if (lprintOpenSpool(ws)) {
            std::fprintf(ws->printerSpool, "%.*s\r\n\f", int(ws->lpColumn), ws->lprintLine);
        } else {
            rc = 456;
        }
        ws->lpColumn = 0;
        ws->lprintLine[0] = '\0';
    }
    if (ws->printerSpool) {
        std::fflush(ws->printerSpool);
        if (ws->spoolerCommand[0])
            rc = runSpooler(ws->spoolerCommand, ws->spoolFileName);
        else if (ws->printerDevice[0])
            rc = copyToDevice(ws->printerDevice, ws->printerSpool);
        // neither configured: the pages go nowhere
        lprintCloseSpool(ws);
    }
    if (rc) mtengLog(rc, nullptr);
    return rc;
}
