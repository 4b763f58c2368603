// Printing through the frame: pages drawn on an image of printer size (vector and bitmap mode),
// a real PDF printer, the orientation after a print setup, and a close that waits for a print.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTest>

#include "appfixture.h"
#include "tkfstream.h"

namespace {

// Prints small TKF pictures through the running viewer and judges the result by the dark pixels on
// a white image, or by the file a PDF printer leaves. startOn() writes the picture and starts the
// program, and each page() prints anew with the settings as they stand, so a test changes a
// setting between two calls to compare them. PAGE shrinks the 4096 by 3120 units of a TKF page by
// about 4.1: a line at Y 1560 falls on row 380.
constexpr QSize PAGE{1000, 760};

class Print : public testing::Test {
protected:
    void SetUp() override {
        tkf::clearSettings();
        SettingsKey(TKF_SETTINGS_KEY).WriteDwordValue("Background Color", 0); // white
    }
    void startOn(const std::string& bytes) {
        file = std::make_unique<tkf::File>(bytes);
        app = tkf::start({file->path()});
        TKF_WAIT(app->window().view().captured());
    }
    QImage page() {
        QImage img(PAGE, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so unpainted parts could otherwise count as dark.
        img.fill(Qt::white);
        OnPrint(img, app->window().view(), app->settings(), app->document().path());
        return img;
    }
    static bool dark(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }
    static int darkRows(const QImage& img, int x) {
        int n = 0;
        // Sums over the whole column: two lines of 5 rows give 10, with no check that the rows
        // adjoin.
        for (int y = 0; y < img.height(); ++y) n += dark(img, x, y);
        return n;
    }
    std::unique_ptr<tkf::File> file;
    std::unique_ptr<CTkfviewApp> app;
};

TEST_F(Print, ZoomedViewFillsThePage) {
    startOn(tkf::line(2048, 1560, 4095, 1560) + tkf::BEL); // across the right half
    QImage whole = page();
    EXPECT_FALSE(dark(whole, 100, 380));
    EXPECT_TRUE(dark(whole, 900, 380));
    CTkfviewView& v = app->window().view();
    // Selects the right half at full height, X 2048 to 4095, so the line that began at mid-page
    // now runs from edge to edge.
    tkf::drag(&v, {v.width() / 2, 0}, {v.width(), v.height()});
    ASSERT_EQ(v.zoomState(), ZOOM_ZOOMED);
    QImage zoomed = page();
    EXPECT_TRUE(dark(zoomed, 10, 380));
    EXPECT_TRUE(dark(zoomed, 990, 380));
}

TEST_F(Print, LineWidthAndWhiteToBlack) {
    startOn(tkf::line(0, 1560, 4095, 1560) + tkf::colourEntry(3, 0, 100, 0) + tkf::lineColour(3) +
            tkf::line(0, 780, 4095, 780) + tkf::BEL);
    TkfSettings& s = app->settings();
    s.printerMinLineWidth = 5;
    EXPECT_EQ(darkRows(page(), 500), 5) << "the black line at the minimum width; the white one unseen";
    s.printCvtWhiteToBlack = 1;
    EXPECT_EQ(darkRows(page(), 500), 10) << "white printed black";
    // Both lines still print black, so 4 rows or fewer in total show that the lower minimum has
    // let them shrink.
    s.printerMinLineWidth = 1;
    EXPECT_LE(darkRows(page(), 500), 4);
}

TEST_F(Print, BitmapModeStretchesTheCapture) {
    startOn(tkf::line(0, 1560, 4095, 1560) + tkf::BEL);
    app->settings().printMode = PRINT_MODE_BITMAP;
    app->window().UpdateOrientationPane();
    EXPECT_EQ(app->window().paneText(2), QStringLiteral("Landscape : b"));
    CTkfviewView& v = app->window().view();
    ASSERT_TRUE(v.CaptureView(0));
    QImage img = page();
    int row = v.capture().height() / 2;
    // A capture height of 301 gives row 150 and 114000 / 301 = 378 after rounding down, while that
    // row begins at 378.7, hence the rows on either side are accepted too.
    int printed = row * PAGE.height() / v.capture().height();
    EXPECT_TRUE(dark(img, 500, printed) || dark(img, 500, printed + 1) || dark(img, 500, printed - 1));
    EXPECT_FALSE(dark(img, 500, 50));
}

TEST_F(Print, PortraitSetup) {
    startOn(tkf::line(0, 0, 10, 10) + tkf::BEL);
    CMainFrame& f = app->window();
    EXPECT_EQ(f.paneText(2), QStringLiteral("Landscape"));
    f.printer().setPageOrientation(QPageLayout::Portrait);
    // So far only the printer has changed; this call carries the orientation to the settings, the
    // view's swapped page size and the status panes.
    f.OnPrinterChanged();
    EXPECT_EQ(app->settings().pageOrientation, ORIENTATION_PORTRAIT);
    EXPECT_EQ(f.view().pageWidth(), 3120);
    EXPECT_EQ(f.view().pageHeight(), 4096);
    EXPECT_EQ(f.paneText(2), QStringLiteral("Portrait"));
    EXPECT_EQ(f.paneText(4), QStringLiteral("0.0"));
}

TEST_F(Print, PdfAndACloseThatWaitsForThePrint) {
    std::string bytes;
    for (int i = 0; i < 4000; ++i) bytes += tkf::line(0, i % 3000, 4000, i % 3000); // long enough to pump events
    startOn(bytes + tkf::BEL);
    const tkf::Folder folder("tkf-pdf");
    const std::string& dir = folder.path();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(QString::fromStdString(dir + "out.pdf"));
    CMainFrame& f = app->window();
    QMetaObject::invokeMethod(&f, &QWidget::close, Qt::QueuedConnection); // arrives while the print pumps
    f.printOn(pdf);
    EXPECT_TRUE(f.isVisible()) << "the close waited for the print";
    QFile out(QString::fromStdString(dir + "out.pdf"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(4) == "%PDF");
    EXPECT_GT(out.size(), 1000);
    // The postponed close is not lost: it takes effect once the print is over.
    TKF_WAIT(!f.isVisible());
}

} // namespace
