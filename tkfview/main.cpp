// tkfview: shows a TKF graphics file and converts it, unattended when the options ask for it.
// Not the window or the pipe: CTkfviewApp sets them up.
#include <clocale>
#include <cstdlib>

#include <QApplication>

#include "viewerapp.h"

namespace {

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

} // namespace

int main(int argc, char** argv) {
    // Without a screen (a script, ssh) the offscreen platform: conversions and --help never abort.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", haveDisplay() ? "xcb;offscreen" : "offscreen");
    QApplication qt(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // numbers in files never follow the user's locale
    QApplication::setQuitOnLastWindowClosed(true);
    CTkfviewApp app;
    if (!app.InitInstance(argc, argv)) return app.startStatus();
    qt.exec();
    return app.exitStatus();
}
