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

// The clock counts nanoseconds of the monotonic clock as a ticker thread renews it (one cheap
// reading per record); times are read in microseconds since the time base. Each thread's times
// leave out its own cost: a cost per record, measured again on the thread at every tick, the
// measured time of its writes, and at a join what its thread tasks' records cost it. A trace's
// times never go backwards.
constexpr int64_t PROFILE_CLOCK_FREQUENCY = 1000000000;

// Sets the time base to now and forgets the costs taken out so far; measures the cost of a
// record once per process.
void profileClockStart();
// Microseconds since the time base, less the calling thread's profiler cost so far.
double profileClockNow();
// Moves the time base forward by so many microseconds (negative amounts move nothing).
void profileClockExclude(double microseconds);

// profLineRecord, the record of a line marker, is inline in profsummary.h.
// profEntryRecord and profExitRecord, the records of a call and a return, are inline there too.
// "+ (main)  time" and "- (main)  time": the run's own records. The entry starts the calling
// thread's summary; the exit first writes it with the run's own figures ("* proc (main) ..."),
// or the trace records the thread holds.
void profMainRecord(FILE* f, bool entering);

struct ThreadRecords;

// What a thread task sets aside of the thread that runs it: its summary or its trace records.
struct ProfCaller {
    ThreadSummary* summary = nullptr;
    ThreadRecords* records = nullptr;
    int64_t task = 0;
};

// A thread task's records: the start sets the calling thread's summary or trace records aside
// (returned) and begins the task's own; the end writes the task's summary (or its trace records)
// and puts the ones set aside back. Both keep the task's figures for the join in task.
ProfCaller profTaskStart(ThreadTaskRecord* task);
void profTaskEnd(ThreadTaskRecord* task, const ProfCaller& caller);
// After the thread that started tasks has joined them (count of them at tasks): the time their
// records cost it while it waited (profJoinCostNs), taken out of its own times.
void profTasksJoined(ThreadTaskRecord* const* tasks, size_t count);
// The wall time the records of tasks cost a thread that waited for all of them until nowNs.
// Each task's records cost it their own time, stretched as the task's processor time was by its
// waits for a processor, plus the wall time measured as it passed (its writes and probes, what
// the tasks it joined cost it), which its waits already hold; tasks that ran one after another
// on a thread add up, and the last of those threads to be done without its records' cost sets
// the end of the wait. Never more than the span from the first start.
int64_t profJoinCostNs(const ProfTaskFigures* tasks, size_t count, int64_t nowNs);

// Trace records are kept per thread and reach the stream in large blocks: this writes what the
// calling thread holds. Called before records that are written to the stream directly.
void profFlushThread();

// One "! file id name" record per registered file, in the table's order; nothing for an empty table.
void writeSourceFileTable(FILE* f, SourceFileTable* table);

// Records whose write failed since the count was last reset (the run's start).
uint64_t profileWriteFailures();
void profileWriteFailuresReset();
