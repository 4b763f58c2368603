// Stored size of a sparse value, as archives write it and the symbol listing shows it.
// Not the archive writer.
#pragma once

#include <cstdint>

struct ValueCell;

// Byte size of the stored form of a sparse value; 0 for an unset value.
uint64_t sparseBlockSize(const ValueCell* c);
