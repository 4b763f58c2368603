// Engine initialisation and shutdown, the companion library check and the kernel keys.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/engineinit.h"
#include "engine/foreignlib.h"
#include "engine/orvex.h"
#include "engine_test_env.h"

namespace {
const std::string BUILD_HOME = ORVEX_TEST_HOME;

struct InitFixture : ::testing::Test {
    void SetUp() override { ORVEX_Shutdown(); }
    void TearDown() override { ORVEX_Shutdown(); }
};
} // namespace

TEST_F(InitFixture, InitialiseTwiceThenShutdownAndAgain) {
    ASSERT_EQ(ORVEX_SetHome(BUILD_HOME.c_str()), 0);
    ASSERT_EQ(ORVEX_Initialize(), 0);
    EXPECT_TRUE(dlibDefaultLoaded(0)); // the companion library
    uint32_t seed = engRandomStreamSeed.load();
    EXPECT_EQ(ORVEX_Initialize(), 482);
    EXPECT_TRUE(dlibDefaultLoaded(0));
    EXPECT_EQ(engRandomStreamSeed.load(), seed); // the stream is created once
    EXPECT_NE(readWholeFile(engineLogPath()).find("0482 ORVEX Engine already initialized :"), std::string::npos);
    ORVEX_Shutdown();
    EXPECT_FALSE(dlibDefaultLoaded(0));
    EXPECT_EQ(ORVEX_Initialize(), 0);
}

TEST_F(InitFixture, ShutdownBeforeInitialiseDoesNothing) {
    ORVEX_Shutdown();
    EXPECT_EQ(engEngineInitialized.load(), 0);
}

TEST_F(InitFixture, CompanionLibraryChecks) {
    std::string missing = makeTestFolder("nocompanion");
    std::string notFile = makeTestFolder("dircompanion");
    mkdir((notFile + "orvex.so").c_str(), 0755);
    std::string noPerm = makeTestFolder("permcompanion");
    writeWholeFile(noPerm + "orvex.so", "x");
    chmod((noPerm + "orvex.so").c_str(), 0);
    struct Case {
        std::string home;
        int32_t result;
    } cases[] = {{missing, 488}, {notFile, 85}, {noPerm, 489}};
    for (const Case& c : cases) {
        ASSERT_EQ(ORVEX_SetHome(c.home.c_str()), 0);
        EXPECT_EQ(ORVEX_Initialize(), c.result) << c.home;
        EXPECT_EQ(engEngineInitialized.load(), 0);
        EXPECT_NE(readWholeFile(engineLogPath()).find("'" + c.home + "orvex.so'"), std::string::npos);
    }
}

TEST_F(InitFixture, HomeFromEnvironmentOrError483) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: home never set explicitly
    EXPECT_EXIT(
        {
            unsetenv("ORVEXHOME25");
            std::exit(ORVEX_Initialize() == 483 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            setenv("ORVEXHOME25", BUILD_HOME.substr(0, BUILD_HOME.size() - 1).c_str(), 1);
            char home[ORVEX_PATH_LEN];
            std::exit(ORVEX_Initialize() == 0 && ORVEX_GetHome(home) == BUILD_HOME ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(KernelInfo, Keys) {
    ASSERT_EQ(ORVEX_SetHome("/some/home"), 0);
    struct Case {
        const char* key;
        int32_t result;
        const char* answer;
    } cases[] = {
        {"KERNEL_VERSION", 0, "25.0.1"}, {"kernel_version", 0, "25.0.1"}, {"KERNEL_RELEASE", 0, "25.0.1"},
        {"KERNEL_TYPE", 0, "0"},         {"orvexhome25", 0, "/some/home/"}, {"", 472, nullptr},
        {"NO_SUCH_KEY", 472, nullptr},   {nullptr, 471, nullptr},
    };
    for (const Case& c : cases) {
        char answer[ORVEX_PATH_LEN] = "";
        ORVEX_SetError(0);
        EXPECT_EQ(ORVEX_GetKernelInfo(answer, c.key), c.result) << (c.key ? c.key : "null");
        if (c.answer) {
            EXPECT_STREQ(answer, c.answer);
        }
        EXPECT_EQ(ORVEX_GetError(), c.result);
    }
}
