// The filter engine: masks of a column's conditions evaluated in scratch workspaces, cells that
// are no numbers, labels and typed values kept as literals, the panels' switches and text filter,
// reset, a real dataframe left untouched, and one computation at a time.
#include <QCheckBox>
#include <QLineEdit>
#include <QSemaphore>
#include <QSortFilterProxyModel>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cstring>
#include <memory>
#include <vector>

#include "data/filterdatamodel.h"
#include "engine/orveximport.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "execution/expressionevaluator.h"
#include "symbols/orvextablemodel.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "datafixture.h"
#include "filterfixture.h"

namespace {

// The fixture puts conditions into an engine the way a user does, through the filter model's entry
// row, and waits for the pool to finish, so a test reads settled results. Masks are read straight
// from computeColumnMask, while their effect on cells is read through dimmed. The tests that use
// dimmed call keepAll first, so that a dimmed cell there comes from a mask and not from its column
// being left out.
struct Engine : DataWorkspace {
    // Adds an enabled filter on column from the engine's entry row.
    static void addFilter(SymbolFilterEngine& engine, int column, int operation, const QVariant& value = QVariant()) {
        FilterDataModel* rows = engine.dataFilterWidget()->filterModel();
        // A model without rows has no entry row for index(0, ...) to address, so refreshHeaders
        // has to come before the three writes.
        if (rows->rowCount() == 0) rows->refreshHeaders();
        rows->setData(rows->index(0, FilterDataModel::VariableCell), column);
        rows->setData(rows->index(0, FilterDataModel::OperationCell), operation);
        // FilterOpIsMissing takes no value: the default QVariant is invalid, and the value cell is
        // then left untouched.
        if (value.isValid()) rows->setData(rows->index(0, FilterDataModel::ValueCell), value);
        // The cells must be filled before this call, which turns the entry row into a filter. Row
        // 0 is the entry row again afterwards and the first filter sits in row 1.
        rows->addFilter();
        // An ASSERT may stand only in a function returning void, and a failure leaves this helper,
        // not the test that called it.
        ASSERT_TRUE(settled(engine));
    }
    // The evaluations of the changes made have ended (they run on the pool while events go on).
    static bool settled(SymbolFilterEngine& engine) {
        // qWaitFor handles events while it polls, so results posted from the pool can arrive; it
        // gives false if the engine is still computing at the timeout.
        return QTest::qWaitFor([&engine] { return !engine.isComputing(); });
    }
    // The owner's start: every column kept.
    static void keepAll(SymbolFilterEngine& engine) {
        engine.proxyModel()->setEnabledColumns(engine.symbolFilterModel()->columns(true));
    }
    static bool dimmed(SymbolFilterEngine& engine, int row, int column) {
        SymbolFilterSortFilterProxyModel* p = engine.proxyModel();
        // Row and column count in the proxy, not in the table behind it. A cell counts as dimmed
        // when the proxy gives it a foreground at all, whatever the colour.
        return p->data(p->index(row, column), Qt::ForegroundRole).isValid();
    }
};

// Writes an expected mask: one byte a row, 1 for a row that passes and 0 for one that is filtered
// out. Appending char by char keeps the zero bytes, at which a plain string literal would end.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) b.append(char(v));
    return b;
}

TEST_F(Engine, NoConditionsNoMaskAndZeroRowsAnEmptyOne) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0, 2.0}}});
    SymbolFilterEngine engine(&table);
    // Without a condition the mask has no bytes at all, which differs from a mask of zeros, where
    // every row fails.
    EXPECT_TRUE(engine.computeColumnMask(0).isEmpty());
    EXPECT_TRUE(engine.dataFilterWidget()->isEmpty());
    FakeTable none({{"price", COLTYPE_NUMERIC, {}}});
    SymbolFilterEngine empty(&none);
    // Here a condition does exist, but with no rows its mask has no byte either, so the column
    // must not be marked as filtered or masked.
    addFilter(empty, 0, FilterOpIsMissing);
    EXPECT_TRUE(empty.computeColumnMask(0).isEmpty());
    EXPECT_FALSE(none.isFiltered(0));
    EXPECT_TRUE(empty.proxyModel()->maskedColumns().isEmpty());
}

TEST_F(Engine, PanelsGoWithTheWindowThatHoldsThemWhateverTheOrder) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0}}});
    auto* window = new QWidget;
    auto* holder = new QWidget(window); // deleted before the engine, with the panels in it
    // Qt deletes children in the order they were added, so the holder goes first and takes the
    // panels with it. The engine is deleted after that and must not delete them a second time.
    auto* engine = new SymbolFilterEngine(&table, window);
    auto* layout = new QVBoxLayout(holder);
    // The layout is already installed on the holder, so adding a panel makes the holder its
    // parent.
    layout->addWidget(engine->filterWidget());
    layout->addWidget(engine->dataFilterWidget());
    delete window;
    SymbolFilterEngine unplaced(&table); // panels never placed go with the engine
    EXPECT_FALSE(unplaced.filterWidget()->parent());
}

TEST_F(Engine, CellsThatAreNoNumbersAreMissing) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0, "abc", 3.0, QVariant()}}});
    SymbolFilterEngine engine(&table);
    keepAll(engine);
    addFilter(engine, 0, FilterOpIsMissing);
    // Both the text "abc" and the invalid QVariant are read as missing, so rows 1 and 3 pass the
    // condition and the two numbers fail it.
    EXPECT_EQ(engine.computeColumnMask(0), bytes({0, 1, 0, 1}));
    EXPECT_TRUE(table.isFiltered(0));
    EXPECT_EQ(engine.proxyModel()->maskedColumns(), QList<int>({0}));
    EXPECT_TRUE(dimmed(engine, 0, 0));
    EXPECT_FALSE(dimmed(engine, 1, 0));
}

TEST_F(Engine, RefreshRecomputesTheMaskedColumnsFromTheValuesNow) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0, QVariant()}}, {"qty", COLTYPE_NUMERIC, {1.0, 1.0}}});
    SymbolFilterEngine engine(&table);
    keepAll(engine);
    addFilter(engine, 0, FilterOpIsMissing);
    // The condition is on column 0 while the cell looked at is in column 1: a mask filters whole
    // rows, not just the cells of its own column.
    EXPECT_TRUE(dimmed(engine, 0, 1));
    // The cells are replaced directly in the fake's data, so the engine's mask is still 0, 1 until
    // refreshFilters computes it again as 1, 0.
    table.columns[0].cells = {QVariant(), 2.0}; // the import's missing-value setting changed
    engine.refreshFilters();
    EXPECT_FALSE(dimmed(engine, 0, 1));
    EXPECT_TRUE(dimmed(engine, 1, 1));
    EXPECT_EQ(engine.proxyModel()->maskedColumns(), QList<int>({0}));
}

TEST_F(Engine, LabelsWithQuotesAndBackslashesCompareAsText) {
    // The cells hold codes and the labels belong to the codes 0, 1 and 2, so code 1 in rows 1 and
    // 3 stands for the label with the quote.
    FakeTable table({{"name", COLTYPE_STRING, {0.0, 1.0, 2.0, 1.0}}});
    table.categories = labelMap({"a", "b\"c", "d\\e"});
    SymbolFilterEngine engine(&table);
    addFilter(engine, 0, FilterOpEquals, "b\"c");
    EXPECT_EQ(engine.computeColumnMask(0), bytes({0, 1, 0, 1}));
    // Without the reset the earlier condition would stay on the column and take part in the next
    // mask.
    engine.reset();
    // The C++ literal is a single backslash, which occurs only in the label of code 2, so row 2
    // alone passes.
    addFilter(engine, 0, FilterOpContains, "\\");
    EXPECT_EQ(engine.computeColumnMask(0), bytes({0, 0, 1, 0}));
    table.categories = labelMap({"a", "5%1", "X"});
    engine.reset();
    addFilter(engine, 0, FilterOpContains, "%1"); // the value's %1 is text, not the column
    EXPECT_EQ(engine.computeColumnMask(0), bytes({0, 1, 0, 1}));
}

TEST_F(Engine, ATypedValueStaysOneStringAndRunsNothing) {
    FakeTable table({{"name", COLTYPE_STRING, {0.0, 1.0}}});
    table.categories = labelMap({"a", "b"});
    SymbolFilterEngine engine(&table);
    // Put into the expression unescaped, this value would end the string and the call and begin a
    // statement of its own. Kept as one string it equals neither "a" nor "b", which gives the mask
    // 0, 0.
    const QString value = QStringLiteral("a\"); injected = 1; (\"");
    addFilter(engine, 0, FilterOpEquals, value);
    EXPECT_EQ(engine.computeColumnMask(0), bytes({0, 0}));
    // The expression refers to a dataframe named X, so one of the same shape is made in the main
    // workspace to evaluate it there.
    run("X = setcollabels(asdf(0|1, \"name\"), \"a\" $| \"b\", 0|1);");
    ExpressionEvaluator e;
    std::unique_ptr<SymbolData> r(e.evaluate(engine.filterExpression(0), wh)); // compiles and runs
    ASSERT_TRUE(r) << e.messages.toStdString();
    // Type 0 is the answer for a name that has no symbol, so the assignment inside the value was
    // never carried out.
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "injected"), 0);
    table.setColumnType(0, COLTYPE_DATE);
    table.setColumnDateFormat(0, "%Y\"); x = 1; (\"");
    // The date format passes through the same kind of quoting: each quote in it appears as \" in
    // the statement, and the text after it stays inside the string.
    EXPECT_EQ(engine.setupStatement(0), "X = setcoldateformats(move(X), \"%Y\\\"); x = 1; (\\\"\");\n");
}

TEST_F(Engine, UntickingLivePreviewDisablesHidingOnly) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0}}});
    SymbolFilterEngine engine(&table);
    QCheckBox* live = engine.dataFilterWidget()->livePreviewBox();
    QCheckBox* hide = engine.dataFilterWidget()->hideFilteredBox();
    EXPECT_TRUE(live->isChecked());
    EXPECT_TRUE(hide->isEnabled());
    hide->setChecked(true);
    live->setChecked(false);
    EXPECT_FALSE(hide->isEnabled());
    // The box is only disabled and keeps its tick, so hiding is in force again as soon as live
    // preview is ticked.
    EXPECT_TRUE(hide->isChecked());
    live->setChecked(true);
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_TRUE(hide->isChecked());
}

TEST_F(Engine, TheColumnListFiltersByLiteralSubstring) {
    // The names hold characters that have a meaning in patterns; "(" alone is not even a valid
    // regular expression. Taken literally, "(" and "*" each match one name.
    FakeTable table({{"a(b", COLTYPE_NUMERIC, {1.0}}, {"AB", COLTYPE_NUMERIC, {1.0}}, {"c*", COLTYPE_NUMERIC, {1.0}}});
    SymbolFilterEngine engine(&table);
    QSortFilterProxyModel* shown = engine.filterWidget()->textFilterModel();
    engine.filterWidget()->filterLine()->setText("(");
    EXPECT_EQ(shown->rowCount(), 1);
    engine.filterWidget()->filterLine()->setText("b");
    // Case is ignored: "b" is found in both "a(b" and "AB".
    EXPECT_EQ(shown->rowCount(), 2);
    engine.filterWidget()->filterLine()->setText("*");
    EXPECT_EQ(shown->rowCount(), 1);
    EXPECT_TRUE(waitForClearButtonFade(engine.filterWidget()->filterLine()));
}

TEST_F(Engine, ResetDropsMasksConditionsAndPendingSettings) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0, QVariant()}}});
    SymbolFilterEngine engine(&table);
    addFilter(engine, 0, FilterOpIsMissing);
    // The new name is a setting not yet applied to the data, so reset has to bring "price" back
    // along with dropping the filter.
    table.setColumnName(0, "cost");
    ASSERT_FALSE(engine.proxyModel()->maskedColumns().isEmpty());
    engine.reset();
    EXPECT_TRUE(engine.proxyModel()->maskedColumns().isEmpty());
    // The one row left is the entry row, which isEmpty does not count as a condition.
    EXPECT_EQ(engine.dataFilterWidget()->filterModel()->rowCount(), 1);
    EXPECT_TRUE(engine.dataFilterWidget()->isEmpty());
    EXPECT_EQ(table.columnName(0), "price");
}

TEST_F(Engine, AMaskOverARealDataframeLeavesTheMainWorkspaceAlone) {
    run("f = setcollabels(asdf(seqa(1, 1, 4) ~ (0|1|0|1), \"price\" $| \"kind\"), \"low\" $| \"high\", 0|1, \"kind\");");
    const std::string before = run("print f; print rows(f);");
    OrvexTableModel model(openSymbolByName(context(), "f"));
    SymbolFilterEngine engine(&model);
    addFilter(engine, 0, FilterOpGreater, "2");
    addFilter(engine, 1, FilterOpEquals, "high");
    // Each mask covers the conditions of its own column: prices 1 to 4 against 2 here, the labels
    // low, high, low, high below. They are not combined with each other.
    EXPECT_EQ(engine.computeColumnMask(0), bytes({0, 0, 1, 1}));
    EXPECT_EQ(engine.computeColumnMask(1), bytes({0, 1, 0, 1}));
    EXPECT_EQ(engine.proxyModel()->maskedColumns(), QList<int>({0, 1}));
    EXPECT_EQ(run("print f; print rows(f);"), before);
    // X is the name the generated statements work on; it must exist in the scratch workspace
    // alone.
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "X"), 0);
}

// The pool's only thread is held until a timer fires while the first change's evaluation waits
// for it, the window going on; the change that the timer makes is computed after it, and the
// first result, out of date by then, is never shown.
TEST_F(Engine, AChangeDuringAnEvaluationSupersedesIt) {
    FakeTable table({{"price", COLTYPE_NUMERIC, {1.0, 2.0, 3.0}}});
    SymbolFilterEngine engine(&table);
    keepAll(engine);
    FilterDataModel* rows = engine.dataFilterWidget()->filterModel();
    rows->refreshHeaders();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With a single thread, held by the blocker, the engine's evaluation can only queue. The
    // blocker has to be started before the filter is added.
    pool->setMaxThreadCount(1);
    QSemaphore gate;
    QFuture<void> blocker = QtConcurrent::run(pool, [&gate] { gate.acquire(); });
    // The first two flags start at the values that fail the test, so a timer that never fires is
    // noticed.
    bool busyInside = false, computedInside = true, staleShown = false;
    QObject::connect(engine.proxyModel(), &SymbolFilterSortFilterProxyModel::filterUpdated, &engine, [&] {
        // Row 1 holds 2, which passes "> 1" and fails "> 2". A mask that leaves it undimmed can
        // therefore only be the out-of-date one.
        if (!engine.proxyModel()->maskedColumns().isEmpty() && !dimmed(engine, 1, 0)) staleShown = true;
    });
    // The zero timer fires once events are handled, which first happens in the wait inside
    // addFilter, so the evaluation is already pending by then.
    QTimer::singleShot(0, [&] {
        busyInside = engine.isComputing();
        rows->setData(rows->index(1, FilterDataModel::ValueCell), "2"); // arrives during the first computation
        computedInside = !engine.proxyModel()->maskedColumns().isEmpty();
        gate.release();
    });
    addFilter(engine, 0, FilterOpGreater, "1");
    // The blocker uses the local semaphore and the pool's one thread, so it must end before the
    // thread count is put back and the test returns.
    blocker.waitForFinished();
    pool->setMaxThreadCount(threads);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(computedInside);
    EXPECT_FALSE(staleShown) << "the mask of \"> 1\" was shown after the change";
    EXPECT_TRUE(dimmed(engine, 1, 0)); // the mask of "> 2", computed after the first one
    EXPECT_FALSE(dimmed(engine, 2, 0));
    EXPECT_EQ(rows->clauseForRow(1).valueText, "2");
}

} // namespace

// A table over a dataframe gives the filter its column from the block: the edit value is asked
// only for the cells that are no zero or normal number, and the numbers are those it gives.
TEST_F(Engine, AFramesColumnIsReadFromItsBlock) {
    // Counts the reads of edit values that go through the virtual data(); the counter is mutable
    // because data() is const.
    struct Counting : OrvexTableModel {
        using OrvexTableModel::OrvexTableModel;
        mutable int editReads = 0;
        QVariant data(const QModelIndex& index, int role) const override {
            if (role == Qt::EditRole) ++editReads;
            return OrvexTableModel::data(index, role);
        }
    };
    run("f = asdf((0|-1.5|miss(0, 0)|1e-310|5|1e300*1e300) ~ seqa(1, 1, 6), \"x1\" $| \"x2\");");
    Counting model(openSymbolByName(context(), "f"));
    for (int column : {0, 1}) {
        std::vector<double> fast(6), each(6);
        model.editReads = 0;
        model.columnValues(column, fast.data());
        // Column 0 holds 0, -1.5, a missing value, 1e-310, 5 and an overflow to infinity. The
        // missing, the subnormal and the infinite value need the edit value, hence 3; column 1
        // holds 1 to 6 and needs none.
        EXPECT_EQ(model.editReads, column == 0 ? 3 : 0);
        // The qualified call skips the override and runs the base class's version, which gives the
        // values to compare with.
        model.AbstractSymbolModel::columnValues(column, each.data());
        // Bytes are compared because a NaN never equals itself, and because a difference in the
        // sign of a zero would go unnoticed with ==.
        EXPECT_EQ(std::memcmp(fast.data(), each.data(), sizeof(double) * 6), 0) << column;
    }
    SymbolFilterEngine engine(&model);
    addFilter(engine, 1, FilterOpGreater, "4");
    // Adding the filter may have read cells already, so the count starts again to cover this one
    // mask.
    model.editReads = 0;
    EXPECT_EQ(engine.computeColumnMask(1), bytes({0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(model.editReads, 0);
}
