// tkfview: shows a TKF graphics file and converts it, unattended when the options ask for it.
// Not the window or the pipe: CTkfviewApp sets them up.
#include <clocale>

#include <QApplication>

#include "viewerapp.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // numbers in files never follow the user's locale
    QApplication::setQuitOnLastWindowClosed(true);
    CTkfviewApp app;
    if (!app.InitInstance(argc, argv)) return app.startStatus();
    qt.exec();
    return app.exitStatus();
}
