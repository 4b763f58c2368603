// The spreadsheet book layer: .xlsx made with libxlsxwriter (makexlsx), .xlsx parts written by hand (error
// cells, unnamed sheets, inline texts, hostile references) and .xls made with xlwt; cell types,
// texts, dates and the limits a damaged file meets. The .xls reader's process: a forged file, and
// streams and ends of the reader played by a stand-in program (fakexlsread).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bookmodel.h"
#include "scratchdir.h"
#include "xlsstream.h"

namespace {

using BookPtr = std::unique_ptr<XlBook, void (*)(XlBook*)>;

class XlBookTest : public ::testing::Test {
protected:
    ScratchDir scratch{"xlbook"};
    std::string path(const char* name) { return scratch.path(name); }

    static BookPtr load(const std::string& file, bool xlsx) {
        BookPtr b(xlsx ? xlbook_create_xlsx() : xlbook_create_xls(), xlbook_release);
        EXPECT_EQ(xlbook_load(b.get(), file.c_str()), 1) << xlbook_error_message(b.get());
        return b;
    }

    // A workbook of the given parts beside the workbook and its relationships, one sheet each.
    std::string handMade(const std::vector<std::pair<std::string, std::string>>& sheets,
                         const std::map<std::string, std::string>& extra = {}) {
        std::map<std::string, std::string> parts = extra;
        std::string wb = "<workbook><sheets>", rels = "<Relationships>";
        for (size_t i = 0; i < sheets.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            wb += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n +
                  "\" xmlns:r=\"urn:r\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
            parts["xl/worksheets/sheet" + n + ".xml"] = "<worksheet><sheetData>" + sheets[i].second +
                                                        "</sheetData></worksheet>";
        }
        parts["xl/workbook.xml"] = wb + "</sheets></workbook>";
        parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
        const std::string file = path("hand.xlsx");
        QuaZip zip(QString::fromStdString(file));
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        for (const auto& [name, text] : parts) {
            QuaZipFile f(&zip);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromStdString(name))));
            f.write(text.data(), qint64(text.size()));
            f.close();
        }
        zip.close();
        return file;
    }
};

TEST_F(XlBookTest, XlsxCellsOfEveryTypeAndTheDate) {
    const std::string file = path("made.xlsx");
    ASSERT_EQ(std::system((std::string(ORVEX_MAKEXLSX) + " " + file).c_str()), 0);
    BookPtr b = load(file, true);
    ASSERT_EQ(xlbook_sheet_count(b.get()), 2);
    XlSheet* s = xlbook_get_sheet(b.get(), 0);
    EXPECT_STREQ(xlbook_sheet_name(s), "Prices");
    EXPECT_EQ(xlbook_sheet_rows(s), 4);
    EXPECT_EQ(xlbook_sheet_cols(s), 2);
    EXPECT_EQ(xlbook_sheet_rows(xlbook_get_sheet(b.get(), 1)), 0);
    EXPECT_EQ(xlbook_get_sheet(b.get(), 2), nullptr);
    EXPECT_STREQ(xlbook_sheet_read_str(s, 1, 0), "caf\xc3\xa9");
    EXPECT_EQ(xlbook_sheet_cell_type(s, 1, 1), XLCELL_NUMBER);
    EXPECT_EQ(xlbook_sheet_is_date(s, 1, 1), 0);
    EXPECT_EQ(xlbook_sheet_read_num(s, 1, 1), 2.5);
    ASSERT_EQ(xlbook_sheet_is_date(s, 2, 1), 1);
    int y, mo, d, h, mi, sec, ms;
    ASSERT_EQ(xlbook_date_unpack(b.get(), xlbook_sheet_read_num(s, 2, 1), &y, &mo, &d, &h, &mi, &sec, &ms), 1);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, sec, ms}), std::vector<int>({2020, 1, 1, 13, 5, 7, 250}));
    EXPECT_EQ(xlbook_sheet_cell_type(s, 3, 0), XLCELL_BOOLEAN);
    EXPECT_EQ(xlbook_sheet_read_bool(s, 3, 0), 1);
    EXPECT_EQ(xlbook_sheet_cell_type(s, 3, 1), XLCELL_BLANK);
    EXPECT_EQ(xlbook_sheet_cell_type(s, 9, 9), XLCELL_EMPTY);
    EXPECT_EQ(xlbook_sheet_read_str(s, 9, 9), nullptr);
}

TEST_F(XlBookTest, HandMadePartsErrorCellsInlineTextsAndUnnamedSheets) {
    const std::string file = handMade(
        {{"", "<row r=\"2\"><c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c><c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line"
              "</t></r></is></c><c t=\"s\"><v>0</v></c></row><row><c><v>7</v></c></row>"},
         {"", ""}},
        {{"xl/sharedStrings.xml", "<sst><si><t>sh</t><rPh><t>x</t></rPh></si></sst>"}});
    BookPtr b = load(file, true);
    ASSERT_EQ(xlbook_sheet_count(b.get()), 2);
    XlSheet* s = xlbook_get_sheet(b.get(), 0);
    EXPECT_STREQ(xlbook_sheet_name(s), "");
    EXPECT_EQ(xlbook_sheet_cell_type(s, 1, 1), XLCELL_ERROR);
    EXPECT_STREQ(xlbook_sheet_read_str(s, 1, 2), "inline"); // C2: the place after B2
    EXPECT_STREQ(xlbook_sheet_read_str(s, 1, 3), "sh");     // without the phonetic run
    EXPECT_EQ(xlbook_sheet_read_num(s, 2, 0), 7);           // row 3: the row after row 2
    EXPECT_EQ(xlbook_sheet_rows(s), 3);
    EXPECT_EQ(xlbook_sheet_cols(s), 4);
}

// openpyxl keeps a formula without its result: an empty value is no value, whatever the type.
TEST_F(XlBookTest, FormulasStoredWithoutResultsAreBlankCells) {
    const struct {
        const char* cell;
        int type;
    } cases[] = {
        {"<c r=\"A1\"><f>B1*2</f><v></v></c>", XLCELL_BLANK},
        {"<c r=\"A1\" t=\"n\"><f>B1*2</f><v/></c>", XLCELL_BLANK},
        {"<c r=\"A1\"><v> </v></c>", XLCELL_BLANK},
        {"<c r=\"A1\" t=\"b\"><f>B1&gt;4</f><v></v></c>", XLCELL_BLANK},
        {"<c r=\"A1\" t=\"s\"><v></v></c>", XLCELL_BLANK},
        {"<c r=\"A1\" t=\"e\"><f>1/0</f><v></v></c>", XLCELL_BLANK},
        {"<c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c>", XLCELL_STRING}, // an empty text result
    };
    for (const auto& c : cases) {
        const std::string file = handMade({{"S", std::string("<row>") + c.cell + "<c r=\"B1\"><v>7</v></c></row>"}});
        BookPtr b = load(file, true);
        XlSheet* s = xlbook_get_sheet(b.get(), 0);
        EXPECT_EQ(xlbook_sheet_cell_type(s, 0, 0), c.type) << c.cell;
        EXPECT_EQ(xlbook_sheet_read_num(s, 0, 1), 7) << c.cell;
        std::filesystem::remove(file);
    }
}

// A book is read by its first bytes, whichever factory made it; a file that is neither family
// goes to the factory's reader.
TEST_F(XlBookTest, TheContentChoosesTheReader) {
    const std::string xlsx = path("made.xlsx"), xls = path("made.xls");
    ASSERT_EQ(std::system((std::string(ORVEX_MAKEXLSX) + " " + xlsx).c_str()), 0);
    ASSERT_EQ(std::system((std::string(ORVEX_DEBIAN_PYTHON) + " " + ORVEX_MAKEXLS + " " + xls).c_str()), 0);
    BookPtr a = load(xlsx, false);
    EXPECT_STREQ(xlbook_sheet_name(xlbook_get_sheet(a.get(), 0)), "Prices");
    BookPtr b = load(xls, true);
    EXPECT_STREQ(xlbook_sheet_name(xlbook_get_sheet(b.get(), 0)), "Data");
}

TEST_F(XlBookTest, DamagedWorkbooksFailWithAReason) {
    const std::vector<std::string> sheetsXml = {
        "<row><c t=\"s\"><v>5</v></c></row>",             // a shared string that is not there
        "<row><c r=\"XFE1\"><v>1</v></c></row>",          // a column past the limit
        "<row><c r=\"A1048577\"><v>1</v></c></row>",      // a row past the limit
        "<row r=\"0\"><c><v>1</v></c></row>",             // row 0
        "<row><c><v>1e</v></c></row>",                    // not a number
        "<row><c><v>1</v></c>",                           // cut XML
    };
    for (const std::string& xml : sheetsXml) {
        const std::string file = handMade({{"S", xml}});
        BookPtr b(xlbook_create_xlsx(), xlbook_release);
        EXPECT_EQ(xlbook_load(b.get(), file.c_str()), 0) << xml;
        EXPECT_STRNE(xlbook_error_message(b.get()), "") << xml;
        EXPECT_EQ(xlbook_sheet_count(b.get()), 0);
        std::filesystem::remove(file);
    }
    BookPtr none(xlbook_create_xlsx(), xlbook_release);
    EXPECT_EQ(xlbook_load(none.get(), path("none.xlsx").c_str()), 0);
    const std::string text = scratch.write("text.xls", "not a workbook");
    BookPtr x(xlbook_create_xls(), xlbook_release);
    EXPECT_EQ(xlbook_load(x.get(), text.c_str()), 0);
    EXPECT_STRNE(xlbook_error_message(x.get()), "");
}

TEST_F(XlBookTest, XlsThroughFreeXl) {
    const std::string file = path("made.xls");
    const std::string cmd = std::string(ORVEX_DEBIAN_PYTHON) + " " + ORVEX_MAKEXLS + " " + file;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    BookPtr b = load(file, false);
    ASSERT_EQ(xlbook_sheet_count(b.get()), 2);
    XlSheet* s = xlbook_get_sheet(b.get(), 0);
    EXPECT_STREQ(xlbook_sheet_name(s), "Data");
    EXPECT_STREQ(xlbook_sheet_name(xlbook_get_sheet(b.get(), 1)), "Empty");
    EXPECT_EQ(xlbook_sheet_rows(s), 3);
    EXPECT_EQ(xlbook_sheet_cols(s), 3);
    EXPECT_STREQ(xlbook_sheet_read_str(s, 0, 2), "when");
    EXPECT_EQ(xlbook_sheet_read_num(s, 1, 0), 1);
    EXPECT_EQ(xlbook_sheet_read_num(s, 2, 0), 2.5);
    EXPECT_STREQ(xlbook_sheet_read_str(s, 2, 1), "bo \xc3\xa9");
    ASSERT_EQ(xlbook_sheet_is_date(s, 1, 2), 1);
    int y, mo, d, h, mi, sec, ms;
    ASSERT_EQ(xlbook_date_unpack(b.get(), xlbook_sheet_read_num(s, 1, 2), &y, &mo, &d, &h, &mi, &sec, &ms), 1);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, sec}), std::vector<int>({2020, 1, 1, 13, 5, 7}));
    EXPECT_EQ(xlbook_sheet_cell_type(s, 2, 2), XLCELL_EMPTY);
}

TEST_F(XlBookTest, ForgedXlsGivesAnErrorInsteadOfACrash) {
    // FreeXL reads past a buffer of its own on this file (under the address sanitizer the reader dies).
    BookPtr b(xlbook_create_xls(), xlbook_release);
    EXPECT_EQ(xlbook_load(b.get(), ORVEX_FORGED_XLS), 0);
    EXPECT_STRNE(xlbook_error_message(b.get()), "");
    EXPECT_EQ(xlbook_sheet_count(b.get()), 0);
}

// A book stream as the reader writes it (xlsstream.h).
struct Stream {
    std::string bytes;
    template <class T> Stream& put(T v) {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    Stream& tag(char t) { return put(t); }
    Stream& text(const std::string& t) {
        put(uint32_t(t.size()));
        bytes += t;
        return *this;
    }
    Stream& book(uint8_t date1904, uint32_t sheets) { return tag(XLS_TAG_BOOK).put(date1904).put(sheets); }
    Stream& sheet(uint32_t rows, uint32_t cols, const std::string& name) {
        return tag(XLS_TAG_SHEET).put(rows).put(cols).text(name);
    }
    Stream& cell(uint32_t row, uint32_t col, uint8_t type, uint8_t date, double number, const std::string& t = "") {
        return tag(XLS_TAG_CELL).put(row).put(col).put(type).put(date).put(number).text(t);
    }
    Stream& end() { return tag(XLS_TAG_END); }
};

Stream twoSheets() {
    return Stream()
        .book(1, 2)
        .sheet(3, 2, "Prices")
        .cell(0, 0, XLCELL_STRING, 0, 0, "caf\xc3\xa9")
        .cell(1, 1, XLCELL_NUMBER, 1, 43831.5)
        .sheet(0, 0, "")
        .end();
}

class XlsReaderProcess : public XlBookTest {
protected:
    // Loads through the stand-in reader, which writes stream and then ends as howItEnds says.
    BookPtr loadThrough(char howItEnds, const std::string& stream) {
        file = scratch.write("stream", std::string(1, howItEnds) + stream);
        BookPtr b(xlbook_create_xls(), xlbook_release);
        ok = xlsLoadThrough(b.get(), file, ORVEX_FAKEXLSREAD);
        return b;
    }
    std::string damaged() const { return "Cannot open " + file + " as a workbook (the reader stopped: the file is damaged)"; }
    static size_t openFiles() {
        return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
    }
    std::string file;
    bool ok = false;
};

TEST_F(XlsReaderProcess, AWholeStreamIsTheBook) {
    BookPtr b = loadThrough('0', twoSheets().bytes);
    ASSERT_TRUE(ok) << b->error;
    ASSERT_EQ(xlbook_sheet_count(b.get()), 2);
    XlSheet* s = xlbook_get_sheet(b.get(), 0);
    EXPECT_STREQ(xlbook_sheet_name(s), "Prices");
    EXPECT_EQ(xlbook_sheet_rows(s), 2); // one past the last cell, not the size claimed
    EXPECT_EQ(xlbook_sheet_cols(s), 2);
    EXPECT_STREQ(xlbook_sheet_read_str(s, 0, 0), "caf\xc3\xa9");
    EXPECT_EQ(xlbook_sheet_read_num(s, 1, 1), 43831.5);
    EXPECT_EQ(xlbook_sheet_is_date(s, 1, 1), 1);
    EXPECT_TRUE(b->date1904);
    EXPECT_EQ(xlbook_sheet_rows(xlbook_get_sheet(b.get(), 1)), 0);
}

TEST_F(XlsReaderProcess, TheReadersErrorIsTheLoadsError) {
    const std::string message = "Cannot read a cell (FreeXL error -3)";
    BookPtr b = loadThrough('0', Stream().book(0, 1).sheet(1, 1, "a").tag(XLS_TAG_ERROR).text(message).bytes);
    EXPECT_FALSE(ok);
    EXPECT_EQ(b->error, message);
    loadThrough('3', Stream().tag(XLS_TAG_ERROR).text(message).bytes); // but not from a reader that failed
    EXPECT_FALSE(ok);
}

TEST_F(XlsReaderProcess, BrokenStreamsAndReaderEndsAreDamagedFiles) {
    const std::string whole = twoSheets().bytes;
    const struct Case {
        const char* what;
        char howItEnds;
        std::string stream;
    } cases[] = {
        {"killed by a signal", 'k', whole},
        {"exit status 3", '3', whole},
        {"nothing", '0', ""},
        {"bytes after the end", '0', whole + "x"},
        {"endless output after an unknown record", 'w', Stream().book(0, 1).bytes},
        {"an unknown record, then no end", 'p', Stream().book(0, 1).tag('?').bytes},
        {"sheets past the limit", '0', Stream().book(0, XLS_SHEETS_MAX + 1).end().bytes},
        {"more sheets than announced", '0', Stream().book(0, 1).sheet(1, 1, "a").sheet(1, 1, "b").end().bytes},
        {"fewer sheets than announced", '0', Stream().book(0, 2).sheet(1, 1, "a").end().bytes},
        {"a sheet past the sheet limits", '0', Stream().book(0, 1).sheet(XLBOOK_ROWS_MAX + 1, 1, "a").end().bytes},
        {"a text past the text limit", '0',
         Stream().book(0, 1).tag(XLS_TAG_SHEET).put(uint32_t(1)).put(uint32_t(1)).put(XLS_TEXT_BYTES_MAX + 1).bytes},
        {"a text longer than the stream", '0', Stream().book(0, 1).tag(XLS_TAG_SHEET).put(uint32_t(1)).put(uint32_t(1)).put(uint32_t(99)).bytes},
        {"a cell before any sheet", '0', Stream().book(0, 1).cell(0, 0, XLCELL_NUMBER, 0, 1).bytes},
        {"a cell outside its sheet", '0', Stream().book(0, 1).sheet(3, 2, "a").cell(3, 0, XLCELL_NUMBER, 0, 1).end().bytes},
        {"a cell of no reader's type", '0', Stream().book(0, 1).sheet(1, 1, "a").cell(0, 0, XLCELL_ERROR, 0, 1).end().bytes},
        {"a text that shows as a date", '0', Stream().book(0, 1).sheet(1, 1, "a").cell(0, 0, XLCELL_STRING, 1, 0, "t").end().bytes},
        {"an empty error", '0', Stream().tag(XLS_TAG_ERROR).text("").bytes},
    };
    const size_t filesBefore = openFiles();
    for (const Case& c : cases) {
        BookPtr b = loadThrough(c.howItEnds, c.stream);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(b->error, damaged()) << c.what;
    }
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        BookPtr b = loadThrough('0', whole.substr(0, cut));
        EXPECT_FALSE(ok) << cut;
        EXPECT_EQ(b->error, damaged()) << cut;
    }
    EXPECT_EQ(openFiles(), filesBefore);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1); // every reader was waited for
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(XlsReaderProcess, AMissingReaderIsAnError) {
    file = scratch.write("made.xls", "x");
    BookPtr b(xlbook_create_xls(), xlbook_release);
    const std::string reader = path("no-reader");
    EXPECT_FALSE(xlsLoadThrough(b.get(), file, reader));
    EXPECT_EQ(b->error, "Cannot open " + file + " as a workbook (cannot start the .xls reader " + reader +
                            ": No such file or directory)");
}

TEST(XlBookDates, DateNumbersOfBothSystems) {
    BookPtr b(xlbook_create_xlsx(), xlbook_release);
    struct Case {
        double number;
        int y, mo, d, h;
    } cases[] = {{1, 1900, 1, 1, 0}, {59, 1900, 2, 28, 0}, {61, 1900, 3, 1, 0}, {43831.5, 2020, 1, 1, 12},
                 {2958465, 9999, 12, 31, 0}};
    for (const Case& c : cases) {
        int y, mo, d, h, mi, s, ms;
        ASSERT_EQ(xlbook_date_unpack(b.get(), c.number, &y, &mo, &d, &h, &mi, &s, &ms), 1) << c.number;
        EXPECT_EQ(std::vector<int>({y, mo, d, h}), std::vector<int>({c.y, c.mo, c.d, c.h})) << c.number;
    }
    int y, mo, d, h, mi, s, ms;
    for (double bad : {-1.0, 3e6, double(NAN)})
        EXPECT_EQ(xlbook_date_unpack(b.get(), bad, &y, &mo, &d, &h, &mi, &s, &ms), 0);
}

} // namespace
