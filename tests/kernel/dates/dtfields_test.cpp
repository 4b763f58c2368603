// Field patterns of letters: fixed positions within short texts, filled patterns that keep their
// length, delimited token patterns.
#include <gtest/gtest.h>

#include <string>

#include "base/errortable.h"
#include "dates/dtfields.h"

namespace {

double readFields(const char* text, const char* pattern) {
    int32_t f[DT_FIELD_COUNT];
    dtFindPatternFields(pattern, f);
    return dtReadPatternFields(text, f);
}

TEST(DtFields, ReadsFixedPositionsWithinTheText) {
    struct {
        const char* text;
        const char* pattern;
        double dt;
    } cases[] = {
        {"15.03.2024", "DD.MO.YYYY", 20240315000000},
        {"Q2 2024", "QQ YYYY", 20240401000000},
        {"Q9 2024", "QQ YYYY", 20240001000000}, // another digit keeps the month
        {"15", "DD.MO.YYYY", 15000000},          // fields past the end are absent
        {"15.0", "DD.MO.YYYY", 15000000},        // a field cut by the end is read as far as it goes
        {"", "YYYY-MO-DD HH:MI:SS", 0},
        {"Q", "QQ YYYY", 1000000},
        {"99", "YR", 19990000000000},
        {"37", "YR", 20370000000000},
        {"2024-03-15 14:30:59", "YYYY-MO-DD HH:MI:SS", 20240315143059},
        {"x5", "DD", 0},
    };
    for (auto& c : cases) EXPECT_EQ(readFields(c.text, c.pattern), c.dt) << c.text << " / " << c.pattern;
}

TEST(DtFields, FillKeepsThePatternLength) {
    struct {
        double dt;
        const char* pattern;
        const char* text;
    } cases[] = {
        {20240315143000, "YYYY-MO-DD QQ HH:MI:SS", "2024-03-15 Q1 14:30:00"},
        {20240315143000, "YR/MO", "24/03"},
        {20240015000000, "QQ", "Q?"},
        {20249915000000, "QQ MO", "Q3 99"}, // quarter 33 cut to the field
        {20240315143059.6, "SS", "60"},
    };
    for (auto& c : cases) {
        std::string text = c.pattern;
        int32_t f[DT_FIELD_COUNT];
        dtFindPatternFields(text.c_str(), f);
        dtFillPattern(text.data(), c.dt, f);
        EXPECT_EQ(text, c.text) << c.pattern;
    }
}

TEST(DtFields, DelimitedTokens) {
    struct {
        const char* pattern;
        int32_t compile;
        const char* text;
        double dt;
    } cases[] = {
        {"YR/MO/DD", 0, "24/3/5", 20240305000000},
        {"YYYY/MO/DD", 0, "2024/03/", 20240300000000},
        {"YYYY/MO/DD", 0, "2024/03", -1},
        {"YYYY/MO/DD", 0, "24/03/05", -1},
        {"yyyy-mo-dd hh:mi:ss", 0, "2024-3-5 7:05:09", 20240305070509},
        {"DD.MO.", 0, "5.03.", -1}, // the last token runs to the end of the text
        {"QQ/YYYY", ERR_INVALID_FORMAT_195, nullptr, 0},
        {"YYYYMO", ERR_INVALID_FORMAT, nullptr, 0},
        {"YYYY/MO/DD/HH/MI/SS/YR/MO/DD", ERR_INVALID_FORMAT, nullptr, 0},
    };
    for (auto& c : cases) {
        DtTokenPattern t;
        ASSERT_EQ(dtTokenPatternCompile(c.pattern, &t), c.compile) << c.pattern;
        if (c.compile) continue;
        EXPECT_EQ(dtTokenPatternParse(c.text, &t, t.count), c.dt) << c.pattern << " / " << c.text;
    }
}

} // namespace
