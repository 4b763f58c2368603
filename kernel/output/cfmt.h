// The interpreter's own printf-style engine: one format over a list of values, for one row.
// Not the built-ins that call it row by row (sprintf, __formatstr) nor the runtime's printf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// One step of a read format: literal text, a '*' width or precision taken from an item, a
// conversion of an item, or the error at which every row stops.
struct CfmtPiece {
    enum Kind : uint8_t { TEXT, STAR_WIDTH, STAR_PRECISION, CONVERSION, FAILURE };
    Kind kind = TEXT;
    char conversion = 0;
    char length = 0;          // 'h', 'H' (hh) or 0
    bool left = false, plus = false, space = false, alt = false, zero = false;
    bool hasPrecision = false;
    bool starWidth = false, starPrecision = false; // taken from the STAR pieces before this one
    int32_t item = 0;         // the item a STAR or CONVERSION piece reads
    int32_t error = 0;        // FAILURE
    uint64_t width = 0, precision = 0;
    uint64_t at = 0, count = 0; // TEXT: characters of the format
};

// A format read once for a count of items, then run row by row.
struct CfmtProgram {
    std::string format;
    std::vector<CfmtPiece> pieces;
    int32_t itemsUsed = 0;
    int32_t itemCount = 0;
};

// 0, or 30 when out of memory. The errors of the format itself come out of every run.
int32_t cfmtCompile(const char* format, int32_t itemCount, CfmtProgram* program);
// cfmtFormat of a compiled format, written into buffer (limit bytes with the terminator).
int64_t cfmtRun(Workspace* ws, char* buffer, uint64_t limit, const CfmtProgram& program, ValueCell* items, int64_t row);

// Length of the complete text (without terminator), whatever the limit, or a negated error:
// 159 no item left, 71 wrong kind, 730 items left over, 30 memory, 177 field too wide.
int64_t cfmtFormat(Workspace* ws, CfmtSink sink, char* buffer, uint64_t limit, const char* format,
                   ValueCell* items, int32_t itemCount, int64_t row);
int64_t cfmtMeasure(Workspace* ws, const char* format, ValueCell* items, int32_t itemCount, int64_t row);
int64_t cfmtToBuffer(Workspace* ws, char* buffer, uint64_t size, const char* format, ValueCell* items,
                     int32_t itemCount, int64_t row);
