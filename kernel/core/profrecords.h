// Records of a profiled run: the process-wide profile clock, the line, entry and exit records
// written while the program runs, and the file records of the source-file table.
// Not the collector file's creation or naming, nor the reader of the records.
#pragma once

#include <cstdint>
#include <cstdio>

struct ExecState;
struct SourceFileTable;
struct Workspace;

// The clock counts nanoseconds of std::chrono::steady_clock; times are read in microseconds
// since the time base, which only ever moves forward.
constexpr int64_t PROFILE_CLOCK_FREQUENCY = 1000000000;

// Sets the time base to now.
void profileClockStart();
// Microseconds since the time base.
double profileClockNow();
// Moves the time base forward by so many microseconds (negative amounts move nothing).
void profileClockExclude(double microseconds);

// ". file line time" at a line marker; st->line and st->fileId are already set.
void profLineRecord(ExecState* st);
// "+ name time" and "- name time" for the current frame's procedure; the time of writing,
// and the clock reading after it, are taken out of every later time.
void profEntryRecord(Workspace* ws, ExecState* st);
void profExitRecord(Workspace* ws, ExecState* st);
// "+ (main)  time" and "- (main)  time": the run's own records, which move no time base.
void profMainRecord(FILE* f, bool entering);

// One "! file id name" record per registered file, in the table's order; nothing for an empty table.
void writeSourceFileTable(FILE* f, SourceFileTable* table);

// Records whose write failed since the count was last reset (the run's start).
uint64_t profileWriteFailures();
void profileWriteFailuresReset();
