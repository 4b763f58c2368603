// The exit statuses of a batch run that failed, shared by the console and desktop programs, and
// the check both make of a run's writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WorkspaceHandle;

constexpr int32_t EXIT_TRANSLATE_FAILED = 3;
constexpr int32_t EXIT_COMPILE_FAILED = 7;
constexpr int32_t EXIT_RUN_FAILED = 15;
constexpr int32_t EXIT_USAGE = 1;
constexpr int32_t EXIT_NO_DISPLAY = 2; // the desktop program's window without a display

// The writes and error reports of one run: made at its start, asked at its end. A write that failed
// during the run, even one whose status the program received and went past, lost data; an error
// the run reported (its own `errorlog` too) is a failure even where `end` follows: a batch run
// with exit statuses then fails with EXIT_RUN_FAILED.
class RunWriteCheck
{
public:
    RunWriteCheck();
    // Whether a write failed in this process since the start.
    bool lostWrites() const;
    // Whether an error was reported in this process since the start.
    bool errorsReported() const;

private:
    uint64_t before_;
    uint64_t errorsBefore_;
};

// The end of a batch: closes the workspace's files as the process's end would, while a stream's
// buffered rest that cannot be written is still named (a warning) and fails the batch. True when
// a write was lost so. said, when given, takes the warnings' texts. The end of an interactive
// session (torvex's quit, the desktop's) closes them so too. With busy given, nothing waits: when
// another thread holds the workspace, *busy is set and nothing is closed.
bool batchCloseFiles(WorkspaceHandle* wh, std::vector<std::string>* said = nullptr, bool* busy = nullptr);
