// Records of a profiled run: the process-wide profile clock, the line, entry and exit records
// taken while the program runs (summed per thread, or written as a trace when the environment
// variable ORVEX_PROFILE_TRACE is set), and the file records of the source-file table.
// Not the collector file's creation or naming, nor the reader of the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ExecState;
struct SourceFileTable;
struct Workspace;
struct ThreadSummary;
struct ThreadTaskRecord;
struct ProfTaskFigures;

// The clock counts nanoseconds of the coarse monotonic clock (one cheap reading per record);
// times are read in microseconds since the time base. Each thread's times move back by the
// profiler's cost on that thread: a measured cost per record of each kind (in a summed run each
// thread's own, measured again at every tick), the measured time of its block writes, and what
// the thread tasks it joined lost to their records while it waited. Times a thread reads never
// go backwards.
constexpr int64_t PROFILE_CLOCK_FREQUENCY = 1000000000;

// Sets the time base to now and forgets the costs taken out so far; measures the cost of a
// record once per process.
void profileClockStart();
// Microseconds since the time base, less the profiler's cost so far.
double profileClockNow();
// Moves the time base forward by so many microseconds (negative amounts move nothing).
void profileClockExclude(double microseconds);

// profLineRecord, the record of a line marker, is inline in profsummary.h.
// profEntryRecord and profExitRecord, the records of a call and a return, are inline there too.
// "+ (main)  time" and "- (main)  time": the run's own records. The entry starts the calling
// thread's summary; the exit first writes it with the run's own figures ("* proc (main) ..."),
// or the trace records the thread holds.
void profMainRecord(FILE* f, bool entering);

// A thread's trace clock: its records' cost so far in 1/1024 ns (its block writes included), of
// it what the thread tasks it joined cost it while it waited, and the latest time it handed out.
// A processor shared with other threads stretches the records' time as it stretches the
// program's: at every tick of the clock, the records' cost since the last one grows by the
// thread's waits for a processor against its processor time meanwhile (stretchFx of costFx).
struct ProfTraceClock {
    int64_t costFx = 0;
    int64_t joinedNs = 0;
    int64_t lastNs = 0;
    int64_t tickNs = -1;    // the clock's time at the thread's last record
    int64_t recordsFx = 0;  // the records' cost since that tick, not yet stretched
    int64_t stretchFx = 0;
    int64_t cpuNs = -1;     // the thread's processor time and waits at that tick; -1: not read yet
    int64_t queuedNs = -1;
    bool wrote = false;     // a block write during the record: its time is taken out apart
};

// What a thread task sets aside of the thread that runs it: its summary, or its trace clock.
struct ProfCaller {
    ThreadSummary* summary = nullptr;
    ProfTraceClock trace;
};

// A thread task's records: the start sets the calling thread's summary or trace clock aside
// (returned) and begins the task's own; the end writes the task's summary (or its trace records)
// and puts the one set aside back. Both keep the task's figures for the join in task.
ProfCaller profTaskStart(ThreadTaskRecord* task);
void profTaskEnd(ThreadTaskRecord* task, const ProfCaller& caller);
// After the thread that started tasks has joined them (count of them at tasks): the time their
// records cost it while it waited (profJoinCostNs), taken out of its own times.
void profTasksJoined(ThreadTaskRecord* const* tasks, size_t count);
// The wall time the records of tasks cost a thread that waited for all of them until nowNs.
// Each task's records cost it their own time, stretched as the task's processor time was by its
// waits for a processor, plus what the tasks it joined cost it; tasks that ran one after another
// on a thread add up, and the last of those threads to be done without its records' cost sets
// the end of the wait. Never more than the span from the first start.
int64_t profJoinCostNs(const ProfTaskFigures* tasks, size_t count, int64_t nowNs);
// The stretch of the records' cost recordsFx by a thread's processor time cpuNs and its waits
// for a processor queuedNs over the same span, in 1/1024 ns; nothing without processor time.
int64_t profStretchFx(int64_t recordsFx, int64_t cpuNs, int64_t queuedNs);
// The cost of a trace record that took so many cycles of the processor's counter (cycles) at
// fxPerCycle, plus windowFx for the reading of the counter itself; the calibrated cost instead
// where there is no counter (fxPerCycle 0) or where the record took more than
// PROF_RECORD_SPAN_MAX times it (the thread lost its processor meanwhile: the stretch counts that).
constexpr int64_t PROF_RECORD_SPAN_MAX = 20;
int64_t profRecordCostOf(uint64_t cycles, double fxPerCycle, int64_t windowFx, int64_t calibratedFx);

// Trace records are kept per thread and reach the stream in large blocks: this writes what the
// calling thread holds. Called before records that are written to the stream directly.
void profFlushThread();

// One "! file id name" record per registered file, in the table's order; nothing for an empty table.
void writeSourceFileTable(FILE* f, SourceFileTable* table);

// Records whose write failed since the count was last reset (the run's start).
uint64_t profileWriteFailures();
void profileWriteFailuresReset();
