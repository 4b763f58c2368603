// Modified columns and the filter expressions of a column's clauses, with rowcontains groups.
// Not the clauses themselves (the filter rows model makes them).
#include "symbols/abstractsymbolmodel.h"
#include "engine/orvex.h"
#include "engine/orveximport.h"

#include <QDateTime>
#include <QMap>
#include <QPair>

#include "symbols/symboldates.h"

// Answers which columns carry pending changes and turns a column's filter clauses into expression
// texts. filterExpressions rewrites date values first, then splits the clauses: equality tests
// that share left side and operator are merged into one rowcontains call, the other tests become
// one expression each. Cell numbers are read through data() with the edit role, so a subclass
// decides there what counts as a number.
bool AbstractSymbolModel::isColumnModified(int column) const
{
    return filteredColumns.contains(column) || columnTypeEdits.contains(column) || columnNameEdits.contains(column)
           || categoryMapEdits.contains(column) || dateFormatEdits.contains(column);
}

double AbstractSymbolModel::cellNumber(int row, int column) const
{
    bool ok = false;
    const double x = data(index(row, column), Qt::EditRole).toDouble(&ok);
    return ok ? x : ORVEX_MissingValue();
}

void AbstractSymbolModel::columnValues(int column, double* values) const
{
    const int rows = rowCount();
    for (int r = 0; r < rows; ++r) values[r] = cellNumber(r, column);
}

void AbstractSymbolModel::setColumnFiltered(int column, bool filtered)
{
    if (filtered) filteredColumns.insert(column);
    else filteredColumns.remove(column);
}

namespace {

// A date clause's value (seconds since 1970) as the quoted short date text.
QString dateValueText(const QString& valueText)
{
    // "86400" becomes 86400000 ms, which is 2 January 1970 in UTC.
    const qint64 ms = qint64(valueText.toDouble() * 1000.0); // no number counts as 0
    return QLatin1Char('"') + dateTimeText(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) + QLatin1Char('"');
}

QString comparison(const QString& left, const QString& variable, const QString& op, const QString& value)
{
    // The three-argument arg fills its places in one pass, so a "%1" inside a value stays as it
    // is.
    return QStringLiteral("%1 %2 %3").arg(QString(left).replace(QLatin1String("%1"), variable), op, value);
}

} // namespace

QStringList AbstractSymbolModel::filterExpressions(const QString& variable, QList<FilterClause> clauses) const
{
    QStringList result;
    // leftTemplate, operator -> the values in clause order
    QMap<QPair<QString, QString>, QStringList> groups;
    for (FilterClause& c : clauses) {
        // An error text passes through unchanged; converted, it would read as the date for 0.
        if (columnType(c.column) == COLTYPE_DATE && !c.valueText.startsWith(QLatin1String("error")))
            c.valueText = dateValueText(c.valueText);
        if (!c.operatorText.endsWith(QLatin1String("!=")) && !c.operatorText.endsWith(QLatin1String("==")))
            result << comparison(c.leftTemplate, variable, c.operatorText, c.valueText);
        else
            groups[qMakePair(c.leftTemplate, c.operatorText)] << c.valueText;
    }
    // The map sorts by left side and operator, so the merged tests follow the others in key order,
    // not in clause order.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QString& left = it.key().first;
        const QString& op = it.key().second;
        if (it.value().size() == 1) {
            result << comparison(left, variable, op, it.value().first());
            continue;
        }
        // A "$" operator joins "a" and "b" to "a"$|"b", a numeric one joins 1 and 2 to 1|2.
        const QString joined = it.value().join(op.contains('$') ? QStringLiteral("$|") : QStringLiteral("|"));
        const QString call = QStringLiteral("rowcontains(%1, %2)").arg(QString(left).replace(QLatin1String("%1"), variable), joined);
        // Several == values accept a match with one of them, several != values demand a match with
        // none, hence the .not.
        result << (op.contains('!') ? QStringLiteral(".not ") + call : call);
    }
    return result;
}
