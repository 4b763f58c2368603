// A small table model of named, typed columns with cell values, for the filter tools without a
// symbol: the column list, the filter rows and the engine read it as they read a dataframe's.
#pragma once

#include <QHash>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVector>

#include "symbols/abstractsymbolmodel.h"

class FakeTable : public AbstractSymbolModel
{
public:
    struct Column {
        QString name;
        int kind;
        QVector<QVariant> cells;
    };
    QVector<Column> columns;
    CategoryDefinitions categories; // the map of every string and category column
    QString dateFormat = QStringLiteral("%Y-%m-%d");
    bool symbolModel = false;

    explicit FakeTable(QVector<Column> columns = {}) : columns(std::move(columns)) {}

    int rowCount(const QModelIndex& = QModelIndex()) const override { return columns.isEmpty() ? 0 : columns[0].cells.size(); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return columns.size(); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || (role != Qt::EditRole && role != Qt::DisplayRole)) return QVariant();
        return columns[index.column()].cells.value(index.row());
    }
    bool setColumnName(int c, const QString& name) override { columnNameEdits.insert(c, name); return true; }
    QString columnName(int c) const override { return columnNameEdits.value(c, c >= 0 && c < columns.size() ? columns[c].name : QString()); }
    bool setColumnType(int c, int kind) override { columnTypeEdits.insert(c, kind); return true; }
    int columnType(int c) const override { return columnTypeEdits.value(c, c >= 0 && c < columns.size() ? columns[c].kind : -1); }
    void setColumnDateFormat(int c, const QString& f) override { dateFormatEdits.insert(c, f); }
    QString columnDateFormat(int c) const override { return dateFormatEdits.value(c, dateFormat); }
    void resetColumnSettings() override {
        columnNameEdits.clear();
        columnTypeEdits.clear();
        dateFormatEdits.clear();
        categoryMapEdits.clear();
    }
    void setColumnCategoryMap(int c, const CategoryDefinitions& m) override { categoryMapEdits.insert(c, m); }
    CategoryDefinitions columnCategoryMap(int c) const override { return categoryMapEdits.value(c, categories); }
    bool highlightModifiedColumns() const override { return symbolModel; }
    bool isFiltered(int c) const { return filteredColumns.contains(c); }
};

// Labels by code, in code order.
inline CategoryDefinitions labelMap(const QStringList& labels)
{
    QHash<int, QString> byCode;
    for (int i = 0; i < labels.size(); ++i) byCode.insert(i, labels[i]);
    return CategoryDefinitions::fromLabels(byCode);
}

// Typing into a line edit with a clear button starts the button's fade, an animation that owns
// itself and is freed only when the event loop runs it to its end. A test that types waits for
// the fade's end, so no animation is left running when the program exits.
inline bool waitForClearButtonFade(QLineEdit* line)
{
    const QList<QToolButton*> buttons = line->findChildren<QToolButton*>();
    const qreal end = line->text().isEmpty() ? 0.0 : 1.0;
    const bool faded = QTest::qWaitFor([&buttons, end] {
        for (QToolButton* b : buttons)
            if (b->property("opacity").toReal() != end) return false;
        return true;
    });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return faded && !buttons.isEmpty();
}
