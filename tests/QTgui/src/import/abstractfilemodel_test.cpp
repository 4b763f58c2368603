// The import preview model over a fake reader: column names, grey cells, category labels, the row
// and column setters, and the background task's waiting, refusal and queued flag changes.
// Not the format models (formatmodels_test.cpp).
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QColor>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTimer>

#include <cmath>

#include "import/abstractfilemodel.h"
#include "engine/orveximport.h"
#include "import/abstractimportreader.h"

namespace {

// Rows of cell texts, the first one the header.
using Table = QList<QList<QByteArray>>;

// Stands in for a format's reader: it parses no file but puts a ready table into the result
// members of AbstractImportReader, where a real parse would leave its output.
class FakeReader : public AbstractImportReader
{
public:
    FakeReader() : AbstractImportReader(QString()) {}
    void fill(const Table& table)
    {
        // The same reader is filled again on each load, so the earlier results go first. An empty
        // table then returns with neither header nor cells, which is how FileWithoutColumns gets a
        // model of no columns.
        clearResults();
        if (table.isEmpty()) return;
        replace(&headerData_, textArray("hdr", table[0], 1));
        QList<QByteArray> cells;
        // Cells go row by row into one flat list and the row count is passed beside it, so every
        // row needs the header's width. PEOPLE gives 18 cells in 3 rows, hence 6 columns.
        for (int r = 1; r < table.size(); ++r) cells += table[r];
        replace(&stringArrayData_, textArray("sa", cells, table.size() - 1));
    }
};

// Replaces header detection and reading with values set by the test, while the loading, naming and
// display under test stay those of AbstractFileModel. The path is just a label, as no override
// opens it.
class FakeModel : public AbstractFileModel
{
public:
    FakeModel(Table table, std::vector<int32_t> types) : AbstractFileModel("people.csv"), table(table), types(types) {}
    bool isReaderAvailable() override { return true; }
    ImportHeaderColumnInfo detectHeaderInfo() override
    {
        ImportHeaderColumnInfo info(-1);
        // Position in types is the column number; a column past the end of the vector gets no type
        // here.
        for (size_t c = 0; c < types.size(); ++c) info.setColumnType(int(c), types[c]);
        info.setHasHeader(true);
        info.setHeaderRow(0);
        return info;
    }
    AbstractImportReader* readData() override
    {
        // Runs on the background task, so a closed gate holds up that task and not the GUI thread.
        // A null gate lets the read go straight through.
        if (gate) gate->acquire();
        if (forced) requestImportType(*forced);
        reader.fill(table);
        return &reader;
    }
    using AbstractFileModel::errorCells;

    Table table;
    std::vector<int32_t> types;
    FakeReader reader;
    QSemaphore* gate = nullptr;
    std::optional<ImportFlags> forced;
};

// Each column serves a case: two empty names, one name three times, "Yes" beside "yes", and a last
// column mixing a missing code, a non-number and a number. Model rows leave out the header, so row
// 0 is the one starting with "1".
const Table PEOPLE = {
    {"", "", "a", "a", "a", "Price ($)"},
    {"1", "x", "Yes", "u", "v", "-999"},
    {"2", "NA", "no", "u", "v", "abc"},
    {"3", "y", "yes", "u", "v", "4.5"},
};

// The check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
// value; after a failed load the test goes on with the model as it is.
std::unique_ptr<FakeModel> loaded(const Table& t, std::vector<int32_t> types)
{
    auto m = std::make_unique<FakeModel>(t, types);
    EXPECT_TRUE(m->loadPreview());
    return m;
}

// A cell without a background yields an invalid QColor, whose name is "#000000", so it counts as
// not grey.
bool grey(const FakeModel& m, int row, int col)
{
    return m.data(m.index(row, col), Qt::BackgroundRole).value<QColor>().name() == "#969696";
}

} // namespace

TEST(AbstractFileModel, NamesFromTheHeaderRowAreCleanedAndNumbered)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    QStringList names;
    for (int c = 0; c < m->columnCount(); ++c) names << m->headerData(c, Qt::Horizontal).toString();
    // An empty name becomes X and the column's number from 1, repeats get _2 and _3, and each of
    // "(", "$" and ")" turns into an underscore while the space stays.
    EXPECT_EQ(names, QStringList({"X1", "X2", "a", "a_2", "a_3", "Price ___"}));
    EXPECT_EQ(m->headerData(0, Qt::Vertical).toString(), "1");
    EXPECT_EQ(m->rowCount(), 3);
    // Row numbers count from 0 here, so three rows end at 2, although the vertical header starts
    // at "1".
    EXPECT_EQ(m->endRow(), 2);
    EXPECT_EQ(m->sniffedHeaderRow(), 0);
    EXPECT_EQ(m->processingStep(), NoStep);
}

TEST(AbstractFileModel, MissingCodesNonNumbersAndUnparsedDatesAreGrey)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    m->setNumericMissings({-999});
    m->setStringMissings({"NA"});
    EXPECT_EQ(m->data(m->index(0, 5)).toString(), importMissingText());
    EXPECT_TRUE(grey(*m, 0, 5));
    EXPECT_TRUE(grey(*m, 1, 5)); // "abc" in a numeric column
    EXPECT_FALSE(grey(*m, 2, 5));
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), importMissingText());
    EXPECT_TRUE(grey(*m, 1, 1));
    EXPECT_FALSE(grey(*m, 0, 1));
    ASSERT_TRUE(m->setColumnType(0, ColDate));
    m->setColumnDateFormat(0, "%Y-%m-%d");
    // "1" doesn't fit the date format, so the cell turns grey but keeps its text, unlike a missing
    // code, whose text is replaced.
    EXPECT_TRUE(grey(*m, 0, 0));
    EXPECT_EQ(m->data(m->index(0, 0)).toString(), "1");
}

TEST(AbstractFileModel, CategoryLabelsMatchWithoutCase)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    m->setColumnCategoryMap(2, CategoryDefinitions::fromEntries({CategoryEntry(0, 7, "Yes"), CategoryEntry(1, 8, "no")}));
    // The cell holds "yes": it shows the label as the map spells it, and the edit role gives that
    // entry's value, 7.
    EXPECT_EQ(m->data(m->index(2, 2)).toString(), "Yes");
    EXPECT_EQ(m->data(m->index(2, 2), Qt::EditRole).toInt(), 7);
    m->setColumnCategoryMap(2, CategoryDefinitions::fromEntries({CategoryEntry(0, 7, "Yes")}));
    // With "no" gone from the map, the cell that holds it has no value to give and answers NaN.
    EXPECT_TRUE(std::isnan(m->data(m->index(1, 2), Qt::EditRole).toDouble()));
}

TEST(AbstractFileModel, DetectedCategoriesAreSortedDistinctTexts)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(m->buildCategories(2));
    QStringList labels;
    for (const CategoryEntry& e : m->columnCategoryMap(2).entries()) labels << e.label();
    // Unlike the matching of labels, detection tells case apart: "Yes" and "yes" are two
    // categories, with the capital sorted first.
    EXPECT_EQ(labels, QStringList({"Yes", "no", "yes"}));
}

TEST(AbstractFileModel, RowSettersAndTheirCurrentValues)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    QSignalSpy resets(m.get(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(m.get(), &QAbstractItemModel::layoutChanged);
    m->setHeaderRow(m->headerInfo().headerRow());
    m->setStartRow(m->startRow());
    m->setEndRow(m->endRow());
    // Setting a value that is already current must not disturb attached views.
    EXPECT_EQ(resets.count() + layouts.count(), 0);
    m->setRange(1, 1);
    // setRange changes the rows without either signal; the single reset counted at the end of the
    // test comes from setStartRow.
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(m->endRow(), 1);
    // -1 stands for the last row, here 2.
    m->setEndRow(-1);
    EXPECT_EQ(m->endRow(), 2);
    EXPECT_EQ(layouts.count(), 1);
    m->setStartRow(2);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m->startRow(), 2);
}

TEST(AbstractFileModel, FileWithoutColumns)
{
    FakeModel m(Table{}, {});
    QSignalSpy headers(&m, &QAbstractItemModel::headerDataChanged);
    EXPECT_TRUE(m.loadPreview());
    EXPECT_EQ(m.columnCount(), 0);
    EXPECT_EQ(m.fileColumnName(0), QString());
    ASSERT_EQ(headers.count(), 1);
    EXPECT_EQ(headers[0][1].toInt(), 0);
    // The signal's arguments are orientation, first and last section; with no columns the last is
    // 0 - 1 = -1, an empty range.
    EXPECT_EQ(headers[0][2].toInt(), -1);
}

TEST(AbstractFileModel, SetColumnNameRules)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    EXPECT_FALSE(m->setColumnName(0, "  "));
    EXPECT_FALSE(m->setColumnName(0, "a_2")); // another file column's name
    EXPECT_TRUE(m->setColumnName(0, "id!"));
    EXPECT_EQ(m->columnName(0), "id_");
    EXPECT_FALSE(m->setColumnName(1, "id_")); // given to another column
    EXPECT_TRUE(m->setColumnName(0, "X1"));   // its file name again: the user's name goes
    EXPECT_EQ(m->columnName(0), "X1");
    // Works now because column 0 gave up "id_" when it went back to its file name.
    EXPECT_TRUE(m->setColumnName(1, "id_"));
}

TEST(AbstractFileModel, SetColumnTypeRules)
{
    auto m = loaded(PEOPLE, {1, 0, 0, 0, 0, 1});
    QSignalSpy changed(m.get(), &AbstractFileModel::columnTypeChanged);
    EXPECT_TRUE(m->setColumnType(0, ColString));
    EXPECT_EQ(m->typeOverrides(), QSet<int>({0}));
    EXPECT_FALSE(m->setColumnType(0, ColString));
    EXPECT_TRUE(m->setColumnType(0, ColNumeric)); // the detected type: the override goes
    EXPECT_TRUE(m->typeOverrides().isEmpty());
    EXPECT_EQ(m->columnType(0), ColNumeric);
    // The repeated ColString changed nothing and so sent no signal; the other two calls sent one
    // each.
    EXPECT_EQ(changed.count(), 2);
}

TEST(AbstractFileModel, SlowReaderKeepsTheGuiResponsiveAndRefusesASecondTask)
{
    QSemaphore gate;
    FakeModel m(PEOPLE, {1, 0, 0, 0, 0, 1});
    m.gate = &gate;
    m.forced = ImportStringArray;
    QSignalSpy forced(&m, &AbstractFileModel::forceImportType);
    int blocks = 0;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [&blocks] { ++blocks; });
    bool timerRan = false, refused = false;
    int blocksBeforeTimer = 0;
    // The timer fires while the task waits at the gate: the GUI thread runs it, a second task is
    // refused, and the GUI thread had gone to sleep in its loop rather than polling.
    QTimer::singleShot(20, [&] {
        timerRan = true;
        blocksBeforeTimer = blocks;
        // This call has to return at once: the gate opens on the next line, so waiting here would
        // leave the first task stuck.
        refused = !m.loadPreview();
        gate.release(2);
    });
    // Returns after the task has ended but runs the event loop meanwhile, which is why the timer
    // must be set beforehand.
    EXPECT_TRUE(m.loadPreview());
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(refused);
    EXPECT_GT(blocksBeforeTimer, 0);
    // The flag change the task asked for arrives once, after the task.
    ASSERT_EQ(forced.count(), 1);
    EXPECT_EQ(m.importFlags(), ImportFlags(ImportStringArray));
    EXPECT_EQ(m.headerInfo().importKind(), 0);
}
