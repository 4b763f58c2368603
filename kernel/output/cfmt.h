// The interpreter's own printf-style engine: one format over a list of values, for one row.
// Not the built-ins that call it row by row (sprintf, __formatstr) nor the runtime's printf.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

// Writes one character at index when index < limit; the engine counts every character anyway.
using CfmtSink = void (*)(char c, char* buffer, uint64_t index, uint64_t limit);

constexpr int32_t CFMT_NUMBER_AREA = 64;     // characters of one converted number with its padding
// Largest width or precision a format may ask for; beyond it the format is refused (177).
constexpr uint64_t CFMT_MAX_FIELD = 1u << 20;
// A g text that still does not fit the number area is written with this many digits.
constexpr int32_t CFMT_FALLBACK_DIGITS = 17;

void cfmtOutBuffer(char c, char* buffer, uint64_t index, uint64_t limit);

// Length of the complete text (without terminator), whatever the limit, or a negated error:
// 159 no item left, 71 wrong kind, 730 items left over, 30 memory, 177 field too wide.
int64_t cfmtFormat(Workspace* ws, CfmtSink sink, char* buffer, uint64_t limit, const char* format,
                   ValueCell* items, int32_t itemCount, int64_t row);
int64_t cfmtMeasure(Workspace* ws, const char* format, ValueCell* items, int32_t itemCount, int64_t row);
int64_t cfmtToBuffer(Workspace* ws, char* buffer, uint64_t size, const char* format, ValueCell* items,
                     int32_t itemCount, int64_t row);
