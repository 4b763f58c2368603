// The main frame offscreen: its panes and menus, the window placement kept in the settings, F6
// fitting the window to the page, Zoom Out, and commands that need a document.
#include <gtest/gtest.h>

#include <QAction>
#include <QStatusBar>

#include "appfixture.h"
#include "tkfstream.h"

namespace {

// Starts the viewer on a small file and collects its messages in a list. file is declared before
// app and so is destroyed after it, which keeps the file in place while the viewer runs.
class Frame : public testing::Test {
protected:
    // Settings persist between runs, so they are cleared to start from the defaults.
    void SetUp() override { tkf::clearSettings(); }
    // The file goes first and the extra options after it. The returned window belongs to app and
    // is valid until app is reset or replaced. The sink is set after the start, so messages from
    // the start itself are not collected.
    CMainFrame& startOn(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{file.path()};
        args.insert(args.end(), extra.begin(), extra.end());
        app = tkf::start(args);
        app->window().setMessageSink([this](const QString& caption, const QString& text) { messages << caption + ": " + text; });
        return app->window();
    }
    tkf::File file{tkf::line(0, 0, 4095, 3119) + tkf::BEL};
    std::unique_ptr<CTkfviewApp> app;
    QStringList messages;
};

TEST_F(Frame, PanesAndMenus) {
    CMainFrame& f = startOn();
    // The picture is completed while events are processed; the panes and the zoom are checked once
    // it is there.
    TKF_WAIT(f.view().captured());
    EXPECT_EQ(f.paneText(0), QStringLiteral("Ready"));
    EXPECT_EQ(f.paneText(1), QStringLiteral("12 bytes"));
    EXPECT_EQ(f.paneText(2), QStringLiteral("Landscape"));
    EXPECT_EQ(f.paneText(3), QStringLiteral(" "));
    struct {
        int command;
        const char* keys;
        const char* statusTip;
    } items[] = {
        {ID_EDIT_COPY, "Ctrl+C; Ctrl+Ins", "Copy the image bitmap to the Clipboard"},
        {ID_EDIT_COPY_METAFILE, "Ctrl+D", "Copy enhanced metafile to the clipboard"},
        {ID_FILE_OPEN, "Ctrl+O", "Open an existing graphics file"},
        {ID_FILE_PRINT, "Ctrl+P", "Print the active document"},
        {ID_VIEW_REFRESH, "F5", "Redraw the window using current TKF file"},
        {ID_SET_ASPECT_RATIO, "F6", "Change window height based on width"},
    };
    for (const auto& i : items) {
        QAction* a = f.action(i.command);
        ASSERT_NE(a, nullptr) << i.command;
        EXPECT_EQ(QKeySequence::listToString(a->shortcuts()).toStdString(), i.keys) << i.command;
        EXPECT_EQ(a->statusTip().toStdString(), i.statusTip) << i.command;
    }
    EXPECT_FALSE(f.action(ID_VIEW_ZOOM_OUT)->isEnabled()) << "greyed at rest";
    CTkfviewView& v = f.view();
    // Dragging a rectangle over the upper left quarter zooms in, which is what enables Zoom Out.
    tkf::drag(&v, {0, 0}, {v.width() / 2, v.height() / 2});
    EXPECT_TRUE(f.action(ID_VIEW_ZOOM_OUT)->isEnabled());
    f.action(ID_VIEW_ZOOM_OUT)->trigger();
    EXPECT_EQ(v.zoomState(), ZOOM_REST);
    // The command is a toggle and zooming was allowed so far, so one trigger turns it off. The
    // same drag must then leave the view at rest.
    f.action(ID_VIEW_ALLOW_ZOOM)->trigger();
    EXPECT_EQ(app->settings().allowZoom, 0u);
    tkf::drag(&v, {0, 0}, {v.width() / 2, v.height() / 2});
    EXPECT_EQ(v.zoomState(), ZOOM_REST) << "zoom not allowed";
    f.action(ID_VIEW_BLT_SIZING)->trigger();
    EXPECT_EQ(app->settings().bltSizing, 1u);
}

TEST_F(Frame, F6FitsTheWindowToThePage) {
    CMainFrame& f = startOn();
    CTkfviewView& v = f.view();
    // Frame size minus view size is what the menus, bars and borders take. Adding 800 and 500 to
    // it gives the view exactly that size.
    f.resize(f.width() - v.width() + 800, f.height() - v.height() + 500);
    TKF_WAIT(v.size() == QSize(800, 500));
    f.action(ID_SET_ASPECT_RATIO)->trigger();
    // The height follows from the width and the page's proportions: 800 * 3119 / 4095 is about
    // 609.3, taken as 609. The resize may arrive later, hence the wait.
    TKF_WAIT(v.height() == 609);
    EXPECT_EQ(v.width(), 800);
    EXPECT_EQ(f.paneText(4), QStringLiteral("0.0"));
}

TEST_F(Frame, WindowPositionSetting) {
    TkfSettings s;
    s.windowPosition = SizedRect::fromCorner(30, 40, 640, 480);
    // Written before the start, because the window takes its placement from the stored settings as
    // it is created.
    tkfWriteSettings(SettingsKey(TKF_SETTINGS_KEY), s);
    {
        CMainFrame& f = startOn();
        EXPECT_EQ(f.geometry(), QRect(30, 40, 640, 480));
        f.setGeometry(50, 60, 700, 500);
        // Closing is what brings the moved window's geometry into the settings checked below.
        f.close();
        EXPECT_EQ(app->settings().windowPosition.left, 50);
        EXPECT_EQ(app->settings().windowPosition.width, 700);
        // Ends the first viewer before the settings are written again for the second one.
        app.reset();
    }
    // A zero width marks the stored placement as unusable; it must not be applied as it stands.
    s.windowPosition = SizedRect::fromCorner(30, 40, 0, 480);
    tkfWriteSettings(SettingsKey(TKF_SETTINGS_KEY), s);
    CMainFrame& f = startOn();
    EXPECT_GT(f.width(), 0) << "width 0 lets the platform place the window";
    EXPECT_NE(f.geometry(), QRect(30, 40, 0, 480));
}

TEST_F(Frame, CommandsWithoutADocumentAndAFileThatCannotOpen) {
    app = tkf::start({});
    CMainFrame& f = app->window();
    // This test starts without a file and so bypasses startOn, which means that it has to set the
    // sink itself.
    f.setMessageSink([this](const QString& caption, const QString& text) { messages << caption + ": " + text; });
    f.action(ID_FILE_PROPERTIES)->trigger();
    EXPECT_EQ(messages, QStringList{QStringLiteral("TKF File Viewer: No file has been loaded.")});
    // The file cannot be opened, which must add one message to the list and leave the window open.
    f.OnCommandString("/nonexistent/folder/plot.tkf -c=1");
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(f.isVisible()) << "the viewer keeps working";
}

} // namespace
