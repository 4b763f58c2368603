// The direct number conversion of the field writers against the printf conversion it stands for.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fieldtext.h"

namespace {

std::string viaPrintf(const char* format, int width, int prec, double x, size_t size = 4096) {
    std::vector<char> b(size);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(b.data(), size, format, width, prec, x);
#pragma GCC diagnostic pop
    return b.data();
}

std::string direct(const char* format, int width, int prec, double x, uint64_t size = 4096) {
    std::vector<char> b(size);
    EXPECT_TRUE(fieldPrintNumberDirect(b.data(), size, format, width, prec, x)) << format;
    return b.data();
}

// Every flag set and conversion over values at rounding ties, powers of ten, the ends of the
// doubles and ordinary numbers of both signs, at the widths and precisions that matter.
TEST(FieldPrintNumberDirect, GivesThePrintfTextForEveryFlagAndConversion) {
    const std::vector<double> values = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1e-5, 9.9999999e-5, 1e-4,
                                        123456.789, -123456.789, 1e15, 1e16, 9007199254740993.0, 1e21, 1e22,
                                        1e300, -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, 2.2250738585072014e-308 * 3,
                                        0.1, 0.2, 0.3, 2.0 / 3, 1.0 / 3, 1e100, 999.5, 0.05, 0.15, 0.25, 0.35,
                                        1234567.0, 42.0, -7.0, 3.14159265358979};
    const std::vector<std::string> flags = {"", "-", "+", " ", "0", "-+", "+0", " 0", "- ", "-0", "+ 0-"};
    for (const char* conv : {"f", "e", "E", "g", "G"})
        for (const std::string& f : flags) {
            const std::string format = "%" + f + "*.*" + conv;
            for (double x : values)
                for (int width : {1, 8, 25})
                    for (int prec : {0, 1, 3, 6, 17, 40})
                        ASSERT_EQ(direct(format.c_str(), width, prec, x), viaPrintf(format.c_str(), width, prec, x))
                            << format << " width " << width << " precision " << prec << " of " << x;
        }
}

// A long text is cut at the buffer's end as printf's bounded form cuts it.
TEST(FieldPrintNumberDirect, CutsAtTheBufferLikeSnprintf) {
    EXPECT_EQ(direct("%*.*f", 12, 3, -1234.5678, 8), viaPrintf("%*.*f", 12, 3, -1234.5678, 8));
    EXPECT_EQ(direct("%-*.*f", 1, 1023, 1e300), viaPrintf("%-*.*f", 1, 1023, 1e300)); // 301 digits, 1023 after the point
}

// Formats and values it leaves to printf.
TEST(FieldPrintNumberDirect, LeavesOtherFormatsAndValuesToPrintf) {
    char b[64];
    for (const char* format : {"%#*.*f", "%*.*s", "%*d", "%*.*lf", "x%*.*f", "%*.*fx"})
        EXPECT_FALSE(fieldPrintNumberDirect(b, sizeof b, format, 5, 2, 1.5)) << format;
    EXPECT_FALSE(fieldPrintNumberDirect(b, sizeof b, "%*.*f", 5, 2, INFINITY));
    EXPECT_FALSE(fieldPrintNumberDirect(b, sizeof b, "%*.*f", 5, 2, NAN));
    EXPECT_FALSE(fieldPrintNumberDirect(b, sizeof b, "%*.*f", 5, -1, 1.5));
}

} // namespace
