// Date columns of the loader read in the reader's pass: a "%" format compiled into the shape the
// loader takes for a date of it (digits, names and marks where the format has them), and a cell of
// that shape parsed by the date parser into POSIX seconds. Not the reader (delimtext/) nor the
// loader's decision which columns are dates (loadd.src).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One part of a date's shape.
struct DelimDatePart {
    enum Kind : uint8_t { Literal, Blank, Digits, Letters, Quarter, Meridiem, Zone } kind;
    char ch = 0;              // a literal's character (letters match in either case)
    uint8_t least = 0, most = 0; // digits: how many
};

// One step of a date's fixed layout: a field of its digits, or a character.
struct DelimDateStep {
    enum Kind : uint8_t { Year, Month, Day, Hour, Minute, Second, Mark } kind;
    char ch = 0; // a mark's character
};

struct DelimDateFormat {
    std::string pattern;
    std::vector<DelimDatePart> parts;
    // The fixed layout of the pattern's common cells when it has only %Y, %m, %d, %H, %M, %S and
    // the marks - / : T . and blank, then optionally %L and %z: four digits for %Y and two for the
    // others, the marks as written, one to three digits for %L. Empty where the pattern has another
    // field. A cell of this layout with its fields in range is read by it directly.
    std::vector<DelimDateStep> layout;
    bool layoutMilliseconds = false, layoutZone = false;
    // A cell of the layout is no number (a / : or T, or a - or blank between fields): the layout
    // is tried before the number test.
    bool layoutNoNumber = false;
    bool known = false; // the shape knows every field and character of the pattern
    uint64_t serial = 0; // new for each format made: tells the cells of one column's format from another's
};

// The shape of pattern; false (and known false) when pattern has a field or a character the shape
// does not know: no cell is a date of it here, and the loader reads its cells from their texts.
bool delimDateFormatOf(const std::string& pattern, DelimDateFormat* out);

// A cell of a DelimDateFormat's column into *x (the reader's DelimDateCell): true when the whole
// cell has the shape, is no plain number and the parser reads all of it; false for any other
// cell, which the loader then reads as today from its text.
bool delimDateCell(const void* format, const char* p, uint64_t n, double* x);
