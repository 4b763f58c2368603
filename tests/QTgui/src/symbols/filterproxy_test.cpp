// The column list model and the filter proxy over a dataframe's table model: ticks over a
// selection, kinds for selected rows, greying and hiding under live preview, mask order.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QSignalSpy>

#include "symbols/orvextablemodel.h"
#include "engine/orveximport.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "datafixture.h"

namespace {

// Feeds one table model, a dataframe of 3 rows and 4 columns with 1 to 12 laid out row by row, to
// a column list model and to a filter proxy. The list shows a row per table column, with the tick
// in cell 0, the name in cell 1 and the kind in cell 2, and its edits spread over the current
// selection. The proxy takes the kept columns and a byte mask per column, and greys or hides what
// they exclude while live preview is on.
struct ColumnList : DataWorkspace {
    std::unique_ptr<OrvexTableModel> table;

    void SetUp() override {
        // The base class comes first because run() and context() need the workspace and session it
        // creates.
        DataWorkspace::SetUp();
        run("f = asdf(reshape(seqa(1,1,12), 3, 4), \"a\" $| \"b\" $| \"c\" $| \"d\");");
        table = std::make_unique<OrvexTableModel>(openSymbolByName(context(), "f"));
    }
    void TearDown() override {
        // The model is built on a symbol opened through the session, so it has to go before the
        // base class frees that session.
        table.reset();
        DataWorkspace::TearDown();
    }
};

QItemSelection rowsOf(const QAbstractItemModel& m, int first, int last, int cell)
{
    return QItemSelection(m.index(first, cell), m.index(last, cell));
}

TEST_F(ColumnList, TickingOneRowOfASelectionTicksThemAll) {
    SymbolFilterModel list(table.get());
    EXPECT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.columns(true), QList<int>({0, 1, 2, 3}));
    list.setSelection(rowsOf(list, 0, 2, 0));
    QSignalSpy enabled(&list, &SymbolFilterModel::columnEnabledChanged);
    // Row 1 lies inside the selected rows 0 to 2, so all three lose their tick, and the change is
    // announced once for the whole batch.
    EXPECT_TRUE(list.setData(list.index(1, 0), false, Qt::CheckStateRole));
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(list.columns(false), QList<int>({0, 1, 2}));
    EXPECT_EQ(list.data(list.index(3, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(list.data(list.index(0, 0), SymbolFilterModel::CheckAlignmentRole).toInt(), 4);
    EXPECT_TRUE(list.setData(list.index(3, 0), false)); // outside the selection: that row alone
    EXPECT_EQ(list.columns(true), QList<int>());
}

TEST_F(ColumnList, KindsGoToEverySelectedRowAndNamesAreAnnouncedEvenWhenRefused) {
    SymbolFilterModel list(table.get());
    // QSignalSpy stores signal arguments as QVariant, which needs ColumnType known to the
    // meta-type system.
    qRegisterMetaType<ColumnType>("ColumnType");
    QSignalSpy kinds(&list, &SymbolFilterModel::headerTypeChanged);
    QSignalSpy names(&list, &SymbolFilterModel::headerNameChanged);
    list.setSelection(rowsOf(list, 1, 2, 2));
    EXPECT_TRUE(list.setData(list.index(2, 2), COLTYPE_DATE));
    // Unlike ticks, a change of kind is signalled once per selected row: here for rows 1 and 2.
    EXPECT_EQ(kinds.count(), 2);
    EXPECT_EQ(list.data(list.index(1, 2)).toString(), "Date");
    EXPECT_EQ(list.data(list.index(0, 2)).toString(), "Numeric");
    EXPECT_EQ(list.data(list.index(1, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The return value and the signal say that a name was entered, not that it was accepted.
    // Reading the cell back is what shows the refusal.
    EXPECT_TRUE(list.setData(list.index(0, 1), "b")); // taken by column 1
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(list.data(list.index(0, 1)).toString(), "a");
    EXPECT_EQ(list.headerData(1, Qt::Horizontal).toString(), "Name");
    // A table with blocked signals counts as unavailable: the list then gives no data, refuses
    // edits and drops the editable flag.
    table->blockSignals(true);
    EXPECT_FALSE(list.data(list.index(0, 1)).isValid());
    EXPECT_FALSE(list.setData(list.index(0, 1), "z"));
    EXPECT_FALSE(list.flags(list.index(0, 1)) & Qt::ItemIsEditable);
    table->blockSignals(false);
}

bool greyed(const QAbstractItemModel& proxy, int row, int column)
{
    // A cell without a foreground colour yields an invalid QColor, which differs from the
    // palette's disabled text colour and so reads as not greyed.
    return proxy.data(proxy.index(row, column), Qt::ForegroundRole).value<QColor>()
           == QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

TEST_F(ColumnList, ProxyGreysAndHidesUnderLivePreview) {
    SymbolFilterSortFilterProxyModel proxy(table.get());
    EXPECT_TRUE(greyed(proxy, 0, 0)); // no kept column yet
    proxy.setEnabledColumns({0, 1, 2});
    EXPECT_FALSE(greyed(proxy, 0, 0));
    EXPECT_TRUE(greyed(proxy, 0, 3));
    // A mask holds one byte per table row, with zero meaning that the row fails. The length is
    // passed explicitly because the data contains zero bytes.
    proxy.setColumnMask(3, QByteArray("\1\0\1", 3)); // a column not kept: no greying
    EXPECT_FALSE(greyed(proxy, 1, 0));
    proxy.setColumnMask(1, QByteArray("\1\1\0", 3));
    EXPECT_TRUE(greyed(proxy, 2, 0));
    // Hiding also honours masks of columns that are not kept, which greying ignored: row 1 was not
    // greyed a moment ago, yet it disappears now.
    proxy.setHideFiltered(true);
    EXPECT_EQ(proxy.rowCount(), 1);    // row 1 fails the unkept column's mask, row 2 the kept one
    EXPECT_EQ(proxy.columnCount(), 3);
    proxy.setLivePreview(false);
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_FALSE(greyed(proxy, 2, 3));
    // Switching the preview off stops the masks from acting but keeps them stored.
    EXPECT_EQ(proxy.maskedColumns(), QList<int>({1, 3}));
}

TEST_F(ColumnList, ShortMasksPassTheRowsBeyondThem) {
    SymbolFilterSortFilterProxyModel proxy(table.get());
    proxy.setEnabledColumns({0, 1, 2, 3});
    // The one-byte mask covers row 0 and fails it, while rows 1 and 2 lie beyond its end and pass.
    // The empty mask on column 0 excludes nothing.
    proxy.setColumnMasks({{2, QByteArray("\0", 1)}, {0, QByteArray()}});
    proxy.setHideFiltered(true);
    EXPECT_EQ(proxy.rowCount(), 2);
    EXPECT_FALSE(greyed(proxy, 0, 0)); // the first shown row is source row 1
    QSignalSpy updated(&proxy, &SymbolFilterSortFilterProxyModel::filterUpdated);
    proxy.setLivePreview(false);
    proxy.setColumnMask(1, QByteArray("\0\0\0", 3)); // stored, not applied
    EXPECT_EQ(updated.count(), 1);
    // Turning the preview back on applies the mask stored meanwhile, which fails all three rows.
    proxy.setLivePreview(true);
    EXPECT_EQ(proxy.rowCount(), 0);
    proxy.clearMasks();
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(proxy.maskedColumns(), QList<int>());
}

// While hiding, a shown cell, its headers and its edits are the table's kept row and column; a
// change of the table's values keeps the current cell and the selection where they were.
TEST_F(ColumnList, HiddenRowsAndColumnsMapOntoTheTable) {
    SymbolFilterSortFilterProxyModel proxy(table.get());
    proxy.setEnabledColumns({0, 2, 3});
    // Row 0 fails and column 1 is not kept, so proxy row r is table row r + 1 and proxy columns 0,
    // 1, 2 are table columns 0, 2, 3. Proxy cell (0, 1) is therefore table cell (1, 2).
    proxy.setColumnMask(0, QByteArray("\0\1\1", 3));
    proxy.setHideFiltered(true);
    ASSERT_EQ(proxy.rowCount(), 2);
    ASSERT_EQ(proxy.columnCount(), 3);
    EXPECT_EQ(proxy.index(0, 1).data(), table->index(1, 2).data());
    EXPECT_EQ(proxy.headerData(0, Qt::Vertical), table->headerData(1, Qt::Vertical));
    EXPECT_EQ(proxy.headerData(1, Qt::Horizontal), table->headerData(2, Qt::Horizontal));
    // A persistent index would turn invalid if the edit below reset the proxy, and this is how the
    // test sees that the current cell survives.
    const QPersistentModelIndex current = proxy.index(1, 2); // table row 2, column d
    QSignalSpy changed(&proxy, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(proxy.setData(proxy.index(0, 0), 99.0, Qt::EditRole));
    EXPECT_EQ(table->index(1, 0).data(Qt::EditRole).toDouble(), 99.0);
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.row(), 1);
    EXPECT_EQ(current.data(), table->index(2, 3).data());
    EXPECT_FALSE(proxy.index(2, 0).isValid());
}

} // namespace
