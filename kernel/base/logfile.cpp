// Log files opened with O_NOFOLLOW and checked after opening, so a planted link or a file of
// another user in the temporary folder never receives (or loses) a line.
// Not the log's line format.
#include "base/logfile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t LOG_FILE_MODE = 0644; // like fopen's default under the usual umask

// Whether the folder holding name is sticky (anyone may create, only owners remove).
bool logFolderIsSticky(const char* name) {
    const char* slash = std::strrchr(name, '/');
    std::string folder = !slash ? std::string(".") : slash == name ? std::string("/") : std::string(name, slash);
    struct stat st{};
    return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & S_ISVTX) != 0;
}
} // namespace

FILE* logFileOpen(const char* name, bool truncate) {
    int fd = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, LOG_FILE_MODE);
    if (fd < 0) return nullptr;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_uid != ::geteuid() && logFolderIsSticky(name)) ok = false;
    if (ok && truncate) ok = ::ftruncate(fd, 0) == 0;
    FILE* f = ok ? ::fdopen(fd, "a") : nullptr;
    if (!f) {
        int saved = ok ? errno : EPERM;
        ::close(fd);
        errno = saved;
    }
    return f;
}
