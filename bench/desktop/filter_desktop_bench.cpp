// A 10^7 x 2 matrix open in the data page: the condition X1 = 5 entered in its filter pane with the
// live preview on, then Hide Filtered ticked. Prints, for each, the time until the table shows the
// result and the longest stretch the main thread handled no events meanwhile (the window frozen).
// Not run by the tests. Run it on a display: xvfb-run -a build/bench/desktop/orvex_bench_desktop_filter
#include "data/filterdatamodel.h"
#include "data/matrixeditor.h"
#include "data/orvexsymbolwindow.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "framework/objectregistry.h"
#include "symbols/filtercondition.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "desktopbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace desktopbench;

namespace {

constexpr int TICK_MS = 5;          // the probe that tells how long the event loop stood still
constexpr int RESULT_WAIT_MS = 60000;

struct Stall {
    double total = 0; // ms until done() held
    double longest = 0; // ms, the longest gap between two probe ticks
};

// Runs action, then turns the event loop until done(); a timer's ticks measure the gaps.
Stall measure(const std::function<void()>& action, const std::function<bool()>& done)
{
    Stall s;
    QElapsedTimer clock, sinceTick;
    QTimer probe;
    probe.setInterval(TICK_MS);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        s.longest = std::max(s.longest, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.restart();
    });
    clock.start();
    sinceTick.start();
    probe.start();
    action();
    s.longest = std::max(s.longest, sinceTick.nsecsElapsed() / 1e6);
    if (!QTest::qWaitFor(done, RESULT_WAIT_MS))
        s.total = -1;
    else
        s.total = clock.nsecsElapsed() / 1e6;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    desktopbench::useScratchFolders(scratch);
    QApplication app(argc, argv);
    nameBench("filter bench");

    if (!openMainWindow())
        return 1;
    CommandAction::instance()->execute(QStringLiteral("m2 = asdf(ceil(10 * rndu(1e7, 2)), \"X1\" $| \"X2\");"));
    if (!waitIdle())
        return 1;
    auto* data = registeredObject<MatrixEditor>();
    data->openSymbol(QStringLiteral("m2"), false);
    QCoreApplication::processEvents();
    const QList<OrvexSymbolWindow*> windows = data->dockedSymbolWindows();
    if (windows.isEmpty())
        return 1;
    SymbolFilterEngine* engine = windows.last()->symbolFilterEngine();
    SymbolFilterSortFilterProxyModel* proxy = engine->proxyModel();
    FilterDataModel* rows = engine->dataFilterWidget()->filterModel();

    const Stall filter = measure(
        [&] {
            if (rows->rowCount() == 0)
                rows->refreshHeaders();
            rows->setData(rows->index(0, FilterDataModel::VariableCell), 0);
            rows->setData(rows->index(0, FilterDataModel::OperationCell), FilterOpEqual);
            rows->setData(rows->index(0, FilterDataModel::ValueCell), QStringLiteral("5"));
            rows->addFilter();
        },
        [&] { return !proxy->maskedColumns().isEmpty(); });
    const Stall hide = measure([&] { engine->dataFilterWidget()->hideFilteredBox()->setChecked(true); },
                               [&] { return proxy->rowCount() < 2000000; });

    std::printf("m2 1e7 x 2, filter X1 = 5 (%d rows kept)\n", proxy->rowCount());
    std::printf("%-28s %8.1f ms to the result, the window still for %8.1f ms at most\n", "filter, live preview",
                filter.total, filter.longest);
    std::printf("%-28s %8.1f ms to the result, the window still for %8.1f ms at most\n", "Hide Filtered", hide.total,
                hide.longest);
    std::fflush(stdout);
    std::_Exit(0);
}
