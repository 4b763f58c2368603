// The profile clock and the records of a profiled run. Every record is one formatted write, so
// the records of thread tasks sharing a file interleave but never tear (the stream's own lock).
// Not the collector file's creation, nor the executor that calls the line records.
#include "core/profrecords.h"

#include <atomic>
#include <chrono>

#include "core/sourcefiles.h"
#include "core/symtable.h"
#include "state/execstate.h"
#include "core/symbols.h"

namespace {

std::atomic<int64_t> timeBase{0};
std::atomic<uint64_t> writeFailures{0};

int64_t counterNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double microsecondsAt(int64_t counter) {
    return double(counter - timeBase.load(std::memory_order_relaxed)) * 1e6 / double(PROFILE_CLOCK_FREQUENCY);
}

void moveBase(int64_t counts) {
    if (counts > 0) timeBase.fetch_add(counts, std::memory_order_relaxed);
}

void countWrite(int written) {
    if (written < 0) writeFailures.fetch_add(1, std::memory_order_relaxed);
}

// A procedure record at the clock's reading; the writing time comes out of later times.
void procRecord(Workspace* ws, ExecState* st, char kind) {
    const int64_t t1 = counterNow();
    const double x = microsecondsAt(t1);
    char name[SYM_NAME_BUF] = "";
    symNameByOffset(ws, st->frame->symbol, name);
    countWrite(fprintf(st->profileFile, "%c %.32s %1.0f\n", kind, name, x));
    moveBase(counterNow() - t1);
}

} // namespace

void profileClockStart() { timeBase.store(counterNow(), std::memory_order_relaxed); }

double profileClockNow() { return microsecondsAt(counterNow()); }

void profileClockExclude(double microseconds) {
    moveBase(int64_t(double(PROFILE_CLOCK_FREQUENCY) * microseconds / 1e6));
}

void profLineRecord(ExecState* st) {
    const int64_t t1 = counterNow();
    countWrite(fprintf(st->profileFile, ". %u %u %1.0f\n", st->fileId, st->line, microsecondsAt(t1)));
    moveBase(counterNow() - t1);
}

void profEntryRecord(Workspace* ws, ExecState* st) { procRecord(ws, st, '+'); }

void profExitRecord(Workspace* ws, ExecState* st) { procRecord(ws, st, '-'); }

void profMainRecord(FILE* f, bool entering) {
    countWrite(fprintf(f, "%c (main)  %1.0f\n", entering ? '+' : '-', profileClockNow()));
}

void writeSourceFileTable(FILE* f, SourceFileTable* table) {
    srcFileForEach(table, [f](int32_t id, const char* name) { countWrite(fprintf(f, "! file %d %s\n", id, name)); });
}

uint64_t profileWriteFailures() { return writeFailures.load(std::memory_order_relaxed); }

void profileWriteFailuresReset() { writeFailures.store(0, std::memory_order_relaxed); }
