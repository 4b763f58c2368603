// The CSV dialect sniffer: the quote method (quoted fields found by pattern), the frequency method
// (a character that occurs equally often on nearly every line) and the file sniffer combining both.
// Not the column detection (columndetect.cpp) nor the built-ins (sniffbuiltins.cpp).
#include "sniffer/csvsniffer.h"
#include "sniffer/sniffblank.h"
#include "base/paths.h"

#include <re2/re2.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using re2::RE2;
using re2::StringPiece;

constexpr int32_t CHUNK_LINES = 10;          // lines per frequency chunk
constexpr double CONSISTENCY_FIRST = 1.0;    // first agreement level tried
constexpr double CONSISTENCY_FLOOR = 0.7;    // levels below this are not tried
constexpr double CONSISTENCY_STEP = 0.01;
constexpr int32_t FREQUENCY_BYTES = 127;     // bytes 0 to 126 are counted

enum QuoteRole { ROLE_DELIMITER, ROLE_SPACE, ROLE_QUOTE, ROLE_COUNT };

// The first byte of each role's capture of one match (0 when the group is empty) and where it ends.
struct QuoteMatch {
    std::array<char, ROLE_COUNT> role{};
    size_t end = 0;
};

// One entry of the quote-pattern table. RE2 has no back-references: the quote group of each
// pattern is written as its two literal alternatives (only one can match at a position, so the
// match is the one a backtracking engine finds), and the delimiter back-reference of the first
// pattern is checked by hand over the candidates its RE2 prefix finds.
struct QuotePattern {
    std::unique_ptr<RE2> re;
    std::array<std::vector<int>, ROLE_COUNT> groups; // RE2 groups of each role, first non-empty wins
    bool delimiterAfterQuote = false;                // ([^\w\r\n"'])( ?)(["']).*\3\1
    int groupCount = 0;
};

RE2::Options byteOptions() {
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingLatin1); // bytes, 0x80-0xff never word characters
    o.set_log_errors(false);
    return o;
}

std::vector<QuotePattern> buildQuotePatterns() {
    struct Row {
        const char* re;
        std::vector<int> delimiter, space, quote;
        bool delimiterAfterQuote;
    };
    const Row rows[] = {
        // ([^\w\r\n"'])( ?)(["']).*\3\1
        {R"re(([^\w\r\n"'])( ?)(["']))re", {1}, {2}, {3}, true},
        // (?:^|\r?\n)(["']).*\1([^\w\r\n"'])( ?)
        {R"re((?m)(?:^|\r?\n)(?:(")[^\r\n]*"|(')[^\r\n]*')([^\w\r\n"'])( ?))re", {3}, {4}, {1, 2}, false},
        // ([^\w\r\n"'])( ?)(["']).*\3(?:$|\r?\n)
        {R"re((?m)([^\w\r\n"'])( ?)(?:(")[^\r\n]*"|(')[^\r\n]*')(?:$|\r?\n))re", {1}, {2}, {3, 4}, false},
        // (?:^|\r?\n)(["']).*\1(?:$|\r?\n)
        {R"re((?m)(?:^|\r?\n)(?:(")[^\r\n]*"|(')[^\r\n]*')(?:$|\r?\n))re", {}, {}, {1, 2}, false},
    };
    std::vector<QuotePattern> table;
    for (const Row& r : rows) {
        QuotePattern p;
        p.re = std::make_unique<RE2>(r.re, byteOptions());
        p.groups = {r.delimiter, r.space, r.quote};
        p.delimiterAfterQuote = r.delimiterAfterQuote;
        p.groupCount = p.re->NumberOfCapturingGroups();
        table.push_back(std::move(p));
    }
    return table;
}

// Built once, even under concurrent first use; only read afterwards.
const std::vector<QuotePattern>& quotePatterns() {
    static const std::vector<QuotePattern> table = buildQuotePatterns();
    return table;
}

bool isQuote(char c) { return c == '"' || c == '\''; }
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF"; // skipped before a file's first line

bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// The first pattern: a delimiter, an optional blank, a quote, then on the same line the last
// quote that the same delimiter follows.
bool matchDelimiterAfterQuote(const QuotePattern& p, StringPiece text, QuoteMatch* m) {
    const size_t n = text.size();
    size_t from = 0;
    StringPiece g;
    while (from < n && p.re->Match(text, from, n, RE2::UNANCHORED, &g, 1)) {
        const size_t s = size_t(g.data() - text.data());
        const char d = text[s];
        for (size_t blank : {1, 0}) { // the blank is tried first
            const size_t q = s + 1 + blank;
            if (q >= n || (blank && text[s + 1] != ' ') || !isQuote(text[q])) continue;
            size_t lineEnd = q + 1;
            while (lineEnd < n && !isLineBreak(text[lineEnd])) ++lineEnd;
            for (size_t r = lineEnd; r-- > q + 2;) {
                if (text[r] != d || text[r - 1] != text[q]) continue;
                m->role = {d, blank ? ' ' : '\0', text[q]};
                m->end = r + 1;
                return true;
            }
        }
        from = s + 1;
    }
    return false;
}

bool matchQuotePattern(const QuotePattern& p, StringPiece text, QuoteMatch* m) {
    if (p.delimiterAfterQuote) return matchDelimiterAfterQuote(p, text, m);
    std::vector<StringPiece> g(size_t(p.groupCount) + 1);
    if (!p.re->Match(text, 0, text.size(), RE2::UNANCHORED, g.data(), int(g.size()))) return false;
    for (int role = 0; role < ROLE_COUNT; ++role) {
        m->role[size_t(role)] = 0;
        for (int k : p.groups[size_t(role)])
            if (!g[size_t(k)].empty()) {
                m->role[size_t(role)] = g[size_t(k)][0];
                break;
            }
    }
    m->end = size_t(g[0].data() + g[0].size() - text.data());
    return true;
}

// The byte with the highest count; among equal counts the lowest code taken as signed.
char mostFrequent(const std::map<signed char, int32_t>& counts, char none) {
    char best = none;
    int32_t bestCount = 0;
    for (const auto& [c, n] : counts)
        if (n > bestCount) best = char(c), bestCount = n;
    return best;
}

std::string literal(char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", unsigned(static_cast<unsigned char>(c)));
    return buf;
}

// Three quote characters on one line, no delimiter between them, at the start of a line or after
// a delimiter: a quote written doubled inside a quoted field. Both characters enter as escapes.
bool hasDoubledQuote(const std::string& text, char delimiter, char quote) {
    const std::string d = literal(delimiter), q = literal(quote);
    const std::string pattern = "(?m)((" + d + ")|^|\\r?\\n)\\W*" + q + "[^" + d + "\\r\\n]*" + q + "[^" + d +
                                "\\r\\n]*" + q + "\\W*((" + d + ")|\\r?\\n|$)";
    RE2 re(pattern, byteOptions());
    return re.ok() && RE2::PartialMatch(text, re);
}

StringPiece trimmed(StringPiece s) {
    while (!s.empty() && sniffIsBlank(s[0])) s.remove_prefix(1);
    while (!s.empty() && sniffIsBlank(s[s.size() - 1])) s.remove_suffix(1);
    return s;
}

// Lines between runs of line breaks; a leading break gives an empty first line.
std::vector<StringPiece> splitLines(const std::string& text) {
    std::vector<StringPiece> lines;
    size_t i = 0, start = 0;
    const size_t n = text.size();
    while (i < n) {
        if (!isLineBreak(text[i])) {
            ++i;
            continue;
        }
        lines.emplace_back(text.data() + start, i - start);
        while (i < n && isLineBreak(text[i])) ++i;
        start = i;
    }
    if (start < n) lines.emplace_back(text.data() + start, n - start);
    return lines;
}

// Non-overlapping occurrences of `what`, scanning left to right.
int64_t countOccurrences(StringPiece line, StringPiece what) {
    int64_t n = 0;
    for (size_t at = line.find(what); at != StringPiece::npos; at = line.find(what, at + what.size())) ++n;
    return n;
}

// 1 when every occurrence of the delimiter in the line is followed by a blank.
int32_t blankAfterEvery(StringPiece line, char d) {
    const char pair[2] = {d, ' '};
    return countOccurrences(line, StringPiece(&d, 1)) == countOccurrences(line, StringPiece(pair, 2)) ? 1 : 0;
}

bool isCandidateDelimiter(int c) {
    for (char d : CSV_CANDIDATE_DELIMITERS)
        if (d == c) return true;
    return false;
}

CSVDialect frequencyResult(char delimiter, int32_t skipInitialSpace) {
    CSVDialect r;
    r.delimiter = delimiter;
    r.skipInitialSpace = skipInitialSpace;
    return r;
}

// The first CSV_SNIFF_BYTES of a file: a device or a file without line feeds is read no further.
std::string sniffBytes(FILE* f) {
    std::string bytes(CSV_SNIFF_BYTES, '\0');
    size_t n = 0, got;
    while (n < bytes.size() && (got = std::fread(bytes.data() + n, 1, bytes.size() - n, f)) > 0) n += got;
    bytes.resize(n);
    return bytes;
}

// Whether the quote character at line[i] opens or closes a run, open telling whether one is open:
// it closes an open one, and opens one only where a field may start, at the line's start or after
// a byte that is no letter or digit (a delimiter, a blank); after a letter or digit (12" pipe) it
// is text, as the readers take a quote inside a field.
bool togglesRun(std::string_view line, size_t i, bool open) {
    return open || i == 0 || !std::isalnum(static_cast<unsigned char>(line[i - 1]));
}

// Whether a line ends inside a run quoted with double quotes (open: one is open before it).
bool endsInRun(std::string_view line, bool open) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '"' && togglesRun(line, i, open)) open = !open;
    return open;
}

// The lines of the sniffed bytes: a line ends at a line feed, a carriage return before it is no part
// of it. A line cut by the byte limit is left out unless it is the only one. Where a line feed falls
// inside a field quoted with double quotes (endsInRun), the lines are one record, joined by a
// blank: the methods look at records, as the readers split them.
std::vector<std::string> sniffRecords(const std::string& bytes, bool cut, int32_t lines) {
    std::vector<std::string> out;
    std::string record;
    bool inQuotes = false;
    size_t at = 0;
    for (int32_t read = 0; read < lines && at < bytes.size(); ++read) {
        size_t end = bytes.find('\n', at);
        const bool whole = end != std::string::npos;
        if (!whole && cut && !(out.empty() && record.empty())) break;
        if (!whole) end = bytes.size();
        std::string_view line(bytes.data() + at, end - at);
        at = end + 1;
        if (whole && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        inQuotes = endsInRun(line, inQuotes);
        record += line;
        if (inQuotes && at < bytes.size()) {
            record += ' ';
            continue;
        }
        out.push_back(std::move(record));
        record.clear();
        inQuotes = false;
    }
    if (!record.empty() && (!cut || out.empty())) out.push_back(std::move(record)); // a record the limit cut
    return out;
}

} // namespace

AbstractSniffer::~AbstractSniffer() = default;

CSVSniffer::CSVSniffer() { (void)quotePatterns(); }

CSVSniffer::~CSVSniffer() = default;

CSVDialect CSVSniffer::guessQuoteAndDelimiter(const std::string& text, const std::string& allowed) const {
    for (const QuotePattern& p : quotePatterns()) {
        std::map<signed char, int32_t> quotes, delimiters;
        int32_t spaces = 0;
        StringPiece rest(text);
        QuoteMatch m;
        while (matchQuotePattern(p, rest, &m) && m.end > 0) {
            if (char c = m.role[ROLE_DELIMITER]; c && (allowed.empty() || allowed.find(c) != std::string::npos))
                ++delimiters[static_cast<signed char>(c)];
            if (char c = m.role[ROLE_QUOTE]) ++quotes[static_cast<signed char>(c)];
            if (m.role[ROLE_SPACE]) ++spaces;
            rest.remove_prefix(m.end);
        }
        if (quotes.empty() && delimiters.empty() && spaces == 0) continue;
        CSVDialect r;
        r.quoteChar = mostFrequent(quotes, '"');
        r.delimiter = mostFrequent(delimiters, 0);
        r.skipInitialSpace = r.delimiter && delimiters[static_cast<signed char>(r.delimiter)] == spaces ? 1 : 0;
        r.doubleQuote = hasDoubledQuote(text, r.delimiter, r.quoteChar) ? 1 : 0;
        return r;
    }
    return CSVDialect{};
}

CSVDialect CSVSniffer::guessDelimiter(const std::string& text, char quote) const {
    const std::vector<StringPiece> lines = splitLines(text);
    if (lines.empty()) return frequencyResult(0, 0);
    const size_t chunk = std::min<size_t>(CHUNK_LINES, lines.size());

    std::vector<std::map<int64_t, int64_t>> frequency(FREQUENCY_BYTES); // occurrences -> lines
    std::map<int, std::pair<int64_t, int64_t>> modes, accepted;          // byte -> (occurrences, agreement)
    int64_t chunks = 0;
    for (size_t first = 0; first < lines.size(); first += chunk) {
        ++chunks;
        for (size_t i = first; i < std::min(lines.size(), first + chunk); ++i) {
            // blanks around a line are left out, tabs kept: a tab at either end bounds an empty field
            StringPiece line = lines[i];
            while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
            while (!line.empty() && line[line.size() - 1] == ' ') line.remove_suffix(1);
            if (trimmed(line).empty()) continue;
            std::array<int64_t, FREQUENCY_BYTES> k{};
            const std::string_view text(line.data(), line.size());
            bool quoted = false;
            for (size_t j = 0; j < text.size(); ++j) {
                const char c = text[j];
                if (c == quote && togglesRun(text, j, quoted)) quoted = !quoted;
                else if (!quoted && static_cast<unsigned char>(c) < FREQUENCY_BYTES) ++k[static_cast<unsigned char>(c)];
            }
            for (int c = 0; c < FREQUENCY_BYTES; ++c) ++frequency[size_t(c)][k[size_t(c)]];
        }
        for (int c = 0; c < FREQUENCY_BYTES; ++c) {
            auto& table = frequency[size_t(c)];
            if (table.empty()) continue;
            if (table.size() == 1) {
                if (table.begin()->first != 0) modes[c] = *table.begin();
                continue;
            }
            auto mode = table.begin(); // the most lines; among equals the fewest occurrences
            for (auto it = table.begin(); it != table.end(); ++it)
                if (it->second > mode->second) mode = it;
            const auto [k, n] = *mode;
            table.erase(mode);
            int64_t rest = 0;
            for (const auto& e : table) rest += e.second;
            modes[c] = {k, n - rest};
        }
        if (!accepted.empty()) break; // two or more accepted: nothing later changes the result
        const double total = double(chunk) * double(chunks);
        for (double level = CONSISTENCY_FIRST; accepted.empty() && level >= CONSISTENCY_FLOOR;
             level -= CONSISTENCY_STEP)
            for (const auto& [c, mode] : modes)
                if (mode.first > 0 && mode.second > 0 && double(mode.second) / total >= level &&
                    isCandidateDelimiter(c))
                    accepted[c] = mode;
        if (accepted.size() == 1) {
            const char d = char(accepted.begin()->first);
            return frequencyResult(d, blankAfterEvery(lines[0], d));
        }
    }
    for (char d : CSV_CANDIDATE_DELIMITERS)
        if (accepted.count(static_cast<unsigned char>(d))) return frequencyResult(d, blankAfterEvery(lines[0], d));
    return frequencyResult(0, 0);
}

CSVDialect CSVSniffer::sniffFile(const std::string& path, int32_t lines) const {
    // a pipe, a device or a folder cannot be read as a file is: not opened (a pipe would hold it)
    if (path.empty() || lines <= 0 || pathNotFileReason(path.c_str())) return CSVDialect{};
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return CSVDialect{};
    std::string bytes = sniffBytes(f);
    std::fclose(f);
    const bool cut = bytes.size() == CSV_SNIFF_BYTES;
    if (bytes.starts_with(UTF8_BOM)) bytes.erase(0, UTF8_BOM.size());
    std::string sample;
    int32_t skipped = 0;
    for (const std::string& line : sniffRecords(bytes, cut, lines)) {
        if (sample.empty() && trimmed(line).empty()) {
            ++skipped;
            continue;
        }
        sample += line;
        sample += '\n';
    }
    if (sample.empty()) return CSVDialect{};
    CSVDialect r = sniffText(sample);
    r.skippedLines = skipped;
    return r;
}

CSVDialect CSVSniffer::sniffText(const std::string& text) const {
    if (trimmed(text).empty()) return CSVDialect{}; // nothing to examine, as for a blank file
    const CSVDialect quote = guessQuoteAndDelimiter(text, std::string());
    const CSVDialect freq = guessDelimiter(text, quote.quoteChar ? quote.quoteChar : '"');
    CSVDialect r;
    r.delimiter = freq.delimiter ? freq.delimiter : quote.delimiter;
    if (freq.delimiter == quote.delimiter) {
        r.quoteChar = quote.quoteChar;
        r.doubleQuote = quote.doubleQuote;
    }
    if (r.quoteChar == 0) r.quoteChar = '"';
    r.skipInitialSpace = freq.skipInitialSpace;
    return r;
}
