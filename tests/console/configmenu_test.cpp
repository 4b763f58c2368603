// The configuration menus: drawing, the selection prompt, and the settings each choice switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "configmenu.h"
#include "engine/consoleapi.h"

namespace {

namespace fs = std::filesystem;

class ConfigMenu : public ::testing::Test {
protected:
    fs::path input = fs::temp_directory_path() / ("configmenu_test_" + std::to_string(::getpid()));
    std::unique_ptr<ConsoleSettings> ws = std::make_unique<ConsoleSettings>();
    void TearDown() override {
        std::freopen("/dev/null", "r", stdin);
        fs::remove(input);
    }
    void feed(const std::string& text) {
        std::ofstream(input) << text;
        ASSERT_NE(std::freopen(input.c_str(), "r", stdin), nullptr);
    }
};

std::string drawn(void (*draw)(int32_t, const char*), int32_t width, const char* title) {
    testing::internal::CaptureStdout();
    draw(width, title);
    return testing::internal::GetCapturedStdout();
}

TEST_F(ConfigMenu, TitlesAreCentredInRules) {
    EXPECT_EQ(drawn(menuTitle, 40, "Configuration Menu"), "========== Configuration Menu ==========\n");
    EXPECT_EQ(drawn(menuTitle, 50, "Run Menu"), std::string(20, '=') + " Run Menu " + std::string(20, '=') + "\n");
    EXPECT_EQ(drawn(menuTitle, 50, "Compile Menu"),
              std::string(18, '=') + " Compile Menu " + std::string(18, '=') + "\n");
    EXPECT_EQ(drawn(menuTitle, 3, "abc"), " abc \n"); // the width grows to the title
    EXPECT_EQ(drawn(menuTitle, 4, ""), "====\n");
}

TEST_F(ConfigMenu, SelectionEntries) {
    feed("4\nabc\n1abc\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(menuSelect(3), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Invalid] Please enter selection [ Q ]: [Invalid] Please enter selection"), std::string::npos);

    feed("123456789012\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(menuSelect(3), 0); // nine digits are invalid; "012" then reads as 12, invalid; end of input quits
    const std::string twelve = testing::internal::GetCapturedStdout();
    EXPECT_NE(twelve.find("[Invalid] Please enter selection [ Q ]: [Invalid] "), std::string::npos);

    for (const char* quit : {"\n", "q\n", "Quit\n", ""}) {
        feed(quit);
        testing::internal::CaptureStdout();
        EXPECT_EQ(menuSelect(3), 0) << quit;
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(ConfigMenu, AutoloadAndAutodeleteSwitchTogether) {
    ws->autoloadState = 2;
    EXPECT_STREQ(onOffLabel(ws->autoloadState == 1), "[ Off ]");
    feed("2\n1\n\n"); // Autodelete On
    testing::internal::CaptureStdout();
    compileMenu(ws.get());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ws->autoloadState, 1);
    feed("1\n2\n\n"); // Autoload Off
    testing::internal::CaptureStdout();
    compileMenu(ws.get());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ws->autoloadState, 0);
    feed("2\n2\n\n1\n1\n\n"); // Autodelete Off keeps 0; Autoload On gives 2
    testing::internal::CaptureStdout();
    compileMenu(ws.get());
    compileMenu(ws.get());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ws->autoloadState, 2);
}

TEST_F(ConfigMenu, CompilerTraceAndRunSwitches) {
    feed("6\n3\n5\n1\n\n");
    testing::internal::CaptureStdout();
    compileMenu(ws.get());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ws->compilerTrace, 2);
    EXPECT_EQ(ws->declareWarn, 1);
    EXPECT_NE(out.find("Compiler Trace                      [ Line ]"), std::string::npos);
    EXPECT_STREQ(traceLabel(3), "[ Symbol ]");
    EXPECT_STREQ(traceLabel(9), "[ Symbol ]");

    ws->translator = 0;
    ws->lineNumbers = 1;
    feed("1\n1\n3\n2\n2\nq\n\n");
    testing::internal::CaptureStdout();
    runMenu(ws.get());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ws->translator, 1);
    EXPECT_EQ(ws->lineNumbers, 0);
    EXPECT_EQ(ws->transtrack, 0); // quit in its submenu changes nothing
}

} // namespace
