// The filter views: renames through the column list's settings button, Properties opening the
// dialog of the column's kind, the button's menu after a kind change, the filter rows' fixed
// button column, and Return in the value editors of the entry row and of a filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>

#include <memory>

#include "data/categorysettingsdialog.h"
#include "engine/orveximport.h"
#include "data/columnsettingswidget.h"
#include "data/dateformatdialog.h"
#include "data/filterdatamodel.h"
#include "data/filterdatavaluewidget.h"
#include "data/filterdataview.h"
#include "data/symbolfilterview.h"
#include "symbols/symbolfiltermodel.h"
#include "filterfixture.h"

namespace {

// The values serve twice: as column numbers of the table and as row numbers of the column list,
// which shows one row for each column. They must follow the order of the initializer of table
// below: price is 0, name 1, day 2.
enum { Price, Name, Day };

// The members form a chain, table to list to proxy to view, each holding a pointer to the one
// before. Their order matters: they are destroyed in reverse, so the view goes before the models
// it shows.
struct ColumnListView : ::testing::Test {
    FakeTable table{{{"price", COLTYPE_NUMERIC, {1.0}}, {"name", COLTYPE_CATEGORY, {0.0}}, {"day", COLTYPE_DATE, {0.0}}}};
    SymbolFilterModel list{&table};
    QSortFilterProxyModel proxy;
    SymbolFilterView view;
    QString openedDialog;

    // The map gives code 0 the label a and code 1 the label b, so the one cell of name, 0.0, has a
    // label.
    void SetUp() override {
        table.categories = labelMap({"a", "b"});
        proxy.setSourceModel(&list);
        view.setModel(&proxy);
    }
    // Calls the slot by name and checks that it was found. The call is direct, so a modal dialog
    // opened by the slot is finished before this returns; answerNext() therefore has to come
    // before act().
    void act(int row, int action) {
        EXPECT_TRUE(QMetaObject::invokeMethod(&view, "onActionSelected", Q_ARG(int, row), Q_ARG(int, action)));
    }
    // The next modal dialog: its class is noted, then it is answered with the button.
    void answerNext(QDialogButtonBox::StandardButton button, const QString& text = QString()) {
        // The zero timer cannot fire until an event loop runs, which is the dialog's own loop once
        // it is open. The lambda copies button and text because answerNext() has returned by then.
        QTimer::singleShot(0, [this, button, text] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            openedDialog = QString::fromLatin1(modal->metaObject()->className());
            // An input dialog is answered through its value and accept(), so the button argument
            // plays no part for it.
            if (auto* input = qobject_cast<QInputDialog*>(modal)) {
                input->setTextValue(text);
                input->accept();
                return;
            }
            // The label's text is added to tell the display wording from the plain date format
            // dialog, which has the same class name.
            if (auto* date = qobject_cast<DateFormatDialog*>(modal)) openedDialog += " " + date->formatLabel->text();
            modal->findChild<QDialogButtonBox*>()->button(button)->click();
        });
    }
    // Returns the widget in column 1 of the row, or null if there is none of that class. The view
    // must be shown first, or the wait for its exposure fails.
    ColumnSettingsWidget* settingsOf(int row) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.viewport()->repaint(); // painting opens the persistent editors
        return qobject_cast<ColumnSettingsWidget*>(view.indexWidget(proxy.index(row, 1)));
    }
};

TEST_F(ColumnListView, BlankRenamesChangeNothingAndBlanksAroundANameStay) {
    answerNext(QDialogButtonBox::Ok, "   ");
    act(Price, ColumnSettingsWidget::RenameAction);
    EXPECT_EQ(openedDialog, "QInputDialog");
    EXPECT_EQ(table.columnName(Price), "price");
    // Only a name made wholly of blanks is refused; this one is stored untrimmed.
    answerNext(QDialogButtonBox::Ok, " cost ");
    act(Price, ColumnSettingsWidget::RenameAction);
    EXPECT_EQ(table.columnName(Price), " cost ");
    QSignalSpy visible(&view, &SymbolFilterView::ensureFieldVisible);
    act(Day, ColumnSettingsWidget::ViewAction);
    ASSERT_EQ(visible.count(), 1);
    EXPECT_EQ(visible.first().first().toInt(), Day);
}

TEST_F(ColumnListView, PropertiesOpensTheDialogOfTheColumnsKind) {
    QSignalSpy changed(&view, &SymbolFilterView::metadataChanged);
    answerNext(QDialogButtonBox::Cancel);
    act(Name, ColumnSettingsWidget::PropertiesAction);
    EXPECT_EQ(openedDialog, "CategorySettingsDialog");
    EXPECT_EQ(changed.count(), 0);
    table.symbolModel = true;
    answerNext(QDialogButtonBox::Ok);
    act(Day, ColumnSettingsWidget::PropertiesAction);
    EXPECT_EQ(openedDialog, "DateFormatDialog Date Display:");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), Day);
    EXPECT_TRUE(table.isColumnModified(Day)); // the accepted format became a pending setting
    // Cleared so that the name left by the Day dialog cannot be taken for a new one. No answer is
    // queued for the next action, since no dialog is expected.
    openedDialog.clear();
    act(Price, ColumnSettingsWidget::PropertiesAction);
    EXPECT_EQ(openedDialog, ""); // a number column has no properties
}

TEST_F(ColumnListView, TheSettingsMenuFollowsAKindChange) {
    view.show();
    ColumnSettingsWidget* name = settingsOf(Name);
    ASSERT_TRUE(name);
    // The category column has one entry more than the numeric one below, whose second entry is
    // View.
    EXPECT_EQ(name->button->menu()->actions().size(), 3);
    ColumnSettingsWidget* price = settingsOf(Price);
    ASSERT_TRUE(price);
    EXPECT_EQ(price->button->menu()->actions().size(), 2);
    QSignalSpy chosen(price, &ColumnSettingsWidget::actionSelected);
    price->button->menu()->actions().at(1)->trigger();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), ColumnSettingsWidget::ViewAction);
    // Column 2 of the list holds the kind. The settings widget is fetched again afterwards, since
    // the earlier pointer may no longer be the row's editor.
    ASSERT_TRUE(list.setData(list.index(Name, 2), COLTYPE_NUMERIC));
    name = settingsOf(Name);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->button->menu()->actions().size(), 2);
}

TEST(FormWidget, AnEmptyListGivesAnEmptyForm) {
    // The builder returns a bare pointer, which the test owns.
    std::unique_ptr<QWidget> form(buildFormWidget({}));
    auto* layout = qobject_cast<QFormLayout*>(form->layout());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rowCount(), 0);
}

// Row 0 of the filter rows is the entry row, and the filters themselves follow from row 1.
struct FilterRowsView : ::testing::Test {
    FakeTable table{{{"price", COLTYPE_NUMERIC, {1.0}}, {"qty", COLTYPE_NUMERIC, {2.0}}}};
    SymbolFilterModel list{&table};
    FilterDataModel rows{&list};
    FilterDataView view;

    void SetUp() override {
        rows.refreshHeaders();
        view.setModel(&rows);
        view.resize(600, 300);
        view.show();
    }
    FilterDataValueWidget* valueEditor(int row) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.viewport()->repaint();
        return qobject_cast<FilterDataValueWidget*>(view.indexWidget(rows.index(row, FilterDataModel::ValueCell)));
    }
    // Setting the text alone adds nothing; the Return key commits it. A failed ASSERT here leaves
    // just this helper, and the calling test goes on to its own checks.
    void typeAndReturn(int row, const QString& text) {
        FilterDataValueWidget* editor = valueEditor(row);
        ASSERT_TRUE(editor);
        editor->lineEdit->setText(text);
        QTest::keyClick(editor->lineEdit, Qt::Key_Return);
        QCoreApplication::processEvents(); // the queued add
    }
};

TEST_F(FilterRowsView, TheButtonColumnIsFixedAtThirtyPixels) {
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(FilterDataModel::ButtonCell), QHeaderView::Fixed);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(FilterDataModel::ButtonCell), 30);
    // Called for its repaint, which opens the row's editors; the button looked up next would
    // otherwise be missing.
    valueEditor(0);
    auto* add = qobject_cast<QPushButton*>(view.indexWidget(rows.index(0, FilterDataModel::ButtonCell)));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->toolTip(), "Add Filter");
}

TEST_F(FilterRowsView, ReturnAddsFromTheEntryRowAndOnlyStoresInAFilter) {
    // The entry row stays where it is and the new filter becomes row 1, so the count goes from 1
    // to 2. Return in row 1 then replaces 5 with 6 and leaves the count at 2.
    typeAndReturn(0, "5");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.condition(1).value().toString(), "5");
    typeAndReturn(1, "6");
    EXPECT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.condition(1).value().toString(), "6");
    EXPECT_EQ(rows.clauseForRow(1).valueText, "6");
}

} // namespace
