// Small workspace built-ins: msym (missing-value print text), printdos (raw text out) and coreleft.
// Not the console or output-setting built-ins.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

constexpr int32_t MSYM_TEXT_MAX = 8;        // characters kept of the missing-value print text
constexpr int32_t PRINTDOS_PIECE_MAX = 1023; // characters handed to the output hook at once

int32_t intr_msym(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t intr_printdos(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top);
int32_t intr_coreleft(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top);
