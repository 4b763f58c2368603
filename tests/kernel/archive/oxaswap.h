// Test-only converter: the byte-swapped twin of a native archive, made by reversing exactly the
// fields the format stores reversed. The source of big-endian fixtures on a little-endian machine.
#pragma once

#include <vector>

using Bytes = std::vector<unsigned char>;

Bytes oxaToSwapped(const Bytes& native);
