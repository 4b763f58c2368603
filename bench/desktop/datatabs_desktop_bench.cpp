// With three symbols open in data tabs (a 10^6 x 8 labelled dataframe, a 10^6 x 8 matrix and a
// 10^7 x 2 matrix, the last one shown): the time of a trivial command in the desktop's main window
// (built as orvex builds it) against the same command in torvex (net of the load), and the time to
// open the 10^7 x 2 matrix in a tab with its visible rows drawn. Prints the figures; not run by the
// tests. Run it on a display: xvfb-run -a build/bench/desktop/orvex_bench_desktop_datatabs
#include "data/matrixeditor.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "desktopbench.h"
#include "labelledcsv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace desktopbench;

namespace {

constexpr int FRAME_ROWS = 1000000;
constexpr int LABELS = 43000;
constexpr int COMMANDS = 20;         // trivial commands timed in the desktop
constexpr int TORVEX_COMMANDS = 100; // extra -e runs in torvex, against a run with one
constexpr int OPENINGS = 5;          // openings of the large matrix timed
const char* const MATRICES = "m8 = rndn(1e6, 8); m2 = rndn(1e7, 2);";

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    desktopbench::useScratchFolders(scratch);
    QApplication app(argc, argv);
    nameBench("data tabs bench");

    const QString csv = scratch.filePath(QStringLiteral("big.csv"));
    const QByteArray load = QByteArray("df = loadd(\"big.csv\"); ") + MATRICES + "\n";
    if (!writeFile(csv, labelledCsv(FRAME_ROWS, LABELS)) || !writeFile(scratch.filePath("load.ovs"), load))
        return 1;

    if (!openMainWindow())
        return 1;
    CommandAction* executor = CommandAction::instance();
    executor->execute(QStringLiteral("df = loadd(\"%1\"); %2").arg(csv, QLatin1String(MATRICES)));
    if (!waitIdle())
        return 1;

    Core::ModeManager::switchToMode(Core::Id("Data"));
    auto* data = registeredObject<MatrixEditor>();
    std::vector<double> opened;
    for (int i = 0; i < OPENINGS; ++i) {
        data->closeAllWindows();
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        data->openSymbol(QStringLiteral("m2"), false);
        QCoreApplication::processEvents(); // the visible rows drawn
        opened.push_back(clock.nsecsElapsed() / 1e6);
    }
    data->closeAllWindows();
    for (const char* name : {"df", "m8", "m2"})
        data->openSymbol(QString::fromLatin1(name), false);
    QCoreApplication::processEvents();

    std::vector<double> desktop;
    for (int i = 0; i < COMMANDS; ++i) {
        QElapsedTimer clock;
        clock.start();
        executor->execute(QStringLiteral("z1 = 1;"));
        if (!waitIdle())
            return 1;
        QCoreApplication::processEvents(); // the shown tab drawn again
        desktop.push_back(clock.nsecsElapsed() / 1e6);
    }

    const double one = torvexSeconds(scratch.path(), 1);
    const double many = torvexSeconds(scratch.path(), 1 + TORVEX_COMMANDS);
    const double console = (many - one) / TORVEX_COMMANDS * 1000.0;

    std::printf("tabs: df %d x %d (%d labels), m8 1e6 x 8, m2 1e7 x 2 (shown)\n", FRAME_ROWS, LABELLED_CSV_COLUMNS,
                LABELS);
    std::printf("%-40s %10.1f ms (median of %d, min %.1f)\n", "desktop: z1 = 1;", median(desktop), COMMANDS,
                *std::min_element(desktop.begin(), desktop.end()));
    std::printf("%-40s %10.1f ms (net of the load, %d runs)\n", "torvex: z1 = 1; as a run of its own", console,
                TORVEX_COMMANDS);
    std::printf("%-40s %10.1f ms (goal: within 50 ms)\n", "desktop - torvex", median(desktop) - console);
    std::printf("%-40s %10.1f ms (median of %d, goal: under 500 ms)\n", "data page: open m2", median(opened),
                OPENINGS);
    std::fflush(stdout);
    std::_Exit(0); // the window and executor are not taken down: only the figures matter
}
