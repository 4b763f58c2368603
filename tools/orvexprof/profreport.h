// The orvexprof command line and its two reports: procedure times and line times, each sorted by
// a text key that the order letters build. Not the reading of the records.
#pragma once

#include <cstdio>
#include <string>

#include "profreader.h"

constexpr size_t PROF_ORDER_MAX = 5; // characters of a sort order

struct ReportSettings {
    bool headers = true;
    bool procReport = true;
    bool lineReport = true;
    bool reportsChosen = false; // once -p or -l is read, each report follows its own flag
    std::string procOrder = "dep";
    std::string lineOrder = "dtf";
};

void reportProcedures(FILE* out, const ProfileTables& t, const ReportSettings& s, const char* path);
void reportLines(FILE* out, const ProfileTables& t, const ReportSettings& s);
// The whole program: 0, or 1 after a refused argument, file or record.
int orvexprofMain(int argc, char** argv, FILE* out, FILE* err);
