// An import run to its end through the command executor: the CSV dialog over a semicolon file with
// one column unticked shows the control lines and the loader call, and "&Import" runs that program
// in the interpreter, which then holds the new symbol. Not the data page around the dialog.
#include <QFile>
#include <QLineEdit>

#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "symbols/symbolfiltermodel.h"
#include "execution_fixture.h"
#include "import/abstractfilemodel.h"
#include "engine/orvexconf.h"
#include "import/formatimportdialogs.h"

namespace {

// A CSV dialog with its column list in reach.
struct CsvDialog : CSVFileImportDialog {
    using CSVFileImportDialog::CSVFileImportDialog;
    using CSVFileImportDialog::filterEngine, CSVFileImportDialog::headerRowEdit, CSVFileImportDialog::firstRowEdit,
        CSVFileImportDialog::lastRowEdit;
};

struct ImportRun : ExecutionTest {
    // A dialog hands its file model and the values the model holds to the event loop for deletion.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ImportRun, SemicolonFileWithOneColumnUntickedRunsInTheCommandWindow)
{
    const QString file = writeFile("sales.csv", "id;region;kind;amount;note\n1;north;a;10.5;x\n2;south;b;20;y\n");
    CsvDialog d(file);
    d.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.fileModel()->columnCount() == 5; }, 5000));
    SymbolFilterModel* columns = d.filterEngine->symbolFilterModel();
    ASSERT_TRUE(columns->setData(columns->index(4, 0), false, Qt::EditRole));
    const QString shown = d.codeText();
    EXPECT_TRUE(shown.contains("struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n"
                               "_ctl.csv.delimiter = \";\";\n")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("sales = loadd(\"" + file + "\", \". - note\", _ctl);")) << shown.toStdString();

    d.importData();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(output().contains("sales = loadd(")) << output().toStdString(); // echoed
    ASSERT_TRUE(runToEnd("print cols(sales) rows(sales) sales[2, 4];"));
    EXPECT_TRUE(output().simplified().contains("4.0000000 2.0000000 20.000000")) << output().toStdString();
}

} // namespace

namespace {

// The rows the preview shows are the rows the program loads: a note above the header, the header
// row moved to it, the first data row moved down by one and the last row set.
TEST_F(ImportRun, RowsOfThePreviewAreTheRowsTheProgramLoads)
{
    const QString file = writeFile("units.csv", "made by hand\nid,units\n1,3\n2,4\n3,5\n4,6\n5,7\n");
    CsvDialog d(file);
    d.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.fileModel()->columnCount() == 2; }, 5000));
    for (const auto& [edit, text] : {std::pair{d.headerRowEdit, "2"}, {d.firstRowEdit, "4"}, {d.lastRowEdit, "6"}}) {
        edit->setText(text);
        emit edit->editingFinished();
    }
    AbstractFileModel* m = d.fileModel();
    EXPECT_EQ(m->data(m->index(m->startRow(), 0)).toString(), "2");
    EXPECT_EQ(m->data(m->index(m->endRow(), 0)).toString(), "4");
    d.importData();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(runToEnd("print units';"));
    EXPECT_TRUE(output().simplified().endsWith("2.0000000 3.0000000 4.0000000 4.0000000 5.0000000 6.0000000"))
        << output().toStdString();
}

} // namespace

namespace {

// R's write.table(mtcars) (data/mtcars.R): a header one name short of the rows, the row names
// first. The column the preview names mpg holds the mpg numbers, unticking it writes ". - mpg",
// and the import that loadd warns about (the unnamed row names) ends as a success with the
// warning shown as one.
TEST_F(ImportRun, RowNamesWithoutAHeaderFieldImportWithAWarning)
{
    QFile fixture(QStringLiteral(ORVEX_IMPORT_DATA "mtcars.txt"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString file = writeFile("mtcars.txt", fixture.readAll());
    CsvDialog d(file);
    d.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.fileModel()->columnCount() == 12; }, 5000));
    AbstractFileModel* m = d.fileModel();
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "mpg");
    EXPECT_EQ(m->data(m->index(m->startRow(), 1)).toString().toDouble(), 21);
    SymbolFilterModel* columns = d.filterEngine->symbolFilterModel();
    ASSERT_TRUE(columns->setData(columns->index(1, 0), false, Qt::EditRole));
    const QString shown = d.codeText();
    EXPECT_TRUE(shown.contains("mtcars = loadd(\"" + file + "\", \". - mpg\"")) << shown.toStdString();

    QList<QPair<int, QString>> reports;
    const QMetaObject::Connection seen =
        QObject::connect(executor(), &CommandAction::updateAllErrors, [&](const formatted_error* r) {
            reports.append({r->kind, QString::fromUtf8(r->message)});
        });
    d.importData();
    ASSERT_TRUE(waitIdle());
    QObject::disconnect(seen);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, ERR_KIND_INFO);
    EXPECT_TRUE(reports[0].second.contains("(row names) and is named X1")) << reports[0].second.toStdString();
    // 32 cars, the 10 columns besides mpg and the row names; cyl sums to 198
    ASSERT_TRUE(runToEnd("print rows(mtcars) cols(mtcars) sumc(mtcars[., \"cyl\"]);"));
    EXPECT_TRUE(output().simplified().contains("32.000000 11.000000 198.00000")) << output().toStdString();
}

} // namespace
