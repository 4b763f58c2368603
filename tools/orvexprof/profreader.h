// Reading one profile data file into procedure and line statistics: the records' grammar, the
// stack of open calls, and the time accounting of calls and line visits.
// Not the command line or the report layout.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

constexpr size_t PROF_LINE_MAX = 2047;   // characters of a record line the collector never exceeds
constexpr size_t PROF_NAME_MAX = 39;     // characters of a procedure name kept

struct ProcRecord {
    std::string name;
    double totalTime = 0;     // microseconds, each call once: only outermost calls are added
    double exclusiveTime = 0;
    double called = 0;
};

struct LineRecord {
    double time = 0;          // accumulated microseconds
    double count = 0;         // counted visits
};

struct OpenCall {
    std::string name;
    double entryTime;
    int64_t callerFile;       // the last position before the entry record
    int64_t callerLine;
};

// Compares names as the reports sort them: without letter case.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct ProfileTables {
    std::map<int64_t, std::string> fileNames;                    // bound by file records
    std::map<std::string, ProcRecord, CaseLess> procs;           // ascending name, no case
    std::map<int64_t, std::map<int64_t, LineRecord>> lines;      // file id, then line
    bool hadFileRecords = false;
    bool endsEarly = false; // no main exit record, or a last record cut short

    // The name bound to a file id, or "<file N>" for an id no file record bound.
    std::string fileName(int64_t id) const;
};

// The records are a trace (line, entry and exit records) or, between the main records, the
// summaries of each thread ("* proc name calls total self", "* line file line visits time"),
// which are added up; "* proc (main) ..." gives the run's own figures. In a trace, the records
// between "* task K" and "* task 0" are thread task K's, followed apart from the run's own.
// Reads the records of f (named path in messages). true with the tables filled; false after
// one message "orvexprof: path:line: reason" on err for a malformed record or a file without
// an entry record. A file that ends early (without its main exit record, or in the middle of a
// record) is read up to its last complete record, its open calls closed at that record's time,
// with a message on err.
bool profReadRecords(FILE* f, const char* path, ProfileTables& tables, FILE* err);
// The same over text in memory (the fuzz target).
bool profReadText(const std::string& text, const char* path, ProfileTables& tables, FILE* err);
