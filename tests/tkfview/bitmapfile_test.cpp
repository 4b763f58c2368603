// Bitmap files without Qt: the colour table sizes of the header forms, the bit counts, the pixel
// offsets of the two forms the viewer writes, and a file that cannot be written.
#include <gtest/gtest.h>

#include <unistd.h>

#include "bitmapfile.h"

namespace {

// Builds the few header fields the size calculation needs. The fields are little-endian and just
// their low bytes are set, so size, bits and used must stay below 256.
std::vector<uint8_t> header(uint32_t size, uint16_t bits, uint32_t used) {
    std::vector<uint8_t> h(40, 0);
    h[0] = uint8_t(size);
    // The short core header has its bit count at offset 10 and no field for used colours; the
    // longer form has them at 14 and 32.
    if (size == DIB_CORE_HEADER_SIZE) {
        h[10] = uint8_t(bits);
    } else {
        h[14] = uint8_t(bits);
        h[32] = uint8_t(used);
    }
    return h;
}

// The 40-byte form takes 4 bytes a colour: 4 bits give 16 * 4 = 64, and 5 used colours give 20.
// The 12-byte form takes 3, so 8 bits give 256 * 3 = 768. At 24 bits there is no table.
TEST(BitmapFile, ColourTableSizes) {
    struct {
        uint32_t size;
        uint16_t bits;
        uint32_t used;
        size_t table;
    } cases[] = {{40, 1, 0, 8}, {40, 4, 0, 64}, {40, 8, 0, 1024}, {40, 24, 0, 0}, {40, 8, 5, 20}, {12, 8, 0, 768}, {12, 24, 0, 0}};
    for (const auto& c : cases) {
        std::vector<uint8_t> h = header(c.size, c.bits, c.used);
        EXPECT_EQ(DibColorTableSize(h.data(), h.size()), c.table) << c.size << "/" << c.bits << "/" << c.used;
    }
    EXPECT_EQ(DibColorTableSize(header(40, 8, 0).data(), 20), 0u) << "a header cut short";
}

TEST(BitmapFile, BitCountsAndOffsets) {
    // A depth is rounded up to the next of 1, 4, 8 and 24 bits, and depths above 24 stay at 24.
    const std::pair<int, int> counts[] = {{1, 1}, {2, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 24}, {16, 24}, {32, 24}};
    for (auto [planeBits, bits] : counts) EXPECT_EQ(DibBitCount(planeBits), bits) << planeBits;
    EXPECT_EQ(DibPixelOffset(DibAllocate(7, 3, 24, {})) + DIB_FILE_HEADER_SIZE, 54u);
    EXPECT_EQ(DibPixelOffset(DibAllocate(7, 3, 8, {})) + DIB_FILE_HEADER_SIZE, 1078u);
    // A row of 7 pixels takes 21 bytes and is padded to 24, a multiple of four.
    EXPECT_EQ(DibAllocate(7, 3, 24, {}).bytes.size(), 40u + 3 * 24);
}

TEST(BitmapFile, UnwritablePathLeavesNothing) {
    EXPECT_FALSE(WriteDibFile("/nonexistent/folder/a.bmp", DibAllocate(2, 2, 24, {})));
    // An empty buffer must be refused before the file is created.
    EXPECT_FALSE(WriteDibFile("unused.bmp", DibBuffer{}));
    EXPECT_NE(access("unused.bmp", F_OK), 0);
}

} // namespace
