// Opening a library at its first use: the files tried in order, every symbol or none, the
// process's own symbols first when asked, one load however often it is asked, and the reasons.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dynlib/dynlib.h"

namespace {

int fills = 0;
double (*cosine)(double) = nullptr;

bool fillMath(void* const* a, std::string*) {
    ++fills;
    cosine = reinterpret_cast<double (*)(double)>(a[0]);
    return true;
}

bool refuse(void* const*, std::string* why) {
    *why = "set-up failed";
    return false;
}

constexpr const char* MATH[] = {"cos", "sqrt"};
constexpr const char* MISSING[] = {"cos", "no_such_function_here"};

TEST(DynLibrary, OpensTheFirstFileThatLoadsOnceAndFillsTheTable) {
    fills = 0;
    DynLibrary lib({"/nonexistent/libnothing.so", "libm.so.6"}, MATH, 2, fillMath);
    EXPECT_FALSE(lib.loaded());
    ASSERT_TRUE(lib.load()) << lib.error();
    ASSERT_TRUE(lib.load());
    EXPECT_TRUE(lib.loaded());
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(cosine(0.0), 1.0);
}

TEST(DynLibrary, FailuresSayWhyAndStay) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* const* symbols;
        DynLibrary::Fill fill;
        const char* because; // in the message
    };
    const Case cases[] = {
        {"no file opens", {"/nonexistent/liba.so", "/nonexistent/libb.so"}, MATH, fillMath, "/nonexistent/libb.so"},
        {"no file at all", {}, MATH, fillMath, "no library file"},
        {"a symbol is missing", {"libm.so.6"}, MISSING, fillMath, "no_such_function_here"},
        {"the set-up fails", {"libm.so.6"}, MATH, refuse, "set-up failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fills = 0;
        DynLibrary lib(c.files, c.symbols, 2, c.fill);
        EXPECT_FALSE(lib.load());
        const std::string first = lib.error();
        EXPECT_NE(first.find(c.because), std::string::npos) << first;
        EXPECT_FALSE(lib.load());
        EXPECT_EQ(lib.error(), first);
        EXPECT_FALSE(lib.loaded());
        EXPECT_EQ(fills, 0);
    }
    // The first file's reason is kept beside the second's.
    DynLibrary lib({"/nonexistent/liba.so", "/nonexistent/libb.so"}, MATH, 2, fillMath);
    EXPECT_FALSE(lib.load());
    EXPECT_NE(lib.error().find("/nonexistent/liba.so"), std::string::npos) << lib.error();
}

// The test program itself has cos through libm: taken from there, no file is opened.
TEST(DynLibrary, TakesTheProcessSymbolsFirstWhenAsked) {
    ASSERT_EQ(std::cos(0.0), 1.0); // keeps libm in the program
    fills = 0;
    DynLibrary global({"/nonexistent/libnothing.so"}, MATH, 2, fillMath, true);
    ASSERT_TRUE(global.load()) << global.error();
    EXPECT_EQ(cosine(0.0), 1.0);
    // Without the process's symbols the files are tried as usual.
    DynLibrary local({"/nonexistent/libnothing.so"}, MATH, 2, fillMath, false);
    EXPECT_FALSE(local.load());
    constexpr const char* ABSENT[] = {"no_such_function_here", "cos"};
    DynLibrary absent({"/nonexistent/libnothing.so"}, ABSENT, 2, fillMath, true);
    EXPECT_FALSE(absent.load());
    EXPECT_NE(absent.error().find("/nonexistent/libnothing.so"), std::string::npos) << absent.error();
}

TEST(DynLibrary, ProgramFolderEndsWithASeparator) {
    const std::string f = dynlibProgramFolder();
    ASSERT_FALSE(f.empty());
    EXPECT_EQ(f.front(), '/');
    EXPECT_EQ(f.back(), '/');
}

} // namespace
