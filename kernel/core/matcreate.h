// The shared body of zeros, ones, matalloc and matinit: a rows x cols real matrix filled with one value.
// Not the built-ins' handlers; they check the argument count and reference marks before calling.
#pragma once

#include <cstdint>

struct Workspace;
struct ValueCell;
struct FreedBlockSet;

constexpr uint64_t MAT_CREATE_MAX_ELEMENTS = uint64_t(1) << 53; // more: "Result too large."

// Rows cell at the result row t, columns cell at t + 1; fill holds the value's 64 bits.
// Returns t, or the error exit's result with both operand cells released.
int32_t matCreateFilled(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, ValueCell* rowsCell,
                        ValueCell* colsCell, int32_t t, uint64_t fill);
