// The TKF stream parser and the renderer's pen, colour and text rules, through a recording device.
#include <gtest/gtest.h>

#include <string>

#include "recordingdevice.h"
#include "tkfmeta.h"
#include "tkfstream.h"

using namespace tkf;

namespace {

// Draws the stream on the full page at file scale: device x = X, device y = 3120 - Y.
std::string drawStream(const std::string& bytes, int* result = nullptr, const TkfSettings& s = {}) {
    File f(bytes);
    RecordingDevice dev;
    // A window drawing is cancelled while this flag is clear, so it must be set before
    // DrawFullPage() runs.
    tkfDrawingFlag = true;
    {
        CTkfMeta meta(dev, s, TkfZoom{});
        int r = meta.DrawFullPage(f.path(), SizedRect::fromEdges(0, 0, 4096, 3120));
        if (result) *result = r;
    }
    tkfDrawingFlag = false;
    return dev.drawn();
}

// One stream and the text expected from RecordingDevice::drawn(). The name becomes part of the
// test's name, so it must be unique and hold only letters, digits or underscores.
struct StreamCase {
    const char* name;
    std::string bytes;
    std::string drawn;
};

class ParserStream : public testing::TestWithParam<StreamCase> {};

TEST_P(ParserStream, DrawsWhatTheStreamSays) {
    int result = -1;
    EXPECT_EQ(drawStream(GetParam().bytes, &result), GetParam().drawn);
    // Streams that are cut short or lack a BEL must still count as drawn, with the result 1.
    EXPECT_EQ(result, 1);
}

const std::string longText(300, 'a');

// The first address after GS only moves, later ones draw. A coordinate is split into five high
// bits, five low bits and two extra bits: X 2000 is 15 * 128 + 20 * 4 + 0. LowXAlone sends just a
// new low part of 10, so X becomes 1920 + 40 = 1960 while the rest stays. In the extra byte case
// 1001 is 250 * 4 + 1, whose last bit would be lost without that byte. A line placed after the BEL
// shows that nothing behind it is drawn.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserStream,
    testing::Values(
        StreamCase{"GsWithTwoAddressesMovesThenDrawsOneSegment", line(10, 20, 30, 40), "seg 10,3100 30,3080\n"},
        StreamCase{"ModeSelectionIsAOneByteCommandAndItsDigitsAreAddressBytes",
                   // "!0" leave high Y 16; "@" completes an address at (0, 2048), which moves
                   ESC + "%!0" + "@" + address(400, 400), "seg 0,1072 400,2720\n"},
        StreamCase{"LowXAloneKeepsTheOtherBytes", line(1000, 1000, 2000, 1000) + std::string(1, char(0x40 | 10)),
                   "seg 1000,2120 2000,2120\ncont 2000,2120 1960,2120\n"},
        StreamCase{"ExtraByteGivesTheTwoLowestBits", line(1001, 1002, 2003, 3), "seg 1001,2118 2003,3117\n"},
        StreamCase{"PositionEndedBySemicolonIsFollowedByText", ESC + "ZP100,200;ZDhello" + ESC,
                   "text 'hello' at 100,2920 colour 0 face '' size 0\n"},
        StreamCase{"TextIsCutAt259AndTheParseGoesOn", ESC + "ZP0,0;ZD" + longText + ESC + line(1, 2, 3, 4),
                   "text '" + std::string(259, 'a') + "' at 0,3120 colour 0 face '' size 0\nseg 1,3118 3,3116\n"},
        StreamCase{"FileWithoutBelEndsAtItsEnd", line(1, 1, 2, 2), "seg 1,3119 2,3118\n"},
        StreamCase{"BelEndsThePicture", line(1, 1, 2, 2) + BEL + line(5, 5, 6, 6), "seg 1,3119 2,3118\n"},
        StreamCase{"FileCutInsideACommand", line(1, 1, 2, 2) + ESC + "TG" + tekInt(1), "seg 1,3119 2,3118\n"},
        StreamCase{"SynPaddingIsIgnored", line(1, 1, 2, 2) + "\x16\x16\x16", "seg 1,3119 2,3118\n"},
        StreamCase{"LastTextNotClosedByEscEndsAtTheBel", ESC + "ZP5,5;ZDend" + BEL + "\x16\x16" + line(1, 1, 2, 2),
                   "text 'end' at 5,3115 colour 0 face '' size 0\n"},
        StreamCase{"LastTextNotClosedByEscEndsAtTheSynPadding", ESC + "ZP5,5;ZDend\x16\x16\x16",
                   "text 'end' at 5,3115 colour 0 face '' size 0\n"},
        StreamCase{"LongAddressRunIsResetAndTheNextAddressDecodes",
                   GS + std::string(40, ' ') + address(100, 100) + address(200, 100), "seg 100,3020 200,3020\n"},
        StreamCase{"TextFaceSizeAndColour", ESC + "ZFMono" + ESC + "ZS" + tekInt(12) + ESC + "ZC" + tekInt(4) + ESC +
                                               "ZP5,5;ZDx" + ESC,
                   "text 'x' at 5,3115 colour 4 face 'Mono' size 12\n"}),
    [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// Colour map entries from TG, seen as the pens selected by ML.
struct ColourCase {
    const char* name;
    std::string bytes;
    std::string lastPen;
};

class ParserColour : public testing::TestWithParam<ColourCase> {};

TEST_P(ParserColour, SelectsThePaletteColour) {
    File f(GetParam().bytes + line(1, 1, 2, 2));
    RecordingDevice dev;
    tkfDrawingFlag = true;
    CTkfMeta meta(dev, TkfSettings{}, TkfZoom{});
    ASSERT_EQ(meta.DrawFullPage(f.path(), SizedRect::fromEdges(0, 0, 4096, 3120)), 1);
    tkfDrawingFlag = false;
    std::string log = dev.log;
    // Takes the last pen line, as pens may be selected before the stream's own colour commands.
    // The search text also matches inside a widepen line, so these streams must keep the thin
    // default width.
    size_t at = log.rfind("pen ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.substr(at, log.find('\n', at) - at), GetParam().lastPen);
}

// The entries give index, hue, lightness and saturation: hue 120 at half lightness yields pen 4
// and hue 240 pen 2. With saturation 0 the lightness decides, 100 giving pen 15 and 20 giving pen
// 8. Indexes 16 and -1 lie off the map; such a command changes nothing, so index 3 keeps its
// default pen 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserColour,
    testing::Values(ColourCase{"RedHue", colourEntry(3, 120, 50, 100) + lineColour(3), "pen 4"},
                    ColourCase{"WhiteGrey", colourEntry(3, 0, 100, 0) + lineColour(3), "pen 15"},
                    ColourCase{"DarkGrey", colourEntry(2, 0, 20, 0) + lineColour(2), "pen 8"},
                    ColourCase{"GreenHue", colourEntry(7, 240, 50, 100) + lineColour(7), "pen 2"},
                    ColourCase{"DefaultMapIsTheWritersOwn", lineColour(4), "pen 1"},
                    ColourCase{"LineIndexOffTheMapIsIgnored", lineColour(3) + lineColour(16) + lineColour(-1),
                               "pen 2"},
                    ColourCase{"ColourIndexOffTheMapIsIgnored", colourEntry(16, 120, 50, 100) + lineColour(3),
                               "pen 2"}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

TEST(Parser, UnreadableFileFailsTheDrawing) {
    RecordingDevice dev;
    CTkfMeta meta(dev, TkfSettings{}, TkfZoom{});
    EXPECT_EQ(meta.DrawFullPage("/nonexistent/plot.tkf", SizedRect::fromEdges(0, 0, 4096, 3120)), 0);
}

TEST(Parser, WindowDrawingIsCancelledWhenTheDrawingFlagIsClear) {
    File f(line(1, 1, 2, 2));
    // The same file goes to two kinds of device: the window drawing stops and returns 0, while the
    // EPS one disregards the flag and returns 1 with its segment recorded.
    RecordingDevice window, eps(TKF_OUT_EPS);
    tkfDrawingFlag = false;
    CTkfMeta shown(window, TkfSettings{}, TkfZoom{}), converted(eps, TkfSettings{}, TkfZoom{});
    EXPECT_EQ(shown.DrawFullPage(f.path(), SizedRect::fromEdges(0, 0, 4096, 3120)), 0);
    EXPECT_EQ(converted.DrawFullPage(f.path(), SizedRect::fromEdges(0, 0, 4096, 3120)), 1);
    EXPECT_EQ(eps.drawn(), "seg 1,3119 2,3118\n");
}

TEST(Parser, SegmentsAreCounted) {
    drawStream(GS + address(0, 0) + address(1, 1) + address(2, 2) + address(3, 3));
    EXPECT_EQ(tkfSegmentCounter.load(), 3);
}

// ---- renderer

TEST(Renderer, ZeroLengthSegmentIsADotAndAContinuedOneStaysEmpty) {
    // A lone dot is widened by one unit in X so that it leaves a mark. A continued segment joins
    // one already drawn to that point, and its empty length is passed on as it is.
    EXPECT_EQ(drawStream(line(10, 10, 10, 10)), "seg 10,3110 11,3110\n");
    EXPECT_EQ(drawStream(GS + address(10, 10) + address(20, 10) + address(20, 10)),
              "seg 10,3110 20,3110\ncont 20,3110 20,3110\n");
}

TEST(Renderer, WidthsBelowTwoUseTheSharedPen) {
    struct {
        // Requested width. Below 2 the shared pen serves on a window, while printing first raises
        // it to the minimum, 5 by default, so 0 becomes 5 and 9 stays.
        int32_t width;
        bool printing;
        const char* pen;
    } cases[] = {{0, false, "pen 0"},     {1, false, "pen 0"},        {2, false, "widepen 0 2"},
                 {7, false, "widepen 0 7"}, {0, true, "widepen 0 5"}, {9, true, "widepen 0 9"}};
    for (const auto& c : cases) {
        RecordingDevice dev;
        CTkfMeta meta(dev, TkfSettings{}, TkfZoom{}, c.printing);
        dev.log.clear();
        meta.SetLineWidth(c.width == 0 ? 3 : 0); // a change first, so the case's width is applied
        dev.log.clear();
        meta.SetLineWidth(c.width);
        EXPECT_EQ(dev.log, std::string(c.pen) + "\n") << c.width << (c.printing ? " printing" : "");
    }
}

TEST(Renderer, FileWidthIsScaledByOneAndAHalf) {
    RecordingDevice dev;
    // Width 4 in the file arrives as 6. The factor applies to widths read from a stream:
    // SetLineWidth() called directly keeps 7 as 7.
    File f(lineWidth(4) + line(1, 1, 2, 2));
    tkfDrawingFlag = true;
    CTkfMeta meta(dev, TkfSettings{}, TkfZoom{});
    meta.DrawFullPage(f.path(), SizedRect::fromEdges(0, 0, 4096, 3120));
    tkfDrawingFlag = false;
    EXPECT_NE(dev.log.find("widepen 0 6\n"), std::string::npos) << dev.log;
}

TEST(Renderer, ColourConversion) {
    TkfSettings custom;
    custom.vectorColorConversion = 2;
    custom.vectorColorMap[1] = 4;
    custom.vectorColorMap[4] = 2;
    custom.vectorColorMap[15] = 9;
    TkfSettings whiteToBlack = custom;
    // Acts only when printing, and then replaces the map: 15 becomes 0 and 1 stays 1, although the
    // map would give 4.
    whiteToBlack.printCvtWhiteToBlack = 1;
    TkfSettings black;
    black.vectorColorConversion = 1;
    struct {
        const char* name;
        const TkfSettings& s;
        bool printing;
        int32_t in, out;
    } cases[] = {
        {"custom 1", custom, false, 1, 4},          {"custom 4", custom, false, 4, 2},
        {"custom 15", custom, false, 15, 9},        {"printed white", whiteToBlack, true, 15, 0},
        {"printed 1 skips the map", whiteToBlack, true, 1, 1}, {"shown white keeps the map", whiteToBlack, false, 15, 9},
        {"all black", black, false, 12, 0},         {"off the palette", custom, false, 16, 0},
    };
    for (const auto& c : cases) {
        RecordingDevice dev;
        CTkfMeta meta(dev, c.s, TkfZoom{}, c.printing);
        EXPECT_EQ(meta.ConvertColor(c.in), c.out) << c.name;
    }
}

TEST(Renderer, CustomMapHoldsWhateverTheOrderOfRequests) {
    TkfSettings s;
    s.vectorColorConversion = 2;
    s.vectorColorMap[1] = 4;
    s.vectorColorMap[4] = 2;
    RecordingDevice dev;
    CTkfMeta meta(dev, s, TkfZoom{});
    dev.log.clear();
    // Colour 1 maps to 4 and 4 maps to 2, so the pen in use can equal the next request. Comparing
    // a request with the converted colour would skip the second 4, and converting twice would turn
    // 1 into 2.
    for (int32_t c : {4, 1, 4, 1}) meta.SetColor(c);
    EXPECT_EQ(dev.log, "pen 2\npen 4\npen 2\npen 4\n");
}

TEST(Renderer, TextEndingWithLineFeedMovesDownOneLine) {
    // The recording device reports 20 units of height. After the line feed the next text starts at
    // the same X and one height lower, 2920 + 20 = 2940.
    EXPECT_EQ(drawStream(ESC + "ZP100,200;ZDab\n" + ESC + "ZDcd" + ESC),
              "text 'ab' at 100,2920 colour 0 face '' size 0\ntext 'cd' at 100,2940 colour 0 face '' size 0\n");
    // Without a line feed the next text follows on the same line, moved by the width of ab: 100 +
    // 2 * 10 = 120.
    EXPECT_EQ(drawStream(ESC + "ZP100,200;ZDab" + ESC + "ZDcd" + ESC),
              "text 'ab' at 100,2920 colour 0 face '' size 0\ntext 'cd' at 120,2920 colour 0 face '' size 0\n");
}

TEST(Renderer, TextSizeFollowsTheZoom) {
    File f(ESC + "ZS" + tekInt(10) + ESC + "ZDx" + ESC);
    RecordingDevice dev;
    tkfDrawingFlag = true;
    // The zoom differs in X and Y, but a text has one size: 10 times their mean of 2.5 gives 25.
    CTkfMeta meta(dev, TkfSettings{}, TkfZoom{2.0, 3.0, 0, 0});
    meta.DrawFullPage(f.path(), SizedRect::fromEdges(0, 0, 4096, 3120));
    tkfDrawingFlag = false;
    EXPECT_NE(dev.log.find("size 25"), std::string::npos) << dev.log;
}

} // namespace
