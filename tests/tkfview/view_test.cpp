// The view in an offscreen application: the zoom band, the cursor and aspect read-outs, ESC on a
// long drawing, the screen capture and the clipboard copies, and the bitmaps built from captures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTest>

#include <fstream>
#include <map>
#include <memory>

#include "appfixture.h"
#include "dibimage.h"
#include "tkfstream.h"
#include "tkfviewview.h"

namespace {

// Runs the picture view offscreen, sends it mouse and key events, and checks its zoom, status
// texts, captures and clipboard contents. A test first calls open, which loads bytes into the
// document, then make, which builds the view on that document and draws it. The view reports
// through a signal and an error sink, which the fixture stores in panes, by pane number, and in
// errors. The Dib tests at the end need no view: they turn small images into bitmap bytes and
// check the layout.
constexpr int WHITE = 15;

// A file of n short horizontal lines, one below the other.
std::string manyLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += tkf::line(100, 100 + (i % 2900), 400, 100 + (i % 2900));
    return s + tkf::BEL;
}

class View : public testing::Test {
protected:
    // The file is kept in a member so that it stays on disk until the test ends. A failed
    // ASSERT_TRUE leaves only this helper, not the test that called it.
    void open(const std::string& bytes) {
        file = std::make_unique<tkf::File>(bytes);
        bool pending = false;
        ASSERT_TRUE(doc.OnOpenDocument(file->path(), pending));
    }
    // The sink and the signal are connected before the view is resized, shown and drawn, so the
    // texts of that first drawing are recorded too. A later text for the same pane replaces the
    // earlier one.
    void make(QSize size = {800, 600}) {
        view = std::make_unique<CTkfviewView>(settings, doc, [] { return WHITE; });
        view->setErrorSink([this](const QString& t) { errors << t; });
        QObject::connect(view.get(), &CTkfviewView::paneText, [this](int p, const QString& t) { panes[p] = t; });
        view->resize(size);
        view->show();
        view->redraw();
    }
    bool darkAt(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

    TkfSettings settings;
    CTkfviewDoc doc;
    std::unique_ptr<tkf::File> file;
    // Declared after settings and doc, which it is built on, so it is destroyed before them.
    std::unique_ptr<CTkfviewView> view;
    std::map<int, QString> panes;
    QStringList errors;
};

TEST_F(View, ZoomBands) {
    open(tkf::line(0, 0, 4095, 3119) + tkf::BEL);
    make();
    tkf::drag(view.get(), {100, 100}, {110, 130}); // under 20 pixels wide
    EXPECT_EQ(view->zoomState(), ZOOM_REST);
    // Each band takes a quarter of the 800 by 600 view, half of each side, so two of them in a row
    // give a scale of 2 * 2 = 4. Both start at the top left corner, which keeps the offsets at 0.
    for (int i = 0; i < 2; ++i) tkf::drag(view.get(), {0, 0}, {400, 300});
    EXPECT_EQ(view->zoomState(), ZOOM_ZOOMED);
    EXPECT_DOUBLE_EQ(view->zoom().scaleX, 4.0);
    EXPECT_DOUBLE_EQ(view->zoom().scaleY, 4.0);
    EXPECT_DOUBLE_EQ(view->zoom().offsetX, 0.0);
    EXPECT_DOUBLE_EQ(view->zoom().offsetY, 0.0);
    tkf::drag(view.get(), {10, 10}, {15, 200}); // a small band keeps the zoom
    EXPECT_EQ(view->zoomState(), ZOOM_ZOOMED);
    EXPECT_DOUBLE_EQ(view->zoom().scaleX, 4.0);
    for (int i = 0; i < 2; ++i) tkf::drag(view.get(), {400, 300}, {800, 600});
    EXPECT_DOUBLE_EQ(view->zoom().scaleX, 16.0);
    // Offsets are fractions of the whole picture. At scale 4 the view shows 0.25 of the width, so
    // a band from its middle adds 0.125; at scale 8 it shows 0.125, and the second band adds
    // 0.0625.
    EXPECT_DOUBLE_EQ(view->zoom().offsetX, 0.125 + 0.0625);
    tkf::mouse(view.get(), QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view->zoomState(), ZOOM_ZOOMED) << "no band once the scale reached 10";
    tkf::mouse(view.get(), QEvent::MouseButtonRelease, {400, 300}, Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view->zoom().scaleX, 16.0);
}

TEST_F(View, CursorReadOut) {
    open(tkf::line(0, 0, 10, 10) + tkf::BEL);
    make();
    struct {
        uint32_t units;
        QPoint at;
        const char* text;
    } cases[] = {{2, {0, 0}, "0, 3120"}, {2, {799, 599}, "4090, 6"}, {2, {400, 300}, "2048, 1560"}, {1, {10, 20}, "10, 20"}};
    // With units 2 the pixel is turned into picture units with y counted from the bottom. For 799,
    // 599 in a view of 800 by 600, 799 * 4096 / 800 is 4090.88, shown as 4090; 599 * 3120 / 600 is
    // 3114.8, and 3120 - 3114 gives 6. With units 1 the pixel is shown as it is. The setting is
    // changed after the view was built, so the view has to look at the current value on each move.
    for (const auto& c : cases) {
        settings.coordinateUnits = c.units;
        tkf::mouse(view.get(), QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(panes[3].toStdString(), c.text) << c.at.x();
    }
}

TEST_F(View, AspectPane) {
    struct {
        int w, h;
        uint32_t orientation;
        const char* text;
    } cases[] = {{800, 608, 2, "0.0"}, {800, 500, 2, "1.4"}, {0, 0, 2, "0.0"}, {608, 800, 1, "0.0"}, {800, 800, 2, "-2.4"}};
    // The texts fit ten times the gap between 3120 / 4096, about 0.76, and height over width: 500
    // / 800 is 0.625, which gives 1.4, and 800 / 800 gives -2.4. Portrait swaps the sides. A size
    // of 0 by 0 has no ratio and must still give 0.0.
    for (const auto& c : cases) EXPECT_EQ(tkfAspectText(c.w, c.h, c.orientation).toStdString(), c.text) << c.w << "x" << c.h;
    open(tkf::line(0, 0, 10, 10) + tkf::BEL);
    make({800, 500});
    EXPECT_EQ(panes[4], QStringLiteral("1.4"));
    view->resize(800, 608);
    EXPECT_EQ(panes[4], QStringLiteral("0.0"));
}

TEST_F(View, EscapeStopsALongDrawingThenResetsTheZoom) {
    constexpr int LINES = 6000; // 66,000 bytes: two message pumps
    open(manyLines(LINES));
    make();
    EXPECT_EQ(tkfSegmentCounter, LINES);
    tkf::drag(view.get(), {0, 0}, {400, 300});
    ASSERT_EQ(view->zoomState(), ZOOM_ZOOMED);
    // The key is posted, not sent, so it waits in the queue until the drawing pumps messages. Sent
    // directly, it would arrive with no drawing under way and reset the zoom, as the second ESC
    // does below. The queue takes ownership of the event, so it must come from new.
    QCoreApplication::postEvent(view.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    view->redraw(); // the first pump delivers the ESC
    // The counter has to lie strictly between 0 and LINES: part of the picture was drawn, then the
    // drawing stopped.
    EXPECT_LT(tkfSegmentCounter, LINES);
    EXPECT_GT(tkfSegmentCounter, 0);
    EXPECT_EQ(view->zoomState(), ZOOM_ZOOMED) << "the first ESC only stops the drawing";
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->zoomState(), ZOOM_REST);
    EXPECT_DOUBLE_EQ(view->zoom().scaleX, 1.0);
    EXPECT_EQ(tkfSegmentCounter, LINES) << "the reset redraws the whole picture";
}

TEST_F(View, NewDocumentShowsItsSizeAndCapturesOnce) {
    open(tkf::line(0, 1560, 4095, 1560) + tkf::BEL);
    make();
    // One line is a GS and two addresses of five bytes, 11 bytes, and the BEL makes 12.
    EXPECT_EQ(panes[1], QStringLiteral("12 bytes"));
    EXPECT_TRUE(view->captured());
    EXPECT_EQ(view->capture().size(), QSize(800, 600));
    // y 1560 is half of 3120, so the line runs through row 300 of 600.
    EXPECT_TRUE(darkAt(view->capture(), 400, 300));
    QImage before = view->capture();
    // The argument is the number of rows to leave out: 600 of 600 leaves nothing to capture, and
    // the earlier image must survive the failure. Leaving out 20 gives a height of 580.
    EXPECT_FALSE(view->CaptureView(600)) << "nothing below the last row";
    EXPECT_EQ(view->capture(), before);
    ASSERT_TRUE(view->CaptureView(20)); // bitmap printing leaves out a menu bar's height
    EXPECT_EQ(view->capture().size(), QSize(800, 580));
}

TEST_F(View, CopyBitmapRightAfterOpening) {
    open(tkf::line(0, 1560, 4095, 1560) + tkf::BEL);
    make();
    view->OnCopyDib();
    QImage copied = QGuiApplication::clipboard()->image();
    // Both images are brought to one format first, because QImage compares formats as well as
    // pixels.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32), view->grab().toImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(panes[0], QStringLiteral("DIB copied to the clipboard."));
}

TEST_F(View, FailedCopyLeavesTheClipboardAndSaysSo) {
    open(tkf::line(0, 1560, 4095, 1560) + tkf::BEL);
    make();
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // A view without any area gives no bitmap, which makes the copy fail before it may touch the
    // clipboard text set above.
    view->resize(0, 0);
    view->OnCopyDib();
    EXPECT_EQ(errors, QStringList{QStringLiteral("Error obtaining image bitmap.")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(view->capture().size(), QSize(800, 600)) << "the previous capture stays";
}

TEST_F(View, CopyMetafileOfAZoomedView) {
    // a vertical line at a quarter of the width: at 200 pixels unzoomed, at 400 zoomed on the left half
    open(tkf::line(1024, 0, 1024, 3119) + tkf::BEL);
    make();
    // The band is half the width and the full height, so only the x scale becomes 2.
    tkf::drag(view.get(), {0, 0}, {400, 600});
    ASSERT_DOUBLE_EQ(view->zoom().scaleX, 2.0);
    view->OnCopyMetafile();
    EXPECT_EQ(panes[0], QStringLiteral("Enhanced Metafile copied to clipboard."));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_NE(mime->data(QStringLiteral("image/svg+xml")).indexOf("<svg"), -1);
    QImage bitmap = qvariant_cast<QImage>(mime->imageData());
    ASSERT_EQ(bitmap.size(), QSize(800, 600));
    // The line may land a pixel to either side after scaling. The check at column 200 then shows
    // that the zoom was applied, since the line would be there in an unzoomed copy.
    EXPECT_TRUE(darkAt(bitmap, 400, 300) || darkAt(bitmap, 399, 300) || darkAt(bitmap, 401, 300));
    EXPECT_FALSE(darkAt(bitmap, 200, 300));
    EXPECT_EQ(QColor(bitmap.pixel(700, 100)), QColor(Qt::white)) << "the background is included";
    std::string temp = tkfTemporaryFolder();
    QStringList svgs = QDir(QString::fromStdString(temp)).entryList({QStringLiteral("tkfview*.svg")});
    EXPECT_FALSE(svgs.isEmpty());
    // The view is destroyed early, before the fixture would do it, to see that the temporary SVG
    // files go with it.
    view.reset();
    for (const QString& f : svgs) EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(temp) + "/" + f)) << f.toStdString();
}

// ---- bitmaps from captures

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Dib, TrueColourFileByteForByte) {
    QImage image(3, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(2, 0, qRgb(7, 8, 9));
    image.setPixel(0, 1, qRgb(10, 11, 12));
    image.setPixel(1, 1, qRgb(13, 14, 15));
    image.setPixel(2, 1, qRgb(16, 17, 18));
    std::optional<DibBuffer> dib = DdbToDib(image);
    ASSERT_TRUE(dib);
    const tkf::Folder folder("tkf-dib");
    const std::string& dir = folder.path();
    ASSERT_TRUE(WriteDibFile(dir + "a.bmp", *dib));
    // A row of 3 pixels takes 9 bytes and is padded to 12, so two rows take 24 and the file 14 +
    // 40 + 24 = 78. Numbers are stored low byte first, and pixels as blue, green, red.
    const unsigned char expected[] = {
        'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                            // file header
        40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0, // info header
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                            //
        12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0,                               // bottom row first, padded
        3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
    // The length is passed along because the bytes contain zeros, at which a plain C string would
    // end.
    EXPECT_EQ(fileBytes(dir + "a.bmp"), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(Dib, PaletteCaptureHasA256EntryTable) {
    QImage image(5, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    image.fill(1);
    std::optional<DibBuffer> dib = DdbToDib(image);
    ASSERT_TRUE(dib);
    // The image has two colours, but the table is written with all 256 entries of 4 bytes, so the
    // pixels start at 14 + 40 + 1024 = 1078 in the file. The row of 5 one-byte pixels is padded to
    // 8.
    EXPECT_EQ(DibColorTableSize(dib->bytes.data(), dib->bytes.size()), 1024u);
    EXPECT_EQ(DibPixelOffset(*dib) + DIB_FILE_HEADER_SIZE, 1078u);
    EXPECT_EQ(dib->bytes[40 + 4 + 2], 255) << "table entry 1 is red, stored blue green red";
    EXPECT_EQ(dib->bytes.size(), 40u + 1024u + 8u);
    EXPECT_EQ(dib->bytes[40 + 1024], 1);
    EXPECT_FALSE(DdbToDib(QImage()));
}

} // namespace
