// The sums of a profiled run per thread and the step each line marker takes on them, inline for
// the profiled executor: a line's visits and the time until the thread's next line record, a
// procedure's calls, its own time and its total (counted where its outermost open call closes).
// Not the writing of the sums, nor the trace records (profrecords.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/symbols.h"
#include "state/callframe.h"
#include "state/execstate.h"

struct Workspace;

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

// Costs are counted in 1/1024 ns (PROF_COST_SHIFT), so that a record costing a few ns adds up
// without rounding.
constexpr int PROF_COST_SHIFT = 10;
constexpr int32_t PROF_PROBE_SLOTS = 4; // the thread's latest cost probes, the second least of them its cost

// The head marker of a procedure just entered and the marker that resumes the calling line after
// a return add no visit; a marker of file 0 (no source file yet) counts nothing.
struct ThreadSummary {
    FILE* file = nullptr;
    int64_t costFx = 0;         // the cost of the thread's records so far, out of its times
    int64_t measuredNs = 0;     // of it, wall time measured as it passed: writes, probes, joins
    // The thread's cost of a line record and of an entry or exit: the processor runs faster or
    // slower by the millisecond (processors shared with other threads and machines), so each
    // thread measures it again at every tick of the ticker. None for a summary that measures.
    int64_t lineCostFx = 0, callCostFx = 0;
    bool probes = false;
    int32_t probeNext = 0;
    int64_t probeFx[PROF_PROBE_SLOTS] = {};
    int64_t clockNs = 0;        // the monotonic clock as the thread's records read it on this tick
    int64_t timeNs = 0;         // the latest time a record of the thread took: those never go back
    int64_t timeClockNs = INT64_MIN; // the clock's time that a summed record's timeNs was taken at
    LineSum* current = nullptr; // the line whose time runs, since currentNs
    int64_t currentNs = 0;
    bool justEntered = false;
    bool fromEntry = false;     // no line current since a call's entry at currentNs
    uint32_t headFile = 0, headLine = 0; // the head marker after that entry
    uint32_t lastFile = 0, lastLine = 0;
    uint32_t returnFile = 0, returnLine = 0;
    std::vector<std::vector<LineSum>> lines; // by file id, then line
    std::vector<OpenSum> open;
    std::vector<ProcSum> procs;              // in order of first call
    int64_t lastSymbol = -1;                 // the procedure called last, at procs[lastProc]
    int32_t lastProc = -1;
    int64_t startNs = 0;
    int64_t topCallsNs = 0;                  // calls closed with none open around them
    std::vector<int32_t> slots;              // procs by symbol offset, open addressing; -1 free
    int64_t tickSeen = -1;                   // the ticker's time at the thread's last record
    int32_t onTick = 0;                      // records since the tick moved or the clock was read
    LineSum spare;                           // stands in for a line that found no room
};

// The calling thread's sums, null until its run or task takes a record; a plain pointer, so that
// the executor reads it without a thread-local wrapper call.
extern constinit thread_local ThreadSummary* profThreadSummary;
// The profile clock's state (profrecords.cpp): ns of the clock at the run's start, the time
// taken out since, the measured cost of one record; 1 in profTraceForm: trace records. While a
// run is summed, profTickNs holds the monotonic clock as a ticker thread renews it every tick
// (one load instead of a clock call per record; a clock call costs about as much as a summed call
// itself); profTickerLive is false where none could start. The run's and tasks' ends read the clock.
extern std::atomic<int64_t> profTimeBaseNs, profExcludedNs, profRecordCostNs, profTickNs;
extern std::atomic<int64_t> profRecordCostFx, profCallCostFx; // of a summed line record, entry or exit
extern std::atomic<int32_t> profTraceForm;
extern std::atomic<bool> profTickerLive;

// The calling thread's trace records, null until its run or task takes one in a trace (a plain
// pointer, as profThreadSummary). The records of a line marker, a call and a return there.
struct ThreadRecords;
extern constinit thread_local ThreadRecords* profThreadRecords;
[[gnu::noinline]] void profTraceLine(FILE* f, uint32_t fileId, uint32_t line);
[[gnu::noinline]] void profTraceProc(Workspace* ws, ExecState* st, char kind);

// The line's sum after the table grew to hold it; the spare one when it cannot.
LineSum& profGrowLines(ThreadSummary& s, uint32_t file, uint32_t line);
// A line record where the thread has no sums yet, or the run writes a trace.
void profLineRecordOther(ExecState* st);
// The procedure of the symbol at offset, added at its first call with its name as it is then.
int32_t profProcSum(ThreadSummary& s, Workspace* ws, int64_t symbol);
// Room for one more open call; false (a failed write counted) when there is none.
bool profOpenRoom(ThreadSummary& s);
// An entry or exit record where the thread has no sums or no room for a call yet, or the run
// writes a trace.
void profEntryRecordOther(Workspace* ws, ExecState* st);
void profExitRecordOther(Workspace* ws, ExecState* st);

// The monotonic clock without a ticker.
int64_t profClockNs();
// Measures the cost of a line record on the calling thread now into s's costs; the time it takes
// is out of s's times.
void profProbeCost(ThreadSummary& s);
// A probe's cost of a line record (lineFx): the second least of the thread's latest probes is
// its cost of a line record (neither a probe the scheduler interrupted nor a lone moment of full
// speed sets it), and its cost of an entry or exit is the calibration's in proportion.
void profTakeProbe(ThreadSummary& s, int64_t lineFx);

// Records a thread takes on one tick before it reads the clock itself: a busy machine may leave
// the ticker unscheduled for milliseconds, and the thread's time must not stand meanwhile. Such a
// reading comes at a count of records, not at a time: the line it ends takes the time since the
// tick whatever its length, and a loop's lines would share the loop's time by their records. So
// it is milliseconds of records at full speed, many ticks of a ticking ticker (each reading of
// its own ends the folding of a trace's line records).
constexpr int32_t PROF_STALE_RECORDS = 1 << 20;

// The monotonic clock as a record reads it: the ticker's time while it moves; the clock itself
// where no ticker runs, or after PROF_STALE_RECORDS records of the thread on one tick, until a
// later tick. It never goes back. A new tick measures the thread's record cost again.
[[gnu::always_inline]] inline int64_t profRecordClockNs(ThreadSummary& s) {
    if (!profTickerLive.load(std::memory_order_relaxed)) return profClockNs();
    const int64_t tick = profTickNs.load(std::memory_order_relaxed);
    if (tick != s.tickSeen) [[unlikely]] {
        s.tickSeen = tick;
        s.onTick = 0;
        if (tick > s.clockNs) s.clockNs = tick; // a tick the ticker read before the thread's own reading
        if (s.probes) profProbeCost(s);
        return s.clockNs;
    }
    if (++s.onTick < PROF_STALE_RECORDS) [[likely]]
        return s.clockNs;
    s.onTick = 0;
    return s.clockNs = profClockNs();
}

// The time of the thread's next record, which costs costFx, in ns: the clock's time now less
// the run's start, the time taken out and the thread's own records' cost.
[[gnu::always_inline]] inline int64_t profClockTimeNs(ThreadSummary& s, int64_t costFx, int64_t now) {
    return now - profTimeBaseNs.load(std::memory_order_relaxed) - profExcludedNs.load(std::memory_order_relaxed) -
           ((s.costFx += costFx) >> PROF_COST_SHIFT);
}

// The time of a summed record: the time of profClockTimeNs where the clock moved since the
// thread's last record, never before that record's; else that record's time. The records of one
// tick of the clock share one time, and the line that meets the next tick takes the tick's time
// net of the records' cost: a sample of the clock in time, which the lines take in proportion to
// their length. Every line's time and every call's span is then at least 0, a call's span holds
// those of the calls it makes, and a procedure's lines add up to its own time.
[[gnu::noinline]] int64_t profSummaryTimeMovedNs(ThreadSummary& s, int64_t costFx, int64_t now);
[[gnu::always_inline]] inline int64_t profSummaryTimeNs(ThreadSummary& s, int64_t costFx, int64_t now) {
    if (now == s.timeClockNs) [[likely]] {
        s.costFx += costFx;
        return s.timeNs;
    }
    return profSummaryTimeMovedNs(s, costFx, now);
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
    const int64_t ns = profSummaryTimeNs(s, s.lineCostFx, profRecordClockNs(s));
    if (s.current) [[likely]]
        s.current->ns += ns - s.currentNs;
    else if (s.fromEntry) // the procedure's first line takes its time from the entry
        l.ns += ns - s.currentNs;
    s.fromEntry = false;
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
        s.headFile = file, s.headLine = line;
        const bool main = s.open.empty(); // the run's first marker is its first line, a visit
        profTouchSum(s, file, line, main, main ? 1 : 0);
    } else {
        profTouchSum(s, file, line, true, 1);
    }
}

// A line marker (st->line and st->fileId are already set): its visit summed, or ". file line time".
[[gnu::always_inline]] inline void profLineRecord(ExecState* st) {
    if (ThreadSummary* s = profThreadSummary) [[likely]] // none while a trace is written
        profLineSumAt(*s, st->fileId, st->line);
    else if (profThreadRecords)
        profTraceLine(st->profileFile, st->fileId, st->line);
    else
        profLineRecordOther(st);
}

// The current line's time runs to ns (or, right after a call's entry, its head line's, where its
// head marker came: a procedure of its head line alone, a fn, visits it), and then no line's
// until the next marker.
[[gnu::always_inline]] inline void profLineEndsAt(ThreadSummary& s, int64_t ns) {
    if (s.current) [[likely]] {
        s.current->ns += ns - s.currentNs;
    } else if (s.fromEntry && s.headFile != 0) {
        LineSum& head = profLineSum(s, s.headFile, s.headLine);
        head.ns += ns - s.currentNs;
        ++head.visits;
    }
    s.current = nullptr;
    s.currentNs = ns;
    s.fromEntry = false;
}

// A call opens at ns; s.open has room for it. The calling line's time ends there: the procedure's
// own lines, its first one from the entry, take what follows, so that they add up to its own time.
[[gnu::always_inline]] inline void profEntrySum(ThreadSummary& s, Workspace* ws, int64_t symbol, int64_t ns) {
    profLineEndsAt(s, ns);
    s.fromEntry = true;
    s.headFile = s.headLine = 0;
    if (symbol != s.lastSymbol) {
        s.lastProc = profProcSum(s, ws, symbol);
        s.lastSymbol = symbol;
    }
    ProcSum& p = s.procs[size_t(s.lastProc)];
    ++p.calls;
    ++p.open;
    s.open.push_back(OpenSum{s.lastProc, ns, s.lastFile, s.lastLine});
    s.justEntered = true;
}

// Closes the innermost open call at ns; resume: the caller's line is the next to go on.
[[gnu::always_inline]] inline void profCloseSum(ThreadSummary& s, int64_t ns, bool resume) {
    const OpenSum top = s.open.back();
    s.open.pop_back();
    const int64_t a = ns - top.entryNs;
    ProcSum& p = s.procs[size_t(top.proc)];
    p.selfNs += a;
    if (--p.open == 0) p.totalNs += a; // an outer open call of the procedure already holds a
    if (!s.open.empty()) s.procs[size_t(s.open.back().proc)].selfNs -= a;
    else s.topCallsNs += a;
    if (resume) s.returnFile = top.callerFile, s.returnLine = top.callerLine;
}

// A return at ns: the procedure's last line ends there, the calling line's time goes on from it.
[[gnu::always_inline]] inline void profExitSum(ThreadSummary& s, int64_t ns) {
    if (s.open.empty()) return; // a return the thread saw no call for
    profLineEndsAt(s, ns);
    profCloseSum(s, ns, true);
    if (s.returnFile != 0) {
        LineSum& l = profLineSum(s, s.returnFile, s.returnLine);
        l.seen = true;
        s.current = &l;
    }
    s.justEntered = false;
}

// A call and a return of the current frame's procedure: summed, or "+ name time" and "- name time".
[[gnu::always_inline]] inline void profEntryRecord(Workspace* ws, ExecState* st) {
    ThreadSummary* s = profThreadSummary;
    if (s && s->open.size() < s->open.capacity()) [[likely]]
        profEntrySum(*s, ws, st->frame->symbol, profSummaryTimeNs(*s, s->callCostFx, profRecordClockNs(*s)));
    else if (profThreadRecords)
        profTraceProc(ws, st, '+');
    else
        profEntryRecordOther(ws, st);
}

[[gnu::always_inline]] inline void profExitRecord(Workspace* ws, ExecState* st) {
    if (ThreadSummary* s = profThreadSummary) [[likely]]
        profExitSum(*s, profSummaryTimeNs(*s, s->callCostFx, profRecordClockNs(*s)));
    else if (profThreadRecords)
        profTraceProc(ws, st, '-');
    else
        profExitRecordOther(ws, st);
}
