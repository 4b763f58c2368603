// The import readers over their outside loaders, in an engine on the build tree's home folder:
// the CSV loader's two calls, workbooks through the book layer (hand-made .xlsx parts), data
// files through a scratch workspace, and statistical files with their catalog; then the preview
// models of the four formats over the same files.
#include <QSignalSpy>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cmath>
#include <memory>

#include "../symbols/datafixture.h"
#include "engine/orvex.h"
#include "engine/orveximport.h"
#include "import/csvreader.h"
#include "import/fileformatmodels.h"
#include "import/orvexdatareader.h"
#include "import/readstatreader.h"
#include "import/xlsreader.h"
#include "rsfixtures.h"
#include "scratchdir.h"
#include "sniffer/columninfo.h"
#include "sniffer/csvsniffer.h"

namespace {

// Fixture shared by the reader and model tests. GoogleTest builds a new object per test, so
// `scratch` and the files written to it belong to one test. The helpers cover what the tests
// repeat: reading a cell as text, describing the columns to import, and packing a workbook.
struct Readers : DataWorkspace {
    ScratchDir scratch{"importreaders"};

    static QString text(const SymbolData* r, int64_t row, int64_t col) {
        return r ? r->cellValue(row, col, 0, 15, 0).toString() : QString("<none>");
    }
    // `types` is applied by position from column 0. Columns past its end get no type set here, so
    // an empty list describes an import with no known column.
    static ImportHeaderColumnInfo info(int kind, int headerRow, std::vector<int32_t> types) {
        ImportHeaderColumnInfo i(kind);
        i.setHeaderRow(headerRow);
        for (size_t c = 0; c < types.size(); ++c) i.setColumnType(int32_t(c), types[c]);
        return i;
    }
    // A workbook of hand-written sheet data, with a date format (style 1) and a text style.
    QString workbook(const std::vector<std::pair<std::string, std::string>>& sheets) {
        // `wb` and `rels` grow while the sheet parts are written. They list the sheets, so their
        // own parts can be written only after the loop.
        std::string wb = "<workbook><sheets>", rels = "<Relationships>";
        // The archive name is fixed, so a second call within one test replaces the first workbook.
        // Finish with a reader's file before building the next one.
        QuaZip zip(QString::fromStdString(scratch.path("book.xlsx")));
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        // QuaZip writes one entry at a time. `f` goes out of scope when the lambda returns, which
        // closes the entry before the next `put` opens another.
        const auto put = [&zip](const std::string& name, const std::string& body) {
            QuaZipFile f(&zip);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromStdString(name))));
            f.write(body.data(), qint64(body.size()));
        };
        for (size_t i = 0; i < sheets.size(); ++i) {
            // The same number ties three places together: the first sheet has r:id rId1, the
            // relationship rId1 points to worksheets/s1.xml, and the part is stored as
            // xl/worksheets/s1.xml. Change one and the sheet can no longer be found.
            const std::string n = std::to_string(i + 1);
            wb += "<sheet name=\"" + sheets[i].first + "\" r:id=\"rId" + n + "\" xmlns:r=\"urn:r\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/s" + n + ".xml\"/>";
            put("xl/worksheets/s" + n + ".xml", "<worksheet><sheetData>" + sheets[i].second + "</sheetData></worksheet>");
        }
        put("xl/workbook.xml", wb + "</sheets></workbook>");
        put("xl/_rels/workbook.xml.rels", rels + "</Relationships>");
        // Cell styles index cellXfs from 0, so `s="1"` picks the second entry, whose numFmtId 22
        // is a built-in date and time format. A cell without `s` falls to the first, general
        // entry.
        put("xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"22\"/></cellXfs></styleSheet>");
        // Closing writes the zip's central directory; until then no reader can open the file.
        zip.close();
        return QString::fromStdString(scratch.path("book.xlsx"));
    }
};

TEST_F(Readers, CsvHeaderAndDataCalls) {
    // The blank first line is the one `skippedLines` drops. Rows are counted after it: 0 is
    // "name,price", 1 is "a,1", 2 is "b,2.5" and 3 is "c,x".
    const QString file = QString::fromStdString(scratch.write("p.csv", "\nname,price\na,1\nb,2.5\nc,x\n"));
    ASSERT_TRUE(CSVReader::isLoaderAvailable());
    CSVDialect d;
    d.delimiter = ',';
    d.skippedLines = 1;
    CSVReader r(file);
    // Range {0, 0}: every row from the first (the header line among them, which is no number).
    ASSERT_TRUE(r.read(info(1, 0, {COLTYPE_STRING, COLTYPE_NUMERIC}), d, {0, 0}));
    // Fields that are no numbers do not fail the read: it returns true with status 1, while the
    // missing file in the next test gives false and at least 11.
    EXPECT_EQ(r.status(), 1);
    ASSERT_TRUE(r.headerData());
    EXPECT_EQ(text(r.headerData(), 0, 1), "price");
    ASSERT_TRUE(r.matrixData());
    EXPECT_EQ(r.matrixData()->rows, 4);
    // Only the price column is numeric, so the matrix has one column and element 2 is row 2,
    // "b,2.5".
    EXPECT_EQ(r.matrixData()->real[2], 2.5);
    EXPECT_EQ(text(r.stringArrayData(), 3, 0), "c");
    ASSERT_TRUE(r.errorCodes());
    EXPECT_EQ(r.errorCodes()->rows, 3); // the heading row, "price" and "x"
    // The table is stored row by row with five columns, so this is column 3 of row 2, the row for
    // "x". The message table uses the same row numbers.
    EXPECT_EQ(r.errorCodes()->real[2 * 5 + 3], 4);
    EXPECT_EQ(text(r.errorMessages(), 2, 1), "'x'");
    EXPECT_EQ(r.lookup()->rows, 3);

    // Header row -1: the data call alone; no known column: every column to the import's block.
    ASSERT_TRUE(r.read(info(0, -1, {}), d, {1, 3}));
    EXPECT_EQ(r.headerData(), nullptr);
    EXPECT_EQ(r.matrixData(), nullptr);
    ASSERT_TRUE(r.stringArrayData());
    EXPECT_EQ(r.stringArrayData()->rows, 2);
    EXPECT_EQ(r.stringArrayData()->cols, 2);
    // Preview rows count within the loaded block, not the file: row 1 of the block is "b", and an
    // end of 0 means up to the last row.
    EXPECT_EQ(r.previewRows({1, 0}), (QList<QList<QByteArray>>{{"b", "2.5"}}));

    std::unique_ptr<SymbolData> raw(r.readRawLines(2));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->rows, 2);
    EXPECT_EQ(text(raw.get(), 1, 0), "name,price\n");
}

TEST_F(Readers, CsvFailureKeepsTheErrorTable) {
    CSVReader r(QString::fromStdString(scratch.path("missing.csv")));
    CSVDialect d;
    d.delimiter = ',';
    EXPECT_FALSE(r.read(info(1, 0, {COLTYPE_NUMERIC}), d, {0, 0}));
    EXPECT_GE(r.status(), 11);
    ASSERT_TRUE(r.errorMessages());
    // Row 0 of the message table is its heading, so the first error stands in row 1.
    EXPECT_EQ(text(r.errorMessages(), 1, 0), "Cannot open file");
    EXPECT_EQ(r.readRawLines(3), nullptr);
    EXPECT_TRUE(r.previewRows({0, 0}).isEmpty());
}

TEST_F(Readers, WorkbookSheetsCacheDatesAndErrorCells) {
    const std::string cells =
        "<row><c t=\"inlineStr\"><is><t>when</t></is></c><c t=\"inlineStr\"><is><t>v</t></is></c></row>"
        "<row><c s=\"1\"><v>43831.545222800925926</v></c><c t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row><c><v>0.1</v></c><c t=\"b\"><v>1</v></c></row>";
    // The first sheet has no rows and neither has a name. That exercises the made-up names "Sheet
    // 1" and "Sheet 2", and makes index 1 the first sheet with content.
    XLSReader r(workbook({{"", ""}, {"", cells}}));
    ASSERT_TRUE(r.isAvailable());
    int first = -1;
    const QList<SheetInfo> sheets = r.sheets(&first);
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, "Sheet 1");
    EXPECT_EQ(sheets[1].name, "Sheet 2");
    EXPECT_EQ(first, 1);
    QSignalSpy errors(&r, &XLSReader::errorCellFound);
    // Range {0, 2} takes the heading row and the date row, leaving out the row with 0.1.
    ASSERT_TRUE(r.read(info(0, 0, {COLTYPE_DATE, COLTYPE_STRING}), 1, {0, 2}));
    EXPECT_EQ(text(r.headerData(), 0, 0), "when");
    ASSERT_TRUE(r.stringArrayData());
    EXPECT_EQ(r.stringArrayData()->rows, 2);
    // Day 43831 is 1 January 2020, and 0.5452228009 of 86400 seconds is 47107.25 s, which is
    // 13:05:07.250. The milliseconds must survive the conversion.
    EXPECT_EQ(text(r.stringArrayData(), 1, 0), "01/01/2020 13:05:07.250");
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors[0], (QList<QVariant>{1, 1}));
    // The second read of the sheet is served from the cache, whatever its range.
    ASSERT_TRUE(r.read(info(0, 0, {COLTYPE_DATE, COLTYPE_STRING}), 1, {0, 0}));
    EXPECT_EQ(r.stringArrayData()->rows, 2);
    EXPECT_EQ(errors.count(), 1);

    XLSReader empty(workbook({{"a", ""}, {"b", ""}}));
    first = -1;
    EXPECT_EQ(empty.sheets(&first).size(), 2);
    // With no filled sheet at all, the first index falls back to 0 rather than staying at -1.
    EXPECT_EQ(first, 0);
    XLSReader broken(QString::fromStdString(scratch.write("bad.xlsx", "no zip")));
    EXPECT_FALSE(broken.isAvailable());
    EXPECT_TRUE(broken.sheets(nullptr).isEmpty());
    EXPECT_FALSE(broken.read(info(0, 0, {}), 0, {}));
    EXPECT_TRUE(XLSReader::libraryPath().endsWith("/libxlbook.so"));
}

TEST_F(Readers, DataFilesBySuffixAndHostileNames) {
    // The suffix is matched without regard to case, and backslashes are doubled because the path
    // becomes a string literal in the engine's language.
    EXPECT_EQ(ORVEXDataReader::loadExpression("C:\\data\\x.ODAT"), "loadd(\"C:\\\\data\\\\x.ODAT\")");
    EXPECT_TRUE(ORVEXDataReader::loadExpression("/d/m.fmt").startsWith("dataload("));
    // A name that would close its literal and run code loads that file and nothing else.
    const std::string name = scratch.path("m\");z=1;(\".fmt");
    // Backslashes are escaped before quotes; the other way round, the backslashes added for the
    // quotes would be doubled too. `save ^f` then takes the file name from the variable.
    run("x = {1,2,3}; f = \"" + std::string(QString::fromStdString(name).replace("\\", "\\\\").replace("\"", "\\\"").toStdString()) +
        "\"; save ^f = x;");
    ORVEXDataReader r(QString::fromStdString(name));
    ASSERT_TRUE(r.read(info(1, -1, {}), {}));
    ASSERT_TRUE(r.matrixData());
    EXPECT_EQ(r.matrixData()->elements, 3);
    EXPECT_EQ(r.typeCode(), 6);
    EXPECT_FALSE(ORVEXDataReader(QString::fromStdString(scratch.path("none.fmt"))).read(info(1, -1, {}), {}));
    EXPECT_FALSE(r.read(info(2, -1, {}), {})); // neither matrix nor string array
    // A failed read also drops the matrix left by the successful one, so old data cannot pass for
    // the new result.
    EXPECT_EQ(r.matrixData(), nullptr);
}

TEST_F(Readers, StatisticalFilesWithTheirCatalog) {
    ASSERT_TRUE(rsWriteFixtures(scratch.dir.string()));
    // The extra dot checks how the catalog is looked up: formats.sas7bcat in the same folder does
    // not match, while a.sas7bcat does, so the name is cut at its first dot.
    const std::string sas = scratch.path("a.b.sas7bdat");
    std::filesystem::rename(scratch.path("people.sas7bdat"), sas);
    EXPECT_EQ(ReadStatReader::catalogFile(QString::fromStdString(sas)), "");
    std::filesystem::rename(scratch.path("formats.sas7bcat"), scratch.path("a.sas7bcat"));
    EXPECT_EQ(ReadStatReader::catalogFile(QString::fromStdString(sas)), QString::fromStdString(scratch.path("a.sas7bcat")));
    ReadStatReader r(QString::fromStdString(sas));
    ASSERT_TRUE(r.readHeader());
    ASSERT_TRUE(r.lookupIndices());
    // These indices count from 1 while `categoryMap` counts columns from 0, so 4 here is column 3
    // below. Column 0 has no labels and gives an empty map.
    EXPECT_EQ(r.lookupIndices()->real[0], 4);
    const CategoryDefinitions groups = r.categoryMap(3);
    ASSERT_EQ(groups.entryCount(), 3);
    EXPECT_EQ(groups.entries()[2].label(), "unknown");
    EXPECT_EQ(r.categoryMap(0).entryCount(), 0);
    QSignalSpy progress(&r, &AbstractImportReader::stepProgressChanged);
    ASSERT_TRUE(r.read(info(1, 0, {COLTYPE_NUMERIC, COLTYPE_STRING}), {0, 0}, true));
    ASSERT_TRUE(r.matrixData());
    EXPECT_EQ(r.matrixData()->rows, 4);
    EXPECT_EQ(text(r.stringArrayData(), 1, 0), "bo");
    EXPECT_FALSE(progress.isEmpty());

    const double levels[] = {1, 2.5, -2.5};
    // Three levels with two labels cannot be paired, so the whole map comes back empty instead of
    // partly filled.
    EXPECT_EQ(ReadStatReader::labelMap(levels, 3, {"a", "b"}).entryCount(), 0);
    const CategoryDefinitions m = ReadStatReader::labelMap(levels, 3, {"a", "b", "c"});
    ASSERT_EQ(m.entryCount(), 3);
    // Halves round upwards, not away from zero: 2.5 becomes 3, but -2.5 becomes -2.
    EXPECT_EQ(m.entries()[1].code(), 3);
    EXPECT_EQ(m.entries()[2].code(), -2);
}

// ---- the format preview models ----

TEST_F(Readers, CsvModelDialectAndControlLines) {
    // `lines` is the control code expected for `text`. A comma is the default and writes no line;
    // a tab or semicolon does.
    struct Case {
        const char* text;
        QString lines;
    } cases[] = {
        {"a\tb\n1\t2\n3\t4\n", "s.csv.delimiter = \"\\t\";\n"},
        {"a,b\n1,2\n3,4\n", ""},
        {"a\n1\n2\n", ""}, // no delimiter found: a comma
        {"a;b;c\n1;\"x\ny\";2\n3;\"z\r\nw\";4\n", "s.csv.delimiter = \";\";\n"}, // quoted line breaks
    };
    for (const Case& c : cases) {
        CSVFileModel m(QString::fromStdString(scratch.write("d.csv", c.text)));
        ASSERT_TRUE(m.isReaderAvailable());
        ASSERT_TRUE(m.loadPreview()) << c.text;
        EXPECT_EQ(m.generateControlCode("s"), c.lines) << c.text;
        EXPECT_EQ(m.columnName(0), "a");
        // The last case spans five physical lines but still counts three rows, because line breaks
        // inside quotes do not end a row.
        EXPECT_EQ(m.rowCount(), 3); // the header line among the rows
        EXPECT_EQ(m.startRow(), 1);
    }
    CSVFileModel m(QString::fromStdString(scratch.write("d.csv", "a;b\n'1';'x'\n'2';'y'\n")));
    ASSERT_TRUE(m.loadPreview());
    m.setDelimiterAndQuote(';', '\'');
    // Setting the dialect by hand replaces the detected one, and the quote line appears because
    // `'` is not the default quote character.
    EXPECT_EQ(m.generateControlCode("s"), "s.csv.delimiter = \";\";\ns.csv.quotechar = \"'\";\n");
    EXPECT_EQ(m.columnCount(), 2);
}

TEST_F(Readers, WorkbookModelSheetListAndSheetLine) {
    std::string rows;
    for (int r = 0; r < 100; ++r) {
        rows += "<row>";
        for (int c = 0; c < 5; ++c) rows += "<c><v>" + std::to_string(r * 5 + c) + "</v></c>";
        rows += "</row>";
    }
    const std::string small = "<row><c t=\"inlineStr\"><is><t>k</t></is></c></row><row><c><v>1</v></c></row>";
    XLSFileModel m(workbook({{"Sheet1", rows}, {"b", small}, {"c", small}}));
    ASSERT_TRUE(m.isReaderAvailable());
    QSignalSpy found(&m, &XLSFileModel::sheetsFound);
    ASSERT_TRUE(m.loadPreview());
    ASSERT_EQ(found.count(), 1);
    // Sizes are shown as rows by columns, and the small sheets count their heading row.
    EXPECT_EQ(found[0][0].toStringList(), QStringList({"Sheet1 [100x5]", "b [2x1]", "c [2x1]"}));
    EXPECT_EQ(m.sheet(), 0);
    EXPECT_EQ(m.generateControlCode("s"), "");
    m.setSheet(2);
    // `setSheet` counts from 0 but the control line from 1, so sheet 2 is written as 3. Sheet 0 is
    // the default and writes nothing. The column name "k" below shows that the preview has
    // switched sheets as well.
    EXPECT_EQ(m.generateControlCode("s"), "s.xls.sheet = 3;\n");
    EXPECT_EQ(m.columnName(0), "k");
    EXPECT_EQ(found.count(), 1); // the list is read once

    XLSFileModel broken(QString::fromStdString(scratch.write("bad.xlsx", "no zip")));
    EXPECT_FALSE(broken.isReaderAvailable());
    EXPECT_TRUE(broken.lastError().first.startsWith("Could not load "));
}

TEST_F(Readers, StatisticalModelShowsLabelledVariablesAsCategories) {
    ASSERT_TRUE(rsWriteFixtures(scratch.dir.string()));
    ReadStatFileModel m(QString::fromStdString(scratch.path("people.sav")));
    ASSERT_TRUE(m.loadPreview());
    EXPECT_EQ(m.rowCount(), 4);
    // Column 3 has value labels in the file, so the model presents it as a category with those
    // three entries rather than by its storage type.
    EXPECT_EQ(m.columnType(3), ColCategory);
    EXPECT_EQ(m.columnCategoryMap(3).entryCount(), 3);
    EXPECT_FALSE(ReadStatFileModel(QString::fromStdString(scratch.path("none.sav"))).loadPreview());
}

TEST_F(Readers, DataSetNamesAndTypesComeFromTheFile) {
    const std::string base = scratch.path("people");
    // `create` gets the base name without a suffix, and the reader opens the .dat file. The handle
    // is closed before the reader looks at the file.
    run("string nm = { \"AGE\", \"income\" }; f = \"" + base + "\"; create fh = ^f with ^nm, 0, 8; "
        "x = {1 2, 3 4}; call writer(fh, x); call close(fh);");
    ORVEXDataReader r(QString::fromStdString(base + ".dat"));
    EXPECT_EQ(r.variableNames(), QStringList({"AGE", "income"}));
    EXPECT_EQ(r.variableTypes(), QList<int>({1, 0})); // create types a lower-case name as text
    ORVEXDataReader missing(QString::fromStdString(scratch.path("none.dat")));
    // For a missing file both lists are empty, so callers must not index them unchecked.
    EXPECT_TRUE(missing.variableNames().isEmpty());
    EXPECT_TRUE(missing.variableTypes().isEmpty());
}

TEST_F(Readers, DataFileModelForcesTheImportKind) {
    struct Case {
        const char* value;
        const char* file;
        ImportFlags flags;
    } cases[] = {{"x = {1,2,3};", "v.fmt", ImportMatrix},
                 {"x = (\"a\" $| \"b\") $~ (\"c\" $| \"d\");", "w.fst", ImportStringArray}};
    for (const Case& c : cases) {
        const std::string name = scratch.path(c.file);
        run(std::string(c.value) + " save \"" + name + "\" = x;");
        ORVEXDataFileModel m(QString::fromStdString(name));
        // The spy must be connected before `loadPreview`, since the signal is sent while the file
        // is loaded. Its argument and `importFlags()` must agree on the kind found in the file.
        QSignalSpy forced(&m, &AbstractFileModel::forceImportType);
        ASSERT_TRUE(m.loadPreview()) << c.value << m.lastError().first.toStdString();
        ASSERT_EQ(forced.count(), 1);
        EXPECT_EQ(forced[0][0].value<ImportFlags>(), c.flags);
        EXPECT_EQ(m.importFlags(), c.flags);
        EXPECT_EQ(m.generateControlCode("s"), "");
    }
}

} // namespace
