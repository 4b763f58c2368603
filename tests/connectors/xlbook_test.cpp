// The spreadsheet book layer: .xlsx made with libxlsxwriter (makexlsx), .xlsx parts written by hand (error
// cells, unnamed sheets, inline texts, hostile references) and .xls made with xlwt; cell types,
// texts, dates and the limits a damaged file meets.
#include <gtest/gtest.h>

#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "scratchdir.h"
#include "xlbook.h"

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
