// The profile clock and the records of a profiled run. By default each thread sums its line visits
// and calls as the reader would from a trace and writes them as summary records where its run or
// task ends; with ORVEX_PROFILE_TRACE set, each thread formats trace records into a buffer of its
// own, which reaches the stream whole (the stream's lock), so the records of thread tasks sharing
// a file interleave in blocks but never tear.
// Not the collector file's creation, nor the executor that calls the line records.
#include "core/profrecords.h"
#include "core/profsummary.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "core/sourcefiles.h"
#include "core/symtable.h"
#include "state/execstate.h"
#include "state/threadtask.h"
#include "core/symbols.h"

std::atomic<int64_t> profTimeBaseNs{0};    // ns of the clock at the run's start
std::atomic<int64_t> profTickNs{0};
std::atomic<bool> profTickerLive{false};
std::atomic<int64_t> profExcludedNs{0};    // block writes and other excluded time
std::atomic<int64_t> profRecordCostNs{-1}; // measured once per process
std::atomic<int64_t> profRecordCostFx{0};   // the same, as a summed line record costs in 1/1024 ns
std::atomic<int64_t> profCallCostFx{0};
std::atomic<int32_t> profTraceForm{-1};    // 1: trace records, 0: summaries; read once per process
constinit thread_local ThreadSummary* profThreadSummary = nullptr;

namespace {

constexpr size_t PROF_BUFFER_BYTES = size_t(1) << 20;   // records a thread holds before a block write
constexpr size_t PROF_RECORD_MAX = SYM_NAME_BUF + 64;    // the longest line or procedure record
constexpr int32_t PROF_CALIBRATION_RECORDS = 1000;       // records formatted in one batch to measure their cost
constexpr int32_t PROF_CALIBRATION_BATCHES = 32;
constexpr int32_t PROF_CALIBRATION_LINES = 6;           // lines of the loop the calibration runs
constexpr int32_t PROF_PROBE_WARM_RECORDS = 32;         // a cost probe's records before it times
constexpr int32_t PROF_PROBE_RECORDS = 128;             // and those it times
constexpr int32_t PROF_FOLD_LINES = 32;                  // distinct lines folded within one tick
constexpr size_t PROF_SUMMARY_SLOTS = 64;                // first size of a thread's procedure table (a power of 2)
constexpr int64_t PROF_TICK_NS = 500000;                 // the ticker's period: finer than the coarse clock's tick
constexpr const char* PROF_TRACE_VARIABLE = "ORVEX_PROFILE_TRACE"; // set: trace records instead of summaries

// The trace's clock: plain relaxed loads and stores on the hot path (no read-modify-write), so
// thread tasks may lose an increment of the record count; a thread's times still never go back.
std::atomic<int64_t> recordCount{0};    // records since the run's start
std::atomic<int64_t> lastTime{0};       // the latest time handed out, in ns
std::atomic<uint64_t> writeFailures{0};

int64_t clockNs(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return int64_t(ts.tv_sec) * PROFILE_CLOCK_FREQUENCY + ts.tv_nsec;
}

int64_t coarseNs() { return clockNs(CLOCK_MONOTONIC_COARSE); }

// The ticker of a summed run: renews profTickNs every tick until it is told to stop. Never
// destroyed while it runs, so that a process that exits during a run does not stop on it.
std::thread* ticker = nullptr;
std::atomic<bool> tickerStop{false};

void tickerMain() {
    const timespec period{0, PROF_TICK_NS};
    while (!tickerStop.load(std::memory_order_relaxed)) {
        nanosleep(&period, nullptr);
        profTickNs.store(clockNs(CLOCK_MONOTONIC), std::memory_order_relaxed);
    }
}

// From now; without a thread to be had, each record reads the clock itself.
void startTicker() {
    profTickNs.store(clockNs(CLOCK_MONOTONIC), std::memory_order_relaxed);
    if (ticker) return;
    tickerStop.store(false, std::memory_order_relaxed);
    try {
        ticker = new std::thread(tickerMain);
        profTickerLive.store(true, std::memory_order_relaxed);
    } catch (const std::exception&) { // no thread or no memory for one
        profTickerLive.store(false, std::memory_order_relaxed);
    }
}

void stopTicker() {
    if (!ticker) return;
    tickerStop.store(true, std::memory_order_relaxed);
    profTickerLive.store(false, std::memory_order_relaxed);
    ticker->join();
    delete ticker;
    ticker = nullptr;
}

// A line visited again within one tick of the clock: its visits there, folded into one record.
struct FoldedLine {
    uint32_t fileId;
    uint32_t line;
    int64_t visits;
};

struct ThreadRecords {
    FILE* file = nullptr;
    size_t used = 0;
    // Line records after the first of a tick, while the clock stands: every visit has length 0
    // but the last, so one record per line with its count tells the reader the same.
    int64_t foldNs = -1;
    int64_t lastShownUs = -1; // the time of the block's last record; -1 at a block's start
    int32_t folded = 0;
    int32_t lastFolded = -1; // the line visited last: its record comes last
    FoldedLine fold[PROF_FOLD_LINES];
    char data[PROF_BUFFER_BYTES];
};

thread_local std::unique_ptr<ThreadRecords> threadRecords;

// Writes the held records; the time the write takes is taken out of later times.
void flushRecords(ThreadRecords& r) {
    if (r.used == 0 || !r.file) return;
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    if (std::fwrite(r.data, 1, r.used, r.file) != r.used || std::fflush(r.file) != 0)
        writeFailures.fetch_add(1, std::memory_order_relaxed);
    r.used = 0;
    r.lastShownUs = -1; // blocks of threads interleave: each begins with a time of its own
    profExcludedNs.fetch_add(clockNs(CLOCK_MONOTONIC) - t0, std::memory_order_relaxed);
}

// Room for one record in the buffer of r, which holds records for f.
char* spaceIn(ThreadRecords& r) {
    if (r.used + PROF_RECORD_MAX > PROF_BUFFER_BYTES) flushRecords(r);
    return r.data + r.used;
}

char* putUnsigned(char* p, uint64_t v);
char* formatLine(ThreadRecords& r, char* p, uint32_t fileId, uint32_t line, int64_t ns);

// The folded lines as records, the line visited last at the end; the tick's folding ends.
void writeFolded(ThreadRecords& r) {
    for (int32_t k = 0; k <= r.folded; ++k) {
        const int32_t i = k < r.folded ? k : r.lastFolded;
        if (i < 0 || (k < r.folded && i == r.lastFolded)) continue;
        const FoldedLine& f = r.fold[i];
        char* p = formatLine(r, spaceIn(r), f.fileId, f.line, r.foldNs);
        if (f.visits > 1) { // the count replaces the line break the record ended with
            p[-1] = ' ';
            p = putUnsigned(p, uint64_t(f.visits));
            *p++ = '\n';
        }
        r.used = size_t(p - r.data);
    }
    r.folded = 0;
    r.lastFolded = -1;
    r.foldNs = -1;
}

// The calling thread's records for f; null when no buffer can be had.
ThreadRecords* recordsFor(FILE* f) {
    if (!threadRecords) {
        threadRecords.reset(new (std::nothrow) ThreadRecords);
        if (!threadRecords) {
            writeFailures.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
    }
    ThreadRecords& r = *threadRecords;
    if (r.file != f) {
        writeFolded(r);
        flushRecords(r);
        r.file = f;
    }
    return &r;
}

// Room for one record other than a folded line: the folding ends first.
char* recordSpace(FILE* f) {
    ThreadRecords* r = recordsFor(f);
    if (!r) return nullptr;
    writeFolded(*r);
    return spaceIn(*r);
}

void commitRecord(const char* end) { threadRecords->used = size_t(end - threadRecords->data); }

// A line record at ns: folded when the tick's first line record is already written, else written.
void lineRecordAt(ThreadRecords& r, uint32_t fileId, uint32_t line, int64_t ns) {
    if (ns == r.foldNs) {
        for (int32_t i = 0; i < r.folded; ++i)
            if (r.fold[i].line == line && r.fold[i].fileId == fileId) {
                ++r.fold[i].visits;
                r.lastFolded = i;
                return;
            }
        if (r.folded < PROF_FOLD_LINES) {
            r.fold[r.folded] = FoldedLine{fileId, line, 1};
            r.lastFolded = r.folded++;
            return;
        }
    }
    writeFolded(r);
    r.used = size_t(formatLine(r, spaceIn(r), fileId, line, ns) - r.data);
    r.foldNs = ns; // the first record of a tick is written as it is: the reader treats it specially
}

// The time of the next record in ns: the coarse clock less the run's start and the profiler's
// cost so far, never before the last time handed out.
int64_t recordTimeNs() {
    const int64_t n = recordCount.load(std::memory_order_relaxed) + 1;
    recordCount.store(n, std::memory_order_relaxed);
    int64_t t = coarseNs() - profTimeBaseNs.load(std::memory_order_relaxed) - profExcludedNs.load(std::memory_order_relaxed) -
                n * profRecordCostNs.load(std::memory_order_relaxed);
    const int64_t last = lastTime.load(std::memory_order_relaxed);
    if (t <= last) return last;
    lastTime.store(t, std::memory_order_relaxed);
    return t;
}

char* putUnsigned(char* p, uint64_t v) {
    char digits[24];
    int n = 0;
    do digits[n++] = char('0' + v % 10), v /= 10;
    while (v);
    while (n) *p++ = digits[--n];
    return p;
}

// Microseconds as "%1.0f" writes them, rounded to whole ones.
// The time of a record in whole microseconds as "%1.0f" writes them, or "=" when the block's
// record before it has the same time (within one tick of the clock most records do).
char* putTime(ThreadRecords& r, char* p, int64_t ns) {
    const int64_t us = (ns + 500) / 1000;
    if (us == r.lastShownUs) {
        *p++ = '=';
        return p;
    }
    r.lastShownUs = us;
    return putUnsigned(p, uint64_t(us));
}

char* formatLine(ThreadRecords& r, char* p, uint32_t fileId, uint32_t line, int64_t ns) {
    *p++ = '.';
    *p++ = ' ';
    p = putUnsigned(p, fileId);
    *p++ = ' ';
    p = putUnsigned(p, line);
    *p++ = ' ';
    if (fileId == 0) // the reader takes nothing from such a record, its time included
        p = putUnsigned(p, uint64_t(ns + 500) / 1000);
    else
        p = putTime(r, p, ns);
    *p++ = '\n';
    return p;
}

void procRecord(Workspace* ws, ExecState* st, char kind) {
    char* p = recordSpace(st->profileFile);
    if (!p) return;
    ThreadRecords& r = *threadRecords;
    char name[SYM_NAME_BUF] = "";
    symNameByOffset(ws, st->frame->symbol, name);
    *p++ = kind;
    *p++ = ' ';
    const size_t n = strnlen(name, SYM_NAME_BUF - 1);
    std::memcpy(p, name, n);
    p += n;
    *p++ = ' ';
    p = putTime(r, p, recordTimeNs());
    *p++ = '\n';
    commitRecord(p);
}

// A plain pointer: the runs and tasks that start a summary free it where they end.
void replaceSummary(ThreadSummary* next) {
    delete profThreadSummary;
    profThreadSummary = next;
}

bool traced() { return profTraceForm.load(std::memory_order_relaxed) == 1; }

int64_t callCost() { return profCallCostFx.load(std::memory_order_relaxed); }

size_t slotOf(int64_t symbol, size_t mask) { return size_t(uint64_t(symbol) * 0x9E3779B97F4A7C15ull >> 17) & mask; }

void placeProc(ThreadSummary& s, int32_t k) {
    const size_t mask = s.slots.size() - 1;
    size_t i = slotOf(s.procs[size_t(k)].symbol, mask);
    while (s.slots[i] >= 0) i = (i + 1) & mask;
    s.slots[i] = k;
}

} // namespace

int32_t profProcSum(ThreadSummary& s, Workspace* ws, int64_t symbol) {
    if (s.slots.empty()) s.slots.assign(PROF_SUMMARY_SLOTS, -1);
    const size_t mask = s.slots.size() - 1;
    for (size_t i = slotOf(symbol, mask); s.slots[i] >= 0; i = (i + 1) & mask)
        if (s.procs[size_t(s.slots[i])].symbol == symbol) return s.slots[i];
    ProcSum p{symbol, ""};
    symNameByOffset(ws, symbol, p.name);
    s.procs.push_back(p);
    const int32_t k = int32_t(s.procs.size() - 1);
    if (s.procs.size() * 2 > s.slots.size()) { // at most half full: the table doubles
        s.slots.assign(s.slots.size() * 2, -1);
        for (int32_t j = 0; j < k; ++j) placeProc(s, j);
    }
    placeProc(s, k);
    return k;
}

bool profOpenRoom(ThreadSummary& s) {
    try {
        s.open.reserve(std::max<size_t>(PROF_SUMMARY_SLOTS, s.open.capacity() * 2));
        return true;
    } catch (const std::bad_alloc&) { // the call's figures are lost as a failed write loses them
        writeFailures.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
}

namespace {

// The calls still open and the current line closed at ns.
void endSum(ThreadSummary& s, int64_t ns) {
    while (!s.open.empty()) profCloseSum(s, ns, false);
    if (s.current) s.current->ns += ns - s.currentNs;
    s.current = nullptr;
}

int64_t roundedUs(int64_t ns) { return ns >= 0 ? (ns + 500) / 1000 : -((-ns + 500) / 1000); }

// The summary records of s: "* proc name calls total self" for each procedure, "* line file
// line visits time" for each line seen, times in microseconds; the run's own figures as
// "* proc (main) 1 total self" when main is set.
std::string summaryText(const ThreadSummary& s, bool main, int64_t endNs) {
    std::string text;
    char buf[PROF_RECORD_MAX + 64];
    for (const ProcSum& p : s.procs) {
        std::snprintf(buf, sizeof buf, "* proc %s %lld %lld %lld\n", p.name[0] ? p.name : "?",
                      static_cast<long long>(p.calls), static_cast<long long>(roundedUs(p.totalNs)),
                      static_cast<long long>(roundedUs(p.selfNs)));
        text += buf;
    }
    for (size_t f = 0; f < s.lines.size(); ++f)
        for (size_t l = 0; l < s.lines[f].size(); ++l) {
            const LineSum& x = s.lines[f][l];
            if (!x.seen) continue;
            std::snprintf(buf, sizeof buf, "* line %zu %zu %lld %lld\n", f, l, static_cast<long long>(x.visits),
                          static_cast<long long>(roundedUs(x.ns)));
            text += buf;
        }
    if (main) {
        const int64_t total = endNs - s.startNs;
        std::snprintf(buf, sizeof buf, "* proc (main) 1 %lld %lld\n", static_cast<long long>(roundedUs(total)),
                      static_cast<long long>(roundedUs(total - s.topCallsNs)));
        text += buf;
    }
    return text;
}

// Ends the summary at ns and writes it in one block; the write's time is taken out of later times.
void writeSummary(ThreadSummary& s, bool main, int64_t ns) {
    endSum(s, ns);
    if (!s.file) return;
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    const std::string text = summaryText(s, main, ns);
    if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size() || std::fflush(s.file) != 0)
        writeFailures.fetch_add(1, std::memory_order_relaxed);
    profExcludedNs.fetch_add(clockNs(CLOCK_MONOTONIC) - t0, std::memory_order_relaxed);
}

// The calling thread's summary; null (a failed write counted) when none can be had.
[[gnu::noinline]] ThreadSummary* newSummary(FILE* f) {
    profThreadSummary = new (std::nothrow) ThreadSummary;
    if (!profThreadSummary) {
        writeFailures.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    ThreadSummary& s = *profThreadSummary;
    s.file = f;
    s.lineCostFx = profRecordCostFx.load(std::memory_order_relaxed);
    s.callCostFx = callCost();
    for (int64_t& p : s.probeFx) p = s.lineCostFx;
    s.probes = s.lineCostFx > 0;
    return profThreadSummary;
}

inline ThreadSummary* summaryFor(FILE* f) { return profThreadSummary ? profThreadSummary : newSummary(f); }

// The time so many summed line records over a loop of a few lines take on sums.
int64_t timeLineSums(ThreadSummary& sums, int32_t records) {
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    for (int32_t i = 0; i < records; ++i) profLineSumAt(sums, 1, uint32_t(i % PROF_CALIBRATION_LINES) + 1);
    return clockNs(CLOCK_MONOTONIC) - t0;
}

// The cost of one line record as the executor makes it: the clock, the count and the record or
// the sum, over a loop of a few lines as most runs spend their time. The least of several short
// batches, so that a batch the scheduler interrupted does not count. In 1/1024 ns.
int64_t measureRecordCost() {
    std::unique_ptr<ThreadRecords> scratch(new (std::nothrow) ThreadRecords);
    std::unique_ptr<ThreadSummary> sums(new (std::nothrow) ThreadSummary);
    if (!scratch || !sums) return 0;
    profRecordCostNs.store(0, std::memory_order_relaxed);
    int64_t best = INT64_MAX;
    for (int32_t batch = 0; batch < PROF_CALIBRATION_BATCHES; ++batch) {
        scratch->used = 0;
        scratch->folded = 0;
        scratch->lastFolded = -1;
        scratch->foldNs = -1;
        if (!traced()) {
            best = std::min(best, timeLineSums(*sums, PROF_CALIBRATION_RECORDS));
            continue;
        }
        const int64_t t0 = clockNs(CLOCK_MONOTONIC);
        for (int32_t i = 0; i < PROF_CALIBRATION_RECORDS; ++i)
            lineRecordAt(*scratch, 1, uint32_t(i % PROF_CALIBRATION_LINES), recordTimeNs());
        writeFolded(*scratch);
        best = std::min(best, clockNs(CLOCK_MONOTONIC) - t0);
    }
    return (best << PROF_COST_SHIFT) / PROF_CALIBRATION_RECORDS;
}

// The cost of a summed entry or exit: calls and returns of one procedure known to the sums, the
// least of several short batches.
int64_t measureCallCost() {
    std::unique_ptr<ThreadSummary> sums(new (std::nothrow) ThreadSummary);
    if (!sums) return 0;
    try {
        sums->procs.push_back(ProcSum{1, "?"});
        sums->slots.assign(PROF_SUMMARY_SLOTS, -1);
        placeProc(*sums, 0);
        int64_t best = INT64_MAX;
        for (int32_t batch = 0; batch < PROF_CALIBRATION_BATCHES; ++batch) {
            const int64_t t0 = clockNs(CLOCK_MONOTONIC);
            for (int32_t i = 0; i < PROF_CALIBRATION_RECORDS / 2; ++i) {
                if (sums->open.size() == sums->open.capacity() && !profOpenRoom(*sums)) return 0;
                profEntrySum(*sums, nullptr, 1, profSummaryTimeNs(*sums, 0, profRecordClockNs(*sums)));
                profExitSum(*sums, profSummaryTimeNs(*sums, 0, profRecordClockNs(*sums)));
            }
            best = std::min(best, clockNs(CLOCK_MONOTONIC) - t0);
        }
        return (best << PROF_COST_SHIFT) / PROF_CALIBRATION_RECORDS;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace

void profileClockStart() {
    if (profTraceForm.load(std::memory_order_relaxed) < 0) {
        const char* v = std::getenv(PROF_TRACE_VARIABLE);
        profTraceForm.store(v && *v ? 1 : 0, std::memory_order_relaxed);
    }
    if (!traced()) startTicker(); // before the calibration: records read its time
    if (profRecordCostNs.load(std::memory_order_relaxed) < 0) {
        if (!traced()) profCallCostFx.store(measureCallCost(), std::memory_order_relaxed);
        const int64_t fx = measureRecordCost();
        profRecordCostFx.store(traced() ? 0 : fx, std::memory_order_relaxed);
        profRecordCostNs.store(fx >> PROF_COST_SHIFT);
    }
    profTimeBaseNs.store(traced() ? coarseNs() : profClockNs(), std::memory_order_relaxed);
    profExcludedNs.store(0, std::memory_order_relaxed);
    recordCount.store(0, std::memory_order_relaxed);
    lastTime.store(0, std::memory_order_relaxed);
}

double profileClockNow() { return double(recordTimeNs()) / 1e3; }

void profileClockExclude(double microseconds) {
    if (microseconds > 0) profExcludedNs.fetch_add(int64_t(microseconds * 1e3), std::memory_order_relaxed);
}

// A sum that cannot grow loses the profile's figures as a failed write would.
#define PROF_SUMMING(STATEMENT)                                                                    \
    try {                                                                                          \
        STATEMENT;                                                                                 \
    } catch (const std::bad_alloc&) {                                                              \
        writeFailures.fetch_add(1, std::memory_order_relaxed);                                     \
    }

int64_t profClockNs() { return clockNs(CLOCK_MONOTONIC); }

void profLineRecordOther(ExecState* st) {
    if (!traced()) {
        if (ThreadSummary* s = summaryFor(st->profileFile)) profLineSumAt(*s, st->fileId, st->line);
    } else if (ThreadRecords* r = recordsFor(st->profileFile)) {
        lineRecordAt(*r, st->fileId, st->line, recordTimeNs());
    }
}

LineSum& profGrowLines(ThreadSummary& s, uint32_t file, uint32_t line) {
    try {
        if (file >= s.lines.size()) s.lines.resize(size_t(file) + 1); // moves the files' vectors, not their lines
        std::vector<LineSum>& in = s.lines[file];
        if (line < in.size()) return in[line];
        const auto at = reinterpret_cast<uintptr_t>(s.current) - reinterpret_cast<uintptr_t>(in.data());
        const bool moves = !in.empty() && at < in.size() * sizeof(LineSum);
        in.resize(std::max<size_t>(size_t(line) + 1, in.size() * 2));
        if (moves) s.current = in.data() + at / sizeof(LineSum); // the current line moved with its file's lines
        return in[line];
    } catch (const std::exception&) { // the line's figures are lost as a failed write loses them
        writeFailures.fetch_add(1, std::memory_order_relaxed);
        return s.spare;
    }
}

void profEntryRecordOther(Workspace* ws, ExecState* st) {
    if (traced()) return procRecord(ws, st, '+');
    ThreadSummary* s = summaryFor(st->profileFile);
    if (s && (s->open.size() < s->open.capacity() || profOpenRoom(*s)))
        PROF_SUMMING(profEntrySum(*s, ws, st->frame->symbol, profSummaryTimeNs(*s, s->callCostFx, profRecordClockNs(*s))));
}

void profExitRecordOther(Workspace* ws, ExecState* st) {
    if (traced()) return procRecord(ws, st, '-');
    if (ThreadSummary* s = summaryFor(st->profileFile)) profExitSum(*s, profSummaryTimeNs(*s, s->callCostFx, profRecordClockNs(*s)));
}

void profFlushThread() {
    if (!threadRecords) return;
    writeFolded(*threadRecords);
    flushRecords(*threadRecords);
}

namespace {

// The calling thread's processor time and its waits for a processor so far, as the system keeps
// them; the waits are -1 where it does not tell.
void threadTimes(int64_t& cpuNs, int64_t& queuedNs) {
    queuedNs = -1;
    const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[96];
        const ssize_t n = read(fd, text, sizeof text - 1);
        close(fd);
        long long cpu = 0, queued = 0;
        if (n > 0 && (text[n] = 0, std::sscanf(text, "%lld %lld", &cpu, &queued) == 2)) {
            cpuNs = cpu;
            queuedNs = queued;
            return;
        }
    }
    cpuNs = clockNs(CLOCK_THREAD_CPUTIME_ID);
}

} // namespace

ThreadSummary* profTaskStart(ThreadTaskRecord* task) {
    if (traced()) return nullptr; // the trace's clock takes every thread's records out already
    ProfTaskFigures& f = task->prof;
    f.startNs = profClockNs();
    threadTimes(f.cpuNs, f.queuedNs);
    f.costNs = profClockNs() - f.startNs; // reading the thread's times
    f.joinedNs = 0;
    f.thread = uint64_t(pthread_self());
    ThreadSummary* caller = profThreadSummary;
    profThreadSummary = nullptr;
    return caller;
}

void profTaskEnd(ThreadTaskRecord* task, ThreadSummary* caller) {
    if (traced()) return profFlushThread();
    ProfTaskFigures& f = task->prof;
    if (ThreadSummary* s = profThreadSummary) {
        PROF_SUMMING(writeSummary(*s, false, profSummaryTimeNs(*s, 0, profClockNs())));
        f.costNs += s->costFx >> PROF_COST_SHIFT;
        f.joinedNs = s->joinedNs;
    }
    const int64_t t0 = profClockNs();
    int64_t cpuNs = 0, queuedNs = -1;
    threadTimes(cpuNs, queuedNs);
    f.cpuNs = cpuNs - f.cpuNs;
    f.queuedNs = f.queuedNs >= 0 && queuedNs >= 0 ? queuedNs - f.queuedNs : -1;
    f.endNs = profClockNs();
    f.costNs += f.endNs - t0;
    replaceSummary(caller);
}

int64_t profJoinCostNs(const ProfTaskFigures* tasks, size_t count, int64_t nowNs) {
    // The tasks that ran, by thread and start: those of one thread ran one after another.
    std::vector<const ProfTaskFigures*> ran;
    try {
        for (size_t k = 0; k < count; ++k)
            if (tasks[k].startNs != 0) ran.push_back(&tasks[k]);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (ran.empty()) return 0;
    std::sort(ran.begin(), ran.end(), [](const ProfTaskFigures* a, const ProfTaskFigures* b) {
        return a->thread != b->thread ? a->thread < b->thread : a->startNs < b->startNs;
    });
    int64_t firstNs = INT64_MAX, lastEndNs = INT64_MIN, endWithout = INT64_MIN;
    for (size_t k = 0; k < ran.size();) {
        int64_t threadEnd = INT64_MIN, threadCost = 0;
        const uint64_t thread = ran[k]->thread;
        for (; k < ran.size() && ran[k]->thread == thread; ++k) {
            const ProfTaskFigures& t = *ran[k];
            firstNs = std::min(firstNs, t.startNs);
            threadEnd = std::max(threadEnd, t.endNs);
            const int64_t wallNs = std::max<int64_t>(0, t.endNs - t.startNs);
            const int64_t own = std::max<int64_t>(0, t.costNs - t.joinedNs);
            // The records' processor time, stretched as the task's was by its waits for a processor.
            double stretched = double(own);
            if (t.queuedNs > 0 && t.cpuNs > 0) stretched *= double(t.cpuNs + t.queuedNs) / double(t.cpuNs);
            threadCost += std::min(wallNs, int64_t(stretched) + std::max<int64_t>(0, t.joinedNs));
        }
        lastEndNs = std::max(lastEndNs, threadEnd);
        endWithout = std::max(endWithout, threadEnd - threadCost);
    }
    const int64_t lost = std::max<int64_t>(0, lastEndNs - std::max(endWithout, firstNs));
    return std::min(lost, std::max<int64_t>(0, nowNs - firstNs));
}

void profTasksJoined(ThreadTaskRecord* const* tasks, size_t count) {
    ThreadSummary* s = profThreadSummary;
    if (traced() || !s) return;
    std::vector<ProfTaskFigures> figures;
    try {
        figures.reserve(count);
        for (size_t k = 0; k < count; ++k)
            if (tasks[k]) figures.push_back(tasks[k]->prof);
    } catch (const std::bad_alloc&) {
        return;
    }
    const int64_t lost = profJoinCostNs(figures.data(), figures.size(), profClockNs());
    s->costFx += lost << PROF_COST_SHIFT;
    s->joinedNs += lost;
}

void profProbeCost(ThreadSummary& s) {
    thread_local std::unique_ptr<ThreadSummary> scratch;
    if (!scratch) {
        scratch.reset(new (std::nothrow) ThreadSummary);
        if (!scratch) return;
    }
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    int64_t took = 0;
    PROF_SUMMING(timeLineSums(*scratch, PROF_PROBE_WARM_RECORDS); took = timeLineSums(*scratch, PROF_PROBE_RECORDS));
    s.costFx += (clockNs(CLOCK_MONOTONIC) - t0) << PROF_COST_SHIFT;
    if (took > 0) profTakeProbe(s, (took << PROF_COST_SHIFT) / PROF_PROBE_RECORDS);
}

void profTakeProbe(ThreadSummary& s, int64_t lineFx) {
    s.probeFx[size_t(s.probeNext)] = lineFx;
    s.probeNext = (s.probeNext + 1) % PROF_PROBE_SLOTS;
    int64_t sorted[PROF_PROBE_SLOTS];
    std::copy(std::begin(s.probeFx), std::end(s.probeFx), sorted);
    std::nth_element(sorted, sorted + 1, sorted + PROF_PROBE_SLOTS);
    const int64_t line = sorted[1];
    const int64_t first = profRecordCostFx.load(std::memory_order_relaxed);
    if (first > 0) s.callCostFx = int64_t(double(callCost()) * double(line) / double(first));
    s.lineCostFx = line;
}

void profMainRecord(FILE* f, bool entering) {
    profFlushThread();
    int64_t ns = 0;
    if (traced()) {
        ns = recordTimeNs();
    } else if (entering) {
        replaceSummary(nullptr);
        if (ThreadSummary* s = summaryFor(f)) {
            ns = s->startNs = profSummaryTimeNs(*s, 0, profClockNs());
            s->justEntered = true; // the run's first marker is taken as the head of (main)
        }
    } else if (profThreadSummary) {
        ns = profSummaryTimeNs(*profThreadSummary, 0, profClockNs());
        PROF_SUMMING(writeSummary(*profThreadSummary, true, ns));
        replaceSummary(nullptr);
    }
    if (!entering) stopTicker();
    // In the file at once: the file and entry records are what a killed run leaves.
    if (fprintf(f, "%c (main)  %1.0f\n", entering ? '+' : '-', double(ns) / 1e3) < 0 || (entering && std::fflush(f) != 0))
        writeFailures.fetch_add(1, std::memory_order_relaxed);
}

void writeSourceFileTable(FILE* f, SourceFileTable* table) {
    profFlushThread();
    srcFileForEach(table, [f](int32_t id, const char* name) {
        if (fprintf(f, "! file %d %s\n", id, name) < 0) writeFailures.fetch_add(1, std::memory_order_relaxed);
    });
}

uint64_t profileWriteFailures() { return writeFailures.load(std::memory_order_relaxed); }

void profileWriteFailuresReset() { writeFailures.store(0, std::memory_order_relaxed); }
