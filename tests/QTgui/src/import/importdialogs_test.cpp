// The import dialogs over files the tests write, in an engine on the build tree's home folder: the
// factory's choice and filter, the base dialog's rows, types, missing values and import checks, the
// CSV separator and quote, the sheet choice, the plane chooser and the preview's tool tips.
// Not the program's text (importprogram_test.cpp).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cstdlib>
#include <deque>
#include <functional>

#include "../symbols/datafixture.h"
#include "engine/orveximport.h"
#include "common/guiutils.h"
#include "data/categorysettingsdialog.h"
#include "data/dateformatdialog.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "import/filesymbolview.h"
#include "import/importdialogfactory.h"
#include "symbols/symbolfiltermodel.h"
#include "scratchdir.h"

namespace {

// Answers every modal dialog of type T while it lives, through the given action.
template <typename T> struct ModalAnswer {
    // Owned by the struct, so the polling ends with the answer's scope, and the callback that
    // captures this cannot outlive it.
    QTimer poll;
    // Counts calls of the action. When the action closes the dialog, that is one per dialog shown,
    // which is what the tests compare with 1.
    int seen = 0;
    // Has to be constructed before the call that opens the dialog: that call sits in the dialog's
    // own event loop until the timer, which also fires there, runs the action.
    explicit ModalAnswer(std::function<void(T*)> action)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, action] {
            // A modal dialog of another type is left alone, so two answers for different types can
            // live side by side and take turns.
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++seen;
                action(d);
            }
        });
        poll.start(5);
    }
};

// A format dialog with the base's widgets in reach.
template <typename D> struct Probe : D {
    using D::D;
    using D::firstRowEdit, D::lastRowEdit, D::headerRowEdit, D::importTypeBox, D::keepMetadataBox,
        D::stringsAsFactorsBox, D::numericMissingsEdit, D::stringMissingsEdit, D::symbolNameEdit, D::filterEngine,
        D::model, D::view;
};

// QLineEdit::setText does not emit editingFinished, so the signal is emitted by hand, as if the
// user had left the field.
void finishEditing(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// Finds a combo box by the exact text of one of its items, which need not be the current one. The
// first match wins, and the result is null when no box offers the item.
QComboBox* comboWith(QWidget* dialog, const QString& item)
{
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->findText(item) >= 0) return box;
    return nullptr;
}

// The longest wait for a preview: generous, for a loaded machine.
constexpr int PREVIEW_WAIT_MS = 30000;

// Each test gets its own scratch folder and has wh as the main workspace. The folder is a member,
// so it lasts until after TearDown, while dialogs local to the test body are gone before that.
struct ImportDialogs : DataWorkspace {
    ScratchDir scratch{"importdialogs"};

    void SetUp() override
    {
        DataWorkspace::SetUp();
        // Set after the base's set-up and cleared before the base's tear-down, so the two steps
        // nest and the main workspace is not left pointing at wh while the base takes its part
        // down.
        setMainWorkspace(wh);
    }
    void TearDown() override
    {
        // A dialog hands its file model and the values the model holds to the event loop for deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setMainWorkspace(nullptr);
        DataWorkspace::TearDown();
    }
    // Returns the path of the written file, ready for a dialog's constructor.
    QString write(const char* name, const char* text) { return QString::fromStdString(scratch.write(name, text)); }
    // Starts the dialog and waits for its preview.
    template <typename D> void load(D& dialog)
    {
        dialog.start();
        // A dialog that closes itself also ends the wait, so passing here does not prove that
        // columns arrived. A fatal failure leaves just this helper and not the calling test; a
        // test that depends on a column count or type asserts it itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.fileModel()->columnCount() != 0 || !dialog.isVisible(); },
                                    PREVIEW_WAIT_MS))
            << "no preview within " << PREVIEW_WAIT_MS << " ms";
        // Runs what was queued when the columns appeared before the test touches the widgets.
        QApplication::processEvents();
    }
};

// Columns count from 0: amount is 3 and note is 4. The amounts -999 and 9999 stand in records 2
// and 5 for the missing-value test, and the semicolon is what the separator box is expected to
// show after sniffing.
const char* const SEMI = "id;region;kind;amount;note\n1;north;a;10.5;x\n2;south;b;-999;y\n3;east;a;7.25;z\n"
                         "4;west;b;3;w\n5;north;a;9999;v\n6;south;b;1;u\n";

// ---- the factory ----

TEST(ImportDialogFactory, ChoosesTheDialogByTheLowerCaseSuffix)
{
    // The names cover upper and mixed case, a suffix no format claims (log), no suffix at all
    // (README) and a double one, where the last part, gz, decides. The unclaimed ones fall back to
    // the CSV dialog. No file is written for them, so construction must work without one.
    const struct {
        const char* file;
        const char* dialogClass;
    } cases[] = {
        {"DATA.XLSX", "XLSFileImportDialog"},     {"data.SAV", "ReadStatFileImportDialog"},
        {"x.dta", "ReadStatFileImportDialog"},    {"x.sas7bdat", "ReadStatFileImportDialog"},
        {"data.odat", "ORVEXDataFileImportDialog"}, {"data.dat", "ORVEXDataFileImportDialog"},
        {"data.fmt", "ORVEXDataFileImportDialog"}, {"data.fst", "ORVEXDataFileImportDialog"},
        {"notes.log", "CSVFileImportDialog"},     {"README", "CSVFileImportDialog"},
        {"archive.tar.gz", "CSVFileImportDialog"}, {"t.TSV", "CSVFileImportDialog"},
    };
    for (const auto& c : cases) {
        // The dialog comes without a parent, so the caller owns it and has to delete it.
        std::unique_ptr<AbstractFileImportDialog> d(createImportDialog(importFormatRegistry(), c.file));
        ASSERT_TRUE(d) << c.file;
        // The meta-object gives the class of the object itself, so a base class returned in its
        // place would fail.
        EXPECT_STREQ(d->metaObject()->className(), c.dialogClass) << c.file;
        EXPECT_EQ(d->parent(), nullptr);
        EXPECT_FALSE(d->isVisible());
    }
}

TEST(ImportDialogFactory, FilterAndSuffixesFollowTheRegistryOnEveryCall)
{
    // The order is part of the expectation: first one entry joining the suffixes of all formats,
    // then All Files, then one entry per document kind.
    const char* filter = "All Importable Files (*.xls *.xlsx *.xlsm *.csv *.tsv *.txt *.fmt *.fst *.dat *.odat "
                         "*.sas7bdat *.por *.sav *.dta);;All Files (*.*);;Microsoft Excel Document (*.xls *.xlsx "
                         "*.xlsm);;CSV Document (*.csv *.tsv *.txt);;ORVEX Dataset (*.fmt *.fst *.dat *.odat);;SAS "
                         "Dataset (*.sas7bdat);;SPSS Dataset (*.por *.sav);;Stata Dataset (*.dta)";
    const QStringList suffixes = {"xls", "xlsx", "xlsm", "csv", "tsv", "txt", "fmt",
                                  "fst", "dat", "odat", "sas7bdat", "por", "sav", "dta"};
    // The second round would show suffixes or entries that pile up if a call added to a list kept
    // from the one before.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(importFileFilter(importFormatRegistry()).toStdString(), filter);
        EXPECT_EQ(importFileExtensions(), suffixes);
    }
    // Four formats yield six document entries: the SAS, SPSS and Stata suffixes tried in the test
    // above share one dialog class, yet each kind has its own entry in the filter.
    EXPECT_EQ(importFormatRegistry().formats().size(), 4);
}

// ---- the base dialog ----

TEST_F(ImportDialogs, MissingSpreadsheetLayerFailsBeforeAnyWindow)
{
    ScratchDir emptyHome{"importdialogs-home"};
    const QString file = write("DATA.XLSX", "not a workbook");
    // The home is switched to an empty folder before the dialog exists, so the spreadsheet library
    // cannot be found there when start needs it.
    ASSERT_EQ(ORVEX_SetHome((emptyHome.dir.string() + "/").c_str()), 0);
    std::unique_ptr<AbstractFileImportDialog> d(createImportDialog(importFormatRegistry(), file));
    QString text;
    // Armed before start, which would otherwise wait in the message box for a user.
    ModalAnswer<QMessageBox> box([&](QMessageBox* m) {
        text = m->text();
        m->accept();
    });
    d->start();
    // Put back directly after start and ahead of the checks, so that later tests find the build
    // tree's home again whatever the checks say.
    ASSERT_EQ(ORVEX_SetHome(ORVEX_TEST_HOME), 0);
    // The beginning and the end of the message are checked apart because the folder between them
    // changes with the scratch folder.
    EXPECT_TRUE(text.startsWith("Import failed: Could not load ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("libxlbook.so"));
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_FALSE(d->isVisible());
}

TEST_F(ImportDialogs, HeaderAndRowFieldsRereadTheFile)
{
    Probe<CSVFileImportDialog> d(write("rows.csv", "made by hand\n\nid,units\n1,3\n2,4\n3,5\n4,6\n5,7\n"));
    load(d);
    // The fields count rows from 1 and the model from 0: a 3 typed here becomes headerRow 2 in the
    // model and header_row = 3 in the program, and the first data row moves to 4, the line below.
    finishEditing(d.headerRowEdit, "3");
    EXPECT_EQ(d.firstRowEdit->text(), "4");
    EXPECT_EQ(d.fileModel()->headerInfo().headerRow(), 2);
    EXPECT_TRUE(d.codeText().contains("_ctl.header_row = 3;")) << d.codeText().toStdString();
    const int lastRow = d.fileModel()->endRow();
    // Neither value moves the end: the model keeps the last row it had after the header was
    // changed.
    for (const char* last : {"0", "-1"}) {
        finishEditing(d.lastRowEdit, last);
        EXPECT_EQ(d.fileModel()->endRow(), lastRow) << last;
    }
    finishEditing(d.lastRowEdit, "5");
    // Read after the last row became 5, so the refused edit below is measured against that state:
    // 10 lies past 5, and both ends have to stay.
    const int start = d.fileModel()->startRow(), end = d.fileModel()->endRow();
    finishEditing(d.firstRowEdit, "10"); // a last row below the first: nothing changes
    EXPECT_EQ(d.fileModel()->startRow(), start);
    EXPECT_EQ(d.fileModel()->endRow(), end);
}

TEST_F(ImportDialogs, ReturnNeverClosesAndStringArrayDisablesTheMatrixOptions)
{
    Probe<CSVFileImportDialog> d(write("semi.csv", SEMI));
    load(d);
    // QDialog normally answers Return and Enter by pressing its default button. The keys are sent
    // once to a field and once to the dialog itself, as both ways lead there.
    QTest::keyClick(d.symbolNameEdit, Qt::Key_Return);
    QTest::keyClick(&d, Qt::Key_Enter);
    EXPECT_TRUE(d.isVisible());
    // The choice is followed in three places: the widgets that no longer apply, the model's flags
    // and the loader named in the program.
    d.importTypeBox->setCurrentIndex(d.importTypeBox->findText("String Array"));
    // The list spells out QWidget* because its members are of different widget classes, from which
    // no common type would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{d.keepMetadataBox, d.stringsAsFactorsBox, d.numericMissingsEdit,
                                                      d.stringMissingsEdit})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(d.fileModel()->importFlags().testFlag(ImportStringArray));
    EXPECT_TRUE(d.codeText().contains("loaddsa(")) << d.codeText().toStdString();
    d.importTypeBox->setCurrentIndex(d.importTypeBox->findText("Matrix"));
    EXPECT_TRUE(d.keepMetadataBox->isEnabled());
}

TEST_F(ImportDialogs, CancelledCategoryOrDateDialogKeepsTheType)
{
    Probe<CSVFileImportDialog> d(write("semi.csv", SEMI));
    load(d);
    SymbolFilterModel* variables = d.filterEngine->symbolFilterModel();
    // Row 3 of the filter model is column 3 of the file, amount, the column whose type is read
    // back from the file model below.
    const QModelIndex amount = variables->index(3, 2);
    const int before = d.fileModel()->columnType(3);
    {
        // The block ends the rejecting answer's life. If it still polled, it could reject the date
        // dialog that is to be accepted at the end.
        ModalAnswer<DateFormatDialog> cancel([](DateFormatDialog* w) { w->reject(); });
        d.onUserChangedType(amount, ColDate);
        EXPECT_EQ(cancel.seen, 1);
    }
    {
        ModalAnswer<CategorySettingsDialog> cancel([](CategorySettingsDialog* w) { w->reject(); });
        d.onUserChangedType(amount, ColCategory);
        EXPECT_EQ(cancel.seen, 1);
    }
    EXPECT_EQ(d.fileModel()->columnType(3), before);
    // An unchanged type is not enough: a cancelled dialog must not leave an override behind that
    // merely repeats the old type.
    EXPECT_TRUE(d.fileModel()->typeOverrides().isEmpty());
    // The same call with an accepted dialog does change the type, which shows that the cancelled
    // calls above had something to prevent.
    ModalAnswer<DateFormatDialog> accept([](DateFormatDialog* w) { w->accept(); });
    d.onUserChangedType(amount, ColDate);
    EXPECT_EQ(d.fileModel()->columnType(3), ColDate);
}

TEST_F(ImportDialogs, NumericMissingsGiveThePreviewTheNumbersAndTheProgramARefusal)
{
    Probe<CSVFileImportDialog> d(write("semi.csv", SEMI));
    load(d);
    // The x splits the two consumers: the preview applies the parts that are numbers, while the
    // code view shows the refusal in place of a program.
    finishEditing(d.numericMissingsEdit, "-999, x, 9999");
    AbstractFileModel* m = d.fileModel();
    EXPECT_EQ(m->data(m->index(2, 3)).toString(), importMissingText()); // row 0: the header
    EXPECT_EQ(m->data(m->index(5, 3)).toString(), importMissingText());
    // An amount outside the list stays as it was read.
    EXPECT_EQ(m->data(m->index(1, 3)).toString(), "10.5");
    EXPECT_TRUE(d.codeText().contains("Numeric missing values must be numbers: x")) << d.codeText().toStdString();
    // Without the x the same two numbers reach the program, joined by | in the order typed.
    finishEditing(d.numericMissingsEdit, "-999, 9999");
    EXPECT_TRUE(d.codeText().contains("semi = miss(move(semi), -999|9999);")) << d.codeText().toStdString();
}

TEST_F(ImportDialogs, EmptyTextsAreMissingBeforeAndAfterStringValues)
{
    Probe<CSVFileImportDialog> d(write("names.csv", "id,name\n1,\n2,b\n3,N/A\n4,c\n"));
    load(d);
    AbstractFileModel* m = d.fileModel();
    // Asserted first because the test is about texts: with another type for the column, the cells
    // below would not test string values.
    ASSERT_EQ(m->columnType(1), ColString);
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), importMissingText());
    // Until the field names it, N/A is ordinary text; the empty cell in row 1 is missing from the
    // start.
    EXPECT_EQ(m->data(m->index(3, 1)).toString(), "N/A");
    // Parts are trimmed and blank ones dropped, so this entry leaves the single value N/A. The
    // empty cell must stay missing all the same: the list adds to that rule and does not replace
    // it.
    finishEditing(d.stringMissingsEdit, " N/A , ,");
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), importMissingText());
    EXPECT_EQ(m->data(m->index(3, 1)).toString(), importMissingText());
    EXPECT_TRUE(d.codeText().contains("_ctl.missing_vals_str = \"N/A\";")) << d.codeText().toStdString();
}

TEST_F(ImportDialogs, ImportStaysOpenOnARefusalOrWithoutTheLoader)
{
    EXPECT_TRUE(importLoaderAvailable(wh));
    EXPECT_FALSE(importLoaderAvailable(nullptr));
    Probe<CSVFileImportDialog> d(write("semi.csv", SEMI));
    load(d);
    // No answer to a message box is armed yet. The refusal has to appear in the code view, as a
    // modal box here would hold up the test.
    d.symbolNameEdit->setText("");
    d.importData();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.codeText().contains("Symbol name cannot be empty.")) << d.codeText().toStdString();
    // A valid name again, so that the second import gets past the generator's refusal and reaches
    // the check for the loader.
    d.symbolNameEdit->setText("x");
    setMainWorkspace(nullptr); // no workspace resolves the loader
    ModalAnswer<QMessageBox> box([](QMessageBox* m) { m->accept(); });
    d.importData();
    EXPECT_EQ(box.seen, 1);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.codeText().contains("LoadFileControlCreate")) << d.codeText().toStdString();
}

// ---- the format dialogs ----

TEST_F(ImportDialogs, SniffedColonSelectsOtherForLaterDialogs)
{
    // The colon is sniffed but has no entry of its own in the separator box, so it is shown as
    // Other and kept as the class-wide other delimiter.
    Probe<CSVFileImportDialog> d(write("colon.csv", "a:b:c\n1:2:3\n4:5:6\n7:8:9\n"));
    load(d);
    QComboBox* separator = comboWith(&d, "Semi-colon");
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->currentText(), "Other");
    EXPECT_EQ(CSVFileImportDialog::otherDelimiter(), ':');
    EXPECT_EQ(d.fileModel()->columnCount(), 3);
    // The second dialog sniffs a semicolon, which has its own entry. That must leave the
    // remembered colon alone, because the value is shared by the dialogs.
    Probe<CSVFileImportDialog> later(write("semi.csv", SEMI));
    load(later);
    EXPECT_EQ(CSVFileImportDialog::otherDelimiter(), ':');
    EXPECT_EQ(comboWith(&later, "Other")->currentText(), "Semi-colon");
}

TEST_F(ImportDialogs, CustomDelimiterIsAskedUntilValidAndCancelRestores)
{
    Probe<CSVFileImportDialog> d(write("semi.csv", SEMI));
    load(d);
    QComboBox* separator = comboWith(&d, "Semi-colon");
    // One entry is used up per input dialog: the first two are refused and asked again, and the
    // null stands for Cancel, which ends the round.
    std::deque<const char*> answers = {"\"", "ab", nullptr}; // the quote, too long, then Cancel
    QStringList refusals;
    ModalAnswer<QMessageBox> boxes([&](QMessageBox* m) {
        refusals << m->text();
        m->accept();
    });
    ModalAnswer<QInputDialog> input([&](QInputDialog* i) {
        const char* a = answers.front();
        answers.pop_front();
        if (!a) return i->reject();
        i->setTextValue(a);
        i->accept();
    });
    // Does not return until the asking is over: input, refusal, input, refusal, input, Cancel. The
    // box is then back on the entry it had before.
    separator->setCurrentIndex(separator->findText("Other"));
    EXPECT_EQ(refusals, QStringList({"Delimiter can't be the same as the quote separator",
                                     "Delimiter must not be empty or longer than 1 character"}));
    EXPECT_EQ(separator->currentText(), "Semi-colon");
    EXPECT_EQ(static_cast<CSVFileModel*>(d.fileModel())->dialect().delimiter, ';');

    answers = {" "}; // a blank through "Other", not "Whitespace"
    // The cancelled round left the box on the semicolon, so choosing Other is a change again and
    // asks anew. The input answer is still alive and reads the refilled list.
    separator->setCurrentIndex(separator->findText("Other"));
    EXPECT_EQ(separator->currentText(), "Other");
    EXPECT_EQ(static_cast<CSVFileModel*>(d.fileModel())->dialect().delimiter, ' ');
    EXPECT_TRUE(d.codeText().contains("_ctl.csv.delimiter = \" \";")) << d.codeText().toStdString();
}

TEST_F(ImportDialogs, OddQuoteCharacterSelectsTheDoubleQuote)
{
    Probe<CSVFileImportDialog> d(write("semi.csv", SEMI));
    load(d);
    CSVDialect dialect;
    dialect.delimiter = ',';
    // A backtick is not among the quote choices, so the box must settle on the double quote.
    dialect.quoteChar = '`';
    // Calls the slot by name, as a sniffed dialect would arrive. The assertion catches a renamed
    // slot or a changed argument, where invokeMethod returns false.
    ASSERT_TRUE(QMetaObject::invokeMethod(&d, "dialectFound", Q_ARG(CSVDialect, dialect)));
    EXPECT_EQ(comboWith(&d, "Single quote (')")->currentIndex(), CSVFileImportDialog::DoubleQuote);
    // The delimiter of the same dialect is still taken over, although its quote character was not.
    EXPECT_EQ(comboWith(&d, "Semi-colon")->currentText(), "Comma");
}

TEST_F(ImportDialogs, SheetIndexBeyondTheListSelectsTheLast)
{
    // The dialog is never started and the workbook never written; the sheet list is supplied by
    // emitting the model's signal.
    Probe<XLSFileImportDialog> d(scratch.path("book.xlsx").c_str());
    auto* xls = static_cast<XLSFileModel*>(d.fileModel());
    // Sheets count from 0, so 5 lies beyond the three names that follow and is cut back to index
    // 2.
    xls->setSheet(5);
    emit xls->sheetsFound({"one", "two", "three"});
    QComboBox* sheets = comboWith(&d, "three");
    ASSERT_TRUE(sheets);
    EXPECT_EQ(sheets->currentIndex(), 2);
    // An empty list must not clear the choice: the three names stay.
    emit xls->sheetsFound({});
    EXPECT_EQ(sheets->count(), 3);
}

TEST_F(ImportDialogs, WorkbookDateColumnReadsAsDates)
{
    // The loader's workbook: its date cells show with milliseconds, as the sniffed format reads them.
    const std::string file = scratch.path("small.xlsx");
    // The workbook is made by a helper program at run time. Its exit status is asserted because
    // the later checks would otherwise fail for want of a file.
    ASSERT_EQ(std::system((std::string(ORVEX_MAKESHEETS) + " " + file).c_str()), 0);
    Probe<XLSFileImportDialog> d(file.c_str());
    load(d);
    AbstractFileModel* m = d.fileModel();
    ASSERT_EQ(m->columnCount(), 5);
    for (int column : {3, 4}) {
        EXPECT_EQ(m->columnType(column), ColDate) << column;
        // Starts at the model's first data row, so the header cell is not taken for a date.
        const QModelIndex first = m->index(m->startRow(), column);
        EXPECT_EQ(m->data(first, Qt::EditRole).toDouble(), column == 3 ? 1740268800.0 : 1740318330.0) << column;
        EXPECT_NE(m->data(first, Qt::BackgroundRole).value<QColor>().name(), QColor("#969696").name()) << column;
    }
}

TEST_F(ImportDialogs, PlanesOfAnArrayAndAMatrixWithoutTheChooser)
{
    // 120 numbers fill an array of 4 by 5 by 6 exactly; the chooser then has one item for each of
    // the 4 values of the first dimension.
    run("a = areshape(seqa(1, 1, 120), 4|5|6); m = {1 2, 3 4};");
    auto array = open("a");
    ASSERT_TRUE(array);
    const auto items = importPlaneItems(array.get());
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.first().first, "[ 1 , . , . ]");
    EXPECT_EQ(items.last().first, "[ 4 , . , . ]");
    // The indices handed back count from 1, so the last of the four planes is 4 and matches its
    // label.
    EXPECT_EQ(items.last().second, QList<int>({4}));
    EXPECT_TRUE(importPlaneItems(open("m").get()).isEmpty());

    const std::string arrayFile = scratch.path("a.fmt"), matrixFile = scratch.path("m.fmt");
    run("save \"" + arrayFile + "\" = a; save \"" + matrixFile + "\" = m;");
    QStringList failures;
    // Collects messages instead of leaving them open, so a failed load shows up in the last check
    // and does not block the wait.
    ModalAnswer<QMessageBox> box([&](QMessageBox* m) {
        failures << m->text();
        m->accept();
    });
    Probe<ORVEXDataFileImportDialog> matrix(matrixFile.c_str());
    load(matrix);
    ASSERT_TRUE(matrix.findChild<QWidget*>("planePanel"));
    // isHidden asks about the panel's own state; isVisible would also be false merely because a
    // parent was not shown.
    EXPECT_TRUE(matrix.findChild<QWidget*>("planePanel")->isHidden());
    EXPECT_EQ(matrix.headerRowEdit->parent(), nullptr); // no header row for data files
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
}

TEST(FileSymbolView, ToolTipsForEveryRowButTheSecond)
{
    // Declared before the view and therefore destroyed after it, so the view never holds a deleted
    // model.
    QStandardItemModel table(4, 2);
    for (int r = 0; r < 4; ++r) table.setItem(r, 0, new QStandardItem(QStringLiteral("cell %1").arg(r)));
    FileSymbolView view;
    view.setModel(&table);
    view.resize(400, 300);
    view.show();
    for (int row : {0, 1, 2}) {
        const QRect cell = view.visualRect(table.index(row, 0));
        // visualRect counts from the viewport, but the event goes to the view itself, so the
        // widths of the headers are added.
        const QPoint at = cell.center() + QPoint(view.verticalHeader()->width(), view.horizontalHeader()->height());
        QHelpEvent tip(QEvent::ToolTip, at, view.mapToGlobal(at));
        view.event(&tip);
        // Compares with the row's own text, not with an empty one: at row 1 the tip of row 0 may
        // still be showing, and that is allowed as long as "cell 1" does not appear.
        EXPECT_EQ(QToolTip::text() == QStringLiteral("cell %1").arg(row), row != 1) << row;
    }
}

} // namespace
