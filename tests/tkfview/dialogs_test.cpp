// The option dialogs, File Properties and the About box, driven through their controls.
#include <gtest/gtest.h>

#include <QTest>

#include <cstring>

#include "aboutprops.h"
#include "dialogs.h"
#include "tkfstream.h"

namespace {

// Picks an entry as a user would. setCurrentIndex does not send activated, so the signal is
// emitted by hand to run the handlers connected to it.
void choose(QComboBox* c, int i) {
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// The dialog edits a draft: the same clicks are made twice, and the settings may change after
// accept but not after reject.
TEST(ViewOptions, CancelDiscardsAndOkStores) {
    TkfSettings s;
    PrinterCaps caps;
    QueryPrinterCaps(caps);
    TkfSettings before = s;
    {
        CDlgClr d(s, caps);
        d.white->click();
        d.customMap->click();
        d.screenPixels->click();
        d.bitmapPrint->click();
        d.minLineWidth->setText(QStringLiteral("7"));
        d.reject();
    }
    EXPECT_EQ(s.backgroundColor, before.backgroundColor);
    EXPECT_EQ(s.vectorColorConversion, before.vectorColorConversion);
    EXPECT_EQ(s.printMode, before.printMode);
    EXPECT_EQ(s.printerMinLineWidth, before.printerMinLineWidth);
    CDlgClr d(s, caps);
    d.white->click();
    d.customMap->click();
    d.screenPixels->click();
    d.bitmapPrint->click();
    // The leading number counts and the text after it is ignored, so "7 px" is stored as 7.
    d.minLineWidth->setText(QStringLiteral("7 px"));
    d.accept();
    EXPECT_EQ(s.backgroundColor, 0u);
    EXPECT_EQ(s.vectorColorConversion, 2u);
    EXPECT_EQ(s.coordinateUnits, 1u);
    EXPECT_EQ(s.printMode, PRINT_MODE_BITMAP);
    EXPECT_EQ(s.printerMinLineWidth, 7u);
    // Opens on the settings just stored, so a width of 7 afterwards means that the unreadable text
    // changed nothing.
    CDlgClr keep(s, caps);
    keep.minLineWidth->setText(QStringLiteral("wide"));
    keep.accept();
    EXPECT_EQ(s.printerMinLineWidth, 7u) << "text without a number leaves the width";
}

// The controls follow the draft at once, before OK: bitmap printing greys the white-to-black
// choice, and the colour map button is live while the custom map is chosen.
TEST(ViewOptions, BitmapDraftGreysWhiteToBlack) {
    TkfSettings s;
    PrinterCaps caps;
    QueryPrinterCaps(caps);
    CDlgClr d(s, caps);
    EXPECT_TRUE(d.whiteToBlack->isEnabled());
    EXPECT_FALSE(d.colourMap->isEnabled());
    d.bitmapPrint->click();
    EXPECT_FALSE(d.whiteToBlack->isEnabled());
    d.vectorPrint->click();
    EXPECT_TRUE(d.whiteToBlack->isEnabled());
    d.customMap->click();
    EXPECT_TRUE(d.colourMap->isEnabled());
    // Stores bitmap mode so that the next dialog has to override it for a printer without
    // stretching.
    s.printMode = PRINT_MODE_BITMAP;
    CDlgClr noStretch(s, PrinterCaps{});
    EXPECT_FALSE(noStretch.bitmapPrint->isEnabled()) << "a printer that cannot stretch bitmaps prints vectors only";
    EXPECT_TRUE(noStretch.vectorPrint->isChecked());
    EXPECT_EQ(CDlgClr(s, PrinterCaps{true, false}).note->text(), QStringLiteral("Printer is limited to 64k bitmaps"));
}

TEST(ColourMap, SetPairsThenCancelOrOk) {
    // Starts as the identity map, where a colour converts to itself, so a changed entry stands
    // out.
    TkfColourMap map = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Sets one pair and checks the button on the way: off after the source is chosen, on after the
    // target is chosen, and off again once the pair is set.
    auto setPair = [](CCustClrMapDlg& d, int from, int to) {
        choose(d.convertColour, from);
        EXPECT_FALSE(d.set->isEnabled());
        choose(d.toColour, to);
        EXPECT_TRUE(d.set->isEnabled());
        d.set->click();
        EXPECT_FALSE(d.set->isEnabled());
    };
    {
        CCustClrMapDlg d(map);
        setPair(d, 1, 4);
        setPair(d, 15, 0);
        // Choosing colour 1 again must show 4 from the working map, while map itself still holds 1
        // until OK.
        choose(d.convertColour, 1);
        EXPECT_EQ(d.toColour->currentIndex(), 4) << "the working map shows the pair just set";
        d.reject();
    }
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[15], 15);
    CCustClrMapDlg d(map);
    EXPECT_EQ(d.convertColour->currentText(), QStringLiteral("Black"));
    setPair(d, 1, 4);
    d.accept();
    EXPECT_EQ(map[1], 4);
}

TEST(HpglPens, LoweringThePenCountKeepsHigherAssignments) {
    TkfSettings s;
    {
        CHpglClr d(s);
        EXPECT_EQ(d.usePen->count(), 8);
        choose(d.forColour, 2);
        // Entries count from 0, so index 5 is pen 6. It is above the count of 3 entered below, and
        // the assignment must survive that.
        choose(d.usePen, 5);
        d.set->click();
        // The pen list shrinks as soon as the text changes, but the working map keeps its 5.
        d.pens->setText(QStringLiteral("3"));
        EXPECT_EQ(d.usePen->count(), 3);
        EXPECT_EQ(d.usePen->itemText(2), QStringLiteral("Pen 3"));
        EXPECT_EQ(d.workingMap()[2], 5);
        d.reject();
    }
    EXPECT_EQ(s.hpglPens, 8u);
    EXPECT_EQ(s.hpglColorMap[2], 0);
    CHpglClr d(s);
    choose(d.forColour, 2);
    choose(d.usePen, 5);
    d.set->click();
    d.pens->setText(QStringLiteral("3"));
    d.accept();
    EXPECT_EQ(s.hpglPens, 3u);
    EXPECT_EQ(s.hpglColorMap[2], 5);
    // Text without a number means no pens and empties the list, unlike the line width above, which
    // keeps its old value.
    CHpglClr none(s);
    none.pens->setText(QStringLiteral("pens"));
    EXPECT_EQ(none.workingPens(), 0u);
    EXPECT_EQ(none.usePen->count(), 0);
}

TEST(FileProperties, NumbersAndTimes) {
    const std::pair<int64_t, const char*> thousands[] = {
        {0, "0"}, {123, "123"}, {1234, "1,234"}, {123456, "123,456"}, {1000000, "1,000,000"}, {1234567, "1,234,567"}};
    for (auto [n, text] : thousands) EXPECT_EQ(FormatThousands(n), text);
    // Up to 1000 ms the time is shown in milliseconds, above that in seconds with one decimal:
    // 1001 gives 1.0 and 2549 gives 2.5.
    const std::pair<int64_t, const char*> times[] = {{0, "0 ms"}, {1000, "1000 ms"}, {1001, "1.0 sec"}, {2549, "2.5 sec"}};
    for (auto [ms, text] : times) EXPECT_EQ(tkfDrawTimeText(ms), text);
    tkf::File f(tkf::line(1, 1, 2, 2) + tkf::BEL);
    CTkfviewDoc doc;
    bool pending = false;
    ASSERT_TRUE(doc.OnOpenDocument(f.path(), pending));
    // The segment count and the draw time are handed in, so they need not fit the one-line file;
    // the size and the path come from the document.
    CFileProp d(doc, 1000000, 1001);
    EXPECT_EQ(d.vectorCount->text(), QStringLiteral("1,000,000 line segments"));
    EXPECT_EQ(d.drawTime->text(), QStringLiteral("1.0 sec"));
    EXPECT_EQ(d.size->text(), QStringLiteral("12 bytes"));
    EXPECT_EQ(d.fileName->text().toStdString(), f.path());
    EXPECT_FALSE(d.lastModified->text().isEmpty());
}

TEST(About, VersionAndAlternatingColour) {
    CAboutDlg d;
    EXPECT_TRUE(d.versionLine->text().startsWith(QStringLiteral("TKF File Viewer, Version ")));
    // Built from the version macros, so a new version number needs no change here.
    EXPECT_EQ(d.versionLine->text(), QStringLiteral("TKF File Viewer, Version %1.%2.%3")
                                         .arg(TKFVIEW_VERSION_MAJOR).arg(TKFVIEW_VERSION_MINOR).arg(TKFVIEW_VERSION_PATCH));
    const QColor black(0, 0, 0), green(0, 127, 0);
    // The ticks are made by hand and no event loop runs in between, so the count is exact. After
    // 21 ticks the curve is still black; the 22nd starts the second sweep in green and brings the
    // counter to 2.
    for (int tick = 0; tick < 21; ++tick) d.OnTimer(); // one sweep of the curve
    EXPECT_EQ(d.currentColour(), black);
    EXPECT_EQ(d.icon().pixelColor(7, 13), black);
    // This pixel stays black in both sweeps, while the one at 7, 13 takes the new colour.
    EXPECT_EQ(d.icon().pixelColor(24, 14), black);
    d.OnTimer();
    EXPECT_EQ(d.currentColour(), green);
    EXPECT_EQ(d.icon().pixelColor(7, 13), green);
    EXPECT_EQ(d.icon().pixelColor(24, 14), black);
    EXPECT_EQ(d.counter(), 2);
}

} // namespace
