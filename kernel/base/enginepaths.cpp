// Folder helpers of the engine. A backslash in a configured path is read as a separator,
// so settings written with backslashes work unchanged.
#include "base/enginepaths.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {
bool currentFolder(char* buffer) {
    if (!getcwd(buffer, ENG_PATH_LEN)) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}
} // namespace

char* engPathToNative(char* path) {
    for (char* p = path; *p; ++p)
        if (*p == '\\') *p = '/';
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
    if (n > 1 && path[n - 1] == '/') path[n - 1] = '\0';
    if (path[0] == '\0' || !engIsFolder(path)) currentFolder(path);
    engPathAddSeparator(path);
}

char* engTempDir(char* buffer) {
    buffer[0] = '\0';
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
