// Writing the trace log: the enable file, the header line and the per-thread line form.
// Not the settings: the Debug level comes from the caller.
#include "tracelog.h"
#include "tkfversion.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends lines to the log file that InitTrace selects; an empty path_ means tracing is off and
// turns the writing calls into no-ops. The file is opened and closed for each line, so lines
// already written survive a crash of the program. The public methods take lock_, and writeLine
// relies on its caller holding it.
constexpr size_t TRACE_LINE_MAX = 1024; // longest formatted trace text; longer ones are cut

// home must end in a slash, because none is added before tmp.
std::string tracePath(const std::string& home, const char* name) { return home + "tmp/" + name; }

std::string headerLine() {
    char when[96];
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "[ %b %d, %Y ][ %I:%M:%S %p ]", &local);
    char line[160];
    std::snprintf(line, sizeof line, "%s[ tkfview %d.%d.%d ]\n", when, TKF_VERSION_MAJOR, TKF_VERSION_MINOR,
                  TKF_VERSION_BUILD);
    return line;
}

} // namespace

void TraceLog::InitTrace(const std::string& homeFolder, uint32_t& debug) {
    std::lock_guard<std::mutex> hold(lock_);
    struct stat st;
    bool enabled = ::stat(tracePath(homeFolder, "traceinit.txt").c_str(), &st) == 0;
    // The enable file only has to exist, its content is not read. It gives level 1 when Debug is
    // 0; a nonzero Debug keeps its own level.
    if (debug == 0 && !enabled) {
        path_.clear();
        return;
    }
    if (debug == 0) debug = 1;
    level_ = debug;
    path_ = tracePath(homeFolder, "tkfviewtrace.log");
    if (FILE* f = std::fopen(path_.c_str(), "a")) {
        std::fputs(headerLine().c_str(), f);
        std::fclose(f);
    }
}

void TraceLog::writeLine(const std::string& text) {
    FILE* f = std::fopen(path_.c_str(), "a");
    if (!f) return; // only this line is lost
    unsigned id = static_cast<unsigned>(::gettid());
    // A leading newline is moved ahead of the thread id, so the entry gets a blank line before it
    // and the id still starts its line.
    if (!text.empty() && text[0] == '\n')
        std::fprintf(f, "\n%x: %s%s\n", id, "", text.c_str() + 1);
    else
        std::fprintf(f, "%x: %s%s\n", id, "", text.c_str());
    std::fclose(f);
}

void TraceLog::Trace(int level, const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    if (path_.empty() || static_cast<uint32_t>(level) != level_) return;
    writeLine(text);
}

void TraceLog::CloseTrace() {
    std::lock_guard<std::mutex> hold(lock_);
    if (path_.empty()) return;
    writeLine("~");
    path_.clear();
}

bool TraceLog::active() const {
    std::lock_guard<std::mutex> hold(lock_);
    return !path_.empty();
}

std::string TraceLog::path() const {
    std::lock_guard<std::mutex> hold(lock_);
    return path_;
}

TraceLog& tkfTrace() {
    // Built on first use; C++ guarantees that only one thread constructs it.
    static TraceLog log;
    return log;
}

void tkfTracef(int level, const char* format, ...) {
    // Skips the formatting while the log is off. The lock is free again before Trace takes it, and
    // Trace repeats the test in case the log was closed in between.
    if (!tkfTrace().active()) return;
    char text[TRACE_LINE_MAX];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    tkfTrace().Trace(level, text);
}
