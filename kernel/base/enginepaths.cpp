// Folder helpers of the engine. A backslash in a configured path is read as a separator,
// so settings written with backslashes work unchanged (not in the home or current folder it names).
#include "base/enginepaths.h"

#include "base/paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Builds folder paths in place in caller buffers of ENG_PATH_LEN bytes. engTempDir picks a
// candidate from the environment, and validation makes it absolute or replaces it with the current
// folder when it names no folder. engUserTempDir then makes and checks the user's folder inside
// it, and engRunFilesDir falls back to the temporary folder when that fails.
bool currentFolder(char* buffer) {
    if (!getcwd(buffer, ENG_PATH_LEN)) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}
} // namespace

char* engPathToNative(char* path) {
    pathToNative(path);
    return path;
}

int32_t engPathMakeAbsolute(char* path) {
    engPathToNative(path);
    std::string full;
    if (path[0] != '/') {
        char cwd[ENG_PATH_LEN];
        if (!currentFolder(cwd)) return 1;
        full = cwd;
        full += '/';
    }
    full += path;
    bool trailing = !full.empty() && full.back() == '/';
    // Folding works on the text alone, without resolving links, and ".." at the root drops
    // nothing. In /home/u, "../x/./y/" gives "/home/x/y/", its trailing separator kept.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < full.size()) {
        size_t j = full.find('/', i);
        if (j == std::string::npos) j = full.size();
        std::string piece = full.substr(i, j - i);
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    if (out.empty() || trailing) out += '/';
    // A length of 1024 is refused because the terminator needs a byte; path then still holds its
    // own text, with the separators already converted.
    if (out.size() >= size_t(ENG_PATH_LEN)) return 1;
    std::memcpy(path, out.c_str(), out.size() + 1);
    return 0;
}

int32_t engPathAddSeparator(char* path) {
    size_t n = std::strlen(path);
    if (n == 0 || path[n - 1] == '/') return 0;
    if (n + 1 >= size_t(ENG_PATH_LEN)) return 1;
    path[n] = '/';
    path[n + 1] = '\0';
    return 0;
}

bool engIsFolder(const char* path) {
    struct stat st{};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void engPathValidateFolder(char* path) {
    if (engPathMakeAbsolute(path) != 0) path[0] = '\0';
    size_t n = std::strlen(path);
    // The length test keeps the root "/" from becoming an empty path.
    if (n > 1 && path[n - 1] == '/') path[n - 1] = '\0';
    if (path[0] == '\0' || !engIsFolder(path)) currentFolder(path);
    engPathAddSeparator(path);
}

namespace {

constexpr const char* USER_FOLDER_PREFIX = "orvex-"; // then the user id
constexpr mode_t USER_FOLDER_MODE = 0700;

// Whether the folder path (with its separator) already ends in the user's own folder's name.
bool isUserFolderPath(const char* path, const char* name) {
    const size_t n = std::strlen(path), k = std::strlen(name);
    // With name "orvex-5" (k = 7) and path "/tmp/orvex-5/" (n = 13), the separators sit at 4 and
    // 12 and the name starts at 5; n > k + 1 keeps the first index from going below zero.
    return n > k + 1 && path[n - k - 2] == '/' && std::strncmp(path + n - k - 1, name, k) == 0 && path[n - 1] == '/';
}

} // namespace

char* engUserTempDir(char* buffer, const char* tempDir) {
    char temp[ENG_PATH_LEN];
    if (!tempDir || !*tempDir) tempDir = engTempDir(temp);
    char name[32];
    std::snprintf(name, sizeof name, "%s%u", USER_FOLDER_PREFIX, unsigned(geteuid()));
    int n;
    // The separator is left off until the checks are done, since lstat on a path ending in '/'
    // would follow a link.
    if (isUserFolderPath(tempDir, name)) n = std::snprintf(buffer, size_t(ENG_PATH_LEN), "%.*s", int(std::strlen(tempDir) - 1), tempDir);
    else n = std::snprintf(buffer, size_t(ENG_PATH_LEN), "%s%s", tempDir, name);
    struct stat st{};
    // An existing entry is accepted here and judged by the test below; n + 1 < ENG_PATH_LEN leaves
    // room for the separator.
    const bool made = n > 0 && n + 1 < ENG_PATH_LEN && (mkdir(buffer, USER_FOLDER_MODE) == 0 || errno == EEXIST);
    if (!made || lstat(buffer, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 077) != 0 && chmod(buffer, USER_FOLDER_MODE) != 0)) {
        buffer[0] = '\0';
        return nullptr;
    }
    std::strcat(buffer, "/");
    return buffer;
}

char* engRunFilesDir(char* buffer) {
    char temp[ENG_PATH_LEN];
    engTempDir(temp);
    if (engUserTempDir(buffer, temp)) return buffer;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr, "Warning: %s%s%u is not a private folder of this user; run files go to %s\n", temp,
                     USER_FOLDER_PREFIX, unsigned(geteuid()), temp);
    // engUserTempDir has emptied buffer on failure, so the folder is copied from the separate
    // temp.
    std::memcpy(buffer, temp, std::strlen(temp) + 1);
    return buffer;
}

char* engTempDir(char* buffer) {
    buffer[0] = '\0';
    // The first non-empty variable ends the search, so a TEMP that is too long gives /tmp without
    // trying TMPDIR.
    for (const char* var : {"TEMP", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            if (std::strlen(v) < size_t(ENG_PATH_LEN)) std::strcpy(buffer, v); // too long: /tmp
            break;
        }
    }
    if (buffer[0] == '\0') std::strcpy(buffer, "/tmp");
    engPathValidateFolder(buffer);
    return buffer;
}
