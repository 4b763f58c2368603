// The viewer's options: keys matched whole, the letter rule of plain flags, command strings.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cmdline.h"

namespace {

// One option with its expected return value and a check of what it stored. handled and check are
// independent: "cf=" and "wp=" return false and still store their values.
struct OptionCase {
    const char* option;
    bool handled;
    std::function<bool(const ViewerOptions&, const TkfSettings&)> check;
};

TEST(CommandLine, EachOptionSetsItsValue) {
    // Some rows pin down less obvious results: "c=33" selects bit 1 because 33 mod 32 is 1,
    // "wp=10,20,300,200" gives a bottom of 20 + 200 = 220, and hexadecimal 1A2B is 6699. An
    // orientation other than P gives 2. "quiet" quits without minimising although it contains an
    // i, and the q and i inside "squid=1" have no effect.
    const OptionCase cases[] = {
        {"c=1", true, [](auto& o, auto&) { return o.conversionBits == 1u << 1; }},
        {"C=3", true, [](auto& o, auto&) { return o.conversionBits == 1u << 3; }},
        {"c=33", true, [](auto& o, auto&) { return o.conversionBits == 1u << 1; }},
        {"cf=out.eps", false, [](auto& o, auto&) { return o.outputName == "out.eps"; }},
        {"po=l", true, [](auto&, auto& s) { return s.pageOrientation == 2; }},
        {"po=P", true, [](auto&, auto& s) { return s.pageOrientation == 1; }},
        {"PO=x", true, [](auto&, auto& s) { return s.pageOrientation == 2; }},
        {"w=2.5", true, [](auto& o, auto&) { return o.waitMs == 2500; }},
        {"W=0.5", true, [](auto& o, auto&) { return o.waitMs == 500; }},
        {"wp=10,20,300,200", false,
         [](auto&, auto& s) { return s.windowPosition.left == 10 && s.windowPosition.bottom == 220; }},
        {"hwnd=0x1A2B", true, [](auto& o, auto&) { return o.hostWindow == 6699; }},
        {"HWND=6699", true, [](auto& o, auto&) { return o.hostWindow == 6699; }},
        {"svrname=tkfpipe", true, [](auto& o, auto&) { return o.serverName == "tkfpipe"; }},
        {"tmp", true, [](auto& o, auto&) { return o.pendingTemporary && !o.quit; }},
        {"TMP", true, [](auto& o, auto&) { return o.pendingTemporary; }},
        {"p", true, [](auto& o, auto&) { return o.print && !o.quit; }},
        {"q", true, [](auto& o, auto&) { return o.quit; }},
        {"icon", true, [](auto& o, auto&) { return o.minimised && !o.quit; }},
        {"quiet", true, [](auto& o, auto&) { return o.quit && !o.minimised; }},
        {"cwd=/home/quinn/iris", true, [](auto& o, auto&) { return !o.quit && !o.minimised; }},
        {"squid=1", false, [](auto& o, auto&) { return !o.quit && !o.minimised; }},
        {"xyz", false, [](auto& o, auto&) { return !o.quit && !o.minimised && !o.print; }},
    };
    for (const OptionCase& c : cases) {
        // Fresh options and settings for every row, so that a flag set by one option cannot
        // satisfy the check of the next. info writes into both objects, so they are declared
        // before it.
        ViewerOptions o;
        TkfSettings s;
        CMyCmdLineInfo info(o, s);
        EXPECT_EQ(info.ParseViewerOption(true, c.option), c.handled) << c.option;
        EXPECT_TRUE(c.check(o, s)) << c.option;
    }
}

// The first argument tells whether the word came with an option sign. Without it even "quiet",
// which sets quit in the table above, must change nothing.
TEST(CommandLine, PlainParametersAreNeverOptions) {
    ViewerOptions o;
    TkfSettings s;
    CMyCmdLineInfo info(o, s);
    EXPECT_FALSE(info.ParseViewerOption(false, "quiet"));
    EXPECT_FALSE(o.quit);
}

TEST(CommandLine, FileAndFlagsFromArguments) {
    ViewerOptions o;
    TkfSettings s;
    CMyCmdLineInfo info(o, s);
    const char* argv[] = {"tkfview", "/data/quarterly/iris.tkf", "-c=1", "-cf=out.eps", "-q"};
    // The count includes the program name. The cast gives the type main would pass; the strings
    // are literals, so the parser must not write to them.
    tkfParseArguments(info, 5, const_cast<char**>(argv));
    EXPECT_EQ(info.fileName(), "/data/quarterly/iris.tkf");
    EXPECT_EQ(o.conversionBits, 1u << 1);
    EXPECT_EQ(o.outputName, "out.eps");
    EXPECT_TRUE(o.quit);
    EXPECT_FALSE(o.minimised) << "the i of the path is not an option";
}

// Options alone still count as a request to open a file, with an empty name, whereas a bare
// program name does not. Code that uses opensFile() has to expect the empty name.
TEST(CommandLine, OptionsWithoutAFileAskForAFileThatIsNotNamed) {
    ViewerOptions o;
    TkfSettings s;
    CMyCmdLineInfo info(o, s);
    const char* argv[] = {"tkfview", "-c=1", "-q"};
    tkfParseArguments(info, 3, const_cast<char**>(argv));
    EXPECT_TRUE(info.opensFile());
    EXPECT_TRUE(info.fileName().empty());

    // A count of 1 hides the options in the same argv, leaving the program name alone.
    CMyCmdLineInfo none(o, s);
    tkfParseArguments(none, 1, const_cast<char**>(argv));
    EXPECT_FALSE(none.opensFile());
}

// The file name ends at the first blank, so "/tmp/a b/x.tkf" yields "/tmp/a". The remainder
// "b/x.tkf" is passed over and the option after it still takes effect.
TEST(CommandString, PathWithABlankOpensThePartBeforeIt) {
    ViewerOptions o;
    TkfSettings s;
    CMyCmdLineInfo info(o, s);
    std::string command = "/tmp/a b/x.tkf -tmp";
    ParseCommandString(info, command);
    EXPECT_EQ(commandStringFile(command), "/tmp/a");
    EXPECT_TRUE(o.pendingTemporary);
}

TEST(CommandString, MinusInsideAPathStartsNoOption) {
    ViewerOptions o;
    TkfSettings s;
    CMyCmdLineInfo info(o, s);
    // The path holds "-look" and "-q.tkf", and the cwd value holds a q; none of them may set a
    // flag. The options that follow a blank are read, and one second becomes 1000 ms.
    ParseCommandString(info, "/data/quick-look/iris-q.tkf -c=3 -cwd=/home/quinn -w=1");
    EXPECT_FALSE(o.quit);
    EXPECT_FALSE(o.minimised);
    EXPECT_EQ(o.conversionBits, 1u << 3);
    EXPECT_EQ(o.waitMs, 1000u);
}

} // namespace
