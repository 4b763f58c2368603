/*
 * Checks the block of ten 32-bit words from which a reader learns the byte order of a file.
 * written() fills one valid block; the first test changes a single word per case and compares the
 * verdict of checkByteOrderProbe, while the second reads magic and version through probeWord with
 * and without swapping and reverses doubles in place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "files/io/probe.h"

namespace {

struct Block {
    uint32_t w[10];
};

Block written() {
    Block b;
    byteOrderProbeFill(b.w, MAGIC_MATRIX_FILE, 1);
    return b;
}

TEST(ByteOrderProbe, RecognisesBothByteOrdersAndRejectsOtherBlocks) {
    // Words 5 and 6 are flags that count as set only with all bits on; a 1 in either makes the
    // whole block invalid.
    struct Case {
        const char* what;
        int at;          // word changed, -1 none
        uint32_t value;
        int32_t result, swapped, bitOrder;
    } cases[] = {
        {"written by this system", -1, 0, 1, 0, 0},
        {"other byte order", 5, 0xFFFFFFFFu, 1, 1, 0},
        {"other bit order", 6, 0xFFFFFFFFu, 1, 0, 1},
        {"bit-order word 1", 6, 1, 0, -1, -1},
        {"byte-order word 1", 5, 1, 0, -1, -1},
        {"first word 0", 0, 0, 0, -1, -1},
        {"second word set", 1, 0xFFFFFFFFu, 0, -1, -1},
        {"fifth word 0", 4, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        Block b = written();
        if (c.at >= 0) b.w[c.at] = c.value;
        int32_t swapped = -1, bitOrder = -1;
        EXPECT_EQ(checkByteOrderProbe(b.w, &swapped, &bitOrder), c.result) << c.what;
        // The two outputs are compared only for accepted blocks, since a rejected one promises
        // nothing about them.
        if (c.result) {
            EXPECT_EQ(swapped, c.swapped) << c.what;
            EXPECT_EQ(bitOrder, c.bitOrder) << c.what;
        }
    }
    Block zero{};
    int32_t s, o;
    EXPECT_EQ(checkByteOrderProbe(zero.w, &s, &o), 0);
}

TEST(ByteOrderProbe, MagicAndVersionReadInTheFilesOrder) {
    Block b = written();
    EXPECT_EQ(probeWord(b.w, PROBE_MAGIC_OFFSET, 0), MAGIC_MATRIX_FILE);
    EXPECT_EQ(probeWord(b.w, PROBE_VERSION_OFFSET, 0), 1u);
    b.w[7] = swap32(MAGIC_STRING_FILE);
    b.w[8] = swap32(2);
    EXPECT_EQ(probeWord(b.w, PROBE_MAGIC_OFFSET, 1), MAGIC_STRING_FILE);
    EXPECT_EQ(probeWord(b.w, PROBE_VERSION_OFFSET, 1), 2u);
    double x[2] = {1.5, -2.0};
    uint64_t raw;
    std::memcpy(&raw, &x[0], 8);
    swapElements64(x, 2);
    uint64_t back;
    std::memcpy(&back, &x[0], 8);
    // Compared as integer bits, because the reversed pattern means nothing as a double.
    EXPECT_EQ(back, swap64(raw));
    swapElements64(x, 2);
    EXPECT_EQ(x[0], 1.5);
    EXPECT_EQ(x[1], -2.0);
}

} // namespace
