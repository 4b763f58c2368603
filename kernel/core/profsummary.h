// The sums of a profiled run per thread and the step each line marker takes on them, inline for
// the profiled executor: a line's visits and the time until the thread's next line record, a
// procedure's calls, its own time and its total (counted where its outermost open call closes).
// Not the writing of the sums, nor the trace records (profrecords.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "core/symbols.h"
#include "state/execstate.h"

struct LineSum {
    int64_t ns = 0;
    int64_t visits = 0;
    bool seen = false;
};

struct ProcSum {
    int64_t symbol;
    char name[SYM_NAME_BUF];
    int64_t calls = 0;
    int64_t totalNs = 0;
    int64_t selfNs = 0;
    int64_t open = 0; // its calls open on the stack
};

struct OpenSum {
    int32_t proc;
    int64_t entryNs;
    uint32_t callerFile;
    uint32_t callerLine;
};

// The head marker of a procedure just entered and the marker that resumes the calling line after
// a return add no visit; a marker of file 0 (no source file yet) counts nothing.
struct ThreadSummary {
    FILE* file = nullptr;
    int64_t records = 0;        // taken so far: each takes its measured cost out of the thread's times
    int64_t lastNs = 0;         // the latest time the thread read
    LineSum* current = nullptr; // the line whose time runs, since currentNs
    int64_t currentNs = 0;
    bool justEntered = false;
    uint32_t lastFile = 0, lastLine = 0;
    uint32_t returnFile = 0, returnLine = 0;
    std::vector<std::vector<LineSum>> lines; // by file id, then line
    int64_t startNs = 0;
    int64_t topCallsNs = 0;                  // calls closed with none open around them
    std::vector<ProcSum> procs;              // in order of first call
    std::vector<int32_t> slots;              // procs by symbol offset, open addressing; -1 free
    std::vector<OpenSum> open;
    LineSum spare;                           // stands in for a line that found no room
};

// The calling thread's sums, null until its run or task takes a record; a plain pointer, so that
// the executor reads it without a thread-local wrapper call.
extern constinit thread_local ThreadSummary* profThreadSummary;
// The profile clock's state (profrecords.cpp): ns of the coarse clock at the run's start, the
// time taken out since, the measured cost of one record; 1 in profTraceForm: trace records.
extern std::atomic<int64_t> profTimeBaseNs, profExcludedNs, profRecordCostNs;
extern std::atomic<int32_t> profTraceForm;

// The line's sum after the table grew to hold it; the spare one when it cannot.
LineSum& profGrowLines(ThreadSummary& s, uint32_t file, uint32_t line);
// A line record where the thread has no sums yet, or the run writes a trace.
void profLineRecordOther(ExecState* st);

// The time of the thread's next record in ns: the coarse clock less the run's start, the time
// taken out and the thread's own records' cost, never before the thread's latest time.
[[gnu::always_inline]] inline int64_t profSummaryTimeNs(ThreadSummary& s) {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    const int64_t t = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec - profTimeBaseNs.load(std::memory_order_relaxed) -
                      profExcludedNs.load(std::memory_order_relaxed) -
                      ++s.records * profRecordCostNs.load(std::memory_order_relaxed);
    if (t > s.lastNs) s.lastNs = t;
    return s.lastNs;
}

[[gnu::always_inline]] inline LineSum& profLineSum(ThreadSummary& s, uint32_t file, uint32_t line) {
    if (file < s.lines.size() && line < s.lines[file].size()) [[likely]]
        return s.lines[file][line];
    return profGrowLines(s, file, line);
}

// The current line's time runs to the record's time; with move the line becomes current.
[[gnu::always_inline]] inline void profTouchSum(ThreadSummary& s, uint32_t file, uint32_t line, bool move, int64_t visits) {
    LineSum& l = profLineSum(s, file, line);
    l.seen = true;
    l.visits += visits;
    if (!move) return; // a line that does not become current needs no time
    const int64_t ns = profSummaryTimeNs(s);
    if (s.current) s.current->ns += ns - s.currentNs;
    s.current = &l;
    s.currentNs = ns;
}

[[gnu::always_inline]] inline void profLineSumAt(ThreadSummary& s, uint32_t file, uint32_t line) {
    s.lastFile = file;
    if (file == 0) return; // no source file yet: nothing to count
    s.lastLine = line;
    if (file == s.returnFile && line != 0 && line == s.returnLine) { // the calling line goes on
        s.returnFile = s.returnLine = 0;
        profTouchSum(s, file, line, true, 0);
    } else if (s.justEntered) { // the marker at the head of the procedure just entered
        s.justEntered = false;
        profTouchSum(s, file, line, false, 0);
    } else {
        profTouchSum(s, file, line, true, 1);
    }
}

// A line marker (st->line and st->fileId are already set): its visit summed, or ". file line time".
[[gnu::always_inline]] inline void profLineRecord(ExecState* st) {
    if (ThreadSummary* s = profThreadSummary) [[likely]] // none while a trace is written
        profLineSumAt(*s, st->fileId, st->line);
    else
        profLineRecordOther(st);
}
