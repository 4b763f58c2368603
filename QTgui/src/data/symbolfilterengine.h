// The filter engine of one table model: the column list, the proxy that shows the table, the two
// panels, and the row masks that the conditions of a column give when evaluated in a scratch
// workspace. Not the statements that make a filter permanent (the symbol window, the import).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

class AbstractSymbolModel;
class SymbolFilter;
class SymbolFilterDataFilter;
class SymbolFilterModel;
class SymbolFilterSortFilterProxyModel;
template <typename T> class QFutureWatcher;

class SymbolFilterEngine : public QObject
{
    Q_OBJECT
public:
    SymbolFilterEngine(AbstractSymbolModel* source, QObject* parent = nullptr);
    ~SymbolFilterEngine() override;

    SymbolFilter* filterWidget() const { return filterWidget_; }
    SymbolFilterDataFilter* dataFilterWidget() const { return dataFilterWidget_; }
    SymbolFilterModel* symbolFilterModel() const { return symbolFilterModel_; }
    SymbolFilterSortFilterProxyModel* proxyModel() const { return proxy; }

    // One byte a row, 1 where the row passes the column's enabled conditions; empty without
    // conditions, rows, a scratch workspace or a result.
    QByteArray computeColumnMask(int column);
    void refreshFilters();
    void reset();
    // Evaluates every condition again on the table's values (written in place since).
    void evaluateAgain();
    bool hasConditions() const;
    // Whether a mask is being computed (a change of conditions is evaluated while events go on).
    bool isComputing() const { return computing; }

    // The filter expression and setup statement that a column's mask evaluates ("X" the column).
    QString filterExpression(int column) const;
    QString setupStatement(int column) const;

signals:
    // The values changed under filters whose columns are gone: those filters were taken out.
    void filtersDropped(const QStringList& columnNames);

protected slots:
    void updateFilterStatus(int column);
    void onColumnEnabledChanged();

private:
    QByteArray evaluateMask(const QString& expression, const QString& setup, int column);
    void evaluationFinished();
    void applyMask(int column, const QByteArray& mask);
    void drainPending();
    void keepFilterColumns();
    void followNewValues();

    AbstractSymbolModel* source;
    SymbolFilterModel* symbolFilterModel_;
    SymbolFilterSortFilterProxyModel* proxy;
    QPointer<SymbolFilter> filterWidget_; // the owner's layout may delete them before the engine
    QPointer<SymbolFilterDataFilter> dataFilterWidget_;
    bool computing = false;      // a computation is under way (events are handled meanwhile)
    QSet<int> pendingColumns;    // columns whose conditions changed during it
    bool refreshPending = false;
    QFutureWatcher<QByteArray>* evaluation; // the pool's evaluation of a change of conditions
    int runningColumn = -1;
    quint64 runningGeneration = 0;
    QHash<int, quint64> generations; // a column's count of changes: a result of an older one is dropped
    QStringList keptColumnNames;     // the filters' column names while the table takes new values
};
