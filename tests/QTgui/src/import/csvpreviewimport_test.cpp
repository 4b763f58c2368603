// The CSV import preview against the import it writes: tricky files read through the preview
// model (the companion library's loader) and through the generated program run in a workspace,
// cell by cell.
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

#include "../symbols/datafixture.h"
#include "import/abstractfileimportdialog.h"
#include "import/fileformatmodels.h"
#include "import/importdialogfactory.h"
#include "import/importprogram.h"
#include "scratchdir.h"

namespace {

struct PreviewAndImport : DataWorkspace {
    ScratchDir scratch{"csvpreviewimport"};
};

// A cell's number; NaN for a blank or missing one ("." is how a missing value prints), -1e99 for
// a text that is no number.
double numberOf(QString text) {
    text = text.trimmed();
    if (text.isEmpty() || text == ".") return std::nan("");
    if (text.compare("+INF", Qt::CaseInsensitive) == 0 || text.compare("INF", Qt::CaseInsensitive) == 0) return HUGE_VAL;
    if (text.compare("-INF", Qt::CaseInsensitive) == 0) return -HUGE_VAL;
    bool ok = false;
    const double x = text.toDouble(&ok);
    return ok ? x : -1e99;
}

struct TrickyFile {
    const char* name;
    const char* text;
    bool texts;    // imported as a string array, else as a dataframe
    int extra = 0; // header fields past the rows' that the program keeps as empty columns (not shown)
};

const TrickyFile FILES[] = {
    {"quotes", "a,b\n\"x,y\",\"say \"\"hi\"\"\"\nab\"c,12\" pipe\n", true}, // a quote inside a cell is text
    {"lineEnds", "a,b\n\"one\ntwo\",2\n\"p\r\nq\",3\n", true},
    {"bomAndCrLf", "\xEF\xBB\xBFid,name\r\n1,caf\xC3\xA9\r\n2,\"x\"\r\n", true},
    {"bareCr", "a,b\r1,2\r3,4\r", true},
    {"missingCells", "a,b,c\n1,,3\n,5,\n\n7,8,9\n", true},
    {"numbersWithMissing", "id,v,w\n1,.,2.5\n2,1e3,\n3, 4 ,-0.5\n", false},
    {"titleWiderThanTheRows", "Sales report, north, 2024\nregion,units\nnorth,2\nsouth,3\n", true, 1},
    {"quotedNumbers", "\xEF\xBB\xBFid;v\r\n\"1\";\"2,5\"\r\n2;3\r\n", true},
};

// The preview of a file loaded, the program it writes run: the loaded value.
std::unique_ptr<SymbolData> previewAndRun(PreviewAndImport* t, CSVFileModel* m, bool texts) {
    if (texts) m->setImportFlags(ImportStringArray);
    QSignalSpy errors(m, &AbstractFileModel::loadingError);
    if (!m->loadPreview()) return nullptr;
    EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? "" : errors.first().first().toString().toStdString());
    ImportModelState s = importModelState(m);
    s.controlCode = m->generateControlCode(IMPORT_CONTROL_NAME);
    ImportDialogSettings d;
    d.symbolName = "u";
    d.enabled = QVector<bool>(s.columns.size(), true);
    QString refusal;
    const QString program = importGenerateProgram(d, s, true, &refusal);
    EXPECT_FALSE(program.isEmpty()) << refusal.toStdString();
    t->run(program.toStdString());
    std::unique_ptr<SymbolData> u = t->open("u");
    EXPECT_TRUE(u) << t->output;
    return u;
}

TEST_F(PreviewAndImport, TrickyFilesGiveTheSameCells) {
    for (const TrickyFile& f : FILES) {
        SCOPED_TRACE(f.name);
        const QString path = QString::fromStdString(scratch.write(std::string(f.name) + ".csv", f.text));
        CSVFileModel m(path);
        ASSERT_TRUE(m.isReaderAvailable());
        const std::unique_ptr<SymbolData> u = previewAndRun(this, &m, f.texts);
        ASSERT_TRUE(u);

        const int first = m.startRow();
        ASSERT_EQ(u->rows, m.rowCount() - first);
        ASSERT_EQ(u->cols, m.columnCount() + f.extra);
        for (int r = first; r < m.rowCount(); ++r)
            for (int c = 0; c < u->cols; ++c) {
                if (c >= m.columnCount()) {
                    EXPECT_EQ(u->cellValue(r - first, c, 0, 15, 0).toString().trimmed().toStdString(), "");
                    continue;
                }
                const QString shown = m.data(m.index(r, c)).toString();
                const QString loaded = u->cellValue(r - first, c, 0, 15, 0).toString().trimmed();
                if (f.texts) EXPECT_EQ(shown.toStdString(), loaded.toStdString()) << "row " << r << " column " << c;
                else EXPECT_EQ(QString::number(numberOf(shown)).toStdString(),
                               QString::number(numberOf(loaded)).toStdString())
                    << "row " << r << " column " << c;
            }
    }
}

// R's write.csv and pandas' to_csv: words for missing values and infinities in number columns
// are missing and infinite in the preview and in what its program loads.
TEST_F(PreviewAndImport, WordsForMissingValuesInNumberColumns) {
    const QString path = QString::fromStdString(scratch.write(
        "words.csv", "\"\",\"v\",\"w\"\n\"1\",1.5,NaN\n\"2\",NA,inf\n\"3\",-0.25,#N/A\n\"4\",N/A,-inf\n"));
    CSVFileModel m(path);
    ASSERT_TRUE(m.isReaderAvailable());
    const std::unique_ptr<SymbolData> u = previewAndRun(this, &m, false);
    ASSERT_TRUE(u);
    const double inf = HUGE_VAL, nan = std::nan("");
    const double want[4][3] = {{1, 1.5, nan}, {2, nan, inf}, {3, -0.25, nan}, {4, nan, -inf}};
    ASSERT_EQ(u->rows, 4);
    ASSERT_EQ(u->cols, 3);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QString shown = m.data(m.index(r + m.startRow(), c)).toString();
            const QString loaded = u->cellValue(r, c, 0, 15, 0).toString();
            const std::string w = QString::number(want[r][c]).toStdString();
            EXPECT_EQ(QString::number(numberOf(shown)).toStdString(), w) << "shown " << shown.toStdString();
            EXPECT_EQ(QString::number(numberOf(loaded)).toStdString(), w) << "loaded " << loaded.toStdString();
        }
}

// A file of text columns whose first row differs in form from the rest: the preview takes it as
// the header, and the program it writes loads the rest.
TEST_F(PreviewAndImport, HeaderOfTextColumns) {
    const QString path = QString::fromStdString(scratch.write("names.csv", "name,city\nJohn,Rome\nMary,Oslo\n"));
    CSVFileModel m(path);
    ASSERT_TRUE(m.isReaderAvailable());
    const std::unique_ptr<SymbolData> u = previewAndRun(this, &m, true);
    ASSERT_TRUE(u);
    EXPECT_EQ(m.startRow(), 1);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "name");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "city");
    ASSERT_EQ(u->rows, 2);
    EXPECT_EQ(u->cellValue(0, 0, 0, 15, 0).toString().trimmed().toStdString(), "John");
}

// pandas' to_csv quotes the names that hold the delimiter; beside a column of times, URLs or UTC
// instants the preview still sniffs the delimiter, and the frame its program loads has pandas'
// rows and columns, cell by cell. A header with one name that looks like a number stays the
// header in both.
TEST_F(PreviewAndImport, QuotedDelimitersBesideTimesAndNumberLikeNames) {
    const struct {
        const char* name;
        const char* text;
        char delimiter;
        int rows, cols;
    } files[] = {
        {"datetime", "id,name,stamp,v\n1,\"Bo, Jr\",2024-07-08 02:24:09,0.5\n2,Al,2024-07-08 03:01:09,1.5\n"
                     "3,Cy,2024-07-08 03:38:09,2\n4,\"Bo, Jr\",2024-07-08 04:15:09,3\n5,Di,2024-07-08 04:52:09,4\n"
                     "6,Ed,2024-07-08 05:29:09,5\n", ',', 6, 4},
        {"url", "id,name,url\n1,\"Bo, Jr\",http://example.org/p0\n2,Al,http://example.org/p1\n3,Cy,http://example.org/p2\n"
                "4,\"Bo, Jr\",http://example.org/p3\n5,Di,http://example.org/p4\n6,Ed,http://example.org/p5\n", ',', 6, 3},
        {"isoz", "id,name,at\n1,\"Bo, Jr\",2024-07-08T10:05:00Z\n2,Al,2024-07-08T10:05:01Z\n3,Cy,2024-07-08T10:05:02Z\n"
                 "4,\"Bo, Jr\",2024-07-08T10:05:03Z\n5,Di,2024-07-08T10:05:04Z\n6,Ed,2024-07-08T10:05:05Z\n", ',', 6, 3},
        {"semicolon", "id;name;at\n1;\"Bo; Jr\";10:00\n2;Al;10:01\n3;Cy;10:02\n4;\"Bo; Jr\";10:03\n5;Di;10:04\n6;Ed;10:05\n",
         ';', 6, 3},
        {"yearName", "id,name,2020\n1,alice,10\n2,bob,20\n3,carol,30\n", ',', 3, 3},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = QString::fromStdString(scratch.write(std::string(f.name) + ".csv", f.text));
        CSVFileModel m(path);
        ASSERT_TRUE(m.isReaderAvailable());
        const std::unique_ptr<SymbolData> u = previewAndRun(this, &m, true);
        ASSERT_TRUE(u);
        EXPECT_EQ(m.dialect().delimiter, f.delimiter);
        EXPECT_EQ(m.startRow(), 1);
        ASSERT_EQ(u->rows, f.rows);
        ASSERT_EQ(u->cols, f.cols);
        for (int r = 0; r < f.rows; ++r)
            for (int c = 0; c < f.cols; ++c)
                EXPECT_EQ(m.data(m.index(r + 1, c)).toString().toStdString(),
                          u->cellValue(r, c, 0, 15, 0).toString().trimmed().toStdString())
                    << "row " << r << " column " << c;
    }
}

// R's write.table(mtcars), space- and comma-separated (data/mtcars.R): the header has one name
// fewer than the rows' fields, the first field being the row names. The preview names the columns
// as loadd does (X1 over the car names, mpg over the mpg numbers), an untick drops the column it
// names, and the program it writes loads the 32 rows of the columns left.
TEST_F(PreviewAndImport, RowNamesWithoutAHeaderField) {
    const QStringList names = {"X1", "mpg", "cyl", "disp", "hp", "drat", "wt", "qsec", "vs", "am", "gear", "carb"};
    const double mpg[32] = {21,   21,   22.8, 21.4, 18.7, 18.1, 14.3, 24.4, 22.8, 19.2, 17.8,
                            16.4, 17.3, 15.2, 10.4, 10.4, 14.7, 32.4, 30.4, 33.9, 21.5, 15.5,
                            15.2, 13.3, 19.2, 27.3, 26,   30.4, 15.8, 19.7, 15,   21.4};
    for (const char* file : {"mtcars.txt", "mtcars.csv"}) {
        SCOPED_TRACE(file);
        CSVFileModel m(QString::fromUtf8(ORVEX_IMPORT_DATA) + QLatin1String(file));
        ASSERT_TRUE(m.isReaderAvailable());
        QSignalSpy errors(&m, &AbstractFileModel::loadingError);
        ASSERT_TRUE(m.loadPreview());
        EXPECT_EQ(errors.count(), 0);
        ASSERT_EQ(m.columnCount(), names.size());
        ASSERT_EQ(m.startRow(), 1);
        for (int c = 0; c < names.size(); ++c)
            EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), names[c].toStdString())
                << "column " << c;
        EXPECT_EQ(m.data(m.index(1, 0)).toString().toStdString(), "Mazda RX4");
        EXPECT_EQ(numberOf(m.data(m.index(1, 1)).toString()), 21);
        EXPECT_EQ(numberOf(m.data(m.index(1, 11)).toString()), 4);

        // Each untick in turn: the row names, then mpg.
        for (int untick : {0, 1}) {
            SCOPED_TRACE(names[untick].toStdString());
            ImportModelState state = importModelState(&m);
            ImportDialogSettings d;
            d.symbolName = "u";
            d.enabled = QVector<bool>(state.columns.size(), true);
            d.enabled[untick] = false;
            QString refusal;
            const QString program = importGenerateProgram(d, state, true, &refusal);
            ASSERT_FALSE(program.isEmpty()) << refusal.toStdString();
            run(program.toStdString());
            const std::unique_ptr<SymbolData> u = open("u");
            ASSERT_TRUE(u) << output;
            ASSERT_EQ(u->rows, 32);
            ASSERT_EQ(u->cols, 11);
            QStringList kept = names;
            kept.removeAt(untick);
            EXPECT_EQ(u->metainfoRef().columnNames().join(' ').toStdString(), kept.join(' ').toStdString());
            const int mpgAt = int(kept.indexOf("mpg"));
            for (int r = 0; mpgAt >= 0 && r < 32; ++r)
                EXPECT_EQ(numberOf(u->cellValue(r, mpgAt, 0, 15, 0).toString()), mpg[r]) << "row " << r;
            if (untick == 1) {
                EXPECT_EQ(u->cellValue(0, 0, 0, 15, 0).toString().trimmed().toStdString(), "Mazda RX4");
            }
        }
    }
}

// NUL bytes as loadd takes them: NULs that only pad the end (what a killed writer or a
// preallocated copy leaves) end the text, the preview shows the three rows the program loads; a
// NUL that more data follows and UTF-16 text without a byte order mark close the dialog with
// loadd's reason, naming the file.
TEST_F(PreviewAndImport, NulBytesAsTheLoaderTakesThem) {
    const std::string text = "x\n10\n20\n30\n";
    {
        CSVFileModel m(QString::fromStdString(scratch.write("padded.csv", text + std::string(8, '\0'))));
        ASSERT_TRUE(m.isReaderAvailable());
        const std::unique_ptr<SymbolData> u = previewAndRun(this, &m, false);
        ASSERT_TRUE(u);
        ASSERT_EQ(m.startRow(), 1);
        ASSERT_EQ(m.rowCount(), 4);
        ASSERT_EQ(m.columnCount(), 1);
        EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "x");
        ASSERT_EQ(u->rows, 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(numberOf(m.data(m.index(r + 1, 0)).toString()), 10 * (r + 1)) << "row " << r;
            EXPECT_EQ(numberOf(u->cellValue(r, 0, 0, 15, 0).toString()), 10 * (r + 1)) << "row " << r;
        }
    }
    std::string utf16;
    for (char c : text) utf16 += {c, '\0'};
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } refused[] = {
        {"nulThenData.csv", std::string("x\n10\n20\0\n30\n", 12),
         "line 3 holds a NUL byte (file offset 7) that more data follows: the file is no text or was damaged"},
        {"utf16le.csv", utf16, "the file is UTF-16 text (little-endian, without a byte order mark): save it as UTF-8 first"},
    };
    for (const auto& f : refused) {
        SCOPED_TRACE(f.name);
        const QString path = QString::fromStdString(scratch.write(f.name, f.bytes));
        const std::unique_ptr<AbstractFileImportDialog> d(createImportDialog(importFormatRegistry(), path));
        ASSERT_TRUE(d);
        QStringList boxes;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->accept();
            }
        });
        poll.start(5);
        d->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 30000)) << "no refusal";
        EXPECT_EQ(boxes.join("\n").toStdString(), (path + ": " + f.why).toStdString());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->fileModel()->rowCount(), 0);
    }
}

} // namespace
