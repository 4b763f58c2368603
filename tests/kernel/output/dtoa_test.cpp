// Digits, decimal-point positions and the e/f/g layout of the digit converter.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "output/dtoa.h"

namespace {

struct DigitCase {
    double x;
    int32_t mode, ndigits;
    const char* digits;
    int32_t decpt;
};

TEST(Dtoa, DigitsAndPointPosition) {
    const DigitCase cases[] = {
        {0.0, 2, 5, "0", 1},          {1.0, 2, 5, "1", 1},          {12345.678, 2, 7, "1234568", 5},
        {0.05, 3, 2, "5", -1},        {0.5, 3, 0, "0", 1},          {1.5, 3, 0, "2", 1},
        {2.5, 3, 0, "2", 1},          {1.005, 3, 2, "1", 1},        {123.0, 3, 2, "123", 3},
        {1e-10, 2, 6, "1", -9},       {0.1, 2, 20, "10000000000000000555", 0}, {0.0001, 3, 2, "0", 1},
    };
    for (const DigitCase& c : cases) {
        int32_t decpt = 0, sign = 0;
        char* end = nullptr;
        char* d = dtoa(c.x, c.mode, c.ndigits, &decpt, &sign, &end);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d, c.digits) << c.x << " mode " << c.mode << " ndigits " << c.ndigits;
        EXPECT_EQ(decpt, c.decpt) << c.x;
        EXPECT_EQ(end - d, ptrdiff_t(std::strlen(c.digits)));
        freedtoa(d);
    }
}

TEST(Dtoa, SpecialsAndSign) {
    int32_t decpt, sign;
    char* d = dtoa(-1.0 / 0.0, 2, 3, &decpt, &sign, nullptr);
    EXPECT_STREQ(d, "Infinity");
    EXPECT_EQ(decpt, 9999);
    EXPECT_EQ(sign, 1);
    freedtoa(d);
    d = dtoa(-0.0, 2, 3, &decpt, &sign, nullptr);
    EXPECT_STREQ(d, "0");
    EXPECT_EQ(sign, 1);
    freedtoa(d);
}

TEST(DblToText, LaysOutPrintfForms) {
    struct {
        double x;
        char conv;
        int32_t p;
        const char* text;
    } cases[] = {
        {12345.678, 'e', 6, "1.234568e+04"}, {1, 'e', 0, "1e+00"},       {1e-10, 'G', 6, "1E-10"},
        {100000, 'g', 6, "100000"},          {1000000, 'g', 6, "1e+06"}, {0.001234, 'g', 6, "0.001234"},
        {0.0001, 'g', 6, "0.0001"},          {0.00001, 'g', 6, "1e-05"}, {0.05, 'f', 2, "0.05"},
        {-2.5, 'f', 1, "2.5"},               {1e308, 'e', 2, "1.00e+308"}, {123.456, 'g', 0, "1e+02"},
        {0.0, 'g', 6, "0"},                  {0.0, 'e', 2, "0.00e+00"},  {1.0 / 0.0, 'F', 2, "INF"},
    };
    for (auto& c : cases) {
        char* t = dblToText(c.x, c.conv, c.p);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, c.text) << c.x << " " << c.conv << c.p;
        std::free(t);
    }
}

// glibc's printf rounds exactly, as the converter does: the texts must be the same, whether the
// shortest digits serve (at most 15 digits, normal numbers) or the full conversion runs.
void expectPrintfText(double x, char conv, int32_t p) {
    char format[16], want[2048];
    std::snprintf(format, sizeof format, "%%.%d%c", p, conv);
    std::snprintf(want, sizeof want, format, std::fabs(x));
    char* t = dblToText(x, conv, p);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, want) << x << " " << format;
    char area[64];
    const uint64_t n = dblToTextInto(x, conv, p, area, sizeof area);
    EXPECT_EQ(n, std::strlen(want)) << x << " " << format;
    if (n < sizeof area) { EXPECT_STREQ(area, want) << x << " " << format; }
    std::free(t);
}

TEST(DblToText, RoundsAsPrintfAtTheEdgesOfTheShortestDigits) {
    struct {
        double x;
        char conv;
        int32_t p;
    } cases[] = {
        {0.125, 'f', 2},        {2.5, 'f', 0},          {0.5, 'f', 0},         {1.005, 'f', 2},
        {0.1, 'g', 15},         {0.1, 'g', 17},         {1e22, 'f', 0},        {1e23, 'g', 15},
        {123456789012345.6, 'f', 1}, {12345678901234.5, 'f', 1}, {9.5, 'e', 0}, {0.3, 'e', 14},
        {2.5478949390098184e-310, 'e', 14}, {DBL_MIN, 'g', 15},  {DBL_MAX, 'g', 15}, {5e-324, 'e', 3},
        {1.0 / 3.0, 'f', 15},   {2.0 / 3.0, 'f', 14},   {999999.5, 'f', 0},    {0.000123456, 'f', 9},
        // shortest digits longer than the rounding keeps: rounded, carried, or a lone 5 dropped
        {9.999999999999998, 'g', 15}, {0.9999999999999999, 'g', 15}, {2.0 / 3.0, 'g', 16},
        {1.0 / 3.0, 'e', 15},   {5e-5, 'f', 4},         {4.5e-5, 'f', 4},      {9.5e-5, 'f', 4},
        {0.00096, 'f', 3},      {0.00004, 'f', 3},      {1234.5, 'g', 4},      {0.15, 'f', 1},
        {1e97 / 3, 'g', 15},    {1e99 / 3, 'g', 15},    {1e-97 / 3, 'e', 10},  {1e-99 / 3, 'e', 10},
    };
    for (auto& c : cases) expectPrintfText(c.x, c.conv, c.p);
}

TEST(DblToText, RoundsAsPrintfOnRandomValues) {
    std::mt19937_64 g(118);
    const char conversions[] = {'e', 'f', 'g', 'E', 'G'};
    for (int i = 0; i < 100000; ++i) {
        double x;
        switch (i % 4) {
        case 0: {
            const uint64_t b = g();
            std::memcpy(&x, &b, 8);
            if (!std::isfinite(x)) continue;
            break;
        }
        case 1: x = double(int64_t(g() % 2000001) - 1000000) / 1000.0; break;
        case 2: x = double(g() % 100000) * std::pow(10.0, int(g() % 40) - 20); break;
        default: x = std::ldexp(double(g() % 1000), int(g() % 200) - 100); break;
        }
        expectPrintfText(x, conversions[g() % 5], int32_t(g() % 20));
    }
}

// Up to 15 significant digits come from the value scaled by a power of ten, falling back to the
// exact conversion near a half and at the ends of the scaled range; whole numbers of at most the
// precision's digits under g are written as they are.
TEST(DblToText, RoundsAsPrintfBesideHalvesAndPowersOfTen) {
    struct {
        double x;
        char conv;
        int32_t p;
    } cases[] = {
        {999999999999999.0, 'g', 15}, {1e15, 'g', 15},       {1e15 - 1, 'g', 16},  {1e17, 'g', 17},
        {99999999999999999.0, 'g', 17}, {123.0, 'g', 0},     {123.0, 'g', 2},      {0.0, 'g', 15},
        {9.5, 'g', 1},              {8.5, 'g', 1},           {1.5, 'e', 0},        {2.0, 'e', 0},
        {1e22, 'g', 15},            {1e-22, 'g', 15},        {1e23, 'e', 14},      {1e-23, 'e', 14},
        {0.001, 'g', 15},           {1000.0 * 0.001, 'g', 15}, {3.0 * 0.001, 'g', 15}, {1e-9, 'g', 15},
        {std::nextafter(1e15, 0.0), 'g', 15}, {std::nextafter(1e14, 2e14), 'g', 15},
        {std::nextafter(1.0, 0.0), 'g', 15}, {std::nextafter(10.0, 11.0), 'e', 14},
        {1e16, 'g', 17},            {4503599627370497.0, 'g', 16}, {9007199254740993.0, 'g', 17},
    };
    for (auto& c : cases) expectPrintfText(c.x, c.conv, c.p);
    // Values a few units in the last place from n + 1/2 at the scale of the last digit kept.
    std::mt19937_64 g(7919);
    for (int i = 0; i < 20000; ++i) {
        const int32_t p = 1 + int32_t(g() % 15);
        const double n = std::pow(10.0, p - 1) + double(g() % uint64_t(9 * std::pow(10.0, p - 1)));
        const int32_t shift = int32_t(g() % 45) - 22;
        double x = (n + 0.5) * std::pow(10.0, shift);
        for (int k = int(g() % 7) - 3; k != 0; k += k < 0 ? 1 : -1) x = std::nextafter(x, k < 0 ? 0.0 : 1e300);
        expectPrintfText(x, i % 2 ? 'g' : 'e', i % 2 ? p : p - 1);
    }
    // Columns of a typical table: quotients, sines, small multiples, whole numbers.
    for (int i = 1; i <= 20000; ++i) {
        for (double x : {i / 7.0, std::sin(double(i)) * 500, i * 0.001, i * 1e-9, double(i * 7919 % 100000)})
            expectPrintfText(x, 'g', 1 + i % 15);
    }
}

} // namespace
