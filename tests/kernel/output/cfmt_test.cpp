// The printf-style engine: one line per case of format, items and expected text or error.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "output/cfmt.h"
#include "outtest_env.h"

namespace {

using Items = std::vector<ValueCell>;

// Formats items with the printf-style engine and compares the text and the returned length, or the
// negative error code. Plain scalar cases sit in a table run by one parameterized test, and the
// cases needing matrices, strings, a row number or a buffer of a given size have tests of their
// own. Most go through run(), which measures first and then writes into a buffer of exactly that
// size, so the two passes of the engine are checked against each other. Items that own memory are
// handed to the fixture's cells at the end of a test, and the fixture releases them.
struct CfmtCase {
    const char* name;
    const char* format;
    std::vector<double> scalars; // one scalar item each
    const char* expected;        // null when an error is expected
    int64_t error;
};

const double INF = std::numeric_limits<double>::infinity();
const double DEN = std::numeric_limits<double>::denorm_min();

struct Cfmt : OutputFixture {
    std::string run(const char* fmt, Items& items, int64_t row, int64_t* result) {
        int64_t n = cfmtMeasure(ws, fmt, items.data(), int32_t(items.size()), row);
        // One byte more than the measured length leaves room for the terminator. A negative n is
        // an error code, so a fixed 256 bytes are used then. The X filling makes a missing
        // terminator or an unwritten character show in the text.
        std::vector<char> buf(size_t(n < 0 ? 256 : n + 1), 'X');
        int64_t m = cfmtToBuffer(ws, buf.data(), buf.size(), fmt, items.data(), int32_t(items.size()), row);
        // This holds for errors too: both passes must return the same code.
        EXPECT_EQ(n, m) << fmt << ": measuring and writing give the same length";
        *result = m;
        // The text ends at the first zero byte, so output that contains one must be checked
        // without run().
        return std::string(buf.data());
    }
    ~Cfmt() override {
        // This runs before the base fixture is destroyed, while the workspace is still there.
        for (ValueCell& c : cells) valRelease(ws, &c);
    }
    // Holds plain copies of a test's items, so a block must be listed here once and not be freed
    // by the test as well.
    std::vector<ValueCell> cells;
};

// Narrowing wraps: 200 as a signed byte is 200 - 256 = -56, and 70000 as a short is 70000 - 65536
// = 4464. Exact halves go to the even digit, so 0.5 gives 0 and 1.5 gives 2, while 1.005 is stored
// a little below its name and gives 1.00. A star takes an item of its own before the value, so {5,
// 42} is width 5 and value 42, and a negative width aligns left. The errors are -159 for too few
// items, -730 for items left over and -177 for a refused width or precision.
const CfmtCase cases[] = {
    {"DecimalTruncates", "%d", {3.99}, "3", 0},
    {"DecimalTruncatesNegative", "%d", {-3.99}, "-3", 0},
    {"UnsignedKeepsMinus", "%u", {-5}, "-5", 0},
    {"HexOfNegative", "%x", {-255}, "-ff", 0},
    {"CharLengthNarrows", "%hhd", {200}, "-56", 0},
    {"ShortLengthNarrows", "%hd", {70000}, "4464", 0},
    {"ZeroPrecisionZeroIsEmpty", "%.0d", {0}, "", 0},
    {"AltHexOfZero", "%#x", {0}, "0", 0},
    {"AltOctal", "%#o", {8}, "010", 0},
    {"AltHex", "%#x", {255}, "0xff", 0},
    {"AltHexZeroWidth", "%#06x", {255}, "0x00ff", 0},
    {"Binary", "%b", {5}, "101", 0},
    {"ZeroPadNegative", "%05d", {-42}, "-0042", 0},
    {"PlusOfZero", "%+d", {0}, "+0", 0},
    {"BlankFlag", "% d", {7}, " 7", 0},
    {"HalfToEvenZero", "%.0f", {0.5}, "0", 0},
    {"HalfToEvenTwo", "%.0f", {1.5}, "2", 0},
    {"HalfToEvenTwoAgain", "%.0f", {2.5}, "2", 0},
    {"BinaryValueBelow", "%.2f", {1.005}, "1.00", 0},
    {"Exponent", "%e", {12345.678}, "1.234568e+04", 0},
    {"ExponentNoDigits", "%.0e", {1}, "1e+00", 0},
    {"UpperGeneral", "%G", {1e-10}, "1E-10", 0},
    {"GeneralFixed", "%g", {100000}, "100000", 0},
    {"GeneralExponent", "%g", {1000000}, "1e+06", 0},
    {"AltIgnoredForG", "%#g", {1}, "1", 0},
    {"FixedTooLongFallsToG", "%f", {1e100}, "1e+100", 0},
    {"NegativeZeroFixed", "%f", {-0.0}, "0.000000", 0},
    {"NegativeZeroPlus", "%+f", {-0.0}, "+0.000000", 0},
    {"SmallNegativeRounded", "%.2f", {-0.001}, "-0.00", 0},
    {"InfinityWidth", "%8.3f", {INF}, "    +INF", 0},
    {"MissingLeft", "%-6d", {std::bit_cast<double>(0x7fffffff00000000ull)}, ".     ", 0},
    {"ZeroFlagSpecialUnpadded", "%06.1f", {-INF}, "-INF", 0},
    {"Subnormal", "%e", {DEN}, "4.940656e-324", 0}, // digits, which read back (print writes +DEN)
    {"SubnormalAllDigits", "%.17g", {1e-310}, "9.9999999999999694e-311", 0},
    {"SubnormalNegativeWidth", "%10.3g", {-1e-310}, "   -1e-310", 0},
    {"SubnormalInteger", "%d", {DEN}, "0", 0},
    {"PlainNan", "%f", {std::bit_cast<double>(0xfff0000000000001ull)}, "-NAN", 0},
    {"StarWidth", "%*d", {5, 42}, "   42", 0},
    {"NegativeStarWidth", "%*d", {-5, 42}, "42   ", 0},
    {"StarPrecision", "%.*f", {2, 3.14159}, "3.14", 0},
    {"NegativeStarPrecisionIsZero", "%.*f", {-3, 2.5}, "2", 0},
    {"Percent", "%%", {}, "%", 0},
    {"UnknownConversion", "%q", {}, "q", 0},
    {"PercentNoPadding", "%5%", {}, "%", 0},
    {"LongDoubleMarkerWritten", "%Lf", {}, "Lf", 0},
    {"TooFewItems", "%d %d", {1}, nullptr, -159},
    {"ItemsLeftOver", "%d", {1, 2}, nullptr, -730},
    {"StarWithoutItem", "%*d", {}, nullptr, -159},
    {"HugeWidthRefused", "%4294967297d", {1}, nullptr, -177},
    {"HugeStarWidthRefused", "%*d", {1e12, 1}, nullptr, -177},
    {"NanStarWidthRefused", "%*d", {std::bit_cast<double>(0x7fffffff00000000ull), 1}, nullptr, -177},
    {"HugePrecisionRefused", "%.99999999999f", {1}, nullptr, -177},
    {"WideFieldWithinCap", "%20d", {7}, "                   7", 0},
    {"OutOfRangeWritesItsDigits", "%d", {1e30}, "1000000000000000019884624838656", 0}, // Python's "%d" % int(1e30)
    {"OutOfRangeNegativeWritesItsDigits", "%d", {-1e30}, "-1000000000000000019884624838656", 0},
    {"OutOfRangeHexSaturates", "%x", {1e30}, "7fffffffffffffff", 0},
    {"ZeroPadCappedToArea", "%070d", {1}, "0000000000000000000000000000000000000000000000000000000000000001", 0},
    {"LargePrecisionG", "%.70e", {1.0 / 3}, "0.333333333333333314829616256247390992939472198486328125", 0},
    {"GTextBeyondTheAreaFallsBack", "%.90g", {1e-300}, "1e-300", 0},
    {"GTextWithinTheArea", "%.90g", {0.1}, "0.1000000000000000055511151231257827021181583404541015625", 0},
    {"TrailingPercent", "ab%", {}, "ab", 0},
    {"CharOfNumber", "%c", {72}, "H", 0},
};

// Adds the table parameter to the fixture, so the tests below can use the same run() without one.
class CfmtTable : public Cfmt, public ::testing::WithParamInterface<CfmtCase> {};

TEST_P(CfmtTable, FormatsAsPrintfWould) {
    const CfmtCase& c = GetParam();
    Items items;
    // Scalar cells keep their number in the cell itself, so nothing is put in cells for release.
    for (double x : c.scalars) items.push_back(scalarCell(x));
    int64_t r = 0;
    std::string text = run(c.format, items, 0, &r);
    if (c.expected) {
        // The returned length is checked apart from the text, because the text alone would hide
        // characters counted after a zero byte.
        EXPECT_EQ(r, int64_t(std::strlen(c.expected)));
        EXPECT_EQ(text, c.expected);
    } else {
        // On an error the buffer's contents are not looked at.
        EXPECT_EQ(r, c.error);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, CfmtTable, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<CfmtCase>& i) { return std::string(i.param.name); });

TEST_F(Cfmt, RowOfAMatrixItemWritesEveryColumn) {
    Items items{matCell(1, 3, {1, 2, 3})};
    int64_t r;
    // One conversion takes the whole row of its item, with nothing between the columns.
    EXPECT_EQ(run("%d", items, 0, &r), "123");
    cells = items;
}

TEST_F(Cfmt, RowBeyondAnItemsRowsUsesRowZero) {
    Items items{matCell(2, 1, {10, 20})};
    int64_t r;
    EXPECT_EQ(run("%d", items, 1, &r), "20");
    // Row 5 is past the two rows of the item, so row 0 is written and no error is raised.
    EXPECT_EQ(run("%d", items, 5, &r), "10");
    cells = items;
}

TEST_F(Cfmt, CharWidthAppliesOncePerItem) {
    Items items{matCell(1, 2, {72, 105})};
    int64_t r;
    // Only the first character is padded: four blanks and H fill the width of 5, and i follows
    // bare. Aligned left, H is filled up to 3 characters before the i.
    EXPECT_EQ(run("%5c", items, 0, &r), "    Hi");
    EXPECT_EQ(run("%-3c|", items, 0, &r), "H  i|");
    cells = items;
}

TEST_F(Cfmt, StringsPadAndCut) {
    Items items{stringCell("abc")};
    int64_t r;
    EXPECT_EQ(run("%5s", items, 0, &r), "  abc");
    EXPECT_EQ(run("%.2s", items, 0, &r), "ab");
    EXPECT_EQ(run("%-5s|", items, 0, &r), "abc  |");
    cells = items;
}

TEST_F(Cfmt, StringPrecisionCutsEveryColumnToTheFullPrecision) {
    Items items{stringArrayCell(1, 3, {"abcdef", "xyz", "pqrstu"})};
    int64_t r;
    EXPECT_EQ(run("%.3s|", items, 0, &r), "abcxyzpqr|");
    // Width and precision apply to each column here, unlike the width of %c: two characters are
    // kept and two blanks put before them, three times over.
    EXPECT_EQ(run("%4.2s", items, 0, &r), "  ab  xy  pq");
    cells = items;
}

TEST_F(Cfmt, StringOfANumberIsATypeMismatch) {
    Items items{scalarCell(1)};
    int64_t r;
    run("%s", items, 0, &r);
    EXPECT_EQ(r, -71);
    cells = items;
}

TEST_F(Cfmt, NumberOfAStringIsATypeMismatch) {
    Items items{stringCell("x")};
    int64_t r;
    run("%d", items, 0, &r);
    EXPECT_EQ(r, -71);
    cells = items;
}

TEST_F(Cfmt, CharOfAMissingValueIsCodeZero) {
    Items items{scalarCell(std::bit_cast<double>(0x7fffffff00000000ull)), scalarCell(1)};
    char buf[8] = {'X', 'X', 'X', 'X'};
    // The length of 2 counts the zero byte as a written character. The buffer is read directly
    // because a string built from it would end at once.
    EXPECT_EQ(cfmtToBuffer(ws, buf, sizeof buf, "%c%d", items.data(), 2, 0), 2);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '1');
    cells = items;
}

TEST_F(Cfmt, MissingValueTextFollowsTheWorkspace) {
    // The text comes from the workspace and is padded like a number, so "NA" in a width of 4 gets
    // two blanks.
    std::strcpy(ws->missingPrint, "NA");
    Items items{scalarCell(std::bit_cast<double>(0x7fffffff00000000ull))};
    int64_t r;
    EXPECT_EQ(run("%4f", items, 0, &r), "  NA");
    cells = items;
}

TEST_F(Cfmt, ShortBufferIsCutButTheLengthIsFull) {
    Items items{scalarCell(123456)};
    char buf[4];
    // Four bytes hold three digits and the terminator, yet the return value is the full 6, which
    // lets a caller see that the text was cut.
    EXPECT_EQ(cfmtToBuffer(ws, buf, sizeof buf, "%d", items.data(), 1, 0), 6);
    EXPECT_STREQ(buf, "123");
    cells = items;
}

TEST_F(Cfmt, WideFieldsAreCountedNotWritten) {
    Items items{scalarCell(1), scalarCell(2)};
    // Two fields of 1000000 characters add up to 2000000 without a buffer to hold them.
    EXPECT_EQ(cfmtMeasure(ws, "%1000000d%1000000d", items.data(), 2, 0), 2000000);
    cells = items;
}

TEST_F(Cfmt, NumbersIgnoreACommaDecimalLocale) {
    // The locale belongs to the whole process, so it is put back before the result is checked, and
    // a failed check can't leave it set for later tests.
    bool set = setCommaLocale(LC_NUMERIC);
    if (!set) GTEST_SKIP() << "no comma-decimal locale installed";
    Items items{scalarCell(2.5), scalarCell(2.5), scalarCell(2.5)};
    int64_t r;
    std::string t = run("%.2f %g %e", items, 0, &r);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(t, "2.50 2.5 2.500000e+00");
    cells = items;
}

} // namespace
