// The table model base's filter expressions, plane selection, and the symbol table model over
// values made by running code: refusals, equal values, names, refreshes, edits seen by print.
#include <QSignalSpy>

#include "symbols/orvextablemodel.h"
#include "engine/orveximport.h"
#include "symbols/symbolmodifycommand.h"
#include "datafixture.h"
#include "preferences/preferencesdata.h"

namespace {

// A table model of one column kind per column, for the base's own operations.
class KindsModel : public AbstractSymbolModel
{
public:
    explicit KindsModel(QList<int> kinds) : kinds(kinds) {}
    int rowCount(const QModelIndex& = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return int(kinds.size()); }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    bool setColumnName(int, const QString&) override { return false; }
    QString columnName(int) const override { return QString(); }
    bool setColumnType(int, int) override { return false; }
    int columnType(int c) const override { return kinds.value(c, -1); }
    void setColumnDateFormat(int, const QString&) override {}
    QString columnDateFormat(int) const override { return QString(); }
    void setColumnCategoryMap(int, const CategoryDefinitions&) override {}
    CategoryDefinitions columnCategoryMap(int) const override { return CategoryDefinitions(); }
    bool highlightModifiedColumns() const override { return false; }
    QList<int> kinds;
};

FilterClause clause(const char* left, const char* op, const char* value, int column = 0)
{
    return FilterClause{left, op, value, column};
}

struct ExpressionCase {
    const char* name;
    QList<FilterClause> clauses;
    QStringList expected; // ungrouped first in clause order, then the groups in any order
};

TEST(FilterExpressions, ClausesBecomeComparisonsAndRowcontainsGroups) {
    const KindsModel model({COLTYPE_NUMERIC, COLTYPE_STRING, COLTYPE_DATE});
    const ExpressionCase cases[] = {
        {"single", {clause("%1", ".==", "3")}, {"X .== 3"}},
        {"equal group", {clause("%1", ".==", "1"), clause("%1", ".==", "2")}, {"rowcontains(X, 1|2)"}},
        {"not-equal group", {clause("%1", ".!=", "1"), clause("%1", ".!=", "2")}, {".not rowcontains(X, 1|2)"}},
        {"string group", {clause("%1", ".$==", "\"a\"", 1), clause("%1", ".$==", "\"b\"", 1)},
         {"rowcontains(X, \"a\"$|\"b\")"}},
        {"string not-equal group", {clause("%1", ".$!=", "\"a\"", 1), clause("%1", ".$!=", "\"b\"", 1)},
         {".not rowcontains(X, \"a\"$|\"b\")"}},
        {"less never grouped", {clause("%1", ".<", "1"), clause("%1", ".==", "5"), clause("%1", ".<", "2")},
         {"X .< 1", "X .< 2", "X .== 5"}},
        {"mixed operators", {clause("%1", ".==", "1"), clause("%1", ".!=", "2")}, {"X .!= 2", "X .== 1"}},
        {"template", {clause("strindx(%1, \"a\")", ".>", "0", 1)}, {"strindx(X, \"a\") .> 0"}},
        {"date value", {clause("%1", ".==", "86400", 2)}, {"X .== \"1970-01-02\""}},
        {"date missing", {clause("%1", ".==", "error(0)", 2)}, {"X .== error(0)"}},
    };
    for (const ExpressionCase& c : cases) {
        QStringList got = model.filterExpressions("X", c.clauses);
        QStringList want = c.expected;
        if (QString(c.name) == "mixed operators") { got.sort(); want.sort(); }
        EXPECT_EQ(got, want) << c.name;
    }
    EXPECT_TRUE(model.filterExpressions("X", {}).isEmpty());
}

TEST(FilterExpressions, AnyStoreMarksAColumnModified) {
    KindsModel model({COLTYPE_NUMERIC});
    EXPECT_FALSE(model.isColumnModified(0));
    model.setColumnFiltered(0, true);
    EXPECT_TRUE(model.isColumnModified(0));
    model.setColumnFiltered(0, false);
    model.setColumnFiltered(3, false);
    EXPECT_FALSE(model.isColumnModified(0));
    EXPECT_EQ(model.firstRow(), -1);
    EXPECT_EQ(model.lastRow(), -1);
}

using TableModel = DataWorkspace;

std::unique_ptr<OrvexTableModel> modelOf(DataWorkspace& w, const char* name)
{
    return std::make_unique<OrvexTableModel>(openSymbolByName(w.context(), name));
}

TEST_F(TableModel, PlanesOfAFourDimensionalArray) {
    run("a = areshape(seqa(0,1,120), 2|3|4|5); m = ones(2,2);");
    auto model = modelOf(*this, "a");
    EXPECT_EQ(model->leadingOrders(), QList<int>({2, 3}));
    EXPECT_EQ(model->planeCount(), 6);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 5);
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    QList<QList<int>> visited{model->planeIndexes()};
    for (int i = 0; i < 6; ++i) {
        model->nextPlane();
        visited << model->planeIndexes();
        if (model->planeIndexes() == QList<int>({2, 1})) {
            EXPECT_EQ(model->currentPlaneOffset(), 60);
            EXPECT_EQ(model->data(model->index(0, 0), Qt::EditRole).toDouble(), 60);
        }
    }
    EXPECT_EQ(visited, QList<QList<int>>({{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {2, 3}}));
    EXPECT_EQ(resets.count(), 6); // the last step stays at the end and still resets
    for (int i = 0; i < 7; ++i) model->previousPlane();
    EXPECT_EQ(model->planeIndexes(), QList<int>({1, 1}));
    model->setPlaneIndexes({2, 3});
    EXPECT_EQ(model->currentPlaneOffset(), 100);
    model->setPlaneIndex(0, 3); // beyond the order: ignored
    EXPECT_EQ(model->planeIndexes(), QList<int>({2, 3}));

    auto matrix = modelOf(*this, "m");
    EXPECT_EQ(matrix->planeCount(), 1);
    matrix->nextPlane();
    EXPECT_EQ(matrix->currentPlaneOffset(), 0);
}

TEST_F(TableModel, SetDataRefusalsAndEqualValues) {
    run("x = 1.5 ~ 0 ~ 7; c = complex(1 ~ 2, 3 ~ 4);");
    auto model = modelOf(*this, "x");
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model->setData(model->index(0, 0), "2", Qt::DisplayRole));
    EXPECT_FALSE(model->setData(model->index(0, 0), "1.5"));  // the same bits
    EXPECT_FALSE(model->setData(model->index(0, 0), "abc"));  // no number
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model->setData(model->index(0, 1), "1e-20")); // new bits, however close
    EXPECT_EQ(changed.count(), 1);
    model->blockSignals(true);
    EXPECT_FALSE(model->setData(model->index(0, 2), "9"));
    EXPECT_FALSE(model->data(model->index(0, 2)).isValid());
    EXPECT_EQ(model->flags(model->index(0, 2)), Qt::ItemIsEnabled);
    model->blockSignals(false);
    EXPECT_TRUE(model->setData(model->index(0, 2), "."));     // the missing-value text
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), ".");
    EXPECT_FALSE(model->setData(model->index(0, 2), "."));    // already missing
    EXPECT_EQ(run("print (x[1,2] == 1e-20); print ismiss(x[1,3]);"), "       1.0000000 \n       1.0000000 \n");

    auto complexModel = modelOf(*this, "c");
    EXPECT_EQ(complexModel->columnCount(), 4);
    EXPECT_TRUE(complexModel->setData(complexModel->index(0, 3), "8"));
    EXPECT_EQ(run("print imag(c[1,2]);"), "       8.0000000 \n");
}

TEST_F(TableModel, EmptyModelsAndStructuresShowNoTable) {
    run("struct point { scalar x; }; struct point s;");
    OrvexTableModel none(nullptr);
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_FALSE(none.data(none.index(0, 0)).isValid());
    auto model = modelOf(*this, "s");
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->columnCount(), 0);
    EXPECT_EQ(model->columnType(-1), -1);
    EXPECT_EQ(model->columnName(0), "");
    EXPECT_EQ(model->columnCategoryMap(0).entryCount(), 0);
}

TEST_F(TableModel, ColumnNamesAreCleanedAndKeptUnique) {
    run("f = asdf(ones(2, 3), \"a\" $| \"b\" $| \"c\");");
    auto model = modelOf(*this, "f");
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy headers(model.get(), &QAbstractItemModel::headerDataChanged);
    EXPECT_TRUE(model->setColumnName(0, " a-b "));
    EXPECT_EQ(model->columnName(0), "a_b");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "a_b");
    EXPECT_FALSE(model->setColumnName(1, "   "));
    EXPECT_FALSE(model->setColumnName(1, "a_b"));   // pending on column 0
    EXPECT_FALSE(model->setColumnName(1, "c"));     // the current name of column 2
    EXPECT_TRUE(model->setColumnName(0, "a"));      // its own name: the pending name goes
    EXPECT_EQ(model->columnNameEditList().size(), 0);
    EXPECT_EQ(headers.count(), 2);
    EXPECT_EQ(model->columnType(3), -1);
    EXPECT_EQ(model->columnType(1), COLTYPE_NUMERIC);
}

TEST_F(TableModel, RefreshKeepsFormatsOnlyForTheSameShape) {
    PreferencesData::instance().setValue(PreferencesData::MtxFormat, 1);
    PreferencesData::instance().setValue(PreferencesData::MtxPrecision, 2);
    run("m = ones(3, 3);");
    auto model = modelOf(*this, "m");
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "1.00");
    model->setColumnFormat(0, FormatScientific);
    run("m = m * 2;");
    model->refreshSymbol();
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "2.00e+00");
    run("m = ones(3, 4);");
    QSignalSpy types(model.get(), &OrvexTableModel::symbolTypeChanged);
    model->refreshSymbol();
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "1.00");
    run("new;");
    model->refreshSymbol();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(types.count(), 1);
    EXPECT_EQ(types.last().at(0).toInt(), -1);
    PreferencesData::instance().restoreDefaults(-1);
}

TEST_F(TableModel, PendingCategoryMapsAndDateFormatsChangeTheDisplay) {
    run("c = setcollabels(asdf(1|2, \"c\"), \"one\" $| \"two\", 1|2);\n"
        "d = setcoltypes(asdf(86400|0, \"d\"), \"date\"); f = c ~ d;");
    auto model = modelOf(*this, "f");
    CategoryDefinitions map = model->columnCategoryMap(0);
    ASSERT_EQ(map.entryCount(), 2);
    map.entry(0).setNewLabel("uno");
    model->setColumnCategoryMap(0, map);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "uno");
    EXPECT_EQ(model->categoryMapEditList().size(), 1);
    model->setColumnDateFormat(1, "%d/%m/%Y");
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "02/01/1970");
    EXPECT_TRUE(model->isColumnModified(1));
    model->resetColumnSettings();
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "one");
    EXPECT_FALSE(model->isColumnModified(1));
}

TEST_F(TableModel, UndoRecordsRestoreTextCellsExactly) {
    run("x = 5 ~ 6;");
    auto model = modelOf(*this, "x");
    model->setColumnFormat(0, FormatCharacters);
    const QModelIndex cell = model->index(0, 0);
    const quint64 before = cell.data(SymbolModifyCommand::RawBitsRole).value<quint64>();
    ASSERT_TRUE(model->setData(cell, "abc"));
    const quint64 after = cell.data(SymbolModifyCommand::RawBitsRole).value<quint64>();
    SymbolModifyCommand command(0, 0, before, after, model.get());
    command.redo(); // the first redo writes nothing
    EXPECT_EQ(model->data(cell).toString(), "abc");
    command.undo();
    EXPECT_EQ(run("print x[1,1];"), "       5.0000000 \n");
    command.redo();
    EXPECT_EQ(model->data(cell).toString(), "abc");
}

} // namespace
