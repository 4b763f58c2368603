// The command window of the desktop program's main window on a virtual X display, built as orvex
// builds it over the build tree's home folder, used as a user does: a line typed ahead that answers
// the program's later console request, a command after a large dataframe with many labels came into
// the workspace, which is then opened in the data page, a plotsave that fails, a library command of
// the library tool. Not the pages' inner workings (their own tests).
#include "app/mainwindow.h"

#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "common/guiutils.h"
#include "data/filterdatamodel.h"
#include "data/filterdataview.h"
#include "data/matrixeditor.h"
#include "data/filterdatamodel.h"
#include "data/orvexsymbolwindow.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symbolfilterview.h"
#include "data/symboltreewidget.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "gfx/gfxpage.h"
#include "gfx/gfxprompts.h"
#include "libtool/ovlibutil.h"
#include "pages/errorview.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "symbols/filtercondition.h"
#include "symbols/orvextablemodel.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/orvextableview.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "labelledcsv.h"
#include "passingrows.h"
#include "windowtestmain.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractProxyModel>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPalette>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QSignalSpy>
#include <QIdentityProxyModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

namespace {

constexpr int WAIT_MS = 60000; // a run on a loaded machine
constexpr int BIG_ROWS = 100000;
constexpr int BIG_LABELS = 43000; // distinct texts of the string column
constexpr QSize FIRST_START_SIZE(1200, 780); // the window at a first start on a 1600 x 1000 screen

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

OVProgramOutput* output() { return registeredObject<CommandPage>()->programOutput(); }

bool waitIdle() { return QTest::qWaitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }, WAIT_MS); }

// What the programs print after the step that must end them (print 600+66), as the output shows
// it: not the echoed command, nor digits that a traceback's thread numbers may hold.
const char* const RUN_WENT_ON = "666.0";

// Types the line into the command window and presses Return.
void typeCommand(const QString& line)
{
    QTest::keyClicks(output(), line);
    QTest::keyClick(output(), Qt::Key_Return);
}

class CommandWindowUse : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = new MainWindow({QStringLiteral("orvex")}); // lives to the end: the executor keeps its pages
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, WAIT_MS));
        ASSERT_TRUE(waitIdle());
        // The window's shortcuts come once the start-up is over: a Ctrl+Pause before them is a typed key.
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                const QList<QShortcut*> shortcuts = window->findChildren<QShortcut*>();
                return std::any_of(shortcuts.begin(), shortcuts.end(), [](const QShortcut* s) {
                    return s->key() == QKeySequence(QStringLiteral("Ctrl+Pause"));
                });
            },
            WAIT_MS));
    }
    void SetUp() override
    {
        Core::ModeManager::switchToMode(Core::Id("Command"));
        QApplication::setActiveWindow(window);
        output()->setFocus();
    }
};

// The keys arrive while the program runs (it waits until one is there); Return ends the line, which
// shows where it was typed, before the output that answers it.
TEST_F(CommandWindowUse, ALineTypedWhileTheProgramRunsAnswersItsConsoleRequest)
{
    typeCommand(QStringLiteral("do until keyav; endo; s = cons; print \"got[\" s \"]\";"));
    ASSERT_EQ(CommandAction::instance()->mode(), OrvexRunning);
    typeCommand(QStringLiteral("abc"));
    EXPECT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("got[abc]")); }, WAIT_MS))
        << output()->text().right(200).toStdString();
    EXPECT_TRUE(output()->text().contains(QLatin1String("\nabc\ngot[abc]\n"))) << output()->text().right(200).toStdString();
    if (CommandAction::instance()->mode() != OrvexIdle)
        typeCommand(QString()); // a request left waiting gets its line, so the next test starts idle
    EXPECT_TRUE(waitIdle());
}

// Lines typed while a command runs run after it, in order, and enter the history; an unended line
// waits in the input line. The program ends when the first key arrives and reads none. (Keys typed
// ahead keep their key codes: the test's unshifted capitals would arrive as small letters.)
TEST_F(CommandWindowUse, LinesTypedDuringARunRunAfterItInOrder)
{
    typeCommand(QStringLiteral("do until keyav; endo; print \"a\" \"0\";"));
    ASSERT_EQ(CommandAction::instance()->mode(), OrvexRunning);
    typeCommand(QStringLiteral("print \"d\" \"1\";"));
    typeCommand(QStringLiteral("print \"d\" \"2\";"));
    QTest::keyClicks(output(), QStringLiteral("x = 5"));
    ASSERT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("\nd2")); }, WAIT_MS))
        << output()->text().right(300).toStdString();
    ASSERT_TRUE(waitIdle());
    const QString text = output()->text();
    const int a0 = int(text.indexOf(QLatin1String("\na0"))), d1 = int(text.indexOf(QLatin1String("\nd1")));
    EXPECT_TRUE(a0 >= 0 && a0 < d1 && d1 < text.indexOf(QLatin1String("\nd2"))) << text.right(300).toStdString();
    const QStringList history = registeredObject<CommandPage>()->commandHistory();
    ASSERT_GE(history.size(), 2);
    EXPECT_EQ(history.mid(history.size() - 2),
              QStringList({QStringLiteral("print \"d\" \"1\";"), QStringLiteral("print \"d\" \"2\";")}));
    EXPECT_EQ(output()->inputText(false), QStringLiteral("x = 5"));
    output()->clearInput();
}

// The symbol tree is rebuilt after every command; it needs the dataframe's size, not its labels.
TEST_F(CommandWindowUse, ACommandAfterALargeLabelledDataframeEndsAndTheDataPageShowsItsLabels)
{
    const QString csv = writeFileIn(*scratch, QStringLiteral("big.csv"), labelledCsv(BIG_ROWS, BIG_LABELS));
    typeCommand(QStringLiteral("df = loadd(\"%1\");").arg(csv));
    ASSERT_TRUE(waitIdle());
    typeCommand(QStringLiteral("z1 = 1;"));
    ASSERT_TRUE(waitIdle());
    auto* data = registeredObject<MatrixEditor>();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->symbolTreeWidget()->findItem(QStringLiteral("z1")));
    ASSERT_TRUE(data->symbolTreeWidget()->findItem(QStringLiteral("df")));

    data->openSymbol(QStringLiteral("df"), false);
    const TabbedPage::TabPosition tab = data->findTabByLabel(QStringLiteral("df"));
    auto* shown = tab.first ? qobject_cast<OrvexSymbolWindow*>(tab.first->widget(tab.second)) : nullptr;
    ASSERT_TRUE(shown);
    OrvexTableModel* model = shown->tableModel();
    EXPECT_EQ(model->rowCount(), BIG_ROWS);
    EXPECT_EQ(model->columnCount(), LABELLED_CSV_COLUMNS);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), QStringLiteral("n0"));
    EXPECT_EQ(model->data(model->index(1, 1)).toString(), QStringLiteral("n7919"));
    EXPECT_EQ(model->data(model->index(BIG_ROWS - 1, 0)).toString(), QString::number(BIG_ROWS));
    EXPECT_EQ(model->columnCategoryMap(1).entryCount(), BIG_LABELS); // the whole table, read in one pass
}

// A tab is read again after a command only when the command changed its symbol: a new block or
// shape resets its table, anything else leaves it standing (hidden or shown).
TEST_F(CommandWindowUse, ACommandResetsADataTabOnlyWhenItChangedItsSymbol)
{
    typeCommand(QStringLiteral("tabm = seqa(1, 1, 1000); tabv = seqa(1, 1, 5);"));
    ASSERT_TRUE(waitIdle());
    auto* data = registeredObject<MatrixEditor>();
    data->openSymbol(QStringLiteral("tabm"), false);
    data->openSymbol(QStringLiteral("tabv"), false); // shown; tabm hidden behind it
    OrvexTableModel* models[2] = {};
    for (int i = 0; i < 2; ++i) {
        const TabbedPage::TabPosition tab = data->findTabByLabel(i == 0 ? QStringLiteral("tabm") : QStringLiteral("tabv"));
        auto* shown = tab.first ? qobject_cast<OrvexSymbolWindow*>(tab.first->widget(tab.second)) : nullptr;
        ASSERT_TRUE(shown);
        models[i] = shown->tableModel();
    }
    const struct {
        const char* command;
        bool resetM, resetV;
    } cases[] = {
        {"z1 = 1;", false, false},
        {"tabm[2] = 99;", false, false}, // written in place: the cells are read when painted
        {"tabm = tabm + 1;", true, false},
        {"tabv = seqa(1, 1, 6);", false, true},
    };
    for (const auto& c : cases) {
        QSignalSpy resetM(models[0], &QAbstractItemModel::modelReset), resetV(models[1], &QAbstractItemModel::modelReset);
        typeCommand(QString::fromLatin1(c.command));
        ASSERT_TRUE(waitIdle());
        QCoreApplication::processEvents();
        EXPECT_EQ(resetM.count() > 0, c.resetM) << c.command;
        EXPECT_EQ(resetV.count() > 0, c.resetV) << c.command;
    }
    EXPECT_EQ(models[0]->data(models[0]->index(1, 0)).toString(), QStringLiteral("100"));
    EXPECT_EQ(models[1]->rowCount(), 6);
    data->closeAllWindows();
}

OrvexSymbolWindow* openedTab(MatrixEditor* data, const QString& name)
{
    data->openSymbol(name, false);
    const TabbedPage::TabPosition tab = data->findTabByLabel(name);
    return tab.first ? qobject_cast<OrvexSymbolWindow*>(tab.first->widget(tab.second)) : nullptr;
}

// The tab of the symbol name the command makes, opened in the Data page; nullptr when none opened.
OrvexSymbolWindow* madeAndOpened(const QString& command, const QString& name)
{
    typeCommand(command);
    if (!waitIdle()) return nullptr;
    Core::ModeManager::switchToMode(Core::Id("Data"));
    return openedTab(registeredObject<MatrixEditor>(), name);
}

void closeDataTabs()
{
    registeredObject<MatrixEditor>()->closeAllWindows();
    Core::ModeManager::switchToMode(Core::Id("Command"));
}

// Runs the layout requests that are waiting, and those they post in turn from level to level up.
void settleLayouts()
{
    for (int level = 0; level < 32; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The window at SIZE once the display has made it so (a resize of a shown window is the display's).
bool resizedTo(QWidget* window, QSize size)
{
    window->resize(size);
    const bool done = QTest::qWaitFor([&] { return window->size() == size; }, WAIT_MS);
    settleLayouts();
    return done;
}

// Shows the Manage pane's Filter tab of the tab; its filter rows once their first row's editors are open.
FilterDataView* shownFilterTab(OrvexSymbolWindow* shown)
{
    shown->manageToggle()->setChecked(true);
    auto* rows = shown->findChild<FilterDataView*>();
    if (!rows) return nullptr;
    for (QWidget* up = rows; up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(rows))
                    tabs->setCurrentIndex(i);
    const bool open = QTest::qWaitFor(
        [rows] { return rows->isVisible() && rows->indexWidget(rows->model()->index(0, FilterDataModel::ValueCell)); }, WAIT_MS);
    const bool fitted = open && QTest::qWaitFor([rows] { return rows->minimumWidth() > 0; }, WAIT_MS); // the queued fit
    settleLayouts(); // the layouts that follow it
    return fitted ? rows : nullptr;
}

// Whether a proxy that maps the rows of its source (any but an identity proxy) stands between view and table.
bool showsThroughRowMapping(const QAbstractItemView* view, const QAbstractItemModel* table)
{
    const QAbstractItemModel* model = view->model();
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model)) {
        if (!qobject_cast<const QIdentityProxyModel*>(proxy)) return true; // one that maps rows
        model = proxy->sourceModel();
    }
    EXPECT_EQ(model, table);
    return false;
}

// A large tab is shown without a mapping of its rows until a filter hides some; its cells are
// edited, copied and shown in the status bar by the shown row, hidden or not.
TEST_F(CommandWindowUse, ALargeTabMapsItsRowsOnlyWhileAFilterHidesSome)
{
    constexpr int rows = 1000000;
    typeCommand(QStringLiteral("tabx = seqa(1, 1, %1) ~ zeros(%1, 1); tabf = asdf(tabx, \"a\" $| \"b\");").arg(rows));
    ASSERT_TRUE(waitIdle());
    auto* data = registeredObject<MatrixEditor>();
    OrvexSymbolWindow* matrix = openedTab(data, QStringLiteral("tabx"));
    ASSERT_TRUE(matrix);
    OrvexTableView* view = matrix->tableView();
    EXPECT_FALSE(showsThroughRowMapping(view, matrix->tableModel()));
    view->recordEdit(view->model()->index(rows - 1, 1), QStringLiteral("42"));
    EXPECT_EQ(matrix->tableModel()->data(matrix->tableModel()->index(rows - 1, 1)).toString(), QStringLiteral("42"));
    view->undo();
    EXPECT_EQ(matrix->tableModel()->data(matrix->tableModel()->index(rows - 1, 1)).toString(), QStringLiteral("0"));

    OrvexSymbolWindow* frame = openedTab(data, QStringLiteral("tabf"));
    ASSERT_TRUE(frame);
    view = frame->tableView();
    EXPECT_FALSE(showsThroughRowMapping(view, frame->tableModel()));
    SymbolFilterDataFilter* filter = frame->symbolFilterEngine()->dataFilterWidget();
    FilterDataModel* conditions = filter->filterModel();
    conditions->refreshHeaders();
    conditions->setData(conditions->index(0, FilterDataModel::VariableCell), 0);
    conditions->setData(conditions->index(0, FilterDataModel::OperationCell), FilterOpGreater);
    conditions->setData(conditions->index(0, FilterDataModel::ValueCell), QString::number(rows - 3));
    conditions->addFilter();
    SymbolFilterSortFilterProxyModel* proxy = frame->symbolFilterEngine()->proxyModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !proxy->maskedColumns().isEmpty(); }, WAIT_MS));
    EXPECT_FALSE(showsThroughRowMapping(view, frame->tableModel())); // greyed, not hidden
    filter->hideFilteredBox()->setChecked(true);
    EXPECT_TRUE(showsThroughRowMapping(view, frame->tableModel()));
    ASSERT_EQ(view->model()->rowCount(), 3);
    view->setCurrentIndex(view->model()->index(1, 0));
    EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("[%1]").arg(rows - 1));
    view->selectionModel()->select(QItemSelection(view->model()->index(0, 0), view->model()->index(2, 0)),
                                   QItemSelectionModel::ClearAndSelect);
    view->copySelectionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("%1\n%2\n%3").arg(rows - 2).arg(rows - 1).arg(rows));
    filter->hideFilteredBox()->setChecked(false);
    EXPECT_FALSE(showsThroughRowMapping(view, frame->tableModel()));
    EXPECT_EQ(view->model()->rowCount(), rows);
    data->closeAllWindows();
}

// The filter rows of the Manage pane show their variable, operation and value whole, side by side.
TEST_F(CommandWindowUse, TheFilterRowsShowTheirValuesWhole)
{
    typeCommand(QStringLiteral("fdf = asdf(seqa(1, 1, 5) ~ seqa(1, 1, 5), \"Observation\" $| \"Vertical\");"));
    ASSERT_TRUE(waitIdle());
    auto* data = registeredObject<MatrixEditor>();
    Core::ModeManager::switchToMode(Core::Id("Data"));
    const QSize size = window->size();
    window->resize(FIRST_START_SIZE); // the pane is narrowest in a window of the first start's size
    OrvexSymbolWindow* shown = openedTab(data, QStringLiteral("fdf"));
    ASSERT_TRUE(shown);
    FilterDataView* rows = shownFilterTab(shown);
    ASSERT_TRUE(rows);
    const auto cut = [rows] {
        QStringList seen;
        for (int column = FilterDataModel::ButtonCell; column <= FilterDataModel::ValueCell; ++column)
            if (QWidget* editor = rows->indexWidget(rows->model()->index(0, column));
                !editor || (editor->width() < editor->sizeHint().width() ||
                           editor->geometry().right() >= rows->viewport()->width()))
                seen << QStringLiteral("%1: %2 < %3").arg(column).arg(editor->width()).arg(editor->sizeHint().width());
        return seen;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return cut().isEmpty(); }, WAIT_MS)) << cut().join(", ").toStdString();
    data->closeAllWindows();
    window->resize(size);
    Core::ModeManager::switchToMode(Core::Id("Command"));
}

// In a window of the first start's size, filter rows added to a realistic frame keep the Manage pane
// at the width its first row gave it (the rows scroll inside it), and unticking the first two
// variables with filtered columns hidden shows the remaining ones from the first.
TEST_F(CommandWindowUse, FilterRowsAndUntickedVariablesLeaveTheTableItsColumns)
{
    const QSize size = window->size();
    ASSERT_TRUE(resizedTo(window, FIRST_START_SIZE));
    OrvexSymbolWindow* shown = madeAndOpened(
        QStringLiteral("rn = 100000; rr = reshape(\"north\" $| \"south\" $| \"east\" $| \"west\", rn, 1);"
                       "rdf = asdf(seqa(1, 1, rn) ~ rndn(rn, 1), \"id\" $| \"x1\") ~ asdf(rr, \"region\")"
                       " ~ asdf(rndn(rn, 4), \"x2\" $| \"y\" $| \"observation_weight\" $| \"z\");"),
        QStringLiteral("rdf"));
    ASSERT_TRUE(shown);
    FilterDataView* rows = shownFilterTab(shown);
    ASSERT_TRUE(rows);
    const int paneWidth = shown->manageWidget()->width(), tableWidth = shown->tableView()->width();
    auto* conditions = qobject_cast<FilterDataModel*>(rows->model());
    ASSERT_TRUE(conditions);
    const struct {
        int column, operation;
        const char* value;
    } added[] = {{2, FilterOpEquals, "north"}, {5, FilterOpGreater, "0"}, {0, FilterOpLess, "90000"}};
    for (int n = 0; n < 12; ++n) { // row numbers of two digits
        const auto& condition = added[n % 3];
        conditions->setData(conditions->index(0, FilterDataModel::VariableCell), condition.column);
        conditions->setData(conditions->index(0, FilterDataModel::OperationCell), condition.operation);
        conditions->setData(conditions->index(0, FilterDataModel::ValueCell), QString::fromLatin1(condition.value));
        conditions->addFilter();
        rows->grab(); // painting opens the new row's editors, which queue their fit
        QApplication::processEvents();
        settleLayouts();
    }
    EXPECT_EQ(conditions->rowCount(), 13);
    EXPECT_EQ(shown->manageWidget()->width(), paneWidth);
    EXPECT_EQ(shown->tableView()->width(), tableWidth);

    SymbolFilterEngine* engine = shown->symbolFilterEngine();
    engine->dataFilterWidget()->hideFilteredBox()->setChecked(true);
    OrvexTableView* view = shown->tableView();
    SymbolFilterModel* variables = engine->symbolFilterModel();
    for (int column : {0, 1})
        variables->setData(variables->index(column, 0), Qt::Unchecked, Qt::CheckStateRole);
    view->grab();
    QApplication::processEvents();
    ASSERT_EQ(view->model()->columnCount(), 5);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(view->horizontalHeader()->offset(), 0);
    EXPECT_EQ(innermostSourceIndex(view->indexAt(QPoint(1, 1))).column(), 2); // region
    closeDataTabs();
    window->resize(size);
}

// A column header too narrow for its name shows the whole name as its tooltip.
TEST_F(CommandWindowUse, AColumnHeaderTellsItsWholeNameInItsTooltip)
{
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("wdf = asdf(ones(3, 2), \"Observation_weight_of_the_sample\" $| \"y\");"),
                                             QStringLiteral("wdf"));
    ASSERT_TRUE(shown);
    const QAbstractItemModel* model = shown->tableView()->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(),
              model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString());
    EXPECT_TRUE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString().contains(QLatin1String("Observation_weight_of_the_sample")));
    // The Variables tab gives the names the room they need.
    SymbolFilterView* variables = shown->symbolFilterEngine()->filterWidget()->view();
    const int nameCell = 1;
    ASSERT_EQ(variables->model()->index(0, nameCell).data().toString(), QStringLiteral("Observation_weight_of_the_sample"));
    EXPECT_GE(variables->columnWidth(nameCell),
              variables->fontMetrics().horizontalAdvance(QStringLiteral("Observation_weight_of_the_sample")));
    closeDataTabs();
}

// With filtered columns taken out, View on a variable makes the view's current cell one of that
// variable's column, not of the column standing at its place.
TEST_F(CommandWindowUse, ViewOnAVariableShowsItsColumnWhileFilteredColumnsAreHidden)
{
    OrvexSymbolWindow* shown = madeAndOpened(
        QStringLiteral("vdf = asdf(seqa(1, 1, 4) .* (1~10~100~1000), \"id\" $| \"x1\" $| \"region\" $| \"y\");"),
        QStringLiteral("vdf"));
    ASSERT_TRUE(shown);
    auto* proxy = shown->symbolFilterEngine()->proxyModel();
    proxy->setEnabledColumns({2, 3});
    proxy->setLivePreview(true);
    proxy->setHideFiltered(true);
    QTableView* table = shown->tableView();
    ASSERT_EQ(table->model()->columnCount(), 2);
    SymbolFilterView* variables = shown->symbolFilterEngine()->filterWidget()->view();
    for (int column : {2, 3}) {
        emit variables->ensureFieldVisible(column);
        EXPECT_EQ(innermostSourceIndex(table->currentIndex()).column(), column);
    }
    proxy->setHideFiltered(false);
    closeDataTabs();
}

// Hiding the filtered rows, and showing them again, keeps the current cell and the selection.
TEST_F(CommandWindowUse, HidingFilteredRowsKeepsTheCurrentCellAndTheSelection)
{
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("hdf = asdf(seqa(1, 1, 6) ~ seqa(1, 1, 6), \"a\" $| \"b\");"),
                                             QStringLiteral("hdf"));
    ASSERT_TRUE(shown);
    QTableView* table = shown->tableView();
    const QModelIndex cell = table->model()->index(4, 1);
    table->setCurrentIndex(cell);
    auto* proxy = shown->symbolFilterEngine()->proxyModel();
    proxy->setEnabledColumns({0, 1});
    proxy->setLivePreview(true);
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown again");
        proxy->setHideFiltered(hide);
        const QModelIndex current = innermostSourceIndex(table->currentIndex());
        EXPECT_EQ(current.row(), 4);
        EXPECT_EQ(current.column(), 1);
        EXPECT_TRUE(table->selectionModel()->isSelected(table->currentIndex()));
    }
    proxy->setLivePreview(false);
    closeDataTabs();
}

// Rows of a frame whose region column cycles irregularly through four regions; the region of row r (from 1).
QString regionOf(int row)
{
    static const char* const regions[] = {"North", "South", "East", "West"};
    return QString::fromLatin1(regions[(row * 7 + row / 3) % 4]);
}

QByteArray regionCsv(int rows)
{
    QByteArray text = "id,region,x\n";
    for (int r = 1; r <= rows; ++r) text += QStringLiteral("%1,%2,%3\n").arg(r).arg(regionOf(r)).arg(r % 10).toLatin1();
    return text;
}

// When the program gives the variable new values, a filtered tab shows the rows of the new values
// that pass, hidden or greyed; a filter whose column is gone is taken out, and the tab says so.
TEST_F(CommandWindowUse, AFilteredTabEvaluatesItsFilterAgainOnTheNewValues)
{
    constexpr int rows = 2000;
    const QString csv = writeFileIn(*scratch, QStringLiteral("regions.csv"), regionCsv(rows));
    const auto north = [](int from, int to) {
        QList<int> ids;
        for (int r = from; r <= to; ++r)
            if (regionOf(r) == QLatin1String("North")) ids << r;
        return ids;
    };
    const struct {
        const char* command;
        bool refilter; // the filter is set again first
        int from, to;  // the ids of the rows that pass; from 0: every row (no filter left)
        bool dropped;
    } cases[] = {
        {"rg = rg[1001:2000, .];", false, 1001, 2000, false},
        {"rg = loadd(\"%1\");", false, 1, rows, false},
        {"rg = rg[., \"id\" \"x\"];", false, 0, 0, true},
        {"rg = loadd(\"%1\");", false, 0, 0, false}, // the filter taken out stays out
        {"rg = rndn(2000, 3);", true, 0, 0, true},
    };
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "greyed");
        OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("rg = loadd(\"%1\");").arg(csv), QStringLiteral("rg"));
        ASSERT_TRUE(shown);
        SymbolFilterEngine* engine = shown->symbolFilterEngine();
        SymbolFilterDataFilter* filter = engine->dataFilterWidget();
        FilterDataModel* conditions = filter->filterModel();
        const auto filterNorth = [&] {
            conditions->refreshHeaders();
            conditions->setData(conditions->index(0, FilterDataModel::VariableCell), 1);
            conditions->setData(conditions->index(0, FilterDataModel::OperationCell), FilterOpEquals);
            conditions->setData(conditions->index(0, FilterDataModel::ValueCell), QStringLiteral("North"));
            conditions->addFilter();
        };
        filterNorth();
        filter->hideFilteredBox()->setChecked(hide);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown) == north(1, rows); }, WAIT_MS));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            if (c.refilter) {
                filterNorth();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown) == north(1, rows); }, WAIT_MS));
            }
            shown->statusBar()->clearMessage();
            typeCommand(QString::fromLatin1(c.command).replace(QLatin1String("%1"), csv));
            ASSERT_TRUE(waitIdle());
            QCoreApplication::processEvents();
            if (c.from > 0) {
                const QList<int> expected = north(c.from, c.to);
                EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown) == expected; }, WAIT_MS))
                    << passingIds(shown).size() << " rows pass, " << expected.size() << " expected";
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown).size() == rows; }, WAIT_MS))
                    << passingIds(shown).size();
            }
            EXPECT_EQ(conditions->filterClauses().size(), c.from > 0 ? 1 : 0);
            EXPECT_EQ(shown->statusBar()->currentMessage().contains(QLatin1String("Filter of region removed")), c.dropped)
                << shown->statusBar()->currentMessage().toStdString();
        }
        closeDataTabs();
    }
}

// A cell is written from the text typed into it, read by its column's kind: a date of the column's
// format at that format's time, a number, a label pasted; anything else is refused with its reason
// in the status bar. The status bar shows a category cell by its label.
TEST_F(CommandWindowUse, TypedCellsAreReadByTheirColumnsKindOrRefusedWithTheReason)
{
    const QString csv = writeFileIn(*scratch, QStringLiteral("sales.csv"),
                                    "date,store,sales\n2024-01-05,A,1.5\n2024-01-06,B,2.5\n2024-02-01,A,3\n");
    OrvexSymbolWindow* shown = madeAndOpened(
        QStringLiteral("sl = setcoltypes(loadd(\"%1\"), \"date\" $| \"category\" $| \"number\");").arg(csv),
        QStringLiteral("sl"));
    ASSERT_TRUE(shown);
    OrvexTableView* view = shown->tableView();
    OrvexTableModel* table = shown->tableModel();
    // Typed as a user types over a cell: the first key opens the cell's editor and goes into it.
    const auto type = [&](int row, int column, const QString& text) {
        const QModelIndex cell = view->model()->index(row, column);
        view->setFocus();
        view->setCurrentIndex(cell);
        QTest::keyClick(view, text.at(0).toLatin1());
        QWidget* editor = view->indexWidget(cell);
        QWidget* focus = QApplication::focusWidget();
        if (!editor || !focus || (focus != editor && !editor->isAncestorOf(focus))) return false;
        QTest::keyClicks(focus, text.mid(1));
        QTest::keyClick(focus, Qt::Key_Return);
        QCoreApplication::processEvents();
        return true;
    };
    const auto value = [&](int row, int column) { return table->data(table->index(row, column), Qt::EditRole).toDouble(); };
    const double day = double(QDateTime(QDate(2024, 3, 7), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    const struct {
        int column;
        const char* text;
        const char* reason; // null: stored
    } cases[] = {
        {0, "2024-02-30", "is not a date of the column's format %Y-%m-%d"},
        {0, "2024-12-32", "is not a date of the column's format"},
        {0, "2024-13-45", "is not a date of the column's format"},
        {0, "03/07/2024", "is not a date of the column's format"},
        {0, "hello", "is not a date of the column's format"},
        {0, "2024-03-07", nullptr},
        {2, "hello", "\"hello\" is not a number"},
        {2, "1,5", "\"1,5\" is not a number"},
        {1, "Central", "\"Central\" is not a label of the column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const double before = value(0, c.column);
        shown->statusBar()->clearMessage();
        ASSERT_TRUE(type(0, c.column, QString::fromLatin1(c.text)));
        if (c.reason) {
            EXPECT_EQ(value(0, c.column), before);
            EXPECT_TRUE(shown->statusBar()->currentMessage().contains(QString::fromLatin1(c.reason)))
                << shown->statusBar()->currentMessage().toStdString();
        } else {
            EXPECT_EQ(value(0, c.column), day); // as asdate("2024-03-07") gives it
        }
    }
    ASSERT_TRUE(type(1, 1, QStringLiteral("A"))); // a label typed whole
    EXPECT_EQ(table->data(table->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("A"));
    // A label is pasted by its text; a text that is no label is refused with the reason.
    view->setCurrentIndex(view->model()->index(0, 1));
    QApplication::clipboard()->setText(QStringLiteral("B"));
    view->pasteClipboard();
    EXPECT_EQ(table->data(table->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("B"));
    QApplication::clipboard()->setText(QStringLiteral("Central"));
    view->pasteClipboard();
    EXPECT_EQ(table->data(table->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("B"));
    EXPECT_TRUE(shown->statusBar()->currentMessage().contains(QLatin1String("\"Central\" is not a label of the column")))
        << shown->statusBar()->currentMessage().toStdString();
    view->setCurrentIndex(view->model()->index(2, 1));
    EXPECT_EQ(shown->statusBar()->currentMessage(), QStringLiteral("[A]"));
    closeDataTabs();
}

// A scalar written in its data tab shows its new value in the Data page's tree too, and the old one
// again after an undo.
TEST_F(CommandWindowUse, AScalarWrittenInItsTabShowsItsValueInTheSymbolTree)
{
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("sc = 5;"), QStringLiteral("sc"));
    ASSERT_TRUE(shown);
    SymbolTreeWidget* tree = registeredObject<MatrixEditor>()->symbolTreeWidget();
    const auto treeValue = [tree] {
        QTreeWidgetItem* item = tree->findItem(QStringLiteral("sc"));
        return item ? item->text(1) : QStringLiteral("<none>");
    };
    ASSERT_EQ(treeValue(), QStringLiteral("5"));
    OrvexTableView* view = shown->tableView();
    view->recordEdit(view->model()->index(0, 0), QStringLiteral("7")); // as the cell's editor writes it
    EXPECT_EQ(treeValue(), QStringLiteral("7"));
    view->undo();
    EXPECT_EQ(treeValue(), QStringLiteral("5"));
    closeDataTabs();
}

// A paint engine that keeps the texts drawn through it.
class DrawnTexts : public QPaintEngine
{
public:
    DrawnTexts() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QStringList texts;
};

// A device of the size, at 96 dots an inch, that draws through DrawnTexts.
class TextDevice : public QPaintDevice
{
public:
    explicit TextDevice(QSize size) : size(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable DrawnTexts engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        constexpr int DPI = 96;
        switch (metric) {
        case PdmWidth: return size.width();
        case PdmHeight: return size.height();
        case PdmWidthMM: return size.width() * 254 / (10 * DPI);
        case PdmHeightMM: return size.height() * 254 / (10 * DPI);
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return DPI; // the logical and physical resolutions
        }
    }

private:
    QSize size;
};

// The Variables tab draws every column name whole, for names of 1 to 40 characters.
TEST_F(CommandWindowUse, TheVariablesTabDrawsEveryNameWhole)
{
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
    QStringList names;
    for (int length = 1; length <= 40; ++length) names << QStringLiteral("\"%1\"").arg(letters.left(length));
    OrvexSymbolWindow* shown = madeAndOpened(
        QStringLiteral("nm = asdf(ones(2, 40), %1);").arg(names.join(QStringLiteral(" $~ "))), QStringLiteral("nm"));
    ASSERT_TRUE(shown);
    shown->manageToggle()->setChecked(true);
    SymbolFilterView* variables = shown->symbolFilterEngine()->filterWidget()->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return variables->isVisible(); }, WAIT_MS));
    settleLayouts();
    const int nameCell = 1;
    QStringList cut;
    for (int row = 0; row < 40; ++row) {
        const QModelIndex cell = variables->model()->index(row, nameCell);
        const QString name = letters.left(row + 1);
        ASSERT_EQ(cell.data().toString(), name);
        variables->scrollTo(cell);
        const QRect rect = variables->visualRect(cell);
        TextDevice device(variables->viewport()->size());
        variables->viewport()->render(&device, QPoint(), QRegion(rect));
        if (!device.engine.texts.contains(name)) cut << name + " drawn as " + device.engine.texts.join('|');
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    closeDataTabs();
}

// A page undocked for the first time while another page is shown opens where a shown page stands:
// beside the page buttons and below the menus, not over them.
TEST_F(CommandWindowUse, AFirstUndockOfAHiddenPagePlacesItWhereThePagesStand)
{
    Core::ModeManager::switchToMode(Core::Id("Command"));
    auto* graphics = registeredObject<GfxPage>();
    ASSERT_TRUE(graphics->isDocked());
    const OrvexPage* commands = window->pageForMode(Core::Id("Command"));
    const QRect pageArea(commands->mapToGlobal(QPoint()), commands->size());
    graphics->dockPageButton()->click();
    OPMainWindow* undocked = graphics->pageWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(undocked, WAIT_MS));
    QCoreApplication::processEvents();
    const QRect menus(window->menuBar()->mapToGlobal(QPoint()), window->menuBar()->size());
    EXPECT_TRUE(pageArea.contains(undocked->frameGeometry().topLeft()))
        << undocked->frameGeometry().x() << "," << undocked->frameGeometry().y() << " outside " << pageArea.x() << ","
        << pageArea.y() << " " << pageArea.width() << "x" << pageArea.height();
    EXPECT_FALSE(undocked->frameGeometry().intersects(menus));
    graphics->dockPageButton()->click();
    EXPECT_TRUE(graphics->isDocked());
    Core::ModeManager::switchToMode(Core::Id("Command"));
}

// A plotsave that cannot write its file fails in the program, as in the console, with no box.
TEST_F(CommandWindowUse, AFailedPlotsaveRaisesItsErrorInTheProgramAndShowsNoBox)
{
    QStringList boxes;
    GfxPrompts prompts;
    prompts.critical = [&](QWidget*, const QString& text) { boxes << text; };
    prompts.warning = prompts.critical;
    registeredObject<GfxPage>()->setPrompts(prompts);
    const QString target = scratch->filePath(QStringLiteral("nosuchfolder/g.png"));
    typeCommand(QStringLiteral("__plotxy(seqa(1,1,10), seqa(1,1,10)^2); plotsave(\"%1\", 10|8); print 600+66;")
                    .arg(target));
    ASSERT_TRUE(waitIdle());
    OrvexPage* commands = window->pageForMode(Core::Id("Command"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return commands->errorOutputView()->toPlainText().contains(QLatin1String("Failure generating graph")); },
        WAIT_MS))
        << commands->errorOutputView()->toPlainText().toStdString();
    EXPECT_FALSE(output()->text().contains(QLatin1String(RUN_WENT_ON)));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

// The window's shortcuts held with Ctrl or Alt act while a command runs with the command window's
// focus: Ctrl+Pause stops an endless loop. Keys without Ctrl or Alt still go to the program.
TEST_F(CommandWindowUse, CtrlPauseStopsARunStartedFromTheCommandWindow)
{
    typeCommand(QStringLiteral("do while 1; endo;"));
    ASSERT_EQ(CommandAction::instance()->mode(), OrvexRunning);
    QTest::keyClick(output(), Qt::Key_Pause, Qt::ControlModifier);
    const bool stopped = waitIdle();
    if (!stopped) {
        EXPECT_TRUE(QMetaObject::invokeMethod(window, "stopProgram")); // the next test starts idle
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(waitIdle());
}

// The threads of this process that sleep in the kernel's wait for a pipe's other end.
int threadsWaitingOnPipes()
{
    int n = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile wchan(QStringLiteral("/proc/self/task/%1/wchan").arg(task));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "wait_for_partner")
            ++n;
    }
    return n;
}

// Ctrl+Pause breaks a run whose thread tasks wait in the opens of pipes that no program writes
// (getf and fopen), every one of them, as it breaks a loop.
TEST_F(CommandWindowUse, CtrlPauseBreaksEveryWaitOnAPipe)
{
    const QString p1 = scratch->filePath(QStringLiteral("p1")), p2 = scratch->filePath(QStringLiteral("p2"));
    ASSERT_EQ(mkfifo(p1.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(mkfifo(p2.toLocal8Bit().constData(), 0600), 0);
    const int before = threadsWaitingOnPipes();
    typeCommand(QStringLiteral("threadbegin; s = getf(\"%1\", 0); threadend; threadbegin; f = fopen(\"%2\", \"r\"); "
                               "threadend; threadjoin; print 600+66;")
                    .arg(p1, p2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return threadsWaitingOnPipes() >= before + 2; }, WAIT_MS));
    QTest::keyClick(output(), Qt::Key_Pause, Qt::ControlModifier);
    const bool stopped = waitIdle();
    if (!stopped) { // the waits let go, so that the next test starts idle
        for (const QString& p : {p1, p2})
            ::close(::open(p.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(waitIdle());
    EXPECT_FALSE(output()->text().contains(QLatin1String(RUN_WENT_ON)));
}

// While a command runs the status bar says how to stop it, and shows the lines typed meanwhile, in
// order, as taken to run next.
TEST_F(CommandWindowUse, TheStatusOfARunSaysHowToStopItAndShowsTheLinesTypedMeanwhile)
{
    const QStatusBar* status = registeredObject<CommandPage>()->pageWindow()->statusBar();
    typeCommand(QStringLiteral("do while 1; endo;"));
    ASSERT_EQ(CommandAction::instance()->mode(), OrvexRunning);
    EXPECT_TRUE(status->currentMessage().contains(QLatin1String("Ctrl+Pause"))) << status->currentMessage().toStdString();
    typeCommand(QStringLiteral("print \"t\" \"1\";"));
    typeCommand(QStringLiteral("print \"t\" \"2\";"));
    const QString shown = status->currentMessage();
    const int first = int(shown.indexOf(QLatin1String("print \"t\" \"1\";")));
    EXPECT_GE(first, 0) << shown.toStdString();
    EXPECT_LT(first, shown.indexOf(QLatin1String("print \"t\" \"2\";"))) << shown.toStdString();
    QTest::keyClick(output(), Qt::Key_Pause, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("\nt2")); }, WAIT_MS))
        << output()->text().right(300).toStdString();
    EXPECT_TRUE(waitIdle());
}

// A plotsave size of more than 20000 pixels a side is refused before anything is drawn.
TEST_F(CommandWindowUse, APlotsaveOfMoreThanTwentyThousandPixelsASideIsAnError)
{
    const QString target = scratch->filePath(QStringLiteral("wide.png"));
    typeCommand(QStringLiteral("__plotxy(seqa(1,1,10), seqa(1,1,10)); plotsave(\"%1\", 30000|100, 3);").arg(target));
    ASSERT_TRUE(waitIdle());
    OrvexPage* commands = window->pageForMode(Core::Id("Command"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return commands->errorOutputView()->toPlainText().contains(
                QLatin1String("size 30000 x 100 pixels is more than 20000 pixels a side"));
        },
        WAIT_MS))
        << commands->errorOutputView()->toPlainText().toStdString();
    EXPECT_FALSE(commands->errorOutputView()->toPlainText().contains(QLatin1String("'"))) // as the console has it
        << commands->errorOutputView()->toPlainText().toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

// A library command of the library tool runs on the GUI thread holding the workspace: an editor's
// re-parse that is due meanwhile waits until the command is done instead of waiting on that lock.
TEST_F(CommandWindowUse, ALibraryToolCommandLetsNoDueReparseReachTheInterpreter)
{
    const QString source = writeFileIn(*scratch, QStringLiteral("added.src"), "proc (1) = twice(x);\n retp(2*x);\nendp;\n");
    window->editMainFile(source);
    auto* editor = registeredObject<EditorWindow>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->findSourceDocument(source); }, WAIT_MS));
    SourceDocument* doc = editor->findSourceDocument(source);
    bool reparsed = false;
    QTimer::singleShot(0, doc, [&] {
        doc->reparse(true);
        reparsed = true;
    });
    auto* tool = registeredObject<OVLibUtil>();
    ASSERT_TRUE(tool->addSources(scratch->filePath(QStringLiteral("mylib.lcg")), {source})); // the command writes output
    EXPECT_FALSE(reparsed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return reparsed; }, WAIT_MS));
    EXPECT_TRUE(output()->text().contains(QLatin1String("Updating symbols from")));
    Core::ModeManager::switchToMode(Core::Id("Command"));
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "command window use", scratch); }
