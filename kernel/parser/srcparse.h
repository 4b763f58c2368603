// The second parser: scan and parse of a source text, the token supplier and the thread-loop
// slice analysis that the thread-loop translation reads. Not the grammar (srcgrammar.y).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "parser/scanresult.h"

struct Workspace;

constexpr int32_t SRC_PARSE_INITIAL_STACK = 200;   // parser stack entries on the parser's frame
constexpr int32_t SRC_PARSE_MAX_STACK = 10000;     // more gives error 8 and result 2
constexpr size_t SRC_SLICE_TEXT_MAX = 81903;       // longest joined slice text; longer gives error 6

// Results of srcParse.
constexpr int32_t SRC_PARSE_ACCEPTED = 0;
constexpr int32_t SRC_PARSE_ABANDONED = 1;
constexpr int32_t SRC_PARSE_EXHAUSTED = 2;

// What the compiler tells the parser when it calls it while compiling.
struct SrcCompilerContext {
    int32_t loopNestCount;   // for and threadfor blocks open in the compiler
};

// An indexed variable (or structure member) assigned or read in a threadfor body.
struct SliceRecord {
    std::string text;        // the range's token texts, each followed by one blank
    int32_t first = 0;       // first and last token index
    int32_t last = 0;
    uint32_t startLine = 0, startColumn = 0;
    uint32_t endLine = 0, endColumn = 0;
    int32_t usesLoopVar = 0; // 1 when the first bracket uses the loop variable
};

// Scans text and, when the scan found no error, parses it; marks errors 8, 711 and 712 in the
// token records. Null only when memory ran out in the scan. The caller frees the result with
// srcScanResultFree. Holds parserMutex for the whole call.
ScanResult* srcScanParse(const SrcCompilerContext* ctx, Workspace* ws, const char* sourceName,
                         const char* text, size_t len);
// As srcScanParse without a context, writing nothing to the output: for hosts that read the errors
// from the token records.
ScanResult* srcScanParseQuiet(Workspace* ws, const char* sourceName, const char* text, size_t len);
// Parses the records of result from *pos on: SRC_PARSE_ACCEPTED, _ABANDONED or _EXHAUSTED.
// The caller holds parserMutex and has reset the analysis state (srcScanParse does both).
int32_t srcParse(ScanResult* result, size_t* pos);
// The next parser token from *pos on (its record's index in *value), 0 at the end.
int32_t srcNextToken(int32_t* value, ScanResult* result, size_t* pos);
// Appends the slice of tokens first..last of the scan being parsed: 0, ERR_NOMEM, or
// ERR_STATEMENT_TOO_LONG when its text would be too long (the first token then carries error 6).
int32_t srcRecordSlice(std::vector<SliceRecord>& list, int32_t first, int32_t last);
// Signature of a slice's first-bracket dimensions that use the loop variable: the low word from
// a leading dimension, the high word from the last of several.
uint64_t srcSliceSignature(const ScanResult& result, const SliceRecord& slice);
