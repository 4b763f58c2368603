// The engine log: lines are built on the caller's stack; only the stream write and the
// file append are serialised by logMutex, so lines of different threads never interleave.
#include "state/enginelog.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include <unistd.h>

#include "base/errortable.h"
#include "base/globallocks.h"
#include "base/logfile.h"
#include "state/threadslots.h"

namespace {
FILE* logStream = nullptr;             // guarded by logMutex
char logFileName[ENG_LOG_NAME_LEN];    // guarded by logMutex
bool logFileSet = false;

// One open-append-close per line: other processes and viewers may watch the file,
// and a crash loses nothing already logged.
void appendLine(const char* line) {
    std::lock_guard<std::mutex> g(logMutex);
    if (logStream) {
        std::fputs(line, logStream);
        std::fflush(logStream);
    }
    if (logFileSet) {
        if (FILE* f = logFileOpen(logFileName, false)) {
            std::fputs(line, f);
            std::fclose(f);
        }
    }
}
} // namespace

char* engTimeStamp(char* buffer) {
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    if (std::strftime(buffer, ENG_TIMESTAMP_LEN, "%Y-%m-%d %H:%M:%S", &tmv) == 0) buffer[0] = '\0';
    return buffer;
}

void mtengLog(int32_t errnum, const char* text) {
    char stamp[ENG_TIMESTAMP_LEN];
    engTimeStamp(stamp);
    char message[ENG_LOG_MESSAGE_LEN] = "";
    if (errnum != 0) std::snprintf(message, sizeof message, "%s", errText(errnum));

    char line[ENG_LOG_LINE_LEN];
    int n;
    if (errnum != 0 && text)
        n = std::snprintf(line, sizeof line, "%s %04d %s : '%s'\n", stamp, int(errnum), message, text);
    else if (errnum != 0)
        n = std::snprintf(line, sizeof line, "%s %04d %s :\n", stamp, int(errnum), message);
    else if (text)
        n = std::snprintf(line, sizeof line, "%s %s\n", stamp, text);
    else
        n = std::snprintf(line, sizeof line, "%s\n", stamp);
    if (n >= int(sizeof line)) line[sizeof line - 2] = '\n'; // an overlong detail is cut, the line still ends

    if (text) engPutError(text); // outside logMutex: a hook may log itself
    appendLine(line);
}

void engLogSetDefaults(const char* tempDir) {
    char name[ENG_LOG_NAME_LEN];
    int n = std::snprintf(name, sizeof name, "%smteng.%d.log", tempDir, int(getpid()));
    std::lock_guard<std::mutex> g(logMutex);
    logStream = stderr;
    if (n > 0 && n < int(sizeof name)) {
        std::memcpy(logFileName, name, size_t(n) + 1);
        logFileSet = true;
    } else {
        logFileSet = false; // a temporary folder too long for the name: no log file
    }
}

int32_t engLogSetFile(const char* name, const char* mode) {
    if (!name) {
        std::lock_guard<std::mutex> g(logMutex);
        logFileSet = false;
        logFileName[0] = '\0';
        return 0;
    }
    if (std::strlen(name) >= size_t(ENG_LOG_NAME_LEN)) { // refused rather than cut
        mtengLog(ERR_CANNOT_OPEN_LOG_FILE, name);
        return ERR_CANNOT_OPEN_LOG_FILE;
    }
    std::unique_lock<std::mutex> g(logMutex);
    // A mode beginning with "w" starts the file afresh; every other mode appends.
    FILE* f = logFileOpen(name, mode && mode[0] == 'w');
    if (!f) {
        g.unlock();
        mtengLog(ERR_CANNOT_OPEN_LOG_FILE, name);
        return ERR_CANNOT_OPEN_LOG_FILE;
    }
    char stamp[ENG_TIMESTAMP_LEN];
    engTimeStamp(stamp);
    bool ok = std::fprintf(f, "%s Starting system logging\n", stamp) > 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        g.unlock();
        mtengLog(ERR_CANNOT_WRITE_LOG_FILE, name);
        return ERR_CANNOT_WRITE_LOG_FILE;
    }
    std::strcpy(logFileName, name);
    logFileSet = true;
    return 0;
}

char* engLogGetFile(char* buffer) {
    std::lock_guard<std::mutex> g(logMutex);
    if (!logFileSet) return nullptr;
    if (buffer) std::strcpy(buffer, logFileName);
    return buffer;
}

void engLogSetStream(FILE* stream) {
    std::lock_guard<std::mutex> g(logMutex);
    logStream = stream;
}

FILE* engLogGetStream() {
    std::lock_guard<std::mutex> g(logMutex);
    return logStream;
}
