// The engine log: one time-stamped line per event, appended under the log mutex.
#include "engine/enginelog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include <unistd.h>

#include "engine/threadslots.h"

namespace {
std::mutex logMutex;

std::string tempFolder() {
    for (const char* var : {"TEMP", "TMPDIR"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "/tmp";
}
} // namespace

void mtengLog(int32_t errnum, const char* text) {
    if (!text) text = "";
    engPutError(text);
    std::lock_guard<std::mutex> lock(logMutex);
    char path[4096];
    std::snprintf(path, sizeof path, "%s/mteng.%d.log", tempFolder().c_str(), int(getpid()));
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&now, &tmv);
    std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", &tmv);
    if (errnum == 0)
        std::fprintf(f, "%s %s\n", stamp, text);
    else
        std::fprintf(f, "%s %04d %s\n", stamp, int(errnum), text);
    std::fclose(f);
}
