// The engine log: one time-stamped line per event, appended under the log mutex.
#include "engine/enginelog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include <unistd.h>

#include "core/errortable.h"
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
    // Local time, error number, the number's table text, the detail.
    std::fprintf(f, "%s %04d %s : '%s'\n", stamp, int(errnum), errText(errnum), text);
    std::fclose(f);
}
