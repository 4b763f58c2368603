// The real window on an X server (run under Xvfb): a TKF picture shown, and a screenshot of the
// screen with drawn pixels in the picture area and text in the status panes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#include "appfixture.h"
#include "tkfstream.h"

namespace {

// Distinct colours inside r of the screenshot.
size_t colours(const QImage& shot, const QRect& r) {
    std::set<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) seen.insert(shot.pixel(x, y));
    return seen.size();
}

TEST(RealWindow, ShowsThePictureAndTheStatusPanes) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    tkf::clearSettings();
    SettingsKey(TKF_SETTINGS_KEY).WriteDwordValue("Background Color", 0); // black lines on white
    std::string bytes = tkf::lineWidth(8);
    for (int x = 200; x < 4000; x += 400) bytes += tkf::line(x, 200, x, 2900);
    tkf::File f(bytes + tkf::BEL);
    auto app = tkf::start({f.path()});
    CMainFrame& frame = app->window();
    TKF_WAIT(frame.view().captured());
    TKF_WAIT(frame.paneText(0) == QStringLiteral("Ready"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    QImage shot = frame.screen()->grabWindow(0).toImage();
    if (const char* keep = std::getenv("TKFVIEW_SCREENSHOT")) shot.save(QString::fromLocal8Bit(keep));
    QRect view(frame.view().mapToGlobal(QPoint(0, 0)), frame.view().size());
    EXPECT_GE(colours(shot, view), 2u) << "lines on the background";
    QRect bar(frame.statusBar()->mapToGlobal(QPoint(0, 0)), frame.statusBar()->size());
    EXPECT_GE(colours(shot, bar.adjusted(2, 2, -2, -2)), 2u) << "texts in the status panes";
    EXPECT_EQ(frame.paneText(2), QStringLiteral("Landscape"));
    EXPECT_NE(frame.paneText(1).indexOf(QStringLiteral("bytes")), -1);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
