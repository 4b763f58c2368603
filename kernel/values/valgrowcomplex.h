// Growing a real matrix cell to the complex form.
// Not the complex arithmetic.
#pragma once

#include <cstdint>

struct ValueCell;

// Doubles the data (real parts, then zeros), doubles the size and sets the complex mark; a block owned by
// someone else is copied and the cell loses its ownership marks. 0, or -1 out of memory (cell unchanged).
int32_t valGrowToComplex(ValueCell* c);
