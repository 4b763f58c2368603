// The apply program of the Manage and Filter pane and the column type conversions, built from
// fixed templates with every name and format written as an escaped string literal.
// Not the pane's widgets (orvexsymbolwindow.cpp).
#include "data/applycode.h"

#include <QAbstractItemModel>

#include <string>
#include <vector>

#include "engine/orveximport.h"
#include "symbols/symboldata.h"

namespace {

const char* const TYPE_NAMES[] = {"META_TYPE_STRING", "META_TYPE_NUMBER", "META_TYPE_CATEGORY", "META_TYPE_DATE"};
constexpr int TYPE_COUNT = 4;
constexpr double ANY_SHARE = 0.0; // the conversion takes the best format however few samples match

// The texts as string literals joined by the string-array concatenation "$|".
QString literalColumn(const QStringList& texts)
{
    QStringList literals;
    for (const QString& t : texts) literals << languageStringLiteral(t);
    return literals.join(QStringLiteral("$|"));
}

template <class T>
QStringList secondOf(const QList<QPair<int, T>>& pairs)
{
    QStringList out;
    for (const auto& p : pairs) out << p.second;
    return out;
}

QString nameAt(const QStringList& names, int column) { return names.value(column); }

} // namespace

QString ApplyCodeGenerator::columnReference(const QString& frame, int column) const
{
    return QStringLiteral("%1[., %2]").arg(frame, languageStringLiteral(nameAt(edits.currentNames, column)));
}

QString ApplyCodeGenerator::renameStatement(const QString& target) const
{
    if (edits.renames.isEmpty()) return QString();
    QStringList old;
    for (const auto& r : edits.renames) old << nameAt(edits.storedNames, r.first);
    return QStringLiteral("%1 = dfname(move(%1), %2, %3);\n")
        .arg(target, literalColumn(secondOf(edits.renames)), literalColumn(old));
}

QString ApplyCodeGenerator::choiceStatement(const QString& target, const QString& from) const
{
    if (edits.kept.size() == edits.columnCount)
        return target == from ? QString() : QStringLiteral("%1 = %2;\n").arg(target, from);
    QStringList kept;
    for (int c : edits.kept) kept << languageStringLiteral(nameAt(edits.currentNames, c));
    return QStringLiteral("%1 = %2[., %3];\n").arg(target, from, kept.join(QLatin1Char(' ')));
}

// Dates come after the renames, so their columns go by the current names.
QString ApplyCodeGenerator::dateStatement(const QString& target) const
{
    if (edits.dateFormats.isEmpty()) return QString();
    QStringList columns;
    for (const auto& d : edits.dateFormats) columns << nameAt(edits.currentNames, d.first);
    return QStringLiteral("%1 = asdate(move(%1), %2, %3);\n")
        .arg(target, literalColumn(secondOf(edits.dateFormats)), literalColumn(columns));
}

QString ApplyCodeGenerator::categoryStatements(const QString& target) const
{
    QString code;
    for (const auto& entry : edits.categoryMaps) {
        if (!entry.second.isModified()) continue;
        const QString reclassify = reclassifyCode(entry.second, columnReference(target, entry.first));
        if (!reclassify.isEmpty()) code += reclassify + QStringLiteral(";\n");
        const QString labels = setColLabelsCode(entry.second, target, nameAt(edits.currentNames, entry.first));
        if (!labels.isEmpty()) code += labels + QStringLiteral(";\n");
    }
    return code;
}

QString ApplyCodeGenerator::filterStatement(const QString& target) const
{
    if (edits.filterEmpty || !edits.filterConditions) return QString();
    QStringList conditions;
    for (int c : edits.kept) conditions << edits.filterConditions(columnReference(target, c), c);
    if (conditions.isEmpty()) return QString();
    const QString condition = conditions.size() == 1
                                  ? conditions.first()
                                  : QStringLiteral("(%1)").arg(conditions.join(QStringLiteral(" .and ")));
    return QStringLiteral("%1 = selif(%1, %2);\n").arg(target, condition);
}

QString ApplyCodeGenerator::generate(const QString& target, QString* error) const
{
    if (edits.kept.isEmpty()) {
        if (error) *error = QStringLiteral("Must retain at least 1 column");
        return QString();
    }
    const QString t = target.isEmpty() ? edits.source : target;
    QString code;
    QString from = edits.source;
    // A new target takes a copy first, so the renames and dates never name a symbol that does not exist.
    if (t != edits.source && (!edits.renames.isEmpty() || !edits.dateFormats.isEmpty())) {
        code += QStringLiteral("%1 = %2;\n").arg(t, edits.source);
        from = t;
    }
    code += renameStatement(t);
    code += choiceStatement(t, from);
    code += dateStatement(t);
    code += categoryStatements(t);
    code += filterStatement(t);
    return code;
}

QString ApplyCodeGenerator::columnTypeCode(int type, int k, const QString& newName) const
{
    if (type < 0 || type >= TYPE_COUNT) return QString();
    QString code = QStringLiteral("%1 = dftype(move(%1), %2").arg(edits.source, QLatin1String(TYPE_NAMES[type]));
    if (!newName.isEmpty() || edits.columnCount >= 2)
        code += QStringLiteral(", ") + languageStringLiteral(newName.isEmpty() ? nameAt(edits.currentNames, k) : newName);
    return code + QStringLiteral(");\n");
}

QString ApplyCodeGenerator::appendColumnStatements(const QString& expression, const QString& newName) const
{
    return QStringLiteral("%1 = %1~%2;\n").arg(edits.source, expression)
           + QStringLiteral("%1 = dfname(move(%1), %2, %3);\n")
                 .arg(edits.source, languageStringLiteral(newName))
                 .arg(edits.columnCount + 1);
}

QString ApplyCodeGenerator::conversionCode(int column, int newType, bool newColumn, const QString& newName) const
{
    if (newType < 0 || newType > 2) return QString();
    if (!newColumn) return columnTypeCode(newType, column, QString());
    return appendColumnStatements(columnReference(edits.source, column), newName)
           + columnTypeCode(newType, edits.columnCount, newName);
}

QString ApplyCodeGenerator::dateConversionCode(int column, const QString& format, bool newColumn,
                                               const QString& newName) const
{
    const QString reference = columnReference(edits.source, column);
    QString expression = QStringLiteral("asdate(") + reference;
    if (!format.isEmpty()) expression += QStringLiteral(", ") + languageStringLiteral(format);
    expression += QLatin1Char(')');
    if (newColumn) return appendColumnStatements(expression, newName);
    return QStringLiteral("%1 = %2;\n").arg(reference, expression);
}

QStringList conversionSamples(const QAbstractItemModel* model, int column)
{
    QStringList samples;
    if (!model) return samples;
    const int rows = qMin(model->rowCount(), DATE_SAMPLE_ROWS);
    for (int r = 0; r < rows; ++r) samples << model->index(r, column).data(Qt::DisplayRole).toString();
    return samples;
}

QString guessSampleDateFormat(const QStringList& samples)
{
    std::vector<std::string> values;
    for (const QString& s : samples) values.push_back(s.toStdString());
    return QString::fromStdString(guessDateFormat(values, ANY_SHARE));
}

QString sanitizedTargetName(const QString& text)
{
    QString name;
    for (QChar c : makeIdentifier(text))
        if (c.unicode() < 0x80) name += c; // interpreter names are ASCII
    while (!name.isEmpty() && (name.at(0).isDigit() || name.at(0) == QLatin1Char('_'))) name.remove(0, 1);
    return name;
}
