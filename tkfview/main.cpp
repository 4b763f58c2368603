// tkfview: shows a TKF graphics file and converts it, unattended when the options ask for it.
// Not the window or the pipe: CTkfviewApp sets them up.
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "viewerapp.h"

namespace {

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Qt's notes of the offscreen platform (what it cannot do, missing runtime folders) would mix with
// a script's output; only its critical messages reach standard error.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

constexpr int EXIT_NO_DISPLAY = 1;

} // namespace

int main(int argc, char** argv) {
    // Without a screen (a script, ssh) the offscreen platform: conversions and --help never abort.
    const bool noScreen = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !haveDisplay();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", noScreen ? "offscreen" : "xcb;offscreen");
    if (noScreen) qInstallMessageHandler(quietMessages);
    QApplication qt(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // numbers in files never follow the user's locale
    QApplication::setQuitOnLastWindowClosed(true);
    CTkfviewApp app;
    if (!app.InitInstance(argc, argv)) return app.startStatus();
    if (noScreen && !app.options().quit && app.options().waitMs == 0) { // a window nobody would see or close
        std::fputs("tkfview: no display to show the picture on; convert it unattended with -c=N -q\n", stderr);
        return EXIT_NO_DISPLAY;
    }
    qt.exec();
    return app.exitStatus();
}
