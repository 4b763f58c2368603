// The viewer's optional trace log: tmp/tkfviewtrace.log in the home folder, one line per call.
// Not a general logger: a line is written only at the one level that Debug selects.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

class TraceLog {
public:
    // Turns the log on or off from the Debug setting and the enable file; may raise debug to 1.
    void InitTrace(const std::string& homeFolder, uint32_t& debug);
    void Trace(int level, const std::string& text);
    void CloseTrace();
    bool active() const;
    std::string path() const;

private:
    void writeLine(const std::string& text);

    mutable std::mutex lock_; // the GUI and the export threads trace at once
    std::string path_;        // empty while there is no log
    uint32_t level_ = 0;
};

// The process's trace log.
TraceLog& tkfTrace();
// Trace with printf formatting.
void tkfTracef(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
