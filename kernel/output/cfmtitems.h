// Row-by-row formatting of value inputs with the printf-style engine, shared by sprintf and
// __formatstr. Not the engine itself (cfmt.h).
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;

// Failures that name an input's kind; the callers turn them into error 71 with a message.
constexpr int32_t CFMT_ITEMS_NDARRAY = -100017;
constexpr int32_t CFMT_ITEMS_SPARSE = -100038;
constexpr int32_t CFMT_ITEMS_STRUCT = -100019;

// 0, or a negated error number (or one of the kind codes). On success the cells from
// result + 1 to top are released and the result cell holds the string or R x 1 string array.
int32_t cfmtFormatItems(Workspace* ws, const char* format, ValueCell* inputs, int32_t count, ValueCell* result,
                        ValueCell* stack, int32_t top);
// Size of the row's text with terminator in a new block (*text), or a negated error.
int64_t cfmtFormatRow(Workspace* ws, char** text, const char* format, ValueCell* inputs, int32_t count, int64_t row);
