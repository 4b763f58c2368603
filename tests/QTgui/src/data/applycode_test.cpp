// The Manage and Filter pane's code generator as a plain class: one table of pending edits and the
// exact programs they give, the type conversions, the date samples and the target-name sanitiser.
#include <gtest/gtest.h>

#include <QStandardItemModel>

#include "data/applycode.h"

namespace {

// A frame x with the columns p, q and r; conditions "R > 1" on the columns listed in filtered.
PendingFrameEdits frameX(QList<int> kept = {0, 1, 2}, QList<int> filtered = {})
{
    PendingFrameEdits e;
    e.source = "x";
    e.columnCount = 3;
    // Column indexes in frame order: {0, 2} keeps p and r. An empty list keeps nothing, which is
    // why the default names all three.
    e.kept = kept;
    // Both lists start equal. A rename changes currentNames alone, so storedNames still has the
    // name the frame carries, as in dfname(move(x), "a", "p").
    e.currentNames = e.storedNames = QStringList{"p", "q", "r"};
    e.filterEmpty = filtered.isEmpty();
    // The list is captured by value because the function object leaves with the returned struct
    // and outlives the parameter.
    e.filterConditions = [filtered](const QString& reference, int column) {
        return filtered.contains(column) ? QStringList{reference + " > 1"} : QStringList();
    };
    return e;
}

PendingFrameEdits renamed(PendingFrameEdits e, int column, const QString& name)
{
    // The rename entry and the current name change together: the first asks for the dfname line,
    // the second is the name that later lines of the program use. The argument is a copy, so
    // helper calls can be nested.
    e.renames.append({column, name});
    e.currentNames[column] = name;
    return e;
}

PendingFrameEdits dated(PendingFrameEdits e, int column, const QString& format)
{
    // The format is tied to the column's index, so it still finds the column after a rename.
    e.dateFormats.append({column, format});
    return e;
}

struct ApplyCase {
    const char* name;
    PendingFrameEdits edits;
    QString target;
    QString code;
};

} // namespace

TEST(ApplyCode, PendingEditsGiveTheirExactProgram)
{
    PendingFrameEdits onlyEntryRow = frameX({1, 2}, {1});
    // The callback would still give a condition for q, so this case shows that the flag alone is
    // enough to leave out selif.
    onlyEntryRow.filterEmpty = true;
    // An empty target edits x in place. With target y, a plain column choice reads straight from
    // x, but a rename, a date format or a filter needs "y = x;" first, and the steps after it work
    // on y so that x keeps its contents. Renames come before date formats and before the column
    // choice, so both of those use the new names.
    const ApplyCase cases[] = {
        {"nothing pending", frameX(), "", ""},
        {"every column unkept", frameX({}), "", ""},
        {"a new name for p", renamed(frameX(), 0, "a"), "", "x = dfname(move(x), \"a\", \"p\");\n"},
        {"only p and r kept into y", frameX({0, 2}), "y", "y = x[., \"p\" \"r\"];\n"},
        {"one filter condition", frameX({0, 1, 2}, {1}), "", "x = selif(x, x[., \"q\"] > 1);\n"},
        {"two filter conditions", frameX({0, 1, 2}, {0, 2}), "",
         "x = selif(x, (x[., \"p\"] > 1 .and x[., \"r\"] > 1));\n"},
        {"only the entry row: no selif", onlyEntryRow, "", "x = x[., \"q\" \"r\"];\n"},
        {"create new with a filter", frameX({0, 1, 2}, {1}), "y", "y = x;\ny = selif(y, y[., \"q\"] > 1);\n"},
        {"create new with a rename copies first", renamed(frameX({0, 2}), 0, "a"), "y",
         "y = x;\ny = dfname(move(y), \"a\", \"p\");\ny = y[., \"a\" \"r\"];\n"},
        {"create new with a date format copies first", dated(frameX(), 1, "%Y"), "y",
         "y = x;\ny = asdate(move(y), \"%Y\", \"q\");\n"},
        {"a renamed column's date goes by its new name", dated(renamed(frameX(), 1, "d"), 1, "%Y"), "",
         "x = dfname(move(x), \"d\", \"q\");\nx = asdate(move(x), \"%Y\", \"d\");\n"},
        {"names and formats are escaped literals", dated(renamed(frameX(), 0, "a\"); delete x; (\""), 0, "%d\"x"),
         "", "x = dfname(move(x), \"a\\\"); delete x; (\\\"\", \"p\");\n"
             "x = asdate(move(x), \"%d\\\"x\", \"a\\\"); delete x; (\\\"\");\n"},
    };
    for (const ApplyCase& c : cases)
        EXPECT_EQ(ApplyCodeGenerator(c.edits).generate(c.target), c.code) << c.name;
}

TEST(ApplyCode, NoKeptColumnSaysWhy)
{
    QString error;
    // The pending rename shows that an empty column list stops the whole program and does not
    // merely drop the column choice.
    EXPECT_EQ(ApplyCodeGenerator(renamed(frameX({}), 0, "a")).generate("", &error), "");
    EXPECT_EQ(error, "Must retain at least 1 column");
}

TEST(ApplyCode, ChangedCategoryMapsReclassifyAndRelabel)
{
    PendingFrameEdits e = frameX();
    CategoryDefinitions map = CategoryDefinitions::fromEntries({CategoryEntry(0, 0, "lo"), CategoryEntry(1, 1, "hi")});
    // The two codes are swapped, so both must change in a single reclassify call: moving 0 to 1
    // first would merge lo with hi before 1 could move to 0.
    map.entry(0).setNewCode(1);
    map.entry(1).setNewCode(0);
    e.categoryMaps.append({2, map});
    const QString code = ApplyCodeGenerator(e).generate("");
    EXPECT_TRUE(code.startsWith("x[., \"r\"] = reclassify(x[., \"r\"], 0|1, 1|0);\n")) << code.toStdString();
    // The label arguments between the start of this call and its closing column name are left
    // open.
    EXPECT_TRUE(code.contains("x = setcollabels(move(x), ")) << code.toStdString();
    EXPECT_TRUE(code.endsWith(", \"r\");\n")) << code.toStdString();
}

TEST(ApplyCode, ConversionsInPlaceAndToANewColumn)
{
    PendingFrameEdits single = frameX({0});
    // The column count, the kept list and both name lists have to shrink together to describe a
    // frame of one column.
    single.columnCount = 1;
    single.currentNames = single.storedNames = QStringList{"p"};
    const ApplyCodeGenerator x(frameX());
    // The kinds are 0 string, 1 number, 2 category and 3 date. A new column is joined at the end
    // of the three, so it is named by position 4, and the type change then goes by the new name
    // and leaves the source column alone. The generator is const and keeps no trace of a call, so
    // the position is 4 in each of these rows.
    const struct {
        const char* name;
        QString code, expected;
    } cases[] = {
        {"category in place", x.conversionCode(1, 2, false, ""), "x = dftype(move(x), META_TYPE_CATEGORY, \"q\");\n"},
        {"a one-column frame names no column", ApplyCodeGenerator(single).conversionCode(0, 2, false, ""),
         "x = dftype(move(x), META_TYPE_CATEGORY);\n"},
        {"string in place", x.conversionCode(1, 0, false, ""), "x = dftype(move(x), META_TYPE_STRING, \"q\");\n"},
        {"number to a new column", x.conversionCode(1, 1, true, "n"),
         "x = x~x[., \"q\"];\nx = dfname(move(x), \"n\", 4);\nx = dftype(move(x), META_TYPE_NUMBER, \"n\");\n"},
        {"date in place", x.dateConversionCode(1, "%Y-%m-%d", false, ""),
         "x[., \"q\"] = asdate(x[., \"q\"], \"%Y-%m-%d\");\n"},
        {"date to a new column, format guessed", x.dateConversionCode(1, "", true, "d"),
         "x = x~asdate(x[., \"q\"]);\nx = dfname(move(x), \"d\", 4);\n"},
        {"a new name is an escaped literal", x.conversionCode(0, 1, true, "n\"m"),
         "x = x~x[., \"p\"];\nx = dfname(move(x), \"n\\\"m\", 4);\nx = dftype(move(x), META_TYPE_NUMBER, \"n\\\"m\");\n"},
        {"no kind 7", x.columnTypeCode(7, 0, ""), ""},
        {"no conversion to a date by the number path", x.conversionCode(0, 3, false, ""), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, c.expected) << c.name;
}

TEST(ApplyCode, DateSamplesTakeAtMostAHundredRows)
{
    QStandardItemModel longFrame(150, 2), shortFrame(3, 2);
    // The day stays within 1 to 28: row 27 gives 28 and row 28 gives 01 again, so each text is a
    // real January date.
    for (int r = 0; r < 150; ++r) longFrame.setItem(r, 1, new QStandardItem(QString("2024-01-%1").arg(r % 28 + 1, 2, 10, QChar('0'))));
    const QStringList samples = conversionSamples(&longFrame, 1);
    EXPECT_EQ(samples.size(), DATE_SAMPLE_ROWS);
    EXPECT_EQ(samples.first(), "2024-01-01");
    // The short frame holds no items, so empty cells count as samples too.
    EXPECT_EQ(conversionSamples(&shortFrame, 1).size(), 3);
    EXPECT_EQ(guessSampleDateFormat(samples), "%Y-%m-%d");
    // No match gives an empty format, the same value that makes dateConversionCode write asdate
    // without a format argument.
    EXPECT_EQ(guessSampleDateFormat({"no", "dates"}), "");
}

TEST(ApplyCode, TargetNamesAreSanitised)
{
    // A space is dropped while "!" becomes an underscore, so "my frame!" gives "myframe_". A text
    // with nothing usable gives an empty name, and a long one is cut to 32 characters.
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {{"y", "y"}, {"my frame!", "myframe_"}, {"12 $$", ""}, {"  ", ""}, {"\xc3\xbfx2", "x2"},
                 {"a_very_long_name_of_more_than_thirty_two_letters", "a_very_long_name_of_more_than_th"}};
    // The typed bytes are decoded as UTF-8, so the pair before "x2" is one accented letter and not
    // two characters.
    for (const auto& c : cases) EXPECT_EQ(sanitizedTargetName(QString::fromUtf8(c.typed)), c.name) << c.typed;
}
