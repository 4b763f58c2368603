// The real tkfview program, offscreen, on TKF files written by hand: unattended conversions and
// how they end the run, temporary files, the settings written at exit and the trace log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/toolrun.h"
#include "tkfstream.h"

namespace {

class Viewer : public testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("LSAN_OPTIONS", "suppressions=" TKFVIEW_LEAK_SUPPRESSIONS, 1);
        setenv("XDG_CONFIG_HOME", (dir.path() + "/config").c_str(), 1);
        dir.write("plot.tkf", tkf::lineColour(2) + tkf::line(100, 200, 300, 400) + tkf::BEL);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("TEMP");
    }
    ToolResult view(const std::vector<std::string>& args, const std::string& exe = TKFVIEW_EXE) {
        return dir.run(exe, args);
    }
    // A home folder of its own: the program copied into home/, with home/tmp/ for the trace files.
    std::string ownHome() {
        std::string home = dir.path() + "/home";
        std::system(("mkdir -p '" + home + "/tmp' && cp '" TKFVIEW_EXE "' '" + home + "/tkfview'").c_str());
        return home + "/tkfview";
    }
    ToolDir dir;
};

TEST_F(Viewer, ConvertsToTheNamedFileAndCloses) {
    ToolResult r = view({"plot.tkf", "-c=1", "-cf=out.eps", "-q"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("out.eps").rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u);
    EXPECT_FALSE(dir.exists("plot.eps"));
}

TEST_F(Viewer, ConvertsBesideTheInputWithoutAName) {
    ToolResult r = view({"plot.tkf", "-c=1", "-w=0.05"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("plot.eps").find("100 200 moveto 300 400 lineto"), std::string::npos);
}

TEST_F(Viewer, ClosesOnlyAfterBothConversions) {
    ToolResult r = view({"plot.tkf", "-c=1", "-c=3", "-quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(dir.read("plot.eps").find("\nstroke\n"), std::string::npos);
    EXPECT_NE(dir.read("plot.hpg").find("PU 100,200;PD 300,400;"), std::string::npos);
}

// Control bytes in texts never reach the SVG, whose XML forbids them; the padding after the
// picture's last, unclosed text is no text of its own.
TEST_F(Viewer, SvgOfTextsWithControlBytesIsWellFormed) {
    dir.write("texts.tkf", tkf::ESC + "ZP100,200;ZDtab\there\x01\x1f" + tkf::ESC + "ZP100,900;ZDlast" + tkf::BEL +
                               std::string(6, '\x16'));
    ToolResult r = view({"texts.tkf", "-c=8", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = dir.read("texts.svg");
    ASSERT_NE(svg.find("</svg>"), std::string::npos);
    for (const char c : svg)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') << int(c);
    EXPECT_NE(svg.find(">tab<"), std::string::npos) << svg; // a tab moves to the next stop
    EXPECT_NE(svg.find(">here<"), std::string::npos);
    EXPECT_NE(svg.find(">last<"), std::string::npos);
    EXPECT_EQ(svg.find("</text>", svg.find(">last<") + 6), std::string::npos) << "a text after the last one";
}

// --help prints the usage and ends with 0; an option there is not, or a conversion there is
// not (which nothing would ever finish, so -q never closed), prints it and ends with 1 at once.
TEST_F(Viewer, HelpAndOptionsThatAreNone) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* err; // in standard error, "" none
    } cases[] = {
        {"--help", {"--help"}, 0, ""},
        {"an unknown conversion with -q", {"plot.tkf", "-c=9", "-q"}, 1, "tkfview: unknown option -c=9\nUsage: tkfview"},
        {"an unknown flag", {"plot.tkf", "-zz"}, 1, "tkfview: unknown option -zz\nUsage: tkfview"},
        {"an unknown key", {"plot.tkf", "-size=3"}, 1, "tkfview: unknown option -size=3\nUsage: tkfview"},
    };
    for (const auto& c : cases) {
        ToolResult r = view(c.args);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        const std::string& usage = c.status == 0 ? r.out : r.err;
        EXPECT_NE(usage.find("  -c=N          convert at start-up: 1 EPS, 3 HP-GL, 5 bitmap, 8 metafile (SVG)\n"),
                  std::string::npos) << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
}

// A text runs to the next ESC: a BEL inside it is part of it, and the texts after it are drawn;
// the BEL before the padding still ends the picture.
TEST_F(Viewer, ABelInsideATextDoesNotEndThePicture) {
    dir.write("bel.tkf", tkf::ESC + "ZP100,200;ZDring" + tkf::BEL + "bell" + tkf::ESC + "ZP100,900;ZDlast" + tkf::BEL +
                             std::string(6, '\x16'));
    ToolResult r = view({"bel.tkf", "-c=8", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = dir.read("bel.svg");
    EXPECT_NE(svg.find(">ring<"), std::string::npos) << svg; // the control byte is drawn as no character
    EXPECT_NE(svg.find(">bell<"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">last<"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("</text>", svg.find(">last<") + 6), std::string::npos) << "a text after the last one";
}

TEST_F(Viewer, UncreatableOutputEndsTheRunWithFailure) {
    ToolResult r = view({"plot.tkf", "-c=1", "-cf=nofolder/out.eps", "-q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("eps conversion"), std::string::npos) << r.err;
}

TEST_F(Viewer, UnattendedBitmapAndMetafile) {
    EXPECT_EQ(view({"plot.tkf", "-c=5", "-c=8", "-q"}).status, 0);
    EXPECT_EQ(dir.read("plot.bmp").substr(0, 2), "BM");
    EXPECT_NE(dir.read("plot.svg").find("<svg"), std::string::npos);
}

TEST_F(Viewer, UnwritableConversionOutputFailsTheRun) {
    EXPECT_EQ(view({"plot.tkf", "-c=5", "-cf=/nonexistent/folder/out.bmp", "-q"}).status, 1);
}

TEST_F(Viewer, OptionsWithoutAFileFailTheStart) {
    ToolResult r = view({"-c=1", "-q"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no TKF file"), std::string::npos) << r.err;
    EXPECT_EQ(view({"missing.tkf", "-q"}).status, 1);
}

TEST_F(Viewer, TemporaryFileIsRemovedAtClose) {
    setenv("TEMP", dir.path().c_str(), 1);
    dir.write("copy.tkf", tkf::line(1, 1, 2, 2));
    EXPECT_EQ(view({"copy.tkf", "-tmp", "-w=0.01"}).status, 0);
    EXPECT_FALSE(dir.exists("copy.tkf"));
}

TEST_F(Viewer, UserFileGivenWithTmpIsKept) {
    setenv("TEMP", (dir.path() + "/config").c_str(), 1); // plot.tkf lies outside it
    EXPECT_EQ(view({"plot.tkf", "-tmp", "-w=0.01"}).status, 0);
    EXPECT_TRUE(dir.exists("plot.tkf"));
}

TEST_F(Viewer, SettingsAreWrittenAtExit) {
    ASSERT_EQ(view({"plot.tkf", "-po=P", "-w=0.01"}).status, 0);
    std::string conf = dir.read("config/Tarnex/tkfview.conf");
    EXPECT_NE(conf.find("Print%20Mode=1"), std::string::npos) << conf;
    EXPECT_NE(conf.find("Page%20Orientation=1"), std::string::npos) << conf;
    EXPECT_EQ(conf.find("Debug"), std::string::npos);
}

TEST_F(Viewer, EnableFileTurnsOnTheTraceLog) {
    std::string exe = ownHome();
    dir.write("home/tmp/traceinit.txt", "");
    ASSERT_EQ(view({"plot.tkf", "-c=1", "-q"}, exe).status, 0);
    std::string log = dir.read("home/tmp/tkfviewtrace.log");
    for (const char* code : {"001-001", "001-005 [plot.tkf -c=1 -q]", "001-010", "008-001", "008-002", ": ~"})
        EXPECT_NE(log.find(code), std::string::npos) << code << "\n" << log;
    EXPECT_EQ(log.find("CTkfMeta constructor"), std::string::npos);
}

TEST_F(Viewer, DebugTwoTracesOnlyTheRendererLines) {
    std::string exe = ownHome();
    std::system(("mkdir -p '" + dir.path() + "/config/Tarnex'").c_str());
    dir.write("config/Tarnex/tkfview.conf", "[11]\nSettings\\Debug=2\n");
    ASSERT_EQ(view({"plot.tkf", "-c=1", "-q", "-hwnd=0x1A2B"}, exe).status, 0);
    std::string log = dir.read("home/tmp/tkfviewtrace.log");
    EXPECT_NE(log.find("CTkfMeta constructor, this="), std::string::npos) << log;
    EXPECT_NE(log.find("cvtflag=1"), std::string::npos) << log;
    EXPECT_NE(log.find("decoded Orvex hWnd from cmdline hWnd=1a2b"), std::string::npos) << log;
    EXPECT_EQ(log.find("001-001"), std::string::npos);
}

} // namespace
