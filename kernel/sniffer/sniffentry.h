// The sniffer's entry points for the interpreter's built-ins: plain functions over NUL-terminated
// texts and value cells returning plain records. Not the built-ins' argument handling (sniffbuiltins.cpp).
#pragma once

#include <cstdint>

#include "sniffer/csvsniffer.h"

struct ValueCell;
struct IntStrHash;

// The column layout of a value; zeros throughout for a value without data.
struct SniffDataResult {
    int32_t importKind;
    int32_t hasHeader;
    int32_t headerRow;   // 0-based, -1 when none
    int32_t startRow;    // 0-based first data row
    int32_t endRow;      // -1: to the end
    int32_t columnCount;
    int32_t* columnTypes;   // columnCount codes, malloc'd; null when there are none
    IntStrHash* dateFormats; // 1-based Date column -> format; null when no column is Date
};

constexpr int32_t CSV_SNIFF_LINES = 200; // lines a file sniff reads unless told

// None throws or reports; unusable input gives the neutral result.
extern "C" {
// Both methods over the text, as for a file; the default dialect for null.
CSVDialect sniffDialectOfText(const char* text);
// The file sniff over at most `lines` lines; the default dialect for null or an unreadable file.
CSVDialect sniffDialectOfFile(const char* path, int32_t lines);
// The date format of a string or string array into *out (zero-filled, 8-byte multiple, the
// caller's to free); the format's length plus 1, or -1 (out untouched) for any other value.
int32_t guessDateFormatOfValue(const ValueCell* cell, char** out);
SniffDataResult sniffColumnsOfValue(const ValueCell* cell, const char* missingText, double tolerance);
// Releases the types and the date-format map; the fields stay as they are.
void freeSniffDataResult(SniffDataResult* result);
}
