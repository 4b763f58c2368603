// The profile clock and the records of a profiled run. By default each thread sums its line visits
// and calls as the reader would from a trace and writes them as summary records where its run or
// task ends; with ORVEX_PROFILE_TRACE set, each thread holds its trace records, makes them text in
// a buffer of its own, which reaches the stream whole (the stream's lock), so the records of
// thread tasks sharing a file interleave in blocks but never tear.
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

constexpr size_t PROF_BUFFER_BYTES = size_t(1) << 20;   // the text of records a thread writes in one block
constexpr size_t PROF_TRACE_ITEMS = size_t(1) << 10;    // trace records a thread holds before it makes their text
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

std::atomic<uint64_t> writeFailures{0};
std::atomic<int64_t> taskSerial{0}; // the thread tasks of the process that wrote trace records

int64_t clockNs(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return int64_t(ts.tv_sec) * PROFILE_CLOCK_FREQUENCY + ts.tv_nsec;
}

// The ticker of a run: renews profTickNs every tick until it is told to stop. Never destroyed
// while it runs, so that a process that exits during a run does not stop on it.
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

// A trace record as the thread takes it: the text is made when the thread writes its records,
// and the time that takes is out of the thread's times.
struct TraceItem {
    int64_t ns;
    uint32_t fileId; // of a line record
    uint32_t what;   // a line record's line, or the procedure's place in the clock's names
    char kind;       // '.', '+' or '-'
};

} // namespace

// The trace records of a thread, for one run or thread task. Each block of a thread task's text
// begins with "* task K" and ends with "* task 0", K numbering the process's tasks, so that the
// reader follows each task's records apart from the run's.
struct ThreadRecords {
    FILE* file = nullptr;
    ThreadSummary clock; // the thread's times and records' cost; its procedures' names in procs
    int64_t task = 0;
    size_t items = 0;
    size_t used = 0;
    // Line records after the first of a tick, while the clock stands: every visit has length 0
    // but the last, so one record per line with its count tells the reader the same.
    int64_t foldNs = -1;
    int64_t lastShownUs = -1; // the time of the block's last record; -1 at a block's start
    int32_t folded = 0;
    int32_t lastFolded = -1; // the line visited last: its record comes last
    FoldedLine fold[PROF_FOLD_LINES];
    TraceItem item[PROF_TRACE_ITEMS];
    char data[PROF_BUFFER_BYTES];
};

// Plain pointers, read without a thread-local wrapper call; the thread's end frees them.
constinit thread_local ThreadRecords* profThreadRecords = nullptr;

namespace {

constinit thread_local ThreadRecords* spareRecords = nullptr; // a task's, kept for the thread's next task
constinit thread_local int64_t recordsTask = 0;               // the task the thread's records are of

struct RecordsKeeper {
    ~RecordsKeeper() {
        delete profThreadRecords;
        delete spareRecords;
        profThreadRecords = spareRecords = nullptr;
    }
};

// From the thread's first records on, its end frees them.
void keepUntilThreadEnd() {
    static thread_local RecordsKeeper keeper;
    (void)keeper;
}

constexpr char TASK_END[] = "* task 0\n";

bool traced() { return profTraceForm.load(std::memory_order_relaxed) == 1; }

// Writes the held text in one block.
void writeText(ThreadRecords& r) {
    if (r.used == 0 || !r.file) return;
    if (r.task != 0) {
        std::memcpy(r.data + r.used, TASK_END, sizeof TASK_END - 1);
        r.used += sizeof TASK_END - 1;
    }
    if (std::fwrite(r.data, 1, r.used, r.file) != r.used || std::fflush(r.file) != 0)
        writeFailures.fetch_add(1, std::memory_order_relaxed);
    r.used = 0;
    r.lastShownUs = -1; // blocks of threads interleave: each begins with a time of its own
}

// Room for one record in the text of r; a task's block begins with its number.
char* spaceIn(ThreadRecords& r) {
    if (r.used + PROF_RECORD_MAX + sizeof TASK_END > PROF_BUFFER_BYTES) writeText(r);
    if (r.used == 0 && r.task != 0)
        r.used = size_t(std::snprintf(r.data, PROF_RECORD_MAX, "* task %lld\n", static_cast<long long>(r.task)));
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

char* putUnsigned(char* p, uint64_t v) {
    char digits[24];
    int n = 0;
    do digits[n++] = char('0' + v % 10), v /= 10;
    while (v);
    while (n) *p++ = digits[--n];
    return p;
}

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

// "+ name time" or "- name time"; the folding ends first.
void procRecordAt(ThreadRecords& r, char kind, const char* name, int64_t ns) {
    writeFolded(r);
    char* p = spaceIn(r);
    *p++ = kind;
    *p++ = ' ';
    const size_t n = strnlen(name, SYM_NAME_BUF - 1);
    std::memcpy(p, name, n);
    p += n;
    *p++ = ' ';
    p = putTime(r, p, ns);
    *p++ = '\n';
    r.used = size_t(p - r.data);
}

// The held records as text, which reaches the file in blocks as it fills; the time that takes is
// out of the thread's later times. With all, the text held is written too.
void makeText(ThreadRecords& r, bool all) {
    if (!r.file) { // a calibration's records: dropped
        r.items = 0;
        return;
    }
    if (r.items == 0 && (!all || r.used == 0)) return;
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    for (size_t i = 0; i < r.items; ++i) {
        const TraceItem& x = r.item[i];
        if (x.kind == '.') lineRecordAt(r, x.fileId, x.what, x.ns);
        else procRecordAt(r, x.kind, r.clock.procs[x.what].name, x.ns);
    }
    r.items = 0;
    if (all) {
        writeFolded(r);
        writeText(r);
    }
    const int64_t took = clockNs(CLOCK_MONOTONIC) - t0;
    r.clock.costFx += took << PROF_COST_SHIFT;
    r.clock.measuredNs += took;
}

void flushRecords(ThreadRecords& r) { makeText(r, true); }

int64_t callCost() { return profCallCostFx.load(std::memory_order_relaxed); }

// A thread's clock from now: the records' cost as calibrated until the thread's probes measure it.
void startClock(ThreadSummary& c) {
    c.clockNs = clockNs(CLOCK_MONOTONIC); // no record's time before the start
    c.lineCostFx = profRecordCostFx.load(std::memory_order_relaxed);
    c.callCostFx = callCost();
    for (int64_t& p : c.probeFx) p = c.lineCostFx;
    c.probes = c.lineCostFx > 0;
}

// The calling thread's trace records, of the task in recordsTask, begun empty; false when no
// buffer can be had.
bool startRecords() {
    keepUntilThreadEnd();
    if (!profThreadRecords) std::swap(profThreadRecords, spareRecords);
    if (!profThreadRecords) profThreadRecords = new (std::nothrow) ThreadRecords;
    if (!profThreadRecords) {
        writeFailures.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    ThreadRecords& r = *profThreadRecords;
    r.file = nullptr;
    r.task = recordsTask;
    r.items = r.used = 0;
    r.folded = 0;
    r.lastFolded = -1;
    r.foldNs = r.lastShownUs = -1;
    r.clock = ThreadSummary{};
    startClock(r.clock);
    return true;
}

// The calling thread's records for f; null when no buffer can be had.
ThreadRecords* recordsFor(FILE* f) {
    if (!profThreadRecords && !startRecords()) return nullptr;
    ThreadRecords& r = *profThreadRecords;
    if (r.file != f) {
        flushRecords(r);
        r.file = f;
    }
    return &r;
}

// The time of the thread's next trace record, which costs costFx: never before its last one.
[[gnu::always_inline]] inline int64_t traceTimeNs(ThreadSummary& c, int64_t costFx, int64_t now) {
    const int64_t t = profClockTimeNs(c, costFx, now);
    if (t > c.timeNs) c.timeNs = t;
    return c.timeNs;
}

// Room for one more trace record in r.
TraceItem& traceItem(ThreadRecords& r) {
    if (r.items == PROF_TRACE_ITEMS) makeText(r, false);
    return r.item[r.items++];
}

} // namespace

void profTraceLine(FILE* f, uint32_t fileId, uint32_t line) {
    ThreadRecords* r = recordsFor(f);
    if (!r) return;
    ThreadSummary& c = r->clock;
    const int64_t ns = traceTimeNs(c, c.lineCostFx, profRecordClockNs(c));
    traceItem(*r) = TraceItem{ns, fileId, line, '.'};
}

void profTraceProc(Workspace* ws, ExecState* st, char kind) {
    ThreadRecords* r = recordsFor(st->profileFile);
    if (!r) return;
    ThreadSummary& c = r->clock;
    const int64_t symbol = st->frame->symbol;
    if (symbol != c.lastSymbol) {
        try {
            c.lastProc = profProcSum(c, ws, symbol);
        } catch (const std::bad_alloc&) { // the record is lost as a failed write loses it
            writeFailures.fetch_add(1, std::memory_order_relaxed);
            c.lastSymbol = -1;
            return;
        }
        c.lastSymbol = symbol;
    }
    const int64_t ns = traceTimeNs(c, c.lineCostFx, profRecordClockNs(c));
    traceItem(*r) = TraceItem{ns, 0, uint32_t(c.lastProc), kind};
}

namespace {

// A plain pointer: the runs and tasks that start a summary free it where they end.
void replaceSummary(ThreadSummary* next) {
    delete profThreadSummary;
    profThreadSummary = next;
}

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

int64_t profSummaryTimeMovedNs(ThreadSummary& s, int64_t costFx, int64_t now) {
    s.timeClockNs = now;
    const int64_t t = profClockTimeNs(s, costFx, now);
    if (t > s.timeNs) s.timeNs = t;
    return s.timeNs;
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

// The calls still open and the current line closed at ns (a time of profSummaryTimeNs, never
// before the thread's last record); the end's time.
int64_t endSum(ThreadSummary& s, int64_t ns) {
    profLineEndsAt(s, ns);
    while (!s.open.empty()) profCloseSum(s, ns, false);
    return ns;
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
    ns = endSum(s, ns);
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
    startClock(s);
    return profThreadSummary;
}

inline ThreadSummary* summaryFor(FILE* f) { return profThreadSummary ? profThreadSummary : newSummary(f); }

// The time so many summed line records over a loop of a few lines take on sums.
int64_t timeLineSums(ThreadSummary& sums, int32_t records) {
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    for (int32_t i = 0; i < records; ++i) profLineSumAt(sums, 1, uint32_t(i % PROF_CALIBRATION_LINES) + 1);
    return clockNs(CLOCK_MONOTONIC) - t0;
}

// The time so many trace line records over a loop of a few lines take on scratch records of no
// file, which drop them; the thread's own records stay as they are.
int64_t timeTraceRecords(ThreadRecords& scratch, int32_t records) {
    ThreadRecords* const held = profThreadRecords;
    profThreadRecords = &scratch;
    scratch.file = nullptr;
    scratch.items = 0;
    scratch.clock.probes = false;
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    for (int32_t i = 0; i < records; ++i) profTraceLine(nullptr, 1, uint32_t(i % PROF_CALIBRATION_LINES) + 1);
    const int64_t took = clockNs(CLOCK_MONOTONIC) - t0;
    profThreadRecords = held;
    return took;
}

// Scratch sums and scratch trace records (one of them, as the run's form needs) to time line
// records on.
struct Scratch {
    std::unique_ptr<ThreadSummary> sums;
    std::unique_ptr<ThreadRecords> records;
    bool make() {
        if (traced()) {
            if (!records) records.reset(new (std::nothrow) ThreadRecords);
            return records != nullptr;
        }
        if (!sums) sums.reset(new (std::nothrow) ThreadSummary);
        return sums != nullptr;
    }
    int64_t time(int32_t n) { return traced() ? timeTraceRecords(*records, n) : timeLineSums(*sums, n); }
};

// The cost of one line record as the executor makes it: the clock, the count and the sum or the
// held trace record, over a loop of a few lines as most runs spend their time. The least of
// several short batches, so that a batch the scheduler interrupted does not count. In 1/1024 ns.
int64_t measureRecordCost() {
    Scratch scratch;
    if (!scratch.make()) return 0;
    int64_t best = INT64_MAX;
    try {
        for (int32_t batch = 0; batch < PROF_CALIBRATION_BATCHES; ++batch)
            best = std::min(best, scratch.time(PROF_CALIBRATION_RECORDS));
    } catch (const std::bad_alloc&) {
        return 0;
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
        profLineSumAt(*sums, 1, 1); // the calling line, which each return makes current again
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
    startTicker(); // before the calibration: records read its time
    if (profRecordCostNs.load(std::memory_order_relaxed) < 0) {
        // A held trace record costs as its line record does, whatever its kind.
        const int64_t fx = measureRecordCost();
        profCallCostFx.store(traced() ? fx : measureCallCost(), std::memory_order_relaxed);
        profRecordCostFx.store(fx, std::memory_order_relaxed);
        profRecordCostNs.store(fx >> PROF_COST_SHIFT);
    }
    profTimeBaseNs.store(profClockNs(), std::memory_order_relaxed);
    profExcludedNs.store(0, std::memory_order_relaxed);
}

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

namespace {

// The calling thread's clock in the run's form; null before its first record.
ThreadSummary* threadClock() {
    if (!traced()) return profThreadSummary;
    return profThreadRecords ? &profThreadRecords->clock : nullptr;
}

} // namespace

double profileClockNow() {
    ThreadSummary* c = threadClock();
    return c ? double(traceTimeNs(*c, 0, profClockNs())) / 1e3 : 0;
}

void profLineRecordOther(ExecState* st) {
    if (!traced()) {
        if (ThreadSummary* s = summaryFor(st->profileFile)) profLineSumAt(*s, st->fileId, st->line);
    } else {
        profTraceLine(st->profileFile, st->fileId, st->line);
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
    if (traced()) return profTraceProc(ws, st, '+');
    ThreadSummary* s = summaryFor(st->profileFile);
    if (s && (s->open.size() < s->open.capacity() || profOpenRoom(*s)))
        PROF_SUMMING(profEntrySum(*s, ws, st->frame->symbol, profSummaryTimeNs(*s, s->callCostFx, profRecordClockNs(*s))));
}

void profExitRecordOther(Workspace* ws, ExecState* st) {
    if (traced()) return profTraceProc(ws, st, '-');
    if (ThreadSummary* s = summaryFor(st->profileFile)) profExitSum(*s, profSummaryTimeNs(*s, s->callCostFx, profRecordClockNs(*s)));
}

void profFlushThread() {
    if (profThreadRecords) flushRecords(*profThreadRecords);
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

ProfCaller profTaskStart(ThreadTaskRecord* task) {
    ProfTaskFigures& f = task->prof;
    f.startNs = profClockNs();
    threadTimes(f.cpuNs, f.queuedNs);
    f.costNs = f.measuredNs = profClockNs() - f.startNs; // reading the thread's times
    f.thread = uint64_t(pthread_self());
    const ProfCaller caller{profThreadSummary, profThreadRecords, recordsTask};
    profThreadSummary = nullptr;
    profThreadRecords = nullptr;
    if (traced()) {
        recordsTask = taskSerial.fetch_add(1, std::memory_order_relaxed) + 1;
        startRecords();
    }
    return caller;
}

void profTaskEnd(ThreadTaskRecord* task, const ProfCaller& caller) {
    ProfTaskFigures& f = task->prof;
    if (traced()) {
        if (ThreadRecords* r = profThreadRecords) {
            flushRecords(*r);
            f.costNs += r->clock.costFx >> PROF_COST_SHIFT;
            f.measuredNs += r->clock.measuredNs;
            delete spareRecords;
            spareRecords = r;
        }
    } else if (ThreadSummary* s = profThreadSummary) {
        PROF_SUMMING(writeSummary(*s, false, profSummaryTimeNs(*s, 0, profClockNs())));
        f.costNs += s->costFx >> PROF_COST_SHIFT;
        f.measuredNs += s->measuredNs;
    }
    const int64_t t0 = profClockNs();
    int64_t cpuNs = 0, queuedNs = -1;
    threadTimes(cpuNs, queuedNs);
    f.cpuNs = cpuNs - f.cpuNs;
    f.queuedNs = f.queuedNs >= 0 && queuedNs >= 0 ? queuedNs - f.queuedNs : -1;
    f.endNs = profClockNs();
    f.costNs += f.endNs - t0;
    f.measuredNs += f.endNs - t0;
    replaceSummary(caller.summary);
    profThreadRecords = caller.records;
    recordsTask = caller.task;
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
            const int64_t own = std::max<int64_t>(0, t.costNs - t.measuredNs);
            // The records' processor time, stretched as the task's was by its waits for a processor.
            double stretched = double(own);
            if (t.queuedNs > 0 && t.cpuNs > 0) stretched *= double(t.cpuNs + t.queuedNs) / double(t.cpuNs);
            threadCost += std::min(wallNs, int64_t(stretched) + std::max<int64_t>(0, t.measuredNs));
        }
        lastEndNs = std::max(lastEndNs, threadEnd);
        endWithout = std::max(endWithout, threadEnd - threadCost);
    }
    const int64_t lost = std::max<int64_t>(0, lastEndNs - std::max(endWithout, firstNs));
    return std::min(lost, std::max<int64_t>(0, nowNs - firstNs));
}

void profTasksJoined(ThreadTaskRecord* const* tasks, size_t count) {
    ThreadSummary* s = threadClock();
    if (!s) return;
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
    s->measuredNs += lost;
}

void profProbeCost(ThreadSummary& s) {
    thread_local Scratch scratch;
    if (!scratch.make()) return;
    const int64_t t0 = clockNs(CLOCK_MONOTONIC);
    int64_t took = 0;
    PROF_SUMMING(scratch.time(PROF_PROBE_WARM_RECORDS); took = scratch.time(PROF_PROBE_RECORDS));
    const int64_t probed = clockNs(CLOCK_MONOTONIC) - t0;
    s.costFx += probed << PROF_COST_SHIFT;
    s.measuredNs += probed;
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
        if (entering) recordsTask = 0;
        if (entering ? startRecords() : profThreadRecords != nullptr) ns = traceTimeNs(profThreadRecords->clock, 0, profClockNs());
    } else if (entering) {
        replaceSummary(nullptr);
        if (ThreadSummary* s = summaryFor(f)) {
            ns = s->startNs = s->currentNs = profSummaryTimeNs(*s, 0, profClockNs());
            s->justEntered = true; // the run's first marker is taken as the head of (main)
            s->fromEntry = true;   // and its line takes the time from the start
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
