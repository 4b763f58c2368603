// Records of a profiled run: the process-wide profile clock, the line, entry and exit records
// written while the program runs, and the file records of the source-file table.
// Not the collector file's creation or naming, nor the reader of the records.
#pragma once

#include <cstdint>
#include <cstdio>

struct ExecState;
struct SourceFileTable;
struct Workspace;

// The clock counts nanoseconds of the coarse monotonic clock (one cheap reading per record);
// times are read in microseconds since the time base. The time base moves forward by the
// profiler's own cost: a measured cost per record, and the measured time of every block write.
// Times a thread reads never go backwards.
constexpr int64_t PROFILE_CLOCK_FREQUENCY = 1000000000;

// Sets the time base to now and forgets the costs taken out so far; measures the cost of a
// record once per process.
void profileClockStart();
// Microseconds since the time base, less the profiler's cost so far.
double profileClockNow();
// Moves the time base forward by so many microseconds (negative amounts move nothing).
void profileClockExclude(double microseconds);

// ". file line time" at a line marker; st->line and st->fileId are already set.
void profLineRecord(ExecState* st);
// "+ name time" and "- name time" for the current frame's procedure.
void profEntryRecord(Workspace* ws, ExecState* st);
void profExitRecord(Workspace* ws, ExecState* st);
// "+ (main)  time" and "- (main)  time": the run's own records, written after the records the
// calling thread holds.
void profMainRecord(FILE* f, bool entering);

// Records are kept per thread and reach the stream in large blocks: this writes what the
// calling thread holds. Called where a run or a thread task ends and before records that are
// written to the stream directly.
void profFlushThread();

// One "! file id name" record per registered file, in the table's order; nothing for an empty table.
void writeSourceFileTable(FILE* f, SourceFileTable* table);

// Records whose write failed since the count was last reset (the run's start).
uint64_t profileWriteFailures();
void profileWriteFailuresReset();
