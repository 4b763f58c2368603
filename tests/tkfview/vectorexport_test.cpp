// The EPS and HP-GL writers: headers and boxes, line items, colours, and failures that leave no file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tkfstream.h"
#include "vectorexport.h"

using namespace tkf;

namespace {

// Exports small hand-made pictures through the EPS and HP-GL writers and compares the text they
// produce. runExport does the round trip: it puts the picture in a scratch file, calls the chosen
// writer directly, collects its status messages, then reads and deletes the output. Some tests pin
// the whole file byte for byte, others look for the fragment that a setting, zoom or colour
// changes. The last test calls the writers itself, because it needs paths that cannot be opened.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

struct Export {
    std::string text;
    bool ok = false;
    std::vector<std::string> status;
};

// The output path is the scratch file's path with an extension added, so it is as unique as the
// scratch file. File removes only its own path, which is why the output is unlinked here, after
// its text has been read. An output that was not written gives an empty text.
Export runExport(bool eps, const std::string& picture, const TkfSettings& s = {}, TkfZoom zoom = {},
                 int32_t background = 0) {
    File tkf(picture);
    std::string out = tkf.path() + (eps ? ".eps" : ".hpg");
    Export e;
    ExportSource src{tkf.path(), s, background};
    TkfStatusSink sink = [&e](const std::string& t) { e.status.push_back(t); };
    e.ok = eps ? EpsExportThread({out, zoom}, src, sink) : HpglExportThread({out, zoom}, src, sink);
    e.text = readAll(out);
    ::unlink(out.c_str());
    return e;
}

const std::string EPS_HEAD = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: TKF Viewer\n%%Title:   ORVEX-generated file\n";

TEST(EpsExport, WholeFileOfOneLine) {
    Export e = runExport(true, line(100, 200, 300, 400));
    ASSERT_TRUE(e.ok);
    // The drawing commands keep picture units, and the scale command brings them to the size of
    // the box: 4096 * 0.25 = 1024 and 3120 * 0.25 = 780.
    EXPECT_EQ(e.text, EPS_HEAD + "%%BoundingBox: 0 0 1024 780\n"
                                 "/DeviceRGB setcolorspace 0 setlinecap 0 setlinejoin 30 setmiterlimit\n"
                                 "5 setlinewidth\n0.25 0.25 scale\n0.00 0.00 0.00 setcolor\n"
                                 " stroke 5 setlinewidth  stroke 5 setlinewidth \nstroke 0.00 0.00 0.00 setcolor\n"
                                 "100 200 moveto 300 400 lineto \nstroke\n");
    ASSERT_EQ(e.status.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(e.status[0].rfind("Writing ", 0), 0u);
    EXPECT_NE(e.status[1].find(", " + std::to_string(e.text.size()) + " bytes"), std::string::npos) << e.status[1];
}

TEST(EpsExport, BoundingBoxFollowsOrientationZoomAndScale) {
    TkfSettings portrait;
    portrait.pageOrientation = 1;
    TkfSettings half;
    half.epsScale = 0.5;
    struct {
        const char* name;
        // A reference may bind to the TkfSettings{} temporaries below because brace initialisation
        // of an aggregate extends their life to that of the array.
        const TkfSettings& s;
        TkfZoom zoom;
        const char* box;
        const char* scale;
    } cases[] = {
        {"landscape", TkfSettings{}, {}, "%%BoundingBox: 0 0 1024 780\n", "0.25 0.25 scale\n"},
        {"right half", TkfSettings{}, {2.0, 1.0, 0.5, 0.0}, "%%BoundingBox: 512 0 1024 780\n", "0.25 0.25 scale\n"},
        {"portrait", portrait, {}, "%%BoundingBox: 0 0 780 1024\n", "0.25 0.25 scale\n"},
        {"scale 0.5", half, {}, "%%BoundingBox: 0 0 2048 1560\n", "0.50 0.50 scale\n"},
    };
    // The right half has an x scale of 2 and an x offset of 0.5, so its box starts at 0.5 * 1024 =
    // 512 and is 1024 / 2 = 512 wide. Portrait swaps the two sides, and a scale of 0.5 doubles the
    // default box to 2048 by 1560.
    for (const auto& c : cases) {
        Export e = runExport(true, line(1, 1, 2, 2), c.s, c.zoom);
        EXPECT_NE(e.text.find(c.box), std::string::npos) << c.name << "\n" << e.text;
        EXPECT_NE(e.text.find(c.scale), std::string::npos) << c.name;
    }
}

TEST(EpsExport, ItemsPerLineColoursAndWidths) {
    std::string picture = GS;
    for (int i = 0; i < 6; ++i) picture += address(10 * i, 0); // five segments: one moveto, four continued
    picture += lineColour(2) + lineWidth(20) + line(0, 0, 5, 5);
    Export e = runExport(true, picture);
    // An output line holds five items, the moveto included, so the sixth point goes to the next
    // line without a new moveto.
    EXPECT_NE(e.text.find("0 0 moveto 10 0 lineto 20 0 lineto 30 0 lineto 40 0 lineto \n50 0 lineto "), std::string::npos)
        << e.text;
    EXPECT_NE(e.text.find("\nstroke 0.50 0.00 0.00 setcolor\n stroke 30 setlinewidth 0 0 moveto 5 5 lineto"),
              std::string::npos)
        << e.text;
}

TEST(EpsExport, BlackLinesAndBackground) {
    TkfSettings black;
    black.epsCvtToBlackLines = 1;
    Export e = runExport(true, lineColour(2) + line(1, 1, 2, 2), black);
    EXPECT_EQ(e.text.find("stroke 0.50"), std::string::npos);
    // The colour change is still written, but as black, so the stroke before it ends as usual.
    EXPECT_NE(e.text.find("stroke 0.00 0.00 0.00 setcolor\n1 1 moveto"), std::string::npos) << e.text;

    TkfSettings white;
    white.backgroundColor = 0;
    white.epsIncludeBackground = 1;
    Export w = runExport(true, line(1, 1, 2, 2), white, {}, tkfBackgroundIndex(white, 2));
    // The rectangle covers the full 4096 by 3120 picture and has to come before the lines, since
    // in PostScript later paint covers earlier paint.
    EXPECT_NE(w.text.find("0.25 0.25 scale\n1.00 1.00 1.00 setcolor\n"
                          "0 0 moveto 0 3120 lineto 4096 3120 lineto 4096 0 lineto 0 0 lineto fill\n"),
              std::string::npos)
        << w.text;
}

TEST(HpglExport, WholeFileAndPenNumbers) {
    Export e = runExport(false, line(100, 200, 300, 400));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.text, "IN;SC 0 4096 0 3120;PU;SP0;\nPT 0.00;\nPT 0.00;\nSP1;\nPU 100,200;PD 300,400;\nPU;SP0;\n");

    Export colours = runExport(false, lineColour(2) + line(1, 1, 2, 2) + lineColour(5) + line(3, 3, 4, 4));
    EXPECT_EQ(colours.text.find("SP2;"), std::string::npos) << "an all-zero map selects pen 1 for every colour";

    TkfSettings mapped;
    // Colour index 3 uses map entry 2, and the pen is the entry plus one: 6 + 1 gives SP7. In the
    // same way an entry of 0 gives pen 1, as in the export above.
    mapped.hpglColorMap[2] = 6;
    Export m = runExport(false, lineColour(3) + lineWidth(40) + line(1, 1, 2, 2), mapped);
    EXPECT_NE(m.text.find("SP1;\nSP7;\nPT 3.00;\nPU 1,1;PD 2,2;"), std::string::npos) << m.text;
}

TEST(HpglExport, PortraitHeaderAndLineBreaks) {
    TkfSettings portrait;
    portrait.pageOrientation = 1;
    std::string picture = GS;
    for (int i = 0; i < 9; ++i) picture += address(i, 0);
    Export e = runExport(false, picture, portrait);
    EXPECT_EQ(e.text.rfind("IN;SC 0 3120 0 4096;PU;SP0;\n", 0), 0u) << e.text;
    // A line holds eight commands: one PU and seven PD, so the ninth point starts a new line.
    EXPECT_NE(e.text.find("PU 0,0;PD 1,0;PD 2,0;PD 3,0;PD 4,0;PD 5,0;PD 6,0;PD 7,0;\nPD 8,0;"), std::string::npos)
        << e.text;
}

TEST(VectorExport, FailuresLeaveNoFile) {
    std::vector<std::string> status;
    TkfStatusSink sink = [&status](const std::string& t) { status.push_back(t); };
    File tkf(line(1, 1, 2, 2));
    ExportSource src{tkf.path(), TkfSettings{}, 0};
    EXPECT_FALSE(EpsExportThread({"/nonexistent/folder/out.eps", {}}, src, sink));
    // The output cannot be opened, so not even the message that starts with "Writing" may be sent.
    EXPECT_TRUE(status.empty());

    std::string out = tkf.path() + ".hpg";
    ExportSource missing{"/nonexistent/plot.tkf", TkfSettings{}, 0};
    // Here the output folder is fine and the picture is missing; whatever the writer does before
    // it notices, no output may remain.
    EXPECT_FALSE(HpglExportThread({out, {}}, missing, sink));
    EXPECT_FALSE(exists(out));
}

} // namespace
