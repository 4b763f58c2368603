// The viewer's start-up and end in one offscreen application: settings read and written, the
// window state of option i, the background in use, and the save dialog's default names.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "appfixture.h"
#include "tkfstream.h"

namespace {

using tkf::clearSettings;
using tkf::start;

// Starts the viewer inside the test process and checks what it stores, shows and returns. Most
// tests clear the stored settings first, since a run writes them at its end and would otherwise
// change the next one; some then store a value of their own before start reads it. The two
// Conversions tests and the last one need no started viewer: they build a controller or an
// application object themselves and call it directly.
TEST(ViewerApp, DefaultsAreWrittenAtExitWhenNoSettingsExist) {
    clearSettings();
    start({});
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnex"), QStringLiteral("tkfview"));
    s.beginGroup(QStringLiteral("11/Settings"));
    QStringList keys = s.childKeys();
    EXPECT_EQ(keys.size(), tkfSettingWriteCount);
    // Debug is read from the settings, as a later test shows, but is not written back, so it is
    // not among the counted keys.
    EXPECT_FALSE(keys.contains(QStringLiteral("Debug")));
    EXPECT_EQ(s.value(QStringLiteral("Print Mode")).toUInt(), 1u);
    EXPECT_EQ(s.value(QStringLiteral("Background Color")).toUInt(), 2u);
    EXPECT_EQ(s.value(QStringLiteral("Vector Color Map")).toByteArray().size(), 32);
    // The scale is stored as the 8 raw bytes of a double; a value of another length counts as
    // broken.
    EXPECT_EQ(s.value(QStringLiteral("EPS Scale")).toByteArray().size(), 8);
}

TEST(ViewerApp, SettingsRoundTrip) {
    clearSettings();
    SettingsKey key(TKF_SETTINGS_KEY);
    TkfSettings out;
    out.vectorColorMap[3] = 12;
    out.hpglColorMap[15] = 7;
    out.epsScale = 0.125;
    out.savepath = "/home/user/out/";
    // The corner form takes left, top, width and height, so the bottom is 10 + 480 = 490. The
    // negative left must come back with its sign.
    out.windowPosition = SizedRect::fromCorner(-5, 10, 640, 480);
    tkfWriteSettings(key, out);
    TkfSettings in;
    tkfReadSettings(key, in);
    EXPECT_EQ(in.vectorColorMap[3], 12);
    EXPECT_EQ(in.hpglColorMap[15], 7);
    EXPECT_EQ(in.epsScale, 0.125);
    EXPECT_EQ(in.savepath, "/home/user/out/");
    EXPECT_EQ(in.windowPosition.left, -5);
    EXPECT_EQ(in.windowPosition.bottom, 490);
}

TEST(ViewerApp, BrokenStoredValuesKeepTheirDefaults) {
    clearSettings();
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnex"), QStringLiteral("tkfview"));
        s.beginGroup(QStringLiteral("11/Settings"));
        // Three bytes cannot be a stored scale and "many" is not a number, so both fall back to
        // their defaults. The valid Debug value beside them must still be read. The inner block
        // ends the QSettings object, which hands its changes to storage before they are read.
        s.setValue(QStringLiteral("EPS Scale"), QByteArray("abc"));
        s.setValue(QStringLiteral("Print Mode"), QStringLiteral("many"));
        s.setValue(QStringLiteral("Debug"), 2u);
    }
    TkfSettings in;
    tkfReadSettings(SettingsKey(TKF_SETTINGS_KEY), in);
    EXPECT_EQ(in.epsScale, 0.25);
    EXPECT_EQ(in.printMode, 1u);
    EXPECT_EQ(in.debug, 2u);
    EXPECT_EQ(SettingsKey("").WriteDwordValue("Print Mode", 1), SETTINGS_NO_KEY);
}

TEST(ViewerApp, OptionIconStartsMinimised) {
    clearSettings();
    tkf::File f(tkf::line(1, 1, 2, 2));
    auto plain = start({f.path()});
    EXPECT_FALSE(plain->window().windowState() & Qt::WindowMinimized);
    // The first viewer is still alive here, so two instances exist side by side.
    auto icon = start({f.path(), "-icon"});
    EXPECT_TRUE(icon->window().windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(icon->options().minimised);
}

TEST(ViewerApp, BackgroundColourInUse) {
    std::string ra1Green(400, '\x16');
    // Four bytes are replaced by four, so the length stays 400. The marker decides the background
    // only with setting 2; with 0 and 1 the same file shows white and black.
    ra1Green.replace(120, 4, "RA1\x33");
    tkf::File f(ra1Green);
    struct {
        uint32_t setting;
        int32_t index;
        QRgb pixel;
    } cases[] = {{0, 15, qRgb(255, 255, 255)}, {2, 2, qRgb(0, 127, 0)}, {1, 0, qRgb(0, 0, 0)}};
    for (const auto& c : cases) {
        clearSettings();
        SettingsKey(TKF_SETTINGS_KEY).WriteDwordValue("Background Color", c.setting);
        auto app = start({f.path()});
        EXPECT_EQ(app->backgroundIndex(), c.index) << c.setting;
        QImage shot = app->window().view().grab().toImage();
        EXPECT_EQ(shot.pixel(5, 5), c.pixel) << c.setting;
    }
}

TEST(ViewerApp, SaveDialogDefaultNames) {
    clearSettings();
    tkf::File f(tkf::line(1, 1, 2, 2));
    auto app = start({f.path()});
    std::string stem = f.path();
    std::string name = stem.substr(stem.rfind('/') + 1);
    ConversionController& c = app->conversions();
    EXPECT_EQ(c.defaultSaveName(".eps"), stem + ".eps");
    // The setting is changed while the viewer runs, and the next default name has to follow it.
    // With a folder set, only the last part of the picture's path is kept.
    app->settings().savepath = "/out/";
    EXPECT_EQ(c.defaultSaveName(".hpg"), "/out/" + name + ".hpg");
    c.rememberSaveFolder("/data/charts/plot.eps");
    EXPECT_EQ(app->settings().savepath, "/data/charts/");
    EXPECT_EQ(ConversionController::replaceExtension("/data/plot.tkf", ".eps"), "/data/plot.eps");
    // The dot belongs to the folder, not to the file name, so the extension is added and nothing
    // is cut off.
    EXPECT_EQ(ConversionController::replaceExtension("/data.v2/plot", ".eps"), "/data.v2/plot.eps");
}

TEST(Conversions, CloseOnlyOnceEveryRequestedConversionFinished) {
    struct {
        const char* name;
        std::vector<std::pair<int, bool>> done;
        int closes, status;
    } cases[] = {
        {"EPS then HPGL", {{CONVERT_EPS, true}, {CONVERT_HPGL, true}}, 1, 0},
        {"HPGL then EPS", {{CONVERT_HPGL, true}, {CONVERT_EPS, true}}, 1, 0},
        {"only one of two", {{CONVERT_HPGL, true}}, 0, 0},
        {"a failure still ends the run", {{CONVERT_EPS, false}, {CONVERT_HPGL, true}}, 1, 1},
        {"an unrequested kind changes nothing", {{CONVERT_BITMAP, false}}, 0, 0},
    };
    for (const auto& c : cases) {
        ViewerOptions o;
        // Two conversions are requested, and the close signal may come once, after both have
        // reported in either order. A failure counts as finished but sets the exit status to 1,
        // while a kind outside these bits changes neither. No conversion runs: OnConversionDone is
        // called by hand.
        o.conversionBits = 1u << CONVERT_EPS | 1u << CONVERT_HPGL;
        o.quit = true;
        TkfSettings s;
        CTkfviewDoc doc;
        ConversionController jobs(o, s, doc);
        QSignalSpy closes(&jobs, &ConversionController::closeRequested);
        for (auto [bit, ok] : c.done) jobs.OnConversionDone(bit, ok);
        EXPECT_EQ(closes.count(), c.closes) << c.name;
        EXPECT_EQ(jobs.exitStatus(), c.status) << c.name;
    }
}

TEST(Conversions, UnattendedOutputNames) {
    tkf::File f(tkf::line(1, 1, 2, 2));
    CTkfviewDoc doc;
    bool pending = false;
    ASSERT_TRUE(doc.OnOpenDocument(f.path(), pending));
    ViewerOptions o;
    TkfSettings s;
    ConversionController jobs(o, s, doc);
    EXPECT_EQ(jobs.unattendedOutputPath(".hpg"), f.path() + ".hpg");
    // The name is set after the controller was built, so the controller has to read the options at
    // the time of the call. A given name is used as it stands, without folder or added extension.
    o.outputName = "out.eps";
    EXPECT_EQ(jobs.unattendedOutputPath(".eps"), "out.eps");
}

TEST(ViewerApp, OptionsWithoutAFileFailTheStart) {
    std::string a0 = "tkfview", a1 = "-c=1";
    // argv needs writable characters, which string literals do not offer. The strings are declared
    // before the application, so they outlive it.
    char* argv[] = {a0.data(), a1.data()};
    CTkfviewApp app;
    EXPECT_FALSE(app.InitInstance(2, argv));
}

} // namespace
