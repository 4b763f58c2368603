// The date-format table and its compiled set: patterns anchored at both ends, case-insensitive.
// Not the formats' meaning (dates/dtformat.h).
#include "sniffer/dateformats.h"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <cmath>

namespace {

// Recognises dates by matching a whole text against a table of patterns, each paired with a format
// string. The patterns are compiled into one set on first use, and a match yields row numbers that
// index the same table to get the format back. A single text takes its lowest matching row; a list
// of values tallies matches per row and takes the fullest row if it reaches a share of the list.
// Row order settles ambiguous forms, so moving a row changes results.
struct DateFormatRow {
    // Written without ^ and $ because the set anchors both ends; each alternation needs its own
    // parentheses, or it would split the whole pattern.
    const char* pattern;
    const char* format;
};

// Years 1800 to 2299; rows 9 and 10 take any two-digit year.
constexpr DateFormatRow DATE_FORMATS[DATE_FORMAT_ROWS] = {
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01]))", "%Y%m%d"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012]))", "%Y%m"},
    {R"((0?[1-9]|[12][0-9]|3[01])-(0?[1-9]|1[012])-(1[89]|2[0-2])\d{2})", "%d-%m-%Y"},
    {R"((0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])-(1[89]|2[0-2])\d{2})", "%m-%d-%Y"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01]))", "%Y-%m-%d"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012]))", "%Y-%m"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2})", "%m/%d/%Y"},
    {R"((0?[1-9]|[12][0-9]|3[01])/(0?[1-9]|1[012])/(1[89]|2[0-2])\d{2})", "%d/%m/%Y"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/\d{2})", "%m/%d/%y"},
    {R"((0?[1-9]|[12][0-9]|3[01])/(0?[1-9]|1[012])/\d{2})", "%d/%m/%y"},
    {R"((1[89]|2[0-2])\d{2}/(0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01]))", "%Y/%m/%d"},
    {R"((0?[1-9]|[12][0-9]|3[01])\s[a-z]{3,}\s(1[89]|2[0-2])\d{2})", "%d %B %Y"},
    {R"((1[89]|2[0-2])\d{2}Q\d)", "%YQ%q"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\s\d{9})", "%Y%m%d %H%M%S%L"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\d{4})", "%Y%m%d%H%M"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\s\d{4})", "%Y%m%d %H%M"},
    {R"((0?[1-9]|[12][0-9]|3[01])-(0?[1-9]|1[012])-(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2})", "%d-%m-%Y %H:%M"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2})", "%Y-%m-%d %H:%M"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2})", "%m/%d/%Y %H:%M"},
    {R"((1[89]|2[0-2])\d{2}/(0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2})", "%Y/%m/%d %H:%M"},
    {R"(\d{1,2}\s[a-z]{3,}\s(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2})", "%d %B %Y %H:%M"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\d{6})", "%Y%m%d%H%M%S"},
    {R"((1[89]|2[0-2])\d{2}(0[1-9]|1[012])(0?[1-9]|[12][0-9]|3[01])\s\d{6})", "%Y%m%d %H%M%S"},
    {R"(\d{1,2}:\d{2}:\d{2})", "%H:%M:%S"},
    {R"((0?[1-9]|[12][0-9]|3[01])-(0?[1-9]|1[012])-(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2})", "%d-%m-%Y %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2})", "%Y-%m-%d %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2}[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%Y-%m-%d %H:%M:%S%z"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2}\.\d+)",
     "%Y-%m-%d %H:%M:%S.%L"},
    {R"((1[89]|2[0-2])\d{2}-(0?[1-9]|1[012])-(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2}\.\d+[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%Y-%m-%d %H:%M:%S.%L%z"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2}\s[AP]M)",
     "%m/%d/%Y %I:%M:%S %p"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2})", "%m/%d/%Y %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}/(0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])\s\d{1,2}:\d{2}:\d{2})", "%Y/%m/%d %H:%M:%S"},
    {R"((0?[1-9]|1[012])/(0?[1-9]|[12][0-9]|3[01])/(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2}\.\d+)",
     "%m/%d/%Y %H:%M:%S.%L"},
    {R"((0?[1-9]|[12][0-9]|3[01])\s[a-z]{3,}\s(1[89]|2[0-2])\d{2}\s\d{1,2}:\d{2}:\d{2})", "%d %B %Y %H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2})", "%FT%H:%M"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}T[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%MT%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2})", "%FT%H:%M:%S"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}T[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%ST%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}(?:Z|[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?))",
     "%FT%H:%M:%S%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d+)", "%FT%H:%M:%S.%L"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d+[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%S.%L%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d+T[\-+]\d{2}:?(?:\d{2})?(?:\d{2})?)",
     "%FT%H:%M:%S.%LT%z"},
    {R"((1[89]|2[0-2])\d{2}-(0[1-9]|1[012])-(0[1-9]|[12][0-9]|3[01])T\d{2}:\d{2}:\d{2}\.\d+Z)", "%FT%H:%M:%S.%LZ"},
};

// Set index i is table row i: every pattern compiles, in table order.
re2::RE2::Set buildDateFormatSet() {
    re2::RE2::Options o;
    // Lets [a-z]{3,} take "March" and [AP]M take "pm".
    o.set_case_sensitive(false);
    // The groups in the patterns only bound alternations; a set reports which rows match, not what
    // their groups held.
    o.set_never_capture(true);
    o.set_posix_syntax(false);
    o.set_encoding(re2::RE2::Options::EncodingUTF8);
    o.set_log_errors(false);
    re2::RE2::Set set(o, re2::RE2::ANCHOR_BOTH);
    // Add numbers the patterns it accepts consecutively and gives no number to one it rejects, so
    // a malformed new pattern would pair every later row with the wrong format.
    for (const DateFormatRow& row : DATE_FORMATS) set.Add(row.pattern, nullptr);
    // Has to follow the last Add and precede the first Match.
    set.Compile();
    return set;
}

// Built once, even under concurrent first use; matched from any thread afterwards.
const re2::RE2::Set& dateFormatSet() {
    static const re2::RE2::Set set = buildDateFormatSet();
    return set;
}

// Rows whose pattern matches the whole text, ascending.
std::vector<int> matchingRows(const std::string& text) {
    std::vector<int> rows;
    // Match also returns false when its automaton runs out of memory, so that case reads as no
    // match.
    if (!dateFormatSet().Match(text, &rows)) return {};
    // The set promises no order for the rows it reports, and dateFormatOf relies on the first
    // being the lowest.
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

// Pairs come out in table order, so position k is the row number that matching reports.
std::vector<std::pair<std::string, std::string>> dateFormatTable() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const DateFormatRow& row : DATE_FORMATS) out.emplace_back(row.pattern, row.format);
    return out;
}

// "01/02/2020" fits rows 6 and 7, counted from 0, and gives %m/%d/%Y; "25/12/2020" fits only row 7
// and gives %d/%m/%Y.
std::string dateFormatOf(const std::string& text) {
    const std::vector<int> rows = matchingRows(text);
    return rows.empty() ? std::string() : DATE_FORMATS[rows.front()].format;
}

// A value votes for every row it matches, so unambiguous values settle ambiguous ones:
// "01/02/2020" and "25/12/2020" give row 6 one vote and row 7 two, and %d/%m/%Y wins. Values that
// match nothing, empty ones included, still count in the size that the threshold is a fraction of.
std::string guessDateFormat(const std::vector<std::string>& values, double threshold) {
    int64_t tally[DATE_FORMAT_ROWS] = {};
    bool any = false;
    for (const std::string& v : values)
        for (int row : matchingRows(v)) ++tally[row], any = true;
    // Without this exit a limit of 0 would let row 0 win with no votes, as for an empty list.
    if (!any) return std::string();
    int best = 0; // among equal counts the earlier row
    for (int row = 1; row < DATE_FORMAT_ROWS; ++row)
        if (tally[row] > tally[best]) best = row;
    // Truncation favours short lists: at 0.15, 30 values need 4 matches (4.5 cut down), and 6
    // values have a limit of 0, so a single match is enough.
    const double limit = std::trunc(threshold * double(values.size()));
    return double(tally[best]) >= limit ? DATE_FORMATS[best].format : std::string();
}
