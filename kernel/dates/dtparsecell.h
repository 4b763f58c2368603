// Per-element date parsing of the built-ins: missing values, warnings (at most five per call),
// strings into POSIX times. Not the pattern parser itself (dtformat.h).
#pragma once

#include <cstdint>

#include "dates/dtcalendar.h"

struct Workspace;
struct ValueCell;

// Converter of a parsed record with an hour offset: dtToPosix or dtToDT.
using DtConverter = double (*)(datetime_parts* p, double hours);

constexpr int32_t DT_WARNINGS_MAX = 5; // warnings printed per built-in call

// Parses input by pattern into results[index]; the consumed format length, or the negated
// error number (-117 for an empty pattern).
int64_t dtParseCellWith(Workspace* ws, const char* input, const char* pattern, double* results, uint64_t index,
                        double offset, DtConverter convert, int32_t* warnings, int32_t opcode);
int64_t dtParseCell(Workspace* ws, const char* input, const char* pattern, double* results, uint64_t index,
                    int32_t* warnings, int32_t opcode);
// A string or string array in place as a matrix of POSIX times of its shape, parsed with the
// date-and-time format: 0, -1 (no string), 735 (an element does not parse) or 30. dateColumns asks
// for date columns, which need column records; until they exist the result is a plain matrix.
int32_t dtStringsToPosix(Workspace* ws, ValueCell* value, int32_t dateColumns);
