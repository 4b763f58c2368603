// The profile clock and the records of a profiled run. Each thread formats its records into a
// buffer of its own, which reaches the stream whole (the stream's lock), so the records of thread
// tasks sharing a file interleave in blocks but never tear.
// Not the collector file's creation, nor the executor that calls the line records.
#include "core/profrecords.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/sourcefiles.h"
#include "core/symtable.h"
#include "state/execstate.h"
#include "core/symbols.h"

namespace {

constexpr size_t PROF_BUFFER_BYTES = size_t(1) << 20;   // records a thread holds before a block write
constexpr size_t PROF_RECORD_MAX = SYM_NAME_BUF + 64;    // the longest line or procedure record
constexpr int32_t PROF_CALIBRATION_RECORDS = 1000;       // records formatted in one batch to measure their cost
constexpr int32_t PROF_CALIBRATION_BATCHES = 32;
constexpr int32_t PROF_CALIBRATION_LINES = 6;           // lines of the loop the calibration runs
constexpr int32_t PROF_FOLD_LINES = 32;                  // distinct lines folded within one tick

// The clock's state: plain relaxed loads and stores on the hot path (no read-modify-write), so
// thread tasks may lose an increment of the record count; a thread's times still never go back.
std::atomic<int64_t> timeBase{0};       // ns of the coarse clock at the run's start
std::atomic<int64_t> excludedNs{0};     // block writes and other excluded time
std::atomic<int64_t> recordCount{0};    // records since the run's start
std::atomic<int64_t> lastTime{0};       // the latest time handed out, in ns
std::atomic<int64_t> recordCostNs{-1};  // measured once per process
std::atomic<uint64_t> writeFailures{0};

int64_t clockNs(clockid_t id) {
    timespec ts;
    clock_gettime(id, &ts);
    return int64_t(ts.tv_sec) * PROFILE_CLOCK_FREQUENCY + ts.tv_nsec;
}

int64_t coarseNs() { return clockNs(CLOCK_MONOTONIC_COARSE); }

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
    excludedNs.fetch_add(clockNs(CLOCK_MONOTONIC) - t0, std::memory_order_relaxed);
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
    int64_t t = coarseNs() - timeBase.load(std::memory_order_relaxed) - excludedNs.load(std::memory_order_relaxed) -
                n * recordCostNs.load(std::memory_order_relaxed);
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

// The cost of one line record as the executor makes it: the clock, the count and the record,
// over a loop of a few lines as most runs spend their time. The least of several short batches,
// so that a batch the scheduler interrupted does not count.
int64_t measureRecordCost() {
    std::unique_ptr<ThreadRecords> scratch(new (std::nothrow) ThreadRecords);
    if (!scratch) return 0;
    recordCostNs.store(0, std::memory_order_relaxed);
    int64_t best = INT64_MAX;
    for (int32_t batch = 0; batch < PROF_CALIBRATION_BATCHES; ++batch) {
        scratch->used = 0;
        scratch->folded = 0;
        scratch->lastFolded = -1;
        scratch->foldNs = -1;
        const int64_t t0 = clockNs(CLOCK_MONOTONIC);
        for (int32_t i = 0; i < PROF_CALIBRATION_RECORDS; ++i)
            lineRecordAt(*scratch, 1, uint32_t(i % PROF_CALIBRATION_LINES), recordTimeNs());
        writeFolded(*scratch);
        best = std::min(best, clockNs(CLOCK_MONOTONIC) - t0);
    }
    return best / PROF_CALIBRATION_RECORDS;
}

} // namespace

void profileClockStart() {
    if (recordCostNs.load(std::memory_order_relaxed) < 0) recordCostNs.store(measureRecordCost());
    timeBase.store(coarseNs(), std::memory_order_relaxed);
    excludedNs.store(0, std::memory_order_relaxed);
    recordCount.store(0, std::memory_order_relaxed);
    lastTime.store(0, std::memory_order_relaxed);
}

double profileClockNow() { return double(recordTimeNs()) / 1e3; }

void profileClockExclude(double microseconds) {
    if (microseconds > 0) excludedNs.fetch_add(int64_t(microseconds * 1e3), std::memory_order_relaxed);
}

void profLineRecord(ExecState* st) {
    if (ThreadRecords* r = recordsFor(st->profileFile)) lineRecordAt(*r, st->fileId, st->line, recordTimeNs());
}

void profEntryRecord(Workspace* ws, ExecState* st) { procRecord(ws, st, '+'); }

void profExitRecord(Workspace* ws, ExecState* st) { procRecord(ws, st, '-'); }

void profFlushThread() {
    if (!threadRecords) return;
    writeFolded(*threadRecords);
    flushRecords(*threadRecords);
}

void profMainRecord(FILE* f, bool entering) {
    profFlushThread();
    const double t = profileClockNow();
    if (fprintf(f, "%c (main)  %1.0f\n", entering ? '+' : '-', t) < 0)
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
