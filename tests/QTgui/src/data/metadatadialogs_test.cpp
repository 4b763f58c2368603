// The metadata dialogs: the frame's name check and Apply rule, the date format dialog's samples,
// insertion and category filter, and the category mapping dialog's renames, moves, label filter
// and check of the symbol. Dialogs are set through their members and accepted through buttons.
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QTimer>

#include <memory>

#include "data/categorysettingsdialog.h"
#include "engine/orveximport.h"
#include "data/dateformatdialog.h"
#include "data/numericsettingsdialog.h"
#include "symbols/orvextablemodel.h"
#include "symbols/symboldates.h"
#include "datafixture.h"
#include "filterfixture.h"

namespace {

// Presses the button of that role in the next modal dialog's button box.
void pressInNextModal(QDialogButtonBox::StandardButton which)
{
    // Has to be called before exec(): the timer fires in the dialog's own event loop. With no
    // modal dialog open, or one without a button box, nothing is pressed.
    QTimer::singleShot(0, [which] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = modal ? modal->findChild<QDialogButtonBox*>() : nullptr) box->button(which)->click();
    });
}

TEST(ReservedNameValidator, TakenNamesAreIntermediateAndFixedUpWithTheFirstFreeNumber) {
    ReservedNameValidator v;
    int pos = 0;
    QString name = "Price";
    EXPECT_EQ(v.validate(name, pos), QValidator::Acceptable);
    v.fixup(name);
    EXPECT_EQ(name, "Price");
    // Names are compared without regard to case, so price also takes Price.
    v.reservedNames = QStringList{"price"};
    EXPECT_EQ(v.validate(name, pos), QValidator::Intermediate);
    v.fixup(name);
    EXPECT_EQ(name, "Price1");
    name = "Price";
    v.reservedNames << "PRICE1";
    v.fixup(name);
    // The number goes up until a name is free: Price is taken, Price1 is taken by PRICE1, so
    // Price2 results.
    EXPECT_EQ(name, "Price2");
    QString notAName = "2 cost";
    // The answer is Intermediate and not Invalid, as a line edit would refuse the keystroke on
    // Invalid and nobody could type through an unfinished name.
    EXPECT_EQ(v.validate(notAName, pos), QValidator::Intermediate); // only names of the language
    QString empty;
    // The validator lets an empty name pass; it is the Apply rule of the dialog that asks for one,
    // as the next test shows.
    EXPECT_EQ(v.validate(empty, pos), QValidator::Acceptable);
}

TEST(MetadataFrame, ApplyNeedsAFreeNameOnlyForANewColumn) {
    NumericSettingsDialog d;
    EXPECT_EQ(d.windowTitle(), "Convert Type");
    EXPECT_TRUE(d.columnChooser->isHidden());
    // From here to the button's text the dialog is set up as for a conversion: names in use, the
    // chooser visible, and Apply in place of Ok.
    d.nameValidator->reservedNames = QStringList{"price", "qty"};
    d.columnChooser->show();
    d.buttonBox->setStandardButtons(QDialogButtonBox::Apply | QDialogButtonBox::Cancel);
    QPushButton* apply = d.buttonBox->button(QDialogButtonBox::Apply);
    apply->setText("&Apply Conversion");
    EXPECT_TRUE(d.overwriteColumnButton->isChecked());
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_FALSE(d.newColumnNameEdit->isEnabled());
    // The two choices exclude each other, so this also unchecks overwriting and makes the name
    // count.
    d.newColumnButton->setChecked(true);
    EXPECT_TRUE(d.newColumnNameEdit->isEnabled());
    EXPECT_EQ(d.newColumnNameEdit->styleSheet(), "");
    EXPECT_FALSE(apply->isEnabled()); // no name yet
    d.newColumnNameEdit->setText("Price");
    EXPECT_FALSE(apply->isEnabled());
    d.newColumnNameEdit->setText("cost");
    EXPECT_TRUE(apply->isEnabled());
    // Setting the text does not correct it. Return on text that is not acceptable makes the line
    // edit call fixup(), which turns Price into Price1, since price is reserved and price1 is not.
    d.newColumnNameEdit->setText("Price");
    QTest::keyClick(d.newColumnNameEdit, Qt::Key_Return); // finishing the edit fixes the name up
    EXPECT_EQ(d.newColumnNameEdit->text(), "Price1");
    EXPECT_TRUE(apply->isEnabled());
    d.newColumnNameEdit->setText("Price");
    // When the column is overwritten the name is not used, so the taken name Price no longer holds
    // Apply back. The field is disabled and coloured to show it.
    d.overwriteColumnButton->setChecked(true);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_FALSE(d.newColumnNameEdit->isEnabled());
    EXPECT_TRUE(d.newColumnNameEdit->styleSheet().startsWith("background-color: #"));
    d.newColumnButton->setChecked(true);
    d.newColumnNameEdit->setText("cost");
    pressInNextModal(QDialogButtonBox::Apply);
    EXPECT_EQ(d.exec(), QDialog::Accepted); // Apply accepts as Ok does
    // The choices can still be read after the dialog has closed, which is how a caller gets them.
    EXPECT_TRUE(d.newColumnButton->isChecked());
    EXPECT_EQ(d.newColumnNameEdit->text(), "cost");
}

TEST(MetadataFrame, AHiddenChooserLeavesAPlainOkCancelDialog) {
    NumericSettingsDialog d;
    // Asking a button box for a button it does not have gives null, so this shows that Apply is
    // absent.
    EXPECT_FALSE(d.buttonBox->button(QDialogButtonBox::Apply));
    pressInNextModal(QDialogButtonBox::Cancel);
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    pressInNextModal(QDialogButtonBox::Ok);
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(d.columnChooser->isHidden());
}

// Searches the first column from the top and returns the first match, or an invalid index if there
// is none. Case has to count, since specifiers such as %Y and %y differ in nothing else.
QModelIndex rowOf(QAbstractItemModel* m, const QString& text)
{
    const QModelIndexList found = m->match(m->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

TEST(DateFormatDialog, StartsEmptyAndSamplesWhatIsPickedOrTyped) {
    DateFormatDialog d;
    EXPECT_EQ(d.windowTitle(), "Specify Date Format");
    EXPECT_EQ(d.formatCombo->currentText(), "");
    EXPECT_EQ(d.formatCombo->lineEdit()->placeholderText(), "Select format");
    EXPECT_EQ(d.sampleLabel->text(), "");
    QAbstractItemModel* formats = d.formatView->model();
    ASSERT_EQ(formats->rowCount(), DATE_FORMAT_ROWS);
    EXPECT_EQ(formats->index(0, 0).data().toString(), "%Y%m%d");
    const QModelIndex iso = rowOf(formats, "%Y-%m-%d");
    ASSERT_TRUE(iso.isValid());
    // Emitting the signal stands in for the user's double click or Return on the row.
    emit d.formatView->activated(iso);
    EXPECT_EQ(d.dateFormat(), "%Y-%m-%d");
    // The expected text is made from the view's own sample time, so the result does not depend on
    // when the test runs.
    const QDateTime sample = d.formatView->sampleDateTime();
    EXPECT_EQ(d.sampleLabel->text().toStdString(), formatDateTime(sample, "%Y-%m-%d").toStdString());
    EXPECT_EQ(formats->index(iso.row(), 1).data().toString(), formatDateTime(sample, "%Y-%m-%d"));
    // The sample column is greyed while the format column keeps the default colour, which shows as
    // an invalid variant.
    EXPECT_EQ(formats->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGray));
    EXPECT_FALSE(formats->index(0, 0).data(Qt::ForegroundRole).isValid());
    d.formatCombo->lineEdit()->setText("%d ");
    // Position 3 is the end of the text, after the blank. The specifier goes in at the cursor, so
    // "%d " becomes "%d %B".
    d.formatCombo->lineEdit()->setCursorPosition(3);
    emit d.helpView->activated(rowOf(d.helpView->model(), "%B"));
    EXPECT_EQ(d.dateFormat(), "%d %B");
    EXPECT_EQ(d.sampleLabel->text(), formatDateTime(sample, "%d %B"));
    d.useDisplayLabels();
    EXPECT_EQ(d.formatLabel->text(), "Date Display:");
    EXPECT_EQ(d.sampleCaption->text(), "Sample Display:");
}

TEST(DateFormatDialog, TheCategoryFilterKeepsSpecifiersWhoseBitsAllLieInside) {
    DateFormatDialog d("%Y");
    EXPECT_EQ(d.dateFormat(), "%Y");
    struct Case {
        const char* item;
        QStringList specifiers;
    };
    // The blanks before Year belong to the text of the item, and findText() has to be given them
    // too; it returns -1 for a text it does not find.
    const Case cases[] = {{"    Year", {"%Y", "%y"}}, {"Extra", {"%n", "%t", "%%"}}, {"Full Datetime", {"%c", "%D", "%F", "%R", "%T", "%v", "%X", "%x"}}};
    QAbstractItemModel* shown = d.helpView->model();
    for (const Case& c : cases) {
        const int at = d.categoryCombo->findText(c.item);
        ASSERT_GE(at, 0) << c.item;
        d.categoryCombo->setCurrentIndex(at);
        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the signal is sent by hand.
        emit d.categoryCombo->activated(at);
        QStringList found;
        for (int r = 0; r < shown->rowCount(); ++r) found << shown->index(r, 0).data().toString();
        // Both lists are sorted alike, so the test does not depend on the order in which the view
        // lists the specifiers.
        found.sort(Qt::CaseSensitive);
        QStringList expected = c.specifiers;
        expected.sort(Qt::CaseSensitive);
        EXPECT_EQ(found, expected) << c.item;
    }
    // The first item lifts the filter, so the full list is back.
    d.categoryCombo->setCurrentIndex(0);
    emit d.categoryCombo->activated(0);
    EXPECT_EQ(shown->rowCount(), 39);
    // The sample shows a backslash and a letter, since a real line break or tab would be invisible
    // in the cell.
    EXPECT_EQ(rowOf(shown, "%n").siblingAtColumn(1).data().toString(), "\\n");
    EXPECT_EQ(rowOf(shown, "%t").siblingAtColumn(1).data().toString(), "\\t");
    EXPECT_EQ(d.categoryCombo->count(), 16);
}

TEST(DateFormatDialog, AnyTextIsReturned) {
    DateFormatDialog d("%Y");
    // The text is neither a format nor free of quotes, yet it comes back unchanged: the dialog
    // does not check it, so its callers must be ready for such text.
    d.formatCombo->setEditText("no format \" at all");
    pressInNextModal(QDialogButtonBox::Ok);
    ASSERT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.dateFormat(), "no format \" at all");
}

// The codes are 0, 1 and 2 for A, B and C. The reference m points into d, so d has to be declared
// first.
struct CategoryDialog : ::testing::Test {
    CategorySettingsDialog d{labelMap({"A", "B", "C"})};
    CategorySettingsModel& m = *d.mappingModel;
    QModelIndex renamed(int row) { return m.index(row, CategorySettingsModel::RenamedCell); }
    QStringList column(int cell) {
        QStringList texts;
        for (int r = 0; r < m.rowCount(); ++r) texts << m.index(r, cell).data().toString();
        return texts;
    }
    // Rows are counted in the filtered view, not in the model; the two agree as long as no label
    // filter is set. All three columns are selected, and the former selection is replaced.
    void select(int first, int last) {
        d.mappingView->selectionModel()->select(
            QItemSelection(d.labelFilterProxy->index(first, 0), d.labelFilterProxy->index(last, 2)),
            QItemSelectionModel::ClearAndSelect);
    }
};

TEST_F(CategoryDialog, RenamesNeverGiveTwoCategoriesOneLabel) {
    EXPECT_EQ(d.windowTitle(), "Modify Column Mapping");
    EXPECT_FALSE(m.setData(renamed(1), "A"));  // A is still A's label
    EXPECT_TRUE(m.setData(renamed(0), "Z"));
    EXPECT_TRUE(m.setData(renamed(1), "A"));   // A renamed away: free
    EXPECT_FALSE(m.setData(renamed(2), "Z"));  // Z is taken by a new label
    EXPECT_FALSE(m.setData(renamed(2), "C"));  // its own label while not renamed
    EXPECT_TRUE(m.setData(renamed(2), "Y"));
    EXPECT_TRUE(m.setData(renamed(2), "C"));   // its own label clears its rename
    // A row that is not renamed has an empty cell here, so the last rename of C back to its own
    // label left no trace.
    EXPECT_EQ(column(CategorySettingsModel::RenamedCell), QStringList({"Z", "A", ""}));
    EXPECT_FALSE(m.setData(m.index(0, CategorySettingsModel::LabelCell), "Q"));
    EXPECT_TRUE(d.categoryMap().isModified());
}

TEST_F(CategoryDialog, MovesKeepTheCodesInPlaceAndStopAtTheEnds) {
    // Selects C and moves it to the top: the labels become C, A, B while the keys still read 0, 1,
    // 2 from the top. A move thus gives a label a new code.
    select(2, 2);
    d.moveSelectionToTop();
    EXPECT_EQ(column(CategorySettingsModel::KeyCell), QStringList({"0", "1", "2"}));
    EXPECT_EQ(column(CategorySettingsModel::LabelCell), QStringList({"C", "A", "B"}));
    // A block that already touches the top stays as it is: its lower row must not pass the upper
    // one. The same is checked below for rows 1 and 2 at the bottom.
    select(0, 1);
    d.moveSelectionUp();
    d.moveSelectionToTop();
    EXPECT_EQ(column(CategorySettingsModel::LabelCell), QStringList({"C", "A", "B"}));
    select(1, 2);
    d.moveSelectionDown();
    d.moveSelectionToBottom();
    EXPECT_EQ(column(CategorySettingsModel::LabelCell), QStringList({"C", "A", "B"}));
    select(0, 0);
    d.moveSelectionDown();
    EXPECT_EQ(column(CategorySettingsModel::LabelCell), QStringList({"A", "C", "B"}));
    const CategoryDefinitions map = d.categoryMap();
    // C began with code 2 and now stands in the second place, so its effective code is 1.
    EXPECT_EQ(map.entries()[1].label(), "C");
    EXPECT_EQ(map.entries()[1].effectiveCode(), 1);
}

TEST(CategoryDialogFilter, TheLabelFilterIsALiteralSubstringAndTheCountStaysWhole) {
    CategorySettingsDialog d(labelMap({"Norway", "north", "Denmark", "xNORx", "n.r"}));
    // Case is ignored: Norway, north and xNORx match, while Denmark and n.r do not. The count
    // still covers all five categories.
    d.labelFilterEdit->setText("nor");
    EXPECT_EQ(d.labelFilterProxy->rowCount(), 3);
    EXPECT_EQ(d.countLabel->text(), "5");
    // As a pattern the dot would match all five labels; taken literally it is found in n.r alone.
    d.labelFilterEdit->setText(".");
    EXPECT_EQ(d.labelFilterProxy->rowCount(), 1);
    EXPECT_TRUE(waitForClearButtonFade(d.labelFilterEdit));
}

using CheckSymbol = DataWorkspace;

TEST_F(CheckSymbol, UnusedCodesGoFoundCodesComeAndBothAreReported) {
    // The data holds the codes 0, 1 and 3, but the labels are for 0, 1 and 2. So code 2 is unused
    // and code 3 has no label yet.
    run("c = setcollabels(asdf(0|1|3|1, \"c\"), \"a\" $| \"b\" $| \"c\", 0|1|2);");
    OrvexTableModel model(openSymbolByName(context(), "c"));
    CategorySettingsDialog d(&model, 0);
    ASSERT_FALSE(d.checkSymbolButton->isHidden());
    ASSERT_EQ(d.mappingModel->rowCount(), 3);
    QString text;
    QTimer::singleShot(0, [&text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    d.checkSymbol();
    EXPECT_EQ(text, "1 unused key(s) removed.\n1 new key(s) found and added.");
    const CategoryDefinitions map = d.categoryMap();
    // One entry went and one came, so the count is still 3. The code that was found gets its own
    // number as its label.
    ASSERT_EQ(map.entryCount(), 3);
    EXPECT_EQ(map.entries()[2].code(), 3);
    EXPECT_EQ(map.entries()[2].label(), "3");
    EXPECT_EQ(d.countLabel->text(), "3");
    // A timer object is used because it can be stopped. If no box opens, no event loop runs here
    // and the shot stays pending; stopping it keeps it from closing a box that is not its own.
    QTimer watch;
    bool boxShown = false;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&boxShown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->button(QMessageBox::Ok)->click();
        }
    });
    watch.start(0);
    d.checkSymbol(); // nothing differs now
    EXPECT_FALSE(boxShown);
    watch.stop();
}

TEST(CategoryDialogFromAMap, CheckSymbolDoesNothingWithoutASymbol) {
    // The table has no symbol behind it, so there is nothing to compare the map with. The button
    // is hidden for that reason, and a direct call has to leave the mapping as it was.
    FakeTable table({{"c", COLTYPE_CATEGORY, {5.0}}});
    table.categories = labelMap({"a"});
    CategorySettingsDialog d(&table, 0);
    EXPECT_TRUE(d.checkSymbolButton->isHidden());
    d.checkSymbol();
    EXPECT_EQ(d.mappingModel->rowCount(), 1);
}

} // namespace
