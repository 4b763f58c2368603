// The reports of orvexprof and its left-to-right walk over flags and files.
// Not the record reader.
#include "profreport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "engine/orvexrelease.h"

namespace {

// Turns the command line into reports, taking the arguments strictly from left to right. Flags
// change one settings object, and each file name is read and reported at once with the settings
// gathered so far, so a flag affects only the files after it. Both reports work alike: they build
// a text key for each row from the order letters, sort the rows by that key and print them. The
// rows point into the tables of the file being reported, so those tables must outlive them. The
// first refused argument or unreadable file ends the run, with the earlier reports already
// printed.
constexpr const char* RULE = "==============================================================================\n";
constexpr const char* DASHES = "------------------------------------------------------------------------------\n";

std::string formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* fmt, ...) {
    char small[1100];
    va_list ap;
    va_start(ap, fmt);
    const int n = vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    // vsnprintf returns the full length without the terminator, so a length of 1099 still fits and
    // 1100 is already cut short.
    if (n < int(sizeof small)) return small;
    std::string big(size_t(n) + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again for the second
    // pass.
    va_start(ap, fmt);
    vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    // Drops the extra character that gave vsnprintf room for its terminator.
    big.pop_back();
    return big;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lowers the keys first, so that names differing only in case compare equal. An 'a' anywhere in
// the order wins over a 'd'. Descending order swaps the operands instead of reversing the result,
// so rows with equal keys keep the order of the tables in both directions.
template <class Row>
void sortRows(std::vector<Row>& rows, const std::string& order) {
    const bool ascending = order.find('a') != std::string::npos;
    for (Row& r : rows) r.key = lower(r.key);
    std::stable_sort(rows.begin(), rows.end(),
                     [ascending](const Row& a, const Row& b) { return ascending ? a.key < b.key : b.key < a.key; });
}

struct ProcRow {
    const ProcRecord* p;
    std::string key;
};

struct LineRow {
    int64_t file;
    int64_t line;
    const LineRecord* r;
    std::string key;
};

void printBanner(FILE* err) {
    fprintf(err, "\nORVEX Profiler %d.%d.%d (%s, %d) 64-bit\n", ORVEX_RELEASE_MAJOR, ORVEX_RELEASE_MINOR,
            ORVEX_RELEASE_PATCH, ORVEX_BUILD_DATE, ORVEX_BUILD_NUMBER);
    fprintf(err, "%s\n", ORVEX_NOTICE_LINES);
}

// The letters of a -sp and a -sl order, as the usage lists them.
const char PROC_ORDER_LETTERS[] = "etcpad";
const char LINE_ORDER_LETTERS[] = "tcflad";

void printUsage(FILE* err) {
    static const char* const usage =
        "Usage: orvexprof [flags] profile_data_file ...\n"
        "\n"
        "          -p         # profile procedure calls\n"
        "          -l         # profile by line numbers\n"
        "          -h         # suppress headers\n"
        "          --help     # print this text\n"
        "\n"
        "          -sp order  # procedure call sort order where order\n"
        "                     # contains one or more of the following:\n"
        "\n"
        "                e     exclusive time\n"
        "                t     total time\n"
        "                c     number of times called\n"
        "                p     procedure name\n"
        "\n"
        "                a     ascending order\n"
        "                d     descending order (default)\n"
        "\n"
        "                Columns are sorted all ascending or all descending.\n"
        "\n"
        "          -sl order  # line number sort order where order\n"
        "                     # contains one or more of the following:\n"
        "\n"
        "                t     time spent on line\n"
        "                c     number of times line was executed\n"
        "                f     file name\n"
        "                l     line number\n"
        "\n"
        "                a     ascending order\n"
        "                d     descending order (default)\n"
        "\n"
        "                Columns are sorted all ascending or all descending.\n"
        "\n"
        "       The default, with no flags is:  -pl -sp dep -sl dtf\n"
        "\n";
    fputs(usage, err);
}

bool endsWithOxp(const char* path) {
    const size_t n = strlen(path);
    // The length test comes first because path + n - 3 would point before the start of a shorter
    // name.
    return n >= 3 && strcmp(path + n - 3, "oxp") == 0;
}

// Reads and reports one file: 0, 1 for a refused name, 2 for a file that cannot be read or
// holds a malformed record (its message is out).
int readProfile(const char* path, const ReportSettings& s, FILE* out, FILE* err) {
    // The name is checked before anything is opened. This result carries no message, so the caller
    // prints one, unlike result 2.
    if (!endsWithOxp(path)) return 1;
    FILE* f = fopen(path, "r");
    if (!f) {
        fprintf(err, "orvexprof: cannot open %s: %s\n", path, strerror(errno));
        return 2;
    }
    // Fresh tables for each file keep the figures of several files from adding up.
    ProfileTables t;
    const bool ok = profReadRecords(f, path, t, err);
    // Closed before the result is looked at, so a malformed file does not leave the handle open.
    fclose(f);
    if (!ok) return 2;
    if (s.procReport) reportProcedures(out, t, s, path);
    if (s.lineReport) reportLines(out, t, s);
    if (s.headers) fputs("\n", out);
    return 0;
}

// False for a letter that is no flag.
bool applyFlags(const char* arg, ReportSettings& s) {
    // A lone "-" has no letters and is refused.
    if (!arg[1]) return false;
    for (const char* p = arg + 1; *p; ++p) {
        if (*p == 'p' || *p == 'l') {
            // Both reports are on by default. The first p or l turns both off before turning on
            // its own, and later ones only add: "-p" gives procedures alone, while "-pl" and "-p
            // -l" give both.
            if (!s.reportsChosen) s.procReport = s.lineReport = false;
            s.reportsChosen = true;
            (*p == 'p' ? s.procReport : s.lineReport) = true;
        } else if (*p == 'h') {
            s.headers = false;
        } else {
            return false;
        }
    }
    return true;
}

// Seconds as the reports print them: a time below zero, which only records out of order give,
// is shown as none.
double shownSeconds(double microseconds) { return microseconds > 0 ? microseconds / 1e6 : 0.0; }

} // namespace

void reportProcedures(FILE* out, const ProfileTables& t, const ReportSettings& s, const char* path) {
    if (s.headers) {
        fputs(RULE, out);
        if (t.hadFileRecords) fprintf(out, "   Program file:        %s\n", t.fileName(1).c_str());
        fprintf(out, "   Collector data file: %s\n", path);
        fputs(RULE, out);
        fputs("\n", out);
        fputs("      exclusive       total           times       procedure\n", out);
        fputs("      time            time            called      name\n", out);
        fputs(DASHES, out);
    }
    std::vector<ProcRow> rows;
    for (const auto& [name, p] : t.procs) {
        ProcRow row{&p, {}};
        for (char c : s.procOrder) {
            // Numbers are padded on the left to a fixed width so that comparing text gives numeric
            // order: 2.5 gets six leading blanks and 10 gets five, and a blank sorts before the
            // digit 1. The letters a and d add nothing to the key. A new letter needs a width that
            // covers its largest value.
            if (c == 'c') row.key += formatted("%14.0f ", p.called);
            else if (c == 'e') row.key += formatted("%14.6f ", shownSeconds(p.exclusiveTime));
            else if (c == 'p') row.key += formatted("%-40s ", p.name.c_str());
            else if (c == 't') row.key += formatted("%14.6f ", shownSeconds(p.totalTime));
        }
        rows.push_back(std::move(row));
    }
    sortRows(rows, s.procOrder);
    for (const ProcRow& r : rows)
        fprintf(out, "%14.6f  %14.6f  %12.0f      %s\n", shownSeconds(r.p->exclusiveTime), shownSeconds(r.p->totalTime), r.p->called,
                r.p->name.c_str());
}

void reportLines(FILE* out, const ProfileTables& t, const ReportSettings& s) {
    if (s.headers) {
        fputs("\n", out);
        fputs("        time         count   line   file\n", out);
        fputs(DASHES, out);
    }
    std::vector<LineRow> rows;
    for (const auto& [file, lines] : t.lines)
        for (const auto& [line, r] : lines) {
            LineRow row{file, line, &r, {}};
            for (char c : s.lineOrder) {
                // Same scheme as for procedures. The file name is padded to 1025 characters so
                // that any column after it starts at the same place, and the result still fits the
                // small buffer of formatted.
                if (c == 'c') row.key += formatted("%14.0f ", r.count);
                else if (c == 'f') row.key += formatted("%-1025s ", t.fileName(file).c_str());
                else if (c == 'l') row.key += formatted("%6lld ", static_cast<long long>(line));
                else if (c == 't') row.key += formatted("%14.6f ", shownSeconds(r.time));
            }
            rows.push_back(std::move(row));
        }
    sortRows(rows, s.lineOrder);
    // Lines without a counted visit have been sorted with the others but are not printed.
    for (const LineRow& r : rows)
        if (r.r->count > 0)
            fprintf(out, "%14.6f  %10.0f  %5lld   %s\n", shownSeconds(r.r->time), r.r->count, static_cast<long long>(r.line),
                    t.fileName(r.file).c_str());
}

int orvexprofMain(int argc, char** argv, FILE* out, FILE* err) {
    if (argc < 2) {
        printBanner(err);
        printUsage(err);
        return 1;
    }
    ReportSettings s;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (strcmp(arg, "--help") == 0) {
            printBanner(out);
            printUsage(out);
            return 0;
        }
        // Tested before the general '-' branch, because applyFlags knows no letter s and would
        // refuse both.
        if (strcmp(arg, "-sp") == 0 || strcmp(arg, "-sl") == 0) {
            if (i + 1 >= argc) {
                fprintf(err, "Missing argument to: %s\n", arg);
                return 1;
            }
            // The two flags differ only in their third character, which picks the allowed letters
            // here and the setting to change below.
            const char* letters = arg[2] == 'p' ? PROC_ORDER_LETTERS : LINE_ORDER_LETTERS;
            const char* order = argv[i + 1];
            // strspn counts the leading allowed letters, so it equals the length only when all are
            // allowed: for -sp, "dep" gives 3 of 3, but "dx" gives 1 of 2. An empty order would
            // pass that test with 0 of 0, hence its own check.
            if (strlen(order) > PROF_ORDER_MAX || !*order || strspn(order, letters) != strlen(order)) {
                fprintf(err, "Illegal argument: %s %s\n", arg, argv[i + 1]);
                return 1;
            }
            (arg[2] == 'p' ? s.procOrder : s.lineOrder) = argv[++i];
        } else if (arg[0] == '-') {
            if (!applyFlags(arg, s)) {
                fprintf(err, "Unknown flag: %s\n", arg);
                printUsage(err);
                return 1;
            }
        } else {
            const int r = readProfile(arg, s, out, err);
            if (r == 1)
                fprintf(err, "Error: Incorrect file type: %s. orvexprof acts on files ending in .oxp created by profcollect.\n",
                        arg);
            // Both failure results become exit status 1, and the remaining arguments are not
            // looked at.
            if (r != 0) return 1;
        }
    }
    return 0;
}
