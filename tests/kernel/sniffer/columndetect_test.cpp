// Column types, date formats and header detection over tables of text cells.
#include <gtest/gtest.h>

#include <re2/re2.h>

#include "sniffer/columndetect.h"
#include "sniffer/dateformats.h"

namespace {

// Passed as the missing text in these tests. A cell equal to it counts as a number when a column's
// type is inferred, and is left out when distinct texts are counted.
const std::string NA = "NA";

// Builds a table of one column: each text becomes a row with a single cell.
SniffTable column(const std::vector<std::string>& cells) {
    SniffTable t;
    for (const std::string& c : cells) t.push_back({c});
    return t;
}

std::vector<std::string> repeated(const std::string& v, int n) { return std::vector<std::string>(size_t(n), v); }

// The first list is taken by value, so appending to it leaves the caller's vector as it was, and a
// list such as `ambiguous` can be used again afterwards.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(DateFormatTable, FortyThreeRowsThatEachCompileAndMatchTheirOwnExample) {
    const auto table = dateFormatTable();
    // An ASSERT, because the last loop indexes the table up to DATE_FORMAT_ROWS - 1. A shorter
    // table has to end the test here, before it is read past its end.
    ASSERT_EQ(table.size(), size_t(DATE_FORMAT_ROWS));
    for (const auto& [pattern, format] : table) EXPECT_TRUE(RE2(pattern).ok()) << pattern;
    // One example per row, in table order: the set's index i is row i.
    const char* examples[DATE_FORMAT_ROWS] = {
        "20200131", "202001", "31-01-2020", "01-31-2020", "2020-1-31", "2020-01", "01/31/2020", "31/01/2020",
        "01/31/20", "31/01/20", "2020/01/31", "31 January 2020", "2020Q1", "20200131 102030123",
        "202001311020", "20200131 1020", "31-01-2020 10:20", "2020-01-31 10:20", "01/31/2020 10:20",
        "2020/01/31 10:20", "31 January 2020 10:20", "20200131102030", "20200131 102030", "10:20:30",
        "31-01-2020 10:20:30", "2020-01-31 10:20:30", "2020-01-31 10:20:30+01:00", "2020-01-31 10:20:30.5",
        "2020-01-31 10:20:30.123456+00:00", "01/31/2020 10:20:30 PM", "01/31/2020 10:20:30", "2020/01/31 10:20:30", "01/31/2020 10:20:30.25",
        "31 January 2020 10:20:30", "2020-01-31T10:20", "2020-01-31T10:20T+01:00", "2020-01-31T10:20:30",
        "2020-01-31T10:20:30T+0100", "2020-01-31T10:20:30-05", "2020-01-31T10:20:30.5",
        "2020-01-31T10:20:30.5+01:00", "2020-01-31T10:20:30.5T+01:00", "2020-01-31T10:20:30.123456789Z"};
    // Each example is guessed alone and compared by format. Day 31 keeps the day-first and
    // month-first rows apart, since 31 cannot be a month. A row added to the table needs its
    // example at the same index: with too few examples the array ends in null pointers, from which
    // no string can be built.
    for (int i = 0; i < DATE_FORMAT_ROWS; ++i)
        EXPECT_EQ(guessDateFormat({examples[i]}, 0), table[size_t(i)].second) << examples[i];
}

// An empty format means that no row matches the whole text. Upper and lower case give the same
// format, for month names as well as for the letters T, Z and Q.
TEST(DateFormatOf, WholeTextCaseInsensitive) {
    const struct {
        const char* text;
        const char* format;
    } cases[] = {
        {"20200131", "%Y%m%d"},
        {"2020-01-31T10:20:30Z", "%FT%H:%M:%S%z"}, // Z is the zone +00:00
        {"2020-01-31T10:20:30.5Z", "%FT%H:%M:%S.%LZ"},
        {"2020-01-31t10:20:30.5z", "%FT%H:%M:%S.%LZ"},
        {"31 january 2020", "%d %B %Y"},
        {"31 JANUARY 2020", "%d %B %Y"},
        {"2020q3", "%YQ%q"},
        {"01/31/2020 10:20:30 am", "%m/%d/%Y %I:%M:%S %p"},
        {" 2020-01-31", ""}, // not trimmed
        {"2020-01-31x", ""}, // anchored at the end
        {"2320-01-31", ""},  // years 1800 to 2299
        {"", ""},
        {"\xff\xfe", ""}, // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(dateFormatOf(c.text), c.format) << c.text;
}

TEST(GuessDateFormat, CountsAndLimit) {
    // Month and day ambiguous: the earlier row wins a tie, a day above 12 settles it.
    const auto ambiguous = repeated("01/02/2020", 3);
    // All three values fit both the month-first and the day-first row, 3 matches each, and the
    // month-first row stands earlier in the table.
    EXPECT_EQ(guessDateFormat(ambiguous, 0.15), "%m/%d/%Y");
    // 13 cannot be a month, so the day-first row now has 4 matches and the month-first row still
    // 3.
    EXPECT_EQ(guessDateFormat(concat(ambiguous, {"13/02/2020"}), 0.15), "%d/%m/%Y");
    // 20 values: trunc(20 x 0.15) = 3 must match.
    EXPECT_EQ(guessDateFormat(concat(repeated("2020-01-31", 2), repeated("x", 18)), 0.15), "");
    EXPECT_EQ(guessDateFormat(concat(repeated("2020-01-31", 3), repeated("x", 17)), 0.15), "%Y-%m-%d");
    // Fewer than 7 values: one match decides; empty values count in the number.
    EXPECT_EQ(guessDateFormat({"", "", "2020-01-31"}, 0.15), "%Y-%m-%d");
    EXPECT_EQ(guessDateFormat({}, 0.15), "");
    // A share of 0 does not make a row win without a match: neither text fits a format, so the
    // result stays empty.
    EXPECT_EQ(guessDateFormat({"abc", "1.5"}, 0), "");
}

// The results agree with strtod when it has to consume the whole text: leading blanks, a sign, an
// exponent, "inf" and hexadecimal digits pass, while a trailing blank, a decimal comma or an empty
// text fails.
TEST(CellTypes, NumericTest) {
    const NumericCellType number;
    const struct {
        const char* text;
        bool numeric;
    } cases[] = {{"12", true}, {" 12", true}, {"12 ", false}, {"-3", true}, {"+4.5", true}, {"1e5", true},
                 {"inf", true}, {"1,5", false}, {"abc", false}, {"", false}, {"0x1A", true}};
    for (const auto& c : cases) EXPECT_EQ(number.test(c.text), c.numeric) << '"' << c.text << '"';
    // The explicit length 4 keeps the zero byte and the 3 behind it; without it the string would
    // end at "12" and pass as a number. The literal is split because "\03" would be read as one
    // octal escape.
    EXPECT_FALSE(number.test(std::string("12\0" "3", 4))); // every byte must be consumed
    EXPECT_TRUE(StringCellType().test("anything"));
    EXPECT_TRUE(DateCellType().test("2020-01-31"));
    // The digits have the shape of a date, but 13 is not a month, so the shape alone is not
    // enough.
    EXPECT_FALSE(DateCellType().test("2020-13-31"));
}

// The weights decide how much a matching cell adds to its type's score in the inference: 4 for a
// number, 3 for a date, 1 for a string. Code 2 yields the string type with weight 1, and codes
// outside 0 to 3 yield null.
TEST(CellTypes, MakeCellType) {
    const struct {
        int32_t code;
        int32_t type; // -1: none
        int32_t weight;
    } cases[] = {{0, 0, 1}, {1, 1, 4}, {2, 0, 1}, {3, 3, 3}, {4, -1, 0}, {-1, -1, 0}};
    for (const auto& c : cases) {
        auto t = makeCellType(c.code);
        if (c.type < 0) {
            EXPECT_EQ(t, nullptr) << c.code;
            continue;
        }
        // Stops the test before the null pointer would be dereferenced in the next two checks.
        ASSERT_NE(t, nullptr) << c.code;
        EXPECT_EQ(t->type(), c.type) << c.code;
        EXPECT_EQ(t->weight(), c.weight) << c.code;
    }
}

// With N cells of which K are numeric, the numeric score is 4 x K and the string score is N. A
// number column needs the strictly higher score: 2 numbers among 7 cells give 8 against 7, but
// among 8 cells the tie goes to the string type.
TEST(InferColumnTypes, NumericScoreAgainstStringScore) {
    const struct {
        const char* name;
        std::vector<std::string> cells;
        int32_t type;
    } cases[] = {
        {"N = 7, K = 2: 8 > 7", {"1", "2", "x", "y", "z", "w", "v"}, COLTYPE_NUMERIC},
        {"N = 8, K = 2: 8 = 8", {"1", "2", "x", "y", "z", "w", "v", "u"}, COLTYPE_STRING},
        {"missing texts count as numbers", {"NA", "NA", "NA"}, COLTYPE_NUMERIC},
        {"empty cells", {"", "", ""}, COLTYPE_STRING},
        {"leading blank", {" 12", " 13"}, COLTYPE_NUMERIC},
        {"trailing blank", {"12 ", "13 "}, COLTYPE_STRING},
        {"decimal comma", {"1,5", "2,5"}, COLTYPE_STRING},
    };
    for (const auto& c : cases) EXPECT_EQ(inferColumnTypes(column(c.cells), NA), std::vector<int32_t>{c.type}) << c.name;
    // Columns are as wide as the widest row.
    EXPECT_EQ(inferColumnTypes({{"1"}, {"2", "a", "3"}}, NA), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_TRUE(inferColumnTypes({}, NA).empty());
}

// Two limits must both hold: distinct texts may make up at most a fifth of the values counted, and
// there may be at most 50 of them. The missing text is taken out first, whereas an empty text
// stays and counts as a text of its own.
TEST(IsCategorical, ShareOfDistinctTexts) {
    std::vector<std::string> fifty;
    for (int i = 0; i < 50; ++i) fifty.push_back("c" + std::to_string(i % 10));
    EXPECT_TRUE(isCategorical(fifty, NA));  // 10 / 50 = 0.2
    // One value fewer leaves the 10 distinct texts in place, so the share rises from 0.2 to about
    // 0.204 and passes the limit.
    fifty.pop_back();
    EXPECT_FALSE(isCategorical(fifty, NA)); // 10 / 49
    EXPECT_FALSE(isCategorical(repeated(NA, 10), NA)); // nothing left once the missing text goes
    EXPECT_TRUE(isCategorical(concat(repeated("", 5), repeated("a", 5)), NA)); // "" and "a": 2 / 10
    std::vector<std::string> many;
    // 255 values with 51 distinct texts have a share of exactly 0.2, which the share limit
    // accepts. The rejection therefore comes from the limit on the number of texts.
    for (int i = 0; i < 51 * 5; ++i) many.push_back("v" + std::to_string(i % 51));
    EXPECT_FALSE(isCategorical(many, NA)); // 51 distinct texts
    EXPECT_FALSE(isCategorical({}, NA));
}

// The candidate is the first row that is filled widely enough and has a row below it, which is how
// the title row with 1 of 5 cells is passed over. The rows below then vote on whether it is a
// header. If it is, data starts one row after it; in the cases without a header, headerRow is -1
// and data starts at row 0.
TEST(DetectHeader, CandidateAndVote) {
    const struct {
        const char* name;
        SniffTable rows;
        bool hasHeader;
        int32_t headerRow;
        int32_t startRow;
    } cases[] = {
        {"names above numbers and words", {{"id", "name"}, {"1", "alice"}, {"2", "bob"}}, true, 0, 1},
        {"numbers and words of equal length", {{"1", "abc"}, {"2", "xyz"}}, false, -1, 0},
        {"title row of a wide table",
         {{"Title", "", "", "", ""}, {"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "0"}},
         true, 1, 2},
        {"one row: no candidate", {{"id", "name"}}, false, -1, 0},
        {"the last row is never the candidate", {{"", ""}, {"x", "y"}}, false, -1, 0},
        // Texts only: a first row whose cells differ in form from all the cells below is a header.
        {"names above capitalised words", {{"name", "city"}, {"John", "Rome"}, {"Mary", "Oslo"}}, true, 0, 1},
        {"names above words and capitals", {{"city", "code"}, {"Rome", "ABCD"}}, true, 0, 1},
        {"words of one form throughout", {{"a", "b"}, {"c", "d"}, {"e", "f"}}, false, -1, 0},
        {"one column of the same form", {{"Name", "code"}, {"John", "AB"}, {"Mary", "xy"}}, false, -1, 0},
    };
    for (const auto& c : cases) {
        const ImportHeaderColumnInfo info = detectHeader(c.rows, NA, 1);
        EXPECT_EQ(info.hasHeader(), c.hasHeader) << c.name;
        EXPECT_EQ(info.headerRow(), c.headerRow) << c.name;
        EXPECT_EQ(info.startRow(), c.startRow) << c.name;
        // Detection leaves the import kind and the end row at -1, whether or not a header is
        // found.
        EXPECT_EQ(info.importKind(), -1) << c.name;
        EXPECT_EQ(info.endRow(), -1) << c.name;
    }
    const ImportHeaderColumnInfo none = detectHeader({}, NA, 1);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.startRow(), 0);
}

TEST(DetectHeader, WidthOfMoreThanFiftyRowsIsTheCommonOne) {
    SniffTable rows{{"only one", "", ""}};
    // With the first row this makes 61 rows, enough for the rule on tables of more than fifty
    // rows.
    for (int i = 0; i < 60; ++i) rows.push_back({std::to_string(i), "x" + std::to_string(i), "y"});
    const ImportHeaderColumnInfo info = detectHeader(rows, NA, 0);
    EXPECT_EQ(info.startRow(), 1); // row 0 has 1 of 3 cells; row 1 is the first full one, and data
    // Row 1 holds "0", "x0" and "y", the same kinds of text as the rows below it, so it is data
    // although it is the first full row.
    EXPECT_FALSE(info.hasHeader());
}

TEST(AnalyzeColumns, DatesAndCategories) {
    // The header is counted with the values here: 49 data rows and this one give the 50 values
    // from which the category share is worked out.
    SniffTable rows{{"day", "n", "group", "text"}};
    for (int i = 1; i <= 49; ++i)
        rows.push_back({"2020013" + std::to_string(i % 2), std::to_string(i), "g" + std::to_string(i % 9),
                        "t" + std::to_string(i)});
    const ImportHeaderColumnInfo info = analyzeColumns(rows, NA, 1);
    EXPECT_TRUE(info.hasHeader());
    // Eight-digit dates are numeric first, then a date; nine groups plus the header: 10 of 50.
    EXPECT_EQ(info.columnTypes(), (std::vector<int32_t>{COLTYPE_DATE, COLTYPE_NUMERIC, COLTYPE_CATEGORY, COLTYPE_STRING}));
    EXPECT_EQ(info.dateFormat(0), "%Y%m%d");
    // A column that is not a date has an empty format, even though its type was examined in the
    // same pass.
    EXPECT_EQ(info.dateFormat(1), "");
    EXPECT_EQ(info.columnsOfType(COLTYPE_DATE), std::vector<int32_t>{0});
    rows.pop_back(); // 49 values with the header: 10 distinct texts are too many
    EXPECT_EQ(analyzeColumns(rows, NA, 1).columnType(2), COLTYPE_STRING);
}

TEST(ColumnInfo, TypeMapOperations) {
    ImportHeaderColumnInfo info(7);
    // Sets up three columns, all of the string type, and the next line changes the middle one.
    info.resetTypes(3, COLTYPE_STRING);
    info.setColumnType(1, COLTYPE_NUMERIC);
    EXPECT_EQ(info.columnTypes(), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(info.columnsOfTypes({COLTYPE_STRING, COLTYPE_DATE}), (std::vector<int32_t>{0, 2}));
    // Changes every column of the first type, here 0 and 2; the numeric column 1 keeps its type.
    info.replaceType(COLTYPE_STRING, COLTYPE_CATEGORY);
    EXPECT_TRUE(info.hasType(COLTYPE_CATEGORY));
    EXPECT_FALSE(info.hasType(COLTYPE_STRING));
    // An index without a column yields COLTYPE_NONE and is not an error.
    EXPECT_EQ(info.columnType(9), COLTYPE_NONE);
    info.setDateFormat(2, "%Y");
    info.setStartRow(4);
    HeaderColumnInfo other;
    // Swaps the type maps: `info` receives the empty one and `other` the three columns. The start
    // row and the import kind stay with `info`, as the checks below show.
    info.swapTypes(other);
    EXPECT_TRUE(info.isEmpty());
    EXPECT_EQ(other.columnCount(), 3);
    // After clearing, the date format is gone, but the start row set above and the import kind
    // from the constructor are still there.
    info.clear();
    EXPECT_EQ(info.dateFormat(2), "");
    EXPECT_EQ(info.startRow(), 4);
    EXPECT_EQ(info.importKind(), 7);
    EXPECT_EQ(columnTypeName(COLTYPE_CATEGORY), "Category");
    EXPECT_EQ(columnTypeName(9), "");
}
