// Byte texts of the external-data built-ins as string values.
// Not the character buffer (core/kcharbuf.h) it builds on.
#pragma once

#include <cstddef>
#include <cstdint>

struct ValueCell;

// Makes the cell an owned string of n bytes (bytes of value 0 kept) and a terminator: 0 or 30.
int32_t extSetStringBytes(ValueCell* cell, const char* bytes, size_t n);
