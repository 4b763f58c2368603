// What the desktop benchmarks share: the wait for the interpreter, the median, and the time of a
// trivial command in torvex after the benchmark's load.ovs.
#pragma once

#include "app/mainwindow.h"
#include "app/pageareas.h"
#include "execution/commandaction.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <vector>

namespace desktopbench {

constexpr int ROUNDS = 3;
constexpr int WAIT_MS = 600000;

inline bool waitIdle()
{
    return QTest::qWaitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }, WAIT_MS);
}

// A private settings folder, temporary folder and home for the run; before the QApplication.
inline void useScratchFolders(const QTemporaryDir& scratch)
{
    qputenv("XDG_CONFIG_HOME", scratch.filePath("config").toLocal8Bit());
    qputenv("TMPDIR", scratch.path().toLocal8Bit());
    qputenv("ORVEXHOME25", ORVEX_TEST_HOME);
}

// The application's names for its settings, and the page areas registered; after the QApplication.
inline void nameBench(const char* name)
{
    QCoreApplication::setOrganizationName(QStringLiteral("ORVEX bench"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    registerPageAreas();
}

// The main window as orvex builds it, shown with its interpreter idle; null when it does not come
// up. Never deleted: the executor keeps its pages to the end.
inline MainWindow* openMainWindow()
{
    auto* window = new MainWindow({QStringLiteral("orvex")});
    window->show();
    return QTest::qWaitForWindowExposed(window) && waitIdle() ? window : nullptr;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds of a torvex batch run of load.ovs in folder followed by count runs of the trivial command
// (the best of ROUNDS).
inline double torvexSeconds(const QString& folder, int count)
{
    QStringList args = {QStringLiteral("-nb"), QStringLiteral("-nj"), QStringLiteral("-b"), QStringLiteral("load.ovs")};
    for (int i = 0; i < count; ++i)
        args << QStringLiteral("-e") << QStringLiteral("z1 = 1;");
    double best = 1e30;
    for (int r = 0; r < ROUNDS; ++r) {
        QProcess process;
        process.setWorkingDirectory(folder);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(TORVEX_PROGRAM), args);
        process.waitForFinished(WAIT_MS);
        best = std::min(best, clock.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace desktopbench
