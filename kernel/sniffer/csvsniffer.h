// The CSV dialect sniffer: guesses the delimiter, quote character, doubled quotes, blanks after the
// delimiter and leading blank lines of delimited text in a file or in memory.
// Not the column-type and date detection (columndetect.h) nor the interpreter's entries (sniffentry.h).
#pragma once

#include <cstdint>
#include <string>

// The sniffed dialect; plain and copyable, returned by value.
struct CSVDialect {
    char delimiter = 0;         // 0: none found
    char quoteChar = '"';
    int32_t doubleQuote = 0;    // 1: quotes are written doubled inside quoted fields
    int32_t skipInitialSpace = -1; // 1: every delimiter is followed by one blank; -1 undecided
    double skippedLines = 0;    // blank lines before the first line with content (files only)
};

// Bytes of a file that a sniff looks at: longer lines, or a stream without line feeds, are sniffed
// from what lies within them, and the readers read them whole with that dialect.
constexpr size_t CSV_SNIFF_BYTES = size_t(1) << 20;

// The delimiters the frequency method accepts, in order of preference.
constexpr char CSV_CANDIDATE_DELIMITERS[] = {',', '\t', ';', ' ', ':'};

class AbstractSniffer {
public:
    virtual ~AbstractSniffer();
};

// Holds no data; the shared quote-pattern table is built by the first one constructed.
// No operation throws or reports; unusable input gives the default dialect.
class CSVSniffer : public AbstractSniffer {
public:
    CSVSniffer();
    ~CSVSniffer() override;

    // Both methods over at most `lines` lines within the file's first CSV_SNIFF_BYTES, blank leading
    // lines skipped and counted, lines joined where a double-quoted field holds a line feed.
    CSVDialect sniffFile(const std::string& path, int32_t lines) const;
    // Both methods over a text, combined as for a file: the frequency method's delimiter unless it
    // found none, the quote method's quoting where the two agree.
    CSVDialect sniffText(const std::string& text) const;
    // The quote method; an empty `allowed` accepts any delimiter.
    CSVDialect guessQuoteAndDelimiter(const std::string& text, const std::string& allowed) const;
    // The frequency method over the candidate delimiters.
    CSVDialect guessDelimiter(const std::string& text) const;
};
