// Mask computation: the column copied into a scratch workspace as X, its labels or date format
// set up, the joined conditions evaluated, one byte a row taken from the result. A change of a
// column's conditions is evaluated on the thread pool while the window goes on; changes that
// arrive meanwhile wait for it and are computed after it, and a result whose conditions changed
// in the meantime is dropped.
// Not the proxy that greys or hides by the masks.
#include "data/symbolfilterengine.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include <memory>
#include <utility>

#include "data/filterdatamodel.h"
#include "data/symbolfilterpanels.h"
#include "engine/orvex.h"
#include "engine/orveximport.h"
#include "execution/expressionevaluator.h"
#include "symbols/abstractsymbolmodel.h"
#include "symbols/symboldata.h"
#include "symbols/symbolfiltermodel.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"

namespace {

const QString COLUMN_VARIABLE = QStringLiteral("X");
constexpr int BUSY_RETRY_MS = 10; // another engine's evaluation holds the interpreter's hooks

struct ScratchWorkspace {
    WorkspaceHandle* handle = ExpressionEvaluator::createTemporaryWorkspace();
    ~ScratchWorkspace() { if (handle) ORVEX_FreeWorkspace(handle); }
};

// The column's values in a block the interpreter can take; null when none can be had.
double* copyColumn(const AbstractSymbolModel* source, int column)
{
    auto* block = static_cast<double*>(ORVEX_Malloc(sizeof(double) * size_t(source->rowCount())));
    if (block) source->columnValues(column, block);
    return block;
}

// A column's block handed to an evaluation on the pool; freed here if the evaluation never takes it.
struct ColumnBlock {
    explicit ColumnBlock(double* data) : data(data) {}
    ~ColumnBlock() { ORVEX_Free(data); }
    ColumnBlock(const ColumnBlock&) = delete;
    ColumnBlock& operator=(const ColumnBlock&) = delete;
    double* data;
};

// The block as a freeable matrix global X of the workspace, which takes it; false when it cannot be stored.
bool putColumn(double* block, int rows, WorkspaceHandle* wh)
{
    auto* m = static_cast<ApiMatrix_s*>(ORVEX_Malloc(sizeof(ApiMatrix_s)));
    if (!block || !m) {
        ORVEX_Free(block);
        ORVEX_Free(m);
        return false;
    }
    *m = ApiMatrix_s{block, rows, 1, 0, 1};
    return ORVEX_PutFreeableMatrix(wh, m, COLUMN_VARIABLE.toLatin1().constData()) == 0;
}

QByteArray maskOf(const SymbolData& result)
{
    QByteArray mask(int(result.elements), '\0');
    char* out = mask.data();
    const double* in = result.real;
    for (int64_t i = 0; i < result.elements; ++i) out[i] = in[i] > 0 ? 1 : 0;
    return mask;
}

// The mask of expression (after setup) over a column's values, in a scratch workspace that takes
// the block; empty when it cannot be evaluated. Runs on any thread: it reads no model.
QByteArray evaluateColumn(double* block, int rows, const QString& expression, const QString& setup)
{
    ScratchWorkspace scratch;
    if (!scratch.handle) {
        ORVEX_Free(block);
        return QByteArray();
    }
    if (!putColumn(block, rows, scratch.handle)) return QByteArray();
    ExpressionEvaluator evaluator;
    std::unique_ptr<SymbolData> result(evaluator.evaluateWithSetup(expression, setup, scratch.handle));
    if (!result || !result->hasData() || !result->real) return QByteArray();
    return maskOf(*result);
}

} // namespace

SymbolFilterEngine::SymbolFilterEngine(AbstractSymbolModel* source, QObject* parent)
    : QObject(parent), source(source), symbolFilterModel_(new SymbolFilterModel(source, this)),
      proxy(new SymbolFilterSortFilterProxyModel(source, this)), filterWidget_(new SymbolFilter(symbolFilterModel_)),
      dataFilterWidget_(new SymbolFilterDataFilter(symbolFilterModel_)), evaluation(new QFutureWatcher<QByteArray>(this))
{
    connect(evaluation, &QFutureWatcher<QByteArray>::finished, this, &SymbolFilterEngine::evaluationFinished);
    connect(symbolFilterModel_, &SymbolFilterModel::columnEnabledChanged, this, &SymbolFilterEngine::onColumnEnabledChanged);
    connect(dataFilterWidget_, &SymbolFilterDataFilter::filtersModified, this, &SymbolFilterEngine::updateFilterStatus);
    if (source) { // after the column list's own handlers, which the list connected first
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &SymbolFilterEngine::keepFilterColumns);
        connect(source, &QAbstractItemModel::modelReset, this, &SymbolFilterEngine::followNewValues);
    }
    connect(dataFilterWidget_, &SymbolFilterDataFilter::livePreviewModified, proxy,
            &SymbolFilterSortFilterProxyModel::setLivePreview);
    connect(dataFilterWidget_, &SymbolFilterDataFilter::hideFilteredModified, proxy,
            &SymbolFilterSortFilterProxyModel::setHideFiltered);
}

// The panels belong to the owner's layout once placed; panels never placed go with the engine. An
// evaluation under way ends first: the workspace it runs in goes with the interpreter's state.
SymbolFilterEngine::~SymbolFilterEngine()
{
    evaluation->cancel(); // one not started never runs (waiting would run it here, in an event loop)
    evaluation->waitForFinished();
    if (filterWidget_ && !filterWidget_->parent()) delete filterWidget_;
    if (dataFilterWidget_ && !dataFilterWidget_->parent()) delete dataFilterWidget_;
}

QString SymbolFilterEngine::filterExpression(int column) const
{
    if (!dataFilterWidget_) return QString();
    const QList<FilterClause> clauses = dataFilterWidget_->filterModel()->filterClauses(column);
    if (clauses.isEmpty() || !source) return QString();
    return QStringLiteral("(%1)").arg(source->filterExpressions(COLUMN_VARIABLE, clauses).join(QStringLiteral(" .and ")));
}

QString SymbolFilterEngine::setupStatement(int column) const
{
    switch (source->columnType(column)) {
    case COLTYPE_STRING: case COLTYPE_CATEGORY: {
        const QString code = setColLabelsCode(source->columnCategoryMap(column), COLUMN_VARIABLE, QString());
        return code.isEmpty() ? code : code + QStringLiteral(";\n");
    }
    case COLTYPE_DATE:
        return QStringLiteral("%1 = setcoldateformats(move(%1), %2);\n")
            .arg(COLUMN_VARIABLE, languageStringLiteral(source->columnDateFormat(column)));
    default: return QString();
    }
}

QByteArray SymbolFilterEngine::computeColumnMask(int column)
{
    if (!source) return QByteArray();
    const QString expression = filterExpression(column);
    if (expression.isEmpty()) {
        proxy->removeColumnMask(column);
        return QByteArray();
    }
    if (source->rowCount() == 0) return QByteArray();
    const bool evaluating = computing; // a change's evaluation may be under way on the pool
    computing = true;
    const QByteArray mask = evaluateMask(expression, setupStatement(column), column);
    computing = evaluating;
    return mask;
}

QByteArray SymbolFilterEngine::evaluateMask(const QString& expression, const QString& setup, int column)
{
    const QByteArray mask = evaluateColumn(copyColumn(source, column), source->rowCount(), expression, setup);
    if (!mask.isEmpty()) proxy->setColumnMask(column, mask);
    return mask;
}

void SymbolFilterEngine::updateFilterStatus(int column)
{
    if (!source) return;
    if (computing || ExpressionEvaluator::isBusy()) { // never a second evaluation inside the first
        pendingColumns.insert(column);
        ++generations[column]; // a result under way for the column is out of date
        if (!computing) QTimer::singleShot(BUSY_RETRY_MS, this, &SymbolFilterEngine::drainPending);
        return;
    }
    const QString expression = filterExpression(column);
    double* block = expression.isEmpty() || source->rowCount() == 0 ? nullptr : copyColumn(source, column);
    if (!block) {
        applyMask(column, QByteArray());
        drainPending();
        return;
    }
    computing = true;
    runningColumn = column;
    runningGeneration = ++generations[column];
    const int rows = source->rowCount();
    auto values = std::make_shared<ColumnBlock>(block); // freed with the task unless the evaluation took it
    evaluation->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [values, rows, expression,
                                                                            setup = setupStatement(column)] {
        return evaluateColumn(std::exchange(values->data, nullptr), rows, expression, setup);
    }));
}

void SymbolFilterEngine::evaluationFinished()
{
    computing = false;
    if (generations.value(runningColumn) == runningGeneration) applyMask(runningColumn, evaluation->result());
    drainPending();
}

void SymbolFilterEngine::applyMask(int column, const QByteArray& mask)
{
    source->setColumnFiltered(column, !mask.isEmpty());
    if (!mask.isEmpty()) proxy->setColumnMask(column, mask);
    else proxy->removeColumnMask(column);
}

void SymbolFilterEngine::drainPending()
{
    if (computing) return;
    if (refreshPending) {
        refreshPending = false;
        refreshFilters();
    }
    if (pendingColumns.isEmpty()) return;
    const int column = *pendingColumns.begin();
    pendingColumns.erase(pendingColumns.begin());
    updateFilterStatus(column); // drains the rest
}

void SymbolFilterEngine::onColumnEnabledChanged() { proxy->setEnabledColumns(symbolFilterModel_->columns(true)); }

void SymbolFilterEngine::refreshFilters()
{
    if (computing || ExpressionEvaluator::isBusy()) {
        refreshPending = true;
        if (!computing) QTimer::singleShot(BUSY_RETRY_MS, this, &SymbolFilterEngine::drainPending);
        return;
    }
    QHash<int, QByteArray> masks;
    for (int column : proxy->maskedColumns()) {
        const QByteArray mask = computeColumnMask(column);
        if (!mask.isEmpty()) masks.insert(column, mask);
    }
    proxy->setColumnMasks(masks);
    drainPending();
}

void SymbolFilterEngine::keepFilterColumns()
{
    keptColumnNames = dataFilterWidget_ ? dataFilterWidget_->filterModel()->conditionColumnNames() : QStringList();
}

// The table holds new values (another value of the variable, or other columns): the masks are
// evaluated again on them, the filters following their columns by name.
void SymbolFilterEngine::followNewValues()
{
    if (!dataFilterWidget_) return;
    FilterDataModel* rows = dataFilterWidget_->filterModel();
    const QStringList dropped = rows->followColumns(keptColumnNames);
    keptColumnNames.clear();
    for (int column : proxy->maskedColumns()) source->setColumnFiltered(column, false);
    proxy->clearMasks();
    evaluateAgain();
    if (!dropped.isEmpty()) emit filtersDropped(dropped);
}

void SymbolFilterEngine::evaluateAgain()
{
    if (!dataFilterWidget_) return;
    pendingColumns.clear();
    if (computing) ++generations[runningColumn]; // the result under way is for the old values
    QSet<int> columns;
    for (const FilterClause& clause : dataFilterWidget_->filterModel()->filterClauses()) columns.insert(clause.column);
    for (int column : columns) updateFilterStatus(column);
}

bool SymbolFilterEngine::hasConditions() const
{
    return dataFilterWidget_ && !dataFilterWidget_->filterModel()->filterClauses().isEmpty();
}

void SymbolFilterEngine::reset()
{
    pendingColumns.clear();
    generations.clear(); // a result under way is dropped
    refreshPending = false;
    if (dataFilterWidget_) dataFilterWidget_->clear();
    proxy->clearMasks();
    symbolFilterModel_->resetColumns();
}
