// The import program's generator: one table of settings against the text, the refusals, the code
// view's text against the executed one, and generated programs run through torvex on small files.
// Not the dialogs that collect the settings (importdialogs_test.cpp).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "import/importprogram.h"

namespace {

// The type defaults to numeric, so {"id"} alone describes a number column.
struct Col {
    const char* name;
    int type = ColNumeric;
};

// Builds the state of a file whose settings nobody has touched. Rows count from 0 and include the
// header: with the default of 10 data rows the data run from 1 to 10 and rowCount is 11.
ImportModelState stateOf(const QString& file, const QList<Col>& cols, int rows = 10)
{
    ImportModelState s;
    s.fileName = file;
    s.headerRow = 0;
    // Equal to headerRow on purpose: the tables below get a header_row line when the two differ,
    // as with 2 against 0.
    s.sniffedHeaderRow = 0;
    s.startRow = 1;
    s.endRow = rows;
    s.rowCount = rows + 1;
    for (const Col& c : cols) {
        ImportColumnState col;
        // The shown name and the name in the file start out the same; a case makes a rename by
        // changing name alone.
        col.name = col.fileName = QString::fromLatin1(c.name);
        col.type = c.type;
        s.columns << col;
    }
    // "%1 %2 %3" as the data page's filter rows give them.
    s.filterExpressions = [](const QString& ref, const QList<FilterClause>& clauses) {
        QStringList out;
        // The three-argument form of arg replaces all places in one pass, so a percent sign in a
        // value is not taken for another place marker.
        for (const FilterClause& c : clauses) out << QStringLiteral("%1 %2 %3").arg(ref, c.operatorText, c.valueText);
        return out;
    };
    return s;
}

// Has to be called once the columns are in the state, as enabled gets one entry per column, all
// ticked. The other settings keep their defaults.
ImportDialogSettings settingsFor(const ImportModelState& s, const QString& sym)
{
    ImportDialogSettings d;
    d.symbolName = sym;
    d.enabled = QVector<bool>(s.columns.size(), true);
    return d;
}

// The flag matters as much as the type: kind is a category in the sales columns from the start,
// yet the program names cat(kind) only in cases that call this.
void setUserType(ImportModelState& s, int c, int type)
{
    s.columns[c].type = type;
    s.columns[c].typeSetByUser = true;
}

// Makes the column a date without marking the type as the user's. A case that wants both calls
// setUserType as well, and byUser decides whether the format itself is written.
void setDateFormat(ImportModelState& s, int c, const QString& format, bool byUser)
{
    s.columns[c].type = ColDate;
    s.columns[c].dateFormat = format;
    s.columns[c].dateFormatSetByUser = byUser;
}

// The cases address these by position: 0 id, 1 region, 2 kind, 3 amount, 4 note. A column inserted
// here would shift them all.
const QList<Col> SALES = {{"id"}, {"region", ColString}, {"kind", ColCategory}, {"amount"}, {"note", ColString}};
// Used as text alone: the cases that name it compare programs and do not run them.
const QString SALES_FILE = QStringLiteral("/data/sales.csv");

struct Case {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(ImportModelState&, ImportDialogSettings&)> edit;
    // Compared whole, line ends included, so an extra control line or blank line fails the case.
    const char* program; // with forExecution true
};

// Two entries with the keys 0 and 1. The second gets a label with double quotes in it, which the
// program has to write as \" inside its literal.
CategoryDefinitions relabelled()
{
    CategoryDefinitions m = CategoryDefinitions::fromEntries(
        {CategoryEntry(0, 0, QStringLiteral("a")), CategoryEntry(1, 1, QStringLiteral("b"))});
    m.entry(1).setNewLabel(QStringLiteral("b \"big\""));
    return m;
}

const Case CASES[] = {
    {"NothingChangedIsOneLoaderStatement", [](auto&, auto&) {}, "sales = loadd(\"/data/sales.csv\");\n"},
    {"OneColumnUntickedIsTheRelativeForm", [](auto&, auto& d) { d.enabled[4] = false; },
     "sales = loadd(\"/data/sales.csv\", \". - note\");\n"},
    {"HalfUntickedIsTheExplicitForm",
     [](auto& s, auto& d) {
         // With two of five columns unticked the formula lists the three that stay, where a single
         // one was subtracted from the dot.
         d.enabled[3] = d.enabled[4] = false;
         setUserType(s, 2, ColCategory);
     },
     "sales = loadd(\"/data/sales.csv\", \"id + region + cat(kind)\");\n"},
    {"UserTypesWithoutFactorsPass",
     [](auto& s, auto& d) {
         // Without factors both a category and a string set by the user become pass(). They appear
         // in column order, region first, although kind is set first here.
         d.stringsAsFactors = false;
         d.enabled[4] = false;
         setUserType(s, 2, ColCategory);
         setUserType(s, 1, ColString);
     },
     "sales = loadd(\"/data/sales.csv\", \". + pass(region) + pass(kind) - note\");\n"},
    {"KnownDateFormatOfTheUserIsDateOfTheName",
     [](auto& s, auto&) {
         setUserType(s, 3, ColDate);
         // The type is the user's but the format is not, so date() carries the name alone. In the
         // next case it is the other way round and the format is written.
         setDateFormat(s, 3, "%Y-%m-%d", false);
     },
     "sales = loadd(\"/data/sales.csv\", \". + date($amount)\");\n"},
    {"OwnDateFormatIsWrittenAlsoForADetectedDate",
     [](auto& s, auto&) { setDateFormat(s, 3, "%d.%m.%Y", true); },
     "sales = loadd(\"/data/sales.csv\", \". + date($amount, '%d.%m.%Y')\");\n"},
    {"SingleQuoteOfAFormatGetsABackslashInsideTheLiteral",
     [](auto& s, auto& d) {
         d.enabled[4] = false;
         setUserType(s, 3, ColDate);
         // Two layers of escaping meet here: the quote gets a backslash for the format, and the
         // string literal around it doubles that backslash, so the program text shows two. The
         // four in the expected text are those two written in C++.
         setDateFormat(s, 3, "%d'%m'%Y", true);
     },
     "sales = loadd(\"/data/sales.csv\", \". + date($amount, '%d\\\\'%m\\\\'%Y') - note\");\n"},
    {"HeaderMovedToThreeWritesOnlyTheHeaderRow",
     [](auto& s, auto&) {
         s.headerRow = 2;
         // Row 3, counted from 0, directly follows header row 2, so the start needs no line of its
         // own.
         s.startRow = 3;
     },
     "struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n_ctl.header_row = 3;\n"
     "sales = loadd(\"/data/sales.csv\", _ctl);\n"},
    {"HeaderAtThreeAndFirstRowSix",
     [](auto& s, auto&) {
         s.headerRow = 2;
         // One row is skipped between header and data, so the start is written as well: 5 from 0
         // is 6 from 1.
         s.startRow = 5;
     },
     "struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n_ctl.header_row = 3;\n"
     "_ctl.row_range.first = 6;\nsales = loadd(\"/data/sales.csv\", _ctl);\n"},
    {"FirstRowTwoWithoutTheHeaderOption",
     [](auto&, auto& d) { d.importOptions = ImportOptionType | ImportOptionRowRange; },
     "struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n_ctl.row_range.first = 2;\n"
     "sales = loadd(\"/data/sales.csv\", _ctl);\n"},
    {"LastRowAllRows", [](auto& s, auto&) { s.endRow = -1; }, "sales = loadd(\"/data/sales.csv\");\n"},
    {"LastRowIsTheRowCount", [](auto& s, auto&) { s.endRow = s.rowCount - 1; }, "sales = loadd(\"/data/sales.csv\");\n"},
    {"LastRowOne",
     [](auto& s, auto&) {
         // A file without a header: both header fields are -1 and thus equal, and a start at 0 is
         // the top of the file, so neither is written. The end, 0, becomes last = 1.
         s.startRow = 0;
         s.endRow = 0;
         s.headerRow = s.sniffedHeaderRow = -1;
     },
     "struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n_ctl.row_range.last = 1;\n"
     "sales = loadd(\"/data/sales.csv\", _ctl);\n"},
    {"StringValuesOfCommasOnly", [](auto&, auto& d) { d.stringMissings = " , ,, "; },
     "sales = loadd(\"/data/sales.csv\");\n"},
    {"StringValuesAreLiterals", [](auto&, auto& d) { d.stringMissings = "N/A, ., say \"no\""; },
     "struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n"
     "_ctl.missing_vals_str = \"N/A\"$~\".\"$~\"say \\\"no\\\"\";\nsales = loadd(\"/data/sales.csv\", _ctl);\n"},
    {"FormatControlLinesComeLast",
     [](auto& s, auto& d) {
         // These lines come ready-made from the file format and follow the ones the generator
         // writes itself, here the string value.
         s.controlCode = "_ctl.csv.delimiter = \";\";\n";
         d.stringMissings = "NA";
     },
     "struct LoadFileControl _ctl;\n_ctl = LoadFileControlCreate();\n_ctl.missing_vals_str = \"NA\";\n"
     "_ctl.csv.delimiter = \";\";\nsales = loadd(\"/data/sales.csv\", _ctl);\n"},
    {"MatrixEditsInOrder",
     [](auto& s, auto& d) {
         // The program's order differs from the one set here: labels, renames, filter, missing
         // numbers, then asmatrix. The filter refers to a column by name, so it has to run before
         // the metadata go.
         s.columns[1].name = "Region";
         s.columns[2].categories = relabelled();
         d.numericMissings = "-999, 9999";
         d.keepMetadata = false;
         // Set along with the filters themselves in each case that has some; the flag is a field
         // of its own and does not follow from the map.
         d.filtersEmpty = false;
         d.filters[0] = {FilterClause{"%1", ">", "3", 0}};
     },
     "sales = loadd(\"/data/sales.csv\");\n"
     "sales = setcollabels(move(sales), \"a\"$|\"b \\\"big\\\"\", seqa(0, 1, 2), \"kind\");\n"
     "sales = dfname(move(sales), \"Region\", \"region\");\n"
     "sales = selif(sales, sales[., \"id\"] > 3);\n\n"
     "sales = miss(move(sales), -999|9999);\n\nsales = asmatrix(sales);\n\n"},
    {"StringArrayHasNoMatrixEdits",
     [](auto& s, auto& d) {
         // Of the edits below, only the filters reach the program. They refer to columns by
         // position, counted from 1, so the keys 0 and 3 become 1 and 4, and the two conditions
         // are joined by .and.
         s.flags = ImportStringArray;
         s.columns[1].name = "Region";
         s.columns[2].categories = relabelled();
         d.numericMissings = "-999";
         d.stringMissings = "NA";
         d.keepMetadata = false;
         d.filtersEmpty = false;
         d.filters[0] = {FilterClause{"%1", "$==", "\"7\"", 0}};
         d.filters[3] = {FilterClause{"%1", "$/=", "\"\"", 3}};
     },
     "sales = loaddsa(\"/data/sales.csv\");\n"
     "sales = selif(sales, (sales[., 1] $== \"7\" .and sales[., 4] $/= \"\"));\n\n"},
    {"HostileFileNameIsOneLiteral", [](auto& s, auto&) { s.fileName = "/d/a\"b\\c\"); dos rm;(\".csv"; },
     "sales = loadd(\"/d/a\\\"b\\\\c\\\"); dos rm;(\\\".csv\");\n"},
};

class GeneratorTable : public ::testing::TestWithParam<Case> {};

TEST_P(GeneratorTable, ExecutedText)
{
    // State and settings are built anew for each case, so no edit carries over to the next one.
    ImportModelState s = stateOf(SALES_FILE, SALES);
    ImportDialogSettings d = settingsFor(s, "sales");
    GetParam().edit(s, d);
    QString error;
    EXPECT_EQ(importGenerateProgram(d, s, true, &error).toStdString(), GetParam().program);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(ImportProgram, GeneratorTable, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImportProgram, CodeViewTextDiffersOnlyByCommentBlocks)
{
    ImportModelState s = stateOf(SALES_FILE, SALES);
    ImportDialogSettings d = settingsFor(s, "sales");
    // The edits pile up on one state and later ones overwrite earlier ones, so the result is no
    // realistic import but contains the kinds of statement to be compared.
    for (const Case& c : CASES) c.edit(s, d); // every statement kind at once
    // The string array case has left its flag behind, which would suppress the labels, renames,
    // missing numbers and asmatrix again.
    s.flags = ImportMatrix;
    const QString shown = importGenerateProgram(d, s, false), run = importGenerateProgram(d, s, true);
    // Makes sure the comment blocks are there at all; without them the comparison below could pass
    // with nothing removed.
    EXPECT_TRUE(shown.contains("** File Control Options") && shown.contains("** Perform import") &&
                shown.contains("** Filter missings") && shown.contains("** Remove metadata"));
    QString stripped = shown;
    // A block is an empty line, the opening, one line of text and the closing. Removing exactly
    // that must give the executed text, blank lines included.
    stripped.remove(QRegularExpression("\n/\\*\n\\*\\* [^\n]*\n\\*/\n"));
    EXPECT_EQ(stripped.toStdString(), run.toStdString());
}

TEST(ImportProgram, TheTypicalCsvImportShowsTwelveLines)
{
    // A path with backslashes, which the loader line has to show doubled.
    ImportModelState s = stateOf("C:\\data\\sales.csv", SALES);
    s.controlCode = "_ctl.csv.delimiter = \";\";\n";
    ImportDialogSettings d = settingsFor(s, "sales");
    d.enabled[4] = false;
    const QStringList lines = importGenerateProgram(d, s, false).split('\n');
    ASSERT_EQ(lines.size(), 13); // the last line end leaves an empty part
    EXPECT_EQ(lines[6].toStdString(), "_ctl.csv.delimiter = \";\";");
    EXPECT_EQ(lines[11].toStdString(), "sales = loadd(\"C:\\\\data\\\\sales.csv\", \". - note\", _ctl);");
}

TEST(ImportProgram, Refusals)
{
    const struct {
        const char* name;
        std::function<void(ImportModelState&, ImportDialogSettings&)> edit;
        const char* message;
    } refusals[] = {
        {"empty symbol", [](auto&, auto& d) { d.symbolName = "  "; }, "Symbol name cannot be empty."},
        {"no column", [](auto&, auto& d) { d.enabled.fill(false); }, "No columns to import."},
        {"start before 1", [](auto& s, auto&) { s.startRow = -1; },
         "Row start range must be greater than 1 and less than the row end range (if row end range is greater than -1)"},
        {"end before start",
         [](auto& s, auto&) {
             // Each row is acceptable on its own; the refusal comes from the start, 9, lying past
             // the end, 4.
             s.startRow = 9;
             s.endRow = 4;
         },
         "Row end range must be greater than row start range until explicity set to -1 (all rows)"},
        {"symbol with statements", [](auto&, auto& d) { d.symbolName = "x; dos rm"; },
         "Symbol name must be a name of the language: a letter or underscore, then letters, digits and underscores."},
        {"symbol with a digit first", [](auto&, auto& d) { d.symbolName = "1x"; },
         "Symbol name must be a name of the language: a letter or underscore, then letters, digits and underscores."},
        {"numeric missing values that are not numbers", [](auto&, auto& d) { d.numericMissings = "-999, x, 9999, inf"; },
         "Numeric missing values must be numbers: x, inf"},
    };
    // A refusal has two signs that are checked together: an empty program and the exact message.
    // The case's name is printed on failure, as all cases share one test.
    for (const auto& r : refusals) {
        ImportModelState s = stateOf(SALES_FILE, SALES);
        ImportDialogSettings d = settingsFor(s, "sales");
        r.edit(s, d);
        QString error;
        EXPECT_TRUE(importGenerateProgram(d, s, false, &error).isEmpty()) << r.name;
        EXPECT_EQ(error.toStdString(), r.message) << r.name;
    }
}

TEST(ImportProgram, MissingPartsAreTrimmedAndNonNumbersFound)
{
    // Blank parts vanish and the rest lose their outer blanks, while a single dot counts as a
    // value.
    EXPECT_EQ(importMissingParts(" N/A , ., ,"), QStringList({"N/A", "."}));
    // 1e3 passes as a number; nan is reported, like inf in the refusals above.
    EXPECT_EQ(importNonNumericParts({"-999", "x", "9999", "1e3", "nan"}), QStringList({"x", "nan"}));
}

// ---- generated programs run through torvex ----

struct RunCase {
    const char* name;
    const char* sym;
    const char* file;    // written into a temporary folder
    const char* content;
    // Must match the content by hand: the generator works from this description and does not read
    // the file.
    QList<Col> columns;
    std::function<void(ImportModelState&, ImportDialogSettings&)> edit;
    // Refers to the columns as they are after the import, so positions and names follow the
    // unticked and renamed ones.
    const char* print;   // statements after the import
    const char* output;  // what they print, blanks squeezed
};

// Folds line ends and runs of blanks into single blanks and trims the ends, so the expected texts
// do not depend on how torvex lays out a matrix.
QString squeezed(const QString& text) { return text.simplified(); }

// The program run by torvex in batch mode in the folder; its standard output after the banner.
QString runTorvex(const QString& folder, const QString& program)
{
    QFile f(folder + "/prog.ovs");
    // EXPECT and not ASSERT in this function: the fatal form returns without a value and would not
    // compile in one that returns a string.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(program.toUtf8());
    // Closed before the start, so the whole program is on disk when the other process reads it.
    f.close();
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The run uses the build tree's home, whatever the caller's environment says, and the next
    // line keeps an inherited ORVEX25_CFG out of it.
    env.insert("ORVEXHOME25", ORVEX_TEST_HOME);
    env.remove("ORVEX25_CFG");
    p.setProcessEnvironment(env);
    p.start(TORVEX, {"-nb", "-nj", "-x", "-b", "prog.ovs"});
    EXPECT_TRUE(p.waitForFinished(60000));
    // The process's error output is printed with a failure, as the exit code alone would not tell
    // which statement went wrong.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

const char* const SEMI = "id;region;kind;amount;note\n1;north;a;10.5;x\n2;south;b;20;y\n3;east;a;7.25;z\n";
// The header is the third line. The units hold NA in the record with id 2 and -999 in the one with
// id 3, one for each kind of missing value.
const char* const SKIPPED = "made by hand\n\nid,units,price\n1,3,1.5\n2,NA,2.5\n3,-999,3.5\n4,6,4.5\n";

const RunCase RUNS[] = {
    {"SemicolonsWithOneColumnUnticked", "sales", "sales.csv", SEMI,
     {{"id"}, {"region", ColString}, {"kind", ColCategory}, {"amount"}, {"note", ColString}},
     [](auto& s, auto& d) {
         s.controlCode = "_ctl.csv.delimiter = \";\";\n";
         // With note left out, position 4 in the print statement is still amount.
         d.enabled[4] = false;
     },
     "print getcolnames(sales)'; print sales[., 1 4];",
     "id region kind amount id amount 1.0000000 10.500000 2.0000000 20.000000 3.0000000 7.2500000"},
    {"ExplicitFormWithACategory", "sales", "sales.csv", SEMI,
     {{"id"}, {"region", ColString}, {"kind", ColCategory}, {"amount"}, {"note", ColString}},
     [](auto& s, auto& d) {
         s.controlCode = "_ctl.csv.delimiter = \";\";\n";
         d.enabled[3] = d.enabled[4] = false;
         // Shows in the printed types, one per kept column: 1 for id, 0 for region and 2 for kind,
         // the category.
         setUserType(s, 2, ColCategory);
     },
     "print getcolnames(sales)' __getcoltypes(sales)';", "id region kind 1.0000000 0.0000000 2.0000000"},
    {"HeaderFirstLastMissingsRenameAndMatrix", "u", "units.csv", SKIPPED, {{"id"}, {"units"}, {"price"}},
     [](auto& s, auto& d) {
         s.headerRow = 2;
         s.sniffedHeaderRow = 0;
         // From 0, the rows 4 to 5 are the fifth and sixth line of the file, the records with the
         // ids 2 and 3. NA becomes missing through the string value and -999 through the number,
         // hence two dots under Units.
         s.startRow = 4;
         s.endRow = 5;
         s.rowCount = 7;
         s.columns[1].name = "Units";
         d.stringMissings = "NA";
         d.numericMissings = "-999";
     },
     "print getcolnames(u)'; print u;", "id Units price id Units price 2.0000000 . 2.5000000 3.0000000 . 3.5000000"},
    {"OwnDateFormatWithAQuote", "u", "days.csv", "id,day\n1,03'02'2024\n2,04'02'2024\n", {{"id"}, {"day", ColString}},
     [](auto& s, auto&) {
         setUserType(s, 1, ColDate);
         // The printed format comes back without backslashes, which shows that both layers of
         // escaping were undone on the way to the loader.
         setDateFormat(s, 1, "%d'%m'%Y", true);
     },
     "print __getcoltypes(u)'; print getcoldateformats(u)';", "1.0000000 3.0000000 %d'%m'%Y"},
    {"StringArrayWithAFilter", "u", "sales.csv", SEMI,
     {{"id"}, {"region", ColString}, {"kind", ColCategory}, {"amount"}, {"note", ColString}},
     [](auto& s, auto& d) {
         s.flags = ImportStringArray;
         s.controlCode = "_ctl.csv.delimiter = \";\";\n";
         d.filtersEmpty = false;
         // Key 2 is kind, so the records 1 and 3 with an "a" stay; their columns 2 and 5 are
         // region and note, printed as north x and east z.
         d.filters[2] = {FilterClause{"%1", ".$==", "\"a\"", 2}};
     },
     "print u[., 2 5];", "north x east z"},
    {"CategoryKeysAndLabelsThenNoMetadata", "sales", "sales.csv", SEMI,
     {{"id"}, {"region", ColString}, {"kind", ColCategory}, {"amount"}, {"note", ColString}},
     [](auto& s, auto& d) {
         s.controlCode = "_ctl.csv.delimiter = \";\";\n";
         s.columns[2].categories = relabelled();
         // Key 0, label a, becomes 5 while b keeps 1. The kinds a, b, a therefore print as 5, 1,
         // 5, as plain numbers because the metadata are dropped afterwards.
         s.columns[2].categories.entry(0).setNewCode(5);
         d.keepMetadata = false;
     },
     "print sales[., 1 3]';", "1.0000000 2.0000000 3.0000000 5.0000000 1.0000000 5.0000000"},
    {"HostileFileNameLoadsThatFileOnly", "u", "we\"ird); dos echo pwned; x = (\".csv", "a,b\n1,2\n3,4\n",
     {{"a"}, {"b"}}, [](auto&, auto& d) { d.enabled[1] = false; }, "print u;", "a 1.0000000 3.0000000"},
};

class GeneratedProgramRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(GeneratedProgramRuns, LoadsTheValues)
{
    const RunCase& c = GetParam();
    // Has to live until torvex has finished, as the data file and the program both lie in this
    // folder.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QString::fromUtf8(c.file));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.content);
    f.close();
    // The row count is the default 10 although the files are shorter. That does no harm: the end
    // equals the last row of that count, so no row limit is written unless the case sets one.
    ImportModelState s = stateOf(path, c.columns);
    ImportDialogSettings d = settingsFor(s, QString::fromLatin1(c.sym));
    c.edit(s, d);
    QString error;
    const QString program = importGenerateProgram(d, s, true, &error);
    // Stops on a refusal, so that torvex is not started with the print statements alone.
    ASSERT_FALSE(program.isEmpty()) << error.toStdString();
    const QString out = runTorvex(dir.path(), program + QString::fromLatin1(c.print) + "\n");
    // The whole output is compared, so a message printed beside the values fails the case too.
    EXPECT_EQ(squeezed(out).toStdString(), c.output) << program.toStdString();
    // Meant for the case whose file name contains statements: the word would be printed if a part
    // of the name ran as code.
    EXPECT_FALSE(out.contains("pwned"));
}

INSTANTIATE_TEST_SUITE_P(ImportProgram, GeneratedProgramRuns, ::testing::ValuesIn(RUNS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
