// The filter rows: the entry row, adding and removing filters, edits that change nothing, the
// multi-row tick, and the clause each operation makes, values written as literals.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include "data/filterdatamodel.h"
#include "engine/orveximport.h"
#include "symbols/symbolfiltermodel.h"
#include "filterfixture.h"

namespace {

// Drives the filter table model through its cells and checks the rows, the signals and the clauses
// that come out. A fake table feeds a symbol list and the filter model reads that list, so the
// enum's values are column positions and must follow the table's order. Row 0 is the entry row: a
// test fills its cells, and addFilter turns them into a new last row if they make a usable
// condition. The tests then edit that row, count signals or read its condition or clause.
enum { Price, Name, Day, Qty };

struct FilterRows : ::testing::Test {
    FakeTable table{{{"price", COLTYPE_NUMERIC, {1.0, 2.0}},
                     {"name", COLTYPE_STRING, {0.0, 1.0}},
                     {"day", COLTYPE_DATE, {0.0, 1.0}},
                     {"qty", COLTYPE_NUMERIC, {3.0, 4.0}}}};
    // The list points at the table and the model at the list, so the order of these members is
    // also the order they must be constructed in.
    SymbolFilterModel list{&table};
    FilterDataModel rows{&list};

    void SetUp() override { rows.refreshHeaders(); }

    // A filter on column with operation and value, added from the entry row; its row.
    int add(int column, int operation, const QVariant& value = QVariant()) {
        // The variable goes first because changing it can replace the operation: a "less" set
        // while price is chosen would turn into "equals" on moving to name.
        rows.setData(rows.index(0, FilterDataModel::VariableCell), column);
        rows.setData(rows.index(0, FilterDataModel::OperationCell), operation);
        if (value.isValid()) rows.setData(rows.index(0, FilterDataModel::ValueCell), value);
        rows.addFilter();
        // When addFilter refuses the entry the count stays as it was, so on a fresh model this
        // returns 0, the entry row.
        return rows.rowCount() - 1;
    }
};

TEST(FilterRowsWithoutColumns, ClearAndRefreshLeaveNoRowAtAll) {
    FakeTable empty;
    SymbolFilterModel list(&empty);
    FilterDataModel rows(&list);
    // With no column to choose there is not even an entry row, and neither clear nor addFilter may
    // create one.
    rows.refreshHeaders();
    EXPECT_EQ(rows.rowCount(), 0);
    rows.clear();
    EXPECT_EQ(rows.rowCount(), 0);
    rows.addFilter();
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(FilterRows, TheEntryRowHasNoTickNoNumberAndNoClause) {
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_FALSE(rows.flags(rows.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(rows.headerData(0, Qt::Vertical).isValid());
    EXPECT_EQ(rows.headerData(2, Qt::Horizontal).toString(), "Variable");
    // The cell is written with a column number but shows that column's name; a fresh entry row
    // stands on the first column.
    EXPECT_EQ(rows.data(rows.index(0, FilterDataModel::VariableCell)).toString(), "price");
    // A value typed here is only a draft, so it gives no clause until addFilter is called.
    rows.setData(rows.index(0, FilterDataModel::ValueCell), "5");
    EXPECT_TRUE(rows.filterClauses().isEmpty());
    rows.removeFilter(0);
    EXPECT_EQ(rows.rowCount(), 1);
}

TEST_F(FilterRows, AnEmptyValueIsNoFilterButIsMissingNeedsNone) {
    QSignalSpy modified(&rows, &FilterDataModel::filterModified);
    // An equality test without a value is refused: no row and no signal.
    add(Price, FilterOpEqual);
    EXPECT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(modified.count(), 0);
    const int row = add(Price, FilterOpIsMissing);
    ASSERT_EQ(row, 1);
    // The entry row has no number, so the row number shown equals the model row.
    EXPECT_EQ(rows.headerData(1, Qt::Vertical).toString(), "1");
    EXPECT_EQ(rows.data(rows.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // 4 is the value of Qt::AlignHCenter.
    EXPECT_EQ(rows.data(rows.index(1, 0), FilterDataModel::CheckAlignmentRole).toInt(), 4);
    EXPECT_EQ(modified.count(), 1);
    EXPECT_EQ(rows.condition(0).operation(), FilterOpEqual); // the entry row starts again
}

TEST_F(FilterRows, ANumberToStringVariableChangeTurnsLessIntoEquals) {
    const int row = add(Price, FilterOpLess, "7");
    EXPECT_TRUE(rows.setData(rows.index(row, FilterDataModel::VariableCell), Qty));
    EXPECT_EQ(rows.condition(row).operation(), FilterOpLess); // number to number keeps it
    EXPECT_TRUE(rows.setData(rows.index(row, FilterDataModel::VariableCell), Name));
    // FilterOpEquals compares text and is written .$== in a clause; FilterOpEqual compares numbers
    // and is written .==.
    EXPECT_EQ(rows.condition(row).operation(), FilterOpEquals);
    EXPECT_EQ(rows.condition(row).value().toString(), "7");
}

TEST_F(FilterRows, RepeatedOrEmptyValuesAreRefusedWithoutSignals) {
    const int row = add(Price, FilterOpGreater, "7");
    // The spies start after the row is added, so its own signals are not counted.
    QSignalSpy modified(&rows, &FilterDataModel::filterModified);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(rows.setData(rows.index(row, FilterDataModel::OperationCell), FilterOpGreater));
    EXPECT_FALSE(rows.setData(rows.index(row, FilterDataModel::ValueCell), "7"));
    EXPECT_FALSE(rows.setData(rows.index(row, FilterDataModel::ValueCell), ""));
    EXPECT_FALSE(rows.setData(rows.index(row, FilterDataModel::VariableCell), Price));
    // The columns run from 0 to 3, so 9 names none.
    EXPECT_FALSE(rows.setData(rows.index(row, FilterDataModel::VariableCell), 9));
    EXPECT_EQ(modified.count() + changed.count(), 0);
    // A value that does differ passes and signals once, so the refusals above come from the values
    // and not from the row.
    EXPECT_TRUE(rows.setData(rows.index(row, FilterDataModel::ValueCell), "8"));
    EXPECT_EQ(modified.count(), 1);
}

TEST_F(FilterRows, TickingOneOfThreeSelectedRowsSwitchesAllThree) {
    for (int i = 0; i < 4; ++i) add(Price, FilterOpIsMissing);
    // The model learns of the selection through this call. It covers rows 1 to 3 and leaves row 4
    // out.
    rows.setSelection(QItemSelection(rows.index(1, 0), rows.index(3, FilterDataModel::ValueCell)));
    QSignalSpy modified(&rows, &FilterDataModel::filterModified);
    QSignalSpy reselect(&rows, &FilterDataModel::setItemSelection);
    EXPECT_TRUE(rows.setData(rows.index(2, 0), false));
    // There is one filterModified for each row switched, but a single request to restore the
    // selection for the whole group.
    EXPECT_EQ(modified.count(), 3);
    EXPECT_EQ(reselect.count(), 1);
    for (int row = 1; row <= 3; ++row) EXPECT_FALSE(rows.condition(row).enabled()) << row;
    EXPECT_TRUE(rows.condition(4).enabled());
    // Rows that are switched off give no clause, so only row 4 is left.
    EXPECT_EQ(rows.filterClauses().size(), 1);
    EXPECT_TRUE(rows.setData(rows.index(4, 0), false)); // outside the selection: that row alone
    EXPECT_EQ(modified.count(), 4);
    EXPECT_EQ(reselect.count(), 1);
}

struct ClauseCase {
    const char* meaning;
    int column;
    int operation;
    QVariant value;
    QString left, op, valueText;
};

TEST_F(FilterRows, ClausesOfEachKindOfCondition) {
    // Midnight is given in UTC so that the expected count of seconds does not shift with the
    // machine's time zone.
    const QDateTime newYear(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    const QString quoted = QStringLiteral("say \"hi\"");
    const QString literal = QStringLiteral("\"say \\\"hi\\\"\"");
    // In the left side %1 marks the place of the column reference. A percent sign in a value is
    // therefore written by its decimal code, \037, so that "5%1" does not look like a second
    // place. Text that does not read as a number becomes a quoted literal, brackets and semicolons
    // included. Contains and its opposite compare the position from strindx with 0.
    const ClauseCase cases[] = {
        {"date equals", Day, FilterOpEqual, newYear, "%1", ".==", "1577836800.000"},
        {"number as typed", Price, FilterOpLessOrEqual, " 2.5", "%1", ".<=", "2.5"},
        {"no number stays a string", Price, FilterOpLess, "1); y = 2; (", "%1", ".<", "\"1); y = 2; (\""},
        {"contains a quote", Name, FilterOpContains, quoted, "strindx(%1, " + literal + ")", ".>", "0"},
        {"does not contain", Name, FilterOpDoesNotContain, quoted, "strindx(%1, " + literal + ")", ".==", "0"},
        {"contains a percent sign", Name, FilterOpContains, "5%1", "strindx(%1, \"5\\0371\")", ".>", "0"},
        {"equals escapes backslash", Name, FilterOpEquals, "a\\b", "%1", ".$==", "\"a\\\\b\""},
        {"is empty ignores the value", Name, FilterOpIsEmpty, "x", "%1", ".$==", "\"\""},
        {"number is missing", Price, FilterOpIsMissing, QVariant(), "%1", ".==", "error(0)"},
    };
    for (const ClauseCase& c : cases) {
        const int row = add(c.column, c.operation, c.value);
        const FilterClause clause = rows.clauseForRow(row);
        EXPECT_EQ(clause.leftTemplate, c.left) << c.meaning;
        EXPECT_EQ(clause.operatorText, c.op) << c.meaning;
        EXPECT_EQ(clause.valueText, c.valueText) << c.meaning;
        EXPECT_EQ(clause.column, c.column) << c.meaning;
    }
}

TEST_F(FilterRows, AColumnThatBecameNumericLeavesItsTextFilterEmpty) {
    const int row = add(Name, FilterOpContains, "ab");
    // The type changes beneath a filter that already exists. The clause follows the column's type
    // at the time of the call, and an empty operator marks that nothing could be made.
    table.setColumnType(Name, COLTYPE_NUMERIC);
    const FilterClause clause = rows.clauseForRow(row);
    EXPECT_EQ(clause.leftTemplate, "%1");
    EXPECT_TRUE(clause.operatorText.isEmpty());
    EXPECT_TRUE(clause.valueText.isEmpty());
}

} // namespace
