// Date text: the %-directive parser and formatter, ISO weeks, the text of a date column.
// Not the per-element parse of the built-ins (dtparsecell.h) nor the calendar (dtcalendar.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "dates/dtcalendar.h"

// Parses input by pattern into p (full year); the position after the last input character used,
// or null when the input does not match. cursor (may be null) receives where the pattern stopped.
// Fields that the pattern does not reach keep their values.
const char* dtStrptime(const char* input, const char* pattern, datetime_parts* p, const char** cursor);
// Digits within [low, high] (at most as many as high has); the position after them, or null.
const char* dtParseNumber(const char* text, int32_t* out, int32_t low, int32_t high);
// The digits of a fraction of a second at [text, end) (any number of them, at least one: .5 is
// 500 milliseconds, .123456 is 123 milliseconds and 0.000456 seconds): the milliseconds into *ms,
// the seconds below them into *below; the position after the digits, or null when none is there.
const char* dtParseFraction(const char* text, const char* end, int32_t* ms, double* below);
// Clears p, sets day 1, parses.
const char* dtParseText(const char* input, const char* pattern, datetime_parts* p);
// As dtParseText, and the consumed format length into *length (0 on failure).
const char* dtParseTextLen(const char* input, const char* pattern, datetime_parts* p, int64_t* length);

// Writes the text of p (year - 1900) into out of size bytes; the characters written, or 0 when an
// argument is null, size is 0 or the text with its terminator does not fit.
size_t dtStrftime(char* out, size_t size, const char* pattern, const datetime_parts* p);
// ISO 8601 week (1-53) of a record in the formatter's convention.
int32_t dtIsoWeek(const datetime_parts* p);

// Text of a POSIX value in a date column whose display format is format (null or empty: the
// date format); out, or fallback when out is null, the value is not finite, it cannot be
// converted or the text does not fit in size - 1 bytes.
const char* dtColumnDateText(const char* format, double seconds, char* out, size_t size, const char* fallback);
