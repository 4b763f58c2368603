// The desktop's graph functions: requests reach the graphics page on the GUI thread.
#include "execution_fixture.h"

#include "execution/desktopgraph.h"
#include "framework/objectregistry.h"

#include "graphrecords.h"

#include <QtConcurrent>

#include <memory>

namespace {

using GraphHooks = ExecutionTest;

TEST_F(GraphHooks, AGraphWithoutCurvesAddsNothing)
{
    auto graph = std::make_unique<qwtGraph>();
    // The graphics fake is shared and SetUp leaves it alone, so the counter starts from a known
    // value here. Both add functions of the fake raise it.
    host().graphics.added = 0;
    EXPECT_EQ(executor()->processGraph(graph.get()), 1);
    EXPECT_EQ(executor()->processAddCurves(graph.get()), 1);
    EXPECT_EQ(host().graphics.added, 0);
}

TEST_F(GraphHooks, PlotsaveReachesThePageAsWidthAndHeight)
{
    // 10|8 is a column of two elements: the first arrives as the width, the second as the height.
    ASSERT_TRUE(runToEnd(QStringLiteral("plotsave(\"chart.png\", 10|8);")));
    EXPECT_EQ(host().graphics.exportedFile, QStringLiteral("chart.png"));
    EXPECT_EQ(host().graphics.width, 10);
    EXPECT_EQ(host().graphics.height, 8);
}

TEST_F(GraphHooks, PlotsaveRefusesBadArgumentsWithAnError)
{
    struct Case {
        const char* command;
        uint32_t error;
    } cases[] = {
        {"plotsave(\"c.png\", 10);", 117},          // one element: no width and height
        {"plotsave(\"c.png\", 1|2|3);", 117},
        {"plotsave(5, 10|8);", 71},                   // no file name
        {"plotsave(\"c.png\", 10|8, -1);", 117},    // a unit below 0
    };
    for (const Case& c : cases) {
        // A fresh list for each case; comparing the whole list also proves that the error was
        // reported exactly once.
        QList<uint32_t> errors;
        // The lambda holds a reference to the loop's own list while the executor lives on, so the
        // connection must be cut before the iteration ends.
        QMetaObject::Connection seen = QObject::connect(executor(), &CommandAction::updateAllErrors,
            [&errors](const formatted_error* r) { if (r->kind == ERR_KIND_ERROR) errors << r->errnum; });
        // A name left by an earlier export would look like a request that got through.
        host().graphics.exportedFile.clear();
        ASSERT_TRUE(runToEnd(QString::fromLatin1(c.command)));
        QObject::disconnect(seen);
        EXPECT_EQ(errors, QList<uint32_t>{c.error}) << c.command;
        EXPECT_TRUE(host().graphics.exportedFile.isEmpty()) << c.command;
    }
}

TEST_F(GraphHooks, ExistingCurveCountAsksThePageOnTheGuiThread)
{
    auto graph = std::make_unique<qwtGraph>();
    host().graphics.similar = 3;
    // The page answers on this thread, so it has to keep handling events. Calling result()
    // straight away would block the thread that the worker is waiting for.
    QFuture<int> fromWorker = QtConcurrent::run([&graph] { return int(GUI_ExistingCurveCount(graph.get())); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fromWorker.isFinished(); }, 5000));
    EXPECT_EQ(fromWorker.result(), 3);

    // The registry is keyed by class name. The check after the removal is an EXPECT, so even a
    // failure goes on to put the shared page back for later tests.
    const QString key = QString::fromLatin1(FakeGraphicsPage::staticMetaObject.className());
    QObject* page = objectRegistry().take(key); // no graphics page, so no graph container
    EXPECT_EQ(GUI_ExistingCurveCount(graph.get()), 0);
    objectRegistry().insert(key, page);
}

} // namespace
