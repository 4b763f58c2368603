// The value editor of a filter row: which inner editor shows, the value and its validity, the
// label list sorted and matched, a date typed whole in its column's format, and the type-ahead combo box.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

#include "data/filterdatacombobox.h"
#include "engine/orveximport.h"
#include "data/filterdatamodel.h"
#include "data/filterdatavaluewidget.h"
#include "symbols/symbolfiltermodel.h"
#include "filterfixture.h"

namespace {

// Exercises the editor that a filter row shows for its value. A test writes a variable, an
// operation and perhaps a value into the entry row, loads that row into the editor as condition 0,
// then checks which inner editor is showing and reads the value with its validity flag. No filter
// has to be added, because the entry row can be loaded as it stands. The enum gives the columns'
// positions in the fake table and must follow its order. The last test uses the type-ahead combo
// box alone.
enum { Price, Name, Day };

struct ValueEditor : ::testing::Test {
    FakeTable table{{{"price", COLTYPE_NUMERIC, {1.0}}, {"name", COLTYPE_CATEGORY, {0.0}}, {"day", COLTYPE_DATE, {0.0}}}};
    SymbolFilterModel list{&table};
    FilterDataModel rows{&list};
    FilterDataValueWidget editor{&rows};

    void SetUp() override {
        // The labels are given out of order, so a list that merely kept the table's order would
        // fail the sorting test.
        table.categories = labelMap({"b", "A", "c"});
        rows.refreshHeaders();
    }
    void entry(int column, int operation, const QVariant& value = QVariant()) {
        rows.setData(rows.index(0, FilterDataModel::VariableCell), column);
        rows.setData(rows.index(0, FilterDataModel::OperationCell), operation);
        if (value.isValid()) rows.setData(rows.index(0, FilterDataModel::ValueCell), value);
        // Loading comes last because the choice of inner editor depends on the variable and
        // operation just written.
        editor.loadCondition(0);
    }
    // isVisible would be false for a child whose window has not been shown; isHidden tells whether
    // the child itself is hidden.
    bool shown(QWidget* w) const { return !w->isHidden(); }
};

TEST_F(ValueEditor, IsEmptyNeedsNoEditorAndIsValid) {
    entry(Name, FilterOpIsEmpty);
    EXPECT_FALSE(shown(editor.lineEdit) || shown(editor.combo));
    // The flag starts at the opposite of the expected result, so the check fails if value() does
    // not write it.
    bool valid = false;
    EXPECT_FALSE(editor.value(&valid).isValid());
    EXPECT_TRUE(valid);
}

TEST_F(ValueEditor, ANumberThatDoesNotReadIsInvalidText) {
    entry(Price, FilterOpLess);
    ASSERT_TRUE(shown(editor.lineEdit));
    editor.lineEdit->setText("12x");
    bool valid = true;
    // The typed text comes back even though it is not valid, so a caller has to look at the flag
    // and not just at the value.
    EXPECT_EQ(editor.value(&valid).toString(), "12x");
    EXPECT_FALSE(valid);
    editor.lineEdit->setText("12.5");
    editor.value(&valid);
    EXPECT_TRUE(valid);
}

TEST_F(ValueEditor, LabelsAreSortedAndAnUnknownValueLeavesTheComboEmpty) {
    entry(Name, FilterOpEquals, "zz");
    ASSERT_TRUE(shown(editor.combo));
    // A value that matches no label must leave the combo blank; falling back to the first label
    // would show a filter nobody chose.
    EXPECT_EQ(editor.combo->currentText(), "");
    ASSERT_EQ(editor.combo->count(), 3);
    EXPECT_EQ(editor.combo->itemText(0), "A");
    EXPECT_EQ(editor.combo->itemText(1), "b");
    EXPECT_EQ(editor.combo->itemText(2), "c");
    entry(Name, FilterOpNotEquals, "B");
    EXPECT_EQ(editor.combo->currentText(), "b"); // matched without regard to case
    // Contains takes any piece of text, so even a column with labels gets the line edit.
    entry(Name, FilterOpContains, "x");
    EXPECT_TRUE(shown(editor.lineEdit));
    EXPECT_EQ(editor.lineEdit->text(), "x");
}

// A date is shown in the column's format and typed over whole in it: the year stays as typed, a
// text of another form is no value; Return finishes the editor.
TEST_F(ValueEditor, ADateIsTypedWholeInTheColumnsFormat) {
    const QDateTime newYear(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    entry(Day, FilterOpEqual, newYear);
    ASSERT_TRUE(shown(editor.lineEdit));
    EXPECT_EQ(editor.lineEdit->text(), "2020-01-01");
    bool valid = false;
    EXPECT_EQ(editor.value(&valid).toDateTime(), newYear);
    EXPECT_TRUE(valid);
    editor.show();
    editor.lineEdit->setFocus();
    // With the old text selected, the first key typed replaces it all.
    editor.lineEdit->selectAll();
    QTest::keyClicks(editor.lineEdit, "2024-03-03");
    EXPECT_EQ(editor.value(&valid).toDateTime(), QDateTime(QDate(2024, 3, 3), QTime(0, 0), Qt::UTC));
    EXPECT_TRUE(valid);
    // The first text has the right form but names a day that does not exist, the second has
    // another order, and the third is incomplete.
    for (const char* text : {"2024-02-30", "03/03/2024", "2024"}) {
        editor.lineEdit->setText(text);
        EXPECT_FALSE(editor.value(&valid).isValid()) << text;
        EXPECT_FALSE(valid) << text;
    }
    table.dateFormat = QStringLiteral("%d.%m.%Y");
    // The condition is loaded again so that the editor takes up the new format.
    entry(Day, FilterOpLess, newYear);
    EXPECT_EQ(editor.lineEdit->text(), "01.01.2020");
    QSignalSpy finished(&editor, &FilterDataValueWidget::editingFinished);
    bool returnSeen = false;
    // The flag is read while the signal is being handled, as a listener would do, and |= keeps a
    // true answer if the signal comes more than once.
    QObject::connect(&editor, &FilterDataValueWidget::editingFinished, [&] { returnSeen |= editor.committedWithReturn(); });
    QTest::keyClick(editor.lineEdit, Qt::Key_Return);
    EXPECT_GE(finished.count(), 1);
    EXPECT_TRUE(returnSeen);
}

TEST_F(ValueEditor, ChoosingALabelFinishesAtOnce) {
    entry(Name, FilterOpEquals);
    QSignalSpy finished(&editor, &FilterDataValueWidget::editingFinished);
    // Qt emits activated for a user's choice and not for an index set by code, so the test emits
    // it itself.
    emit editor.combo->activated(1);
    EXPECT_EQ(finished.count(), 1);
}

TEST(FilterDataComboBox, TypingNarrowsTheCompletionsBySubstringAndAHighlightCommits) {
    FilterDataComboBox combo;
    QStringListModel names({"GrossIncome", "netincome", "age"});
    combo.setModel(&names);
    combo.setEditText("INCO");
    // "INCO" is found inside both GrossIncome and netincome, whatever the case; a prefix match
    // would find neither.
    EXPECT_EQ(combo.completer()->model()->rowCount(), 2);
    combo.setEditText("ag");
    EXPECT_EQ(combo.completer()->model()->rowCount(), 1);
    QSignalSpy activated(&combo, QOverload<int>::of(&QComboBox::activated));
    emit combo.completer()->highlighted(QStringLiteral("age"));
    // The index is the name's place in the full list, 2, and not its place in the narrowed list,
    // where it is the only row.
    EXPECT_EQ(combo.currentIndex(), 2);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.first().first().toInt(), 2);
}

} // namespace
