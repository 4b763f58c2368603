/*
 * Pins the error table through two views: errTable indexed directly, where a null marks the end,
 * and errText, which must give a string for any number. Fixed samples catch a shifted or altered
 * text, and counts over the whole table catch changes between the samples.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/errortable.h"

TEST(ErrorTable, HoldsNumbers0To738ThenNull) {
    EXPECT_EQ(ERR_TABLE_COUNT, 739);
    EXPECT_EQ(sizeof errTable / sizeof errTable[0], size_t(740));
    // Stops at the first null, since a hole inside the table would look like its end.
    for (int32_t i = 0; i < ERR_TABLE_COUNT; ++i) ASSERT_NE(errTable[i], nullptr) << i;
    EXPECT_EQ(errTable[ERR_TABLE_COUNT], nullptr);
}

TEST(ErrorTable, SampleTextsWordForWord) {
    struct Row { int32_t num; const char* text; };
    const Row rows[] = {
        {0, ""},
        {8, "Syntax error"},
        {25, "Undefined symbol"},
        {30, "Insufficient memory"},
        {36, "Matrices are not conformable"},
        {58, "Index out of range"},
        {65, "Division by zero!"},
        {105, "Bad expression or missing arguments"},
        {110, "Found ) expected ]  -"},
        {117, "Invalid argument"},
        {183, "******* DOS errors 185-272, add 184"},
        {316, "File to run: "},
        {493, "Program execute failed"},
        {502, "Buffer overwrite in error_log(), notify Tarnex Systems"},
        {520, "Arguments not conformable"},
        {530, "User interrupt"},
        {539, "Program terminated with STOP"},
        {540, "Program terminated with END"},
        {734, "Dataframe partial assignments require both sides be the same type. Wrap RHS with 'asmatrix' to drop RHS dataframe info."},
        {738, "JSON parse error"},
    };
    for (const Row& r : rows) EXPECT_STREQ(errText(r.num), r.text) << r.num;
}

TEST(ErrorTable, EmptyEntriesAndRepeatedTexts) {
    const int32_t empty[] = {0, 74, 299, 358, 421, 464, 487, 490, 491, 492, 513, 544, 545, 546, 551};
    int32_t emptyCount = 0, reserved = 0;
    for (int32_t i = 0; i < ERR_TABLE_COUNT; ++i) {
        if (errTable[i][0] == '\0') ++emptyCount;
        if (std::strcmp(errTable[i], "Reserved") == 0) ++reserved;
    }
    for (int32_t n : empty) EXPECT_STREQ(errText(n), "") << n;
    // The listed numbers are all empty, so an equal count of 15 proves that no other entry is.
    EXPECT_EQ(emptyCount, int32_t(std::size(empty)));
    EXPECT_EQ(reserved, 29);
    EXPECT_STREQ(errText(14), errText(186));
    EXPECT_STREQ(errText(623), errText(625));
}

TEST(ErrorTable, OutsideTheTableIsEmpty) {
    // 739 is the slot of the closing null. EXPECT_STREQ tells a null pointer from "", so errText
    // must not hand that slot out.
    EXPECT_STREQ(errText(739), "");
    EXPECT_STREQ(errText(-1), "");
    EXPECT_STREQ(errText(INT32_MAX), "");
}
