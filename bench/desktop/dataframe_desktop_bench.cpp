// With a 10^5 x 8 dataframe whose string column holds 43,000 distinct labels in the workspace: the
// time of a trivial command in the desktop's main window (built as orvex builds it) against the
// same command in torvex (each a program run of its own after the load, net of the load), and the
// time to open the dataframe in the data page with its visible rows drawn. Prints the figures;
// not run by the tests. Run it on a display: xvfb-run -a build/bench/desktop/orvex_bench_desktop_dataframe
#include "data/matrixeditor.h"
#include "execution/commandaction.h"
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

constexpr int ROWS = 100000;
constexpr int LABELS = 43000;
constexpr int COMMANDS = 20;        // trivial commands timed in the desktop
constexpr int TORVEX_COMMANDS = 100; // extra -e runs in torvex, against a run with one

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    desktopbench::useScratchFolders(scratch);
    QApplication app(argc, argv);
    nameBench("dataframe bench");

    const QString csv = scratch.filePath(QStringLiteral("big.csv"));
    QFile file(csv);
    if (!file.open(QIODevice::WriteOnly) || file.write(labelledCsv(ROWS, LABELS)) < 0)
        return 1;
    file.close();
    QFile load(scratch.filePath(QStringLiteral("load.ovs")));
    if (!load.open(QIODevice::WriteOnly))
        return 1;
    load.write("df = loadd(\"big.csv\");\n");
    load.close();

    if (!openMainWindow())
        return 1;
    CommandAction* executor = CommandAction::instance();
    executor->execute(QStringLiteral("df = loadd(\"%1\");").arg(csv));
    if (!waitIdle())
        return 1;

    std::vector<double> desktop;
    for (int i = 0; i < COMMANDS; ++i) {
        QElapsedTimer clock;
        clock.start();
        executor->execute(QStringLiteral("z1 = 1;"));
        if (!waitIdle())
            return 1;
        desktop.push_back(clock.nsecsElapsed() / 1e6);
    }

    auto* data = registeredObject<MatrixEditor>();
    QElapsedTimer clock;
    clock.start();
    data->openSymbol(QStringLiteral("df"), false);
    QCoreApplication::processEvents(); // the visible rows drawn
    const double opened = clock.nsecsElapsed() / 1e6;

    const double one = torvexSeconds(scratch.path(), 1);
    const double many = torvexSeconds(scratch.path(), 1 + TORVEX_COMMANDS);
    const double console = (many - one) / TORVEX_COMMANDS * 1000.0;

    std::printf("dataframe %d x %d, %d labels\n", ROWS, LABELLED_CSV_COLUMNS, LABELS);
    std::printf("%-40s %10.1f ms (median of %d, min %.1f)\n", "desktop: z1 = 1;", median(desktop), COMMANDS,
                *std::min_element(desktop.begin(), desktop.end()));
    std::printf("%-40s %10.1f ms (net of the load, %d runs)\n", "torvex: z1 = 1; as a run of its own", console,
                TORVEX_COMMANDS);
    std::printf("%-40s %10.1f ms (goal: within 50 ms)\n", "desktop - torvex", median(desktop) - console);
    std::printf("%-40s %10.1f ms (goal: under 1000 ms)\n", "data page: open df", opened);
    std::fflush(stdout);
    std::_Exit(0); // the window and executor are not taken down: only the figures matter
}
