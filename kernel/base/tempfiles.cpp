// Temporary and unique names. Every name is made by creating its file exclusively, so no other
// process can take the name between choosing and opening it; the file stays for the caller.
#include "base/tempfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "base/enginepaths.h"

namespace {

constexpr mode_t PRIVATE_FILE_MODE = 0600;

void handOver(int fd, int* fdOut) {
    if (fdOut) *fdOut = fd;
    else close(fd);
}

} // namespace

// The umask is read from /proc: setting and restoring it would race with other threads.
uint32_t replacementFileMode(const char* target, uint32_t perm) {
    struct stat st;
    if (stat(target, &st) == 0) return st.st_mode & 0777;
    mode_t mask = 022;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned m;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &m) == 1) mask = mode_t(m);
        std::fclose(f);
    }
    return perm & 0777 & ~mask;
}

void uniqueName(char* dest, size_t size, const char* dir, const char* prefix, const char* suffix) {
    if (size == 0) return;
    struct timeval tv{};
    gettimeofday(&tv, nullptr);
    const uint32_t thread = uint32_t(uintptr_t(pthread_self()));
    snprintf(dest, size, "%s%s%04x%08x%08x%05x%s", dir ? dir : "", prefix ? prefix : "", unsigned(getpid()),
             unsigned(thread), unsigned(uint32_t(tv.tv_sec)), unsigned(tv.tv_usec / 1000), suffix ? suffix : "");
}

int32_t createUniqueFile(char* dest, size_t size, const char* dir, const char* prefix, const char* suffix,
                         int* fdOut) {
    if (fdOut) *fdOut = -1;
    if (size == 0) return EINVAL;
    char name[TEMP_NAME_MAX];
    for (int32_t attempt = 0; attempt < UNIQUE_CREATE_ATTEMPTS; ++attempt) {
        uniqueName(name, sizeof name, dir, prefix, suffix);
        if (strlen(name) >= size || strlen(name) + 1 >= sizeof name) {
            dest[0] = '\0';
            return ENAMETOOLONG;
        }
        int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, PRIVATE_FILE_MODE);
        if (fd >= 0) {
            memcpy(dest, name, strlen(name) + 1);
            handOver(fd, fdOut);
            return 0;
        }
        if (errno != EEXIST) {
            int32_t err = errno;
            dest[0] = '\0';
            return err;
        }
        // Taken: the next name differs once the clock has moved on.
    }
    dest[0] = '\0';
    return EEXIST;
}

int32_t tempFileName(char* dest, size_t size, const char* dir, const char* prefix, int* fdOut) {
    if (fdOut) *fdOut = -1;
    if (size == 0) return 1;
    dest[0] = '\0';
    try {
    std::string folder;
    if (dir && *dir && engIsFolder(dir)) {
        folder = dir;
    } else {
        char tmp[ENG_PATH_LEN];
        folder = engRunFilesDir(tmp);
    }
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::string tmpl = folder + (prefix ? prefix : "") + "XXXXXX";
    if (tmpl.size() >= size) return 1;
    int fd = mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return 1;
    memcpy(dest, tmpl.c_str(), tmpl.size() + 1);
    handOver(fd, fdOut);
    return 0;
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

namespace {

// The pid after prefix in a name "prefix<pid>.rest" (with restOk, "prefix<pid>rest" for a rest it
// accepts); 0 for a name of another form.
pid_t namedPid(const char* name, const char* prefix, bool (*restOk)(const char*)) {
    const size_t n = strlen(prefix);
    if (strncmp(name, prefix, n) != 0 || name[n] < '0' || name[n] > '9') return 0;
    char* end = nullptr;
    errno = 0;
    const long pid = strtol(name + n, &end, 10);
    if (errno || end == name + n || pid <= 0 || pid != long(pid_t(pid))) return 0;
    if (restOk ? !restOk(end) : *end != '.') return 0;
    return pid_t(pid);
}

} // namespace

void removeEndedProcessFiles(const char* dir, const char* prefix, bool (*restOk)(const char* rest),
                             int64_t minAgeSeconds) {
    const time_t now = time(nullptr);
    char tmp[ENG_PATH_LEN];
    const char* folder = dir && *dir ? dir : engTempDir(tmp);
    DIR* d = opendir(folder);
    if (!d) return;
    const int fd = dirfd(d);
    try {
        std::vector<std::string> ended;
        while (const dirent* e = readdir(d)) {
            const pid_t pid = namedPid(e->d_name, prefix, restOk);
            // kill answers ESRCH only for a pid that no process has (another user's counts as running)
            if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
            struct stat st{};
            if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
                int64_t(now) - int64_t(st.st_mtime) >= minAgeSeconds)
                ended.emplace_back(e->d_name);
        }
        for (const std::string& name : ended) unlinkat(fd, name.c_str(), 0); // a name, never followed
    } catch (const std::bad_alloc&) {
        // what is not removed now is removed by a later start
    }
    closedir(d);
}

constexpr int64_t STAMP_CLOCK_SKEW_SECONDS = 1; // a stamp this far ahead of time() is today's

bool sweptWithin(const char* dir, const char* stamp, int64_t intervalSeconds) {
    char path[ENG_PATH_LEN];
    if (std::snprintf(path, sizeof path, "%s/%s", dir, stamp) >= int(sizeof path)) return false;
    struct stat st{};
    const int64_t now = int64_t(time(nullptr));
    // A stamp just written may carry the next second: the file system's clock runs up to a tick
    // ahead of time()'s.
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && int64_t(st.st_mtime) <= now + STAMP_CLOCK_SKEW_SECONDS &&
        now - int64_t(st.st_mtime) < intervalSeconds)
        return true;
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        futimens(fd, nullptr);
        close(fd);
    }
    return false;
}
