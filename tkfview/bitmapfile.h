// Packed device-independent bitmaps (info header, colour table, bottom-up pixel rows) and the
// bitmap file written around one. Not the capture: dibimage.h builds a DIB from the view's pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t DIB_INFO_HEADER_SIZE = 40; // the header the viewer writes
constexpr size_t DIB_CORE_HEADER_SIZE = 12; // the older core header, with 3-byte table entries
constexpr size_t DIB_FILE_HEADER_SIZE = 14; // "BM", file size, two reserved words, pixel offset

// A packed DIB: header, colour table and rows in one block.
struct DibBuffer {
    std::vector<uint8_t> bytes;
};

// The DIB bit count for a device's planes times bits per pixel: 1, 4, 8 or 24.
int DibBitCount(int planeBits);
// Bytes of one pixel row, padded to 32 bits.
size_t DibRowBytes(int bitCount, int32_t width);
// Bytes of the colour table that follows the header at the start of dib (0 when it is too short).
size_t DibColorTableSize(const uint8_t* dib, size_t size);
// A DIB of the given size and bit count with an info header, the table (entries of 4 bytes,
// blue green red 0) and zeroed rows; the caller fills the rows.
DibBuffer DibAllocate(int32_t width, int32_t height, int bitCount, const std::vector<uint32_t>& table);
// Offset of the pixel rows inside dib.
size_t DibPixelOffset(const DibBuffer& dib);
// Writes the file header and the DIB to path, whole or not at all; false when it cannot be written.
bool WriteDibFile(const std::string& path, const DibBuffer& dib);
