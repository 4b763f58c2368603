/*
 * Pins down the arithmetic behind dataset files: header offsets and words, doubles turned into 2-
 * and 4-byte stored values and back, column types taken from names, and the byte order of rows.
 * The tests share no state and open no file; they work on local buffers and compare with literal
 * results or a round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/datasets/datasetformat.h"

namespace {

TEST(DatasetFormat, DataOffsets) {
    struct Case {
        uint64_t cols;
        // The expected offsets all fit 128 + cols * width + cols rounded up to a multiple of 8: 3
        // columns of width 32 give 128 + 96 + 8 = 232, and 16 of width 8 give 128 + 128 + 16 =
        // 272.
        uint32_t width;
        uint32_t offset;
    } cases[] = {{3, 32, 232}, {3, 8, 160}, {8, 32, 392}, {8, 8, 200}, {1, 32, 168}, {16, 8, 272}};
    for (const Case& c : cases) {
        uint32_t off = 0;
        ASSERT_TRUE(datasetDataOffset(c.cols, c.width, &off));
        EXPECT_EQ(off, c.offset) << c.cols << " columns, width " << c.width;
    }
    uint32_t off = 0;
    EXPECT_FALSE(datasetDataOffset(uint64_t(1) << 31, 32, &off)); // past 32 bits
}

TEST(DatasetFormat, HeaderWords) {
    DatasetHeaderV96 h96;
    datasetHeaderV96Fill(&h96, 3, 4, false);
    EXPECT_EQ(h96.typeCode, DATASET_TYPE_FLOAT);
    EXPECT_EQ(h96.dataOffset, 232u);
    EXPECT_EQ(h96.cols, 3u);
    uint32_t magic;
    std::memcpy(&magic, h96.probe + 28, 4);
    EXPECT_EQ(magic, DATASET_V96_MAGIC);
    DatasetHeaderV92 h92;
    datasetHeaderV92Fill(&h92, 8, 8, true);
    EXPECT_EQ(h92.magic, DATASET_V92_MAGIC);
    EXPECT_EQ(h92.dataOffset, 200u);
    EXPECT_EQ(h92.complexFlag, 1u);
}

TEST(DatasetFormat, Int16Conversion) {
    struct Case {
        double x;
        // Results wrap modulo 65536, so 40000 becomes 40000 - 65536 = -25536. Halves round upward,
        // which sends 2.5 to 3 but -2.5 to -2. The huge 1e300 gives 0, while a NaN is stored as
        // the missing value.
        int16_t stored;
    } cases[] = {{40000, -25536}, {2.5, 3}, {-2.5, -2}, {32767, 32767}, {1e300, 0},
                 {missingValue(), DATASET_INT16_MISSING}, {std::nan(""), DATASET_INT16_MISSING}};
    for (const Case& c : cases) EXPECT_EQ(datasetDoubleToInt16(c.x), c.stored) << c.x;
}

TEST(DatasetFormat, FloatMissingAndNaN) {
    EXPECT_EQ(datasetDoubleToFloatBits(missingValue()), DATASET_FLOAT_MISSING);
    EXPECT_EQ(datasetDoubleToFloatBits(std::nan("")), DATASET_FLOAT_MISSING);
    const uint32_t bits = DATASET_FLOAT_MISSING;
    const double back = datasetStoredToDouble(&bits, 4);
    // The missing value must come back with a zero low word; for the ordinary NaN below, being
    // NaN-coded is enough.
    EXPECT_TRUE(isNanCoded(back) && dblLowWord(back) == 0);
    float quiet = std::nanf("");
    EXPECT_TRUE(isNanCoded(datasetStoredToDouble(&quiet, 4)));
    EXPECT_EQ(datasetDoubleToFloatBits(1e300), 0x7F800000u); // overflow to infinity
}

TEST(DatasetFormat, InPlaceConversionKeepsEveryElement) {
    for (int32_t s : {2, 4}) {
        constexpr uint64_t n = 7;
        double buf[n];
        // The stored values sit at the end of the buffer, at byte 42 for size 2 and 28 for size 4,
        // so widening from the front never overwrites an element still to be read.
        const uint64_t offset = n * 8 - n * uint64_t(s);
        double src[n];
        // The values run from -5 to 13 in whole numbers, which both stored sizes hold exactly, so
        // the comparison can be exact.
        for (uint64_t i = 0; i < n; ++i) src[i] = double(i) * 3 - 5;
        datasetDoublesToStored(src, n, s, reinterpret_cast<uint8_t*>(buf) + offset);
        datasetStoredToDoublesInPlace(buf, n, s, offset);
        for (uint64_t i = 0; i < n; ++i) EXPECT_EQ(buf[i], src[i]) << "size " << s << " element " << i;
    }
}

TEST(DatasetFormat, NameTypes) {
    EXPECT_EQ(datasetNameIsNumeric("obs"), 0);
    EXPECT_EQ(datasetNameIsNumeric("Obs"), 1);
    EXPECT_EQ(datasetNameIsNumeric("X1"), 1);
    EXPECT_EQ(datasetNameIsNumeric("12ab"), 0);
    char income[8] = {'I', 'n', 'c', 'o', 'm', 'e', 0, 0};
    char upper[8] = {'I', 'N', 'C', 'O', 'M', 'E', 0, 0};
    // Where char is signed this byte is negative; it must not count as a lower-case letter, which
    // would make the column character.
    char high[8] = {'A', char(0x90), 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(datasetV89ColumnType(income), 0);
    EXPECT_EQ(datasetV89ColumnType(upper), 1);
    EXPECT_EQ(datasetV89ColumnType(high), 1);
}

// A row of a numeric and a character column as a big-endian writer stores it.
TEST(DatasetFormat, SwapKeepsCharacterText) {
    uint8_t row[16];
    const double v = 12.5;
    uint64_t u;
    std::memcpy(&u, &v, 8);
    u = __builtin_bswap64(u);
    std::memcpy(row, &u, 8);
    std::memcpy(row + 8, "ABCDEFGH", 8);
    // 1 marks the numeric column and 0 the character column, whose text must keep its byte order.
    const uint8_t types[2] = {1, 0};
    ASSERT_EQ(datasetSwapAfterRead(row, 1, 2, 8, types, false), 0);
    double back;
    std::memcpy(&back, row, 8);
    EXPECT_EQ(back, 12.5);
    EXPECT_EQ(std::memcmp(row + 8, "ABCDEFGH", 8), 0);
    // A big-endian missing value in a character column becomes the native one.
    uint64_t miss;
    const double m = missingValue();
    std::memcpy(&miss, &m, 8);
    miss = __builtin_bswap64(miss);
    std::memcpy(row + 8, &miss, 8);
    ASSERT_EQ(datasetSwapAfterRead(row, 1, 2, 8, types, false), 0);
    std::memcpy(&back, row + 8, 8);
    EXPECT_TRUE(isNanCoded(back));
    // Writing reverses it again; complex rows without types are refused.
    ASSERT_EQ(datasetSwapForWrite(row, 1, 2, 8, types, false), 0);
    EXPECT_EQ(std::memcmp(row + 8, &miss, 8), 0);
    EXPECT_EQ(datasetSwapAfterRead(row, 1, 1, 8, nullptr, true), ERR_NO_TYPE_VECTOR_GFBLOCK);
}

} // namespace
