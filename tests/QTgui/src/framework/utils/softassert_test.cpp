// Soft assertions (silent, or fatal with QTC_FATAL_ASSERTS) and mnemonic stripping.
// Not the callers' fallbacks: those are tested with the classes that assert.
#include "framework/utils/mnemonics.h"
#include "framework/utils/softassert.h"
#include "softassertprobe.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cstdlib>

namespace {

int qtMessages = 0;

void countQtMessage(QtMsgType, const QMessageLogContext&, const QString&) { ++qtMessages; }

bool checkPositive(int value)
{
    QTC_ASSERT(value > 0, return false);
    return true;
}

} // namespace

TEST(SoftAssert, FailedCheckIsSilentWithoutTheVariable)
{
    unsetenv("QTC_FATAL_ASSERTS");
    qtMessages = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countQtMessage);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool result = checkPositive(-1);
    QTC_CHECK(1 == 2);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    qInstallMessageHandler(previous);
    EXPECT_FALSE(result); // the fallback ran
    EXPECT_TRUE(checkPositive(1));
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(qtMessages, 0);
}

TEST(SoftAssertDeathTest, FirstFailureEndsTheProcessWithTheCondition)
{
    EXPECT_SOFT_ASSERT("\"value > 0\" in file .*softassert_test.cpp, line [0-9]+", checkPositive(-1));
}

TEST(SoftAssertDeathTest, PassingCheckDoesNotEndTheProcess) { EXPECT_NO_SOFT_ASSERT(checkPositive(1)); }

TEST(StripMnemonics, Cases)
{
    struct Case {
        const char* text;
        const char* stripped;
    };
    const Case cases[] = {
        {"&Open", "Open"},               // a single mark before a letter
        {"Save && Exit", "Save & Exit"}, // a doubled one leaves one
        {"a&&&b", "a&b"},                // one of three in a row
        {"&Run && &Debug", "Run & Debug"},
        {"End&", "End"},
        {"", ""},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utils::stripMnemonics(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
}
