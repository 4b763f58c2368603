// The companions of the symbol record: lookup by name, row and summary texts, type names and the
// two name sanitisers. Not the record's own element texts (symboldata.cpp).
#include <QRegularExpression>

#include <memory>

#include "engine/orvexhost.h"
#include "symbols/symboldata.h"

namespace {

constexpr int IDENTIFIER_MAX = 32; // the longest identifier makeIdentifier builds

QString shapeText(int64_t rows, int64_t cols) { return QStringLiteral("%1x%2").arg(rows).arg(cols); }

QString dimensionsText(const SymbolData* r)
{
    switch (r->type) {
    case SymString: return QString::number(r->sourceCols);
    case SymArray: {
        QStringList parts;
        for (int64_t o : r->orders()) parts << QString::number(double(o), 'g', 6);
        return parts.join('x');
    }
    case SymStruct: return r->rows == 1 && r->cols == 1 ? QString() : shapeText(r->rows, r->cols);
    case SymMatrix:
    case SymStringArray: return shapeText(r->rows, r->cols);
    case SymSparse: return shapeText(r->sourceRows, r->sourceCols);
    default: return QString();
    }
}

} // namespace

SymbolRowTexts symbolRowTexts(const SymbolData* record)
{
    SymbolRowTexts t;
    if (!record) return t;
    t.name = record->name;
    if (record->type == SymNothing) return t;
    t.type = symbolTypeName(record->type);
    t.scope = record->local ? QStringLiteral("Local") : QStringLiteral("Global");
    if (record->hasData() || isStructType(record->type)) t.dimensions = dimensionsText(record);
    if (record->type == SymMatrix && record->dataframe) t.type = QStringLiteral("Dataframe");
    return t;
}

SymbolData* openSymbolByName(const SymbolContext& context, const QString& path)
{
    QString name = path;
    name.replace(QLatin1String("->"), QLatin1String("."));
    int32_t local = 0, member = 0;
    const QByteArray latin = name.toLatin1();
    ValueCell* cell = uidebugLookupVariable(context.session, latin.constData(), &local, &member, 1);
    if (!cell) return nullptr;
    return new SymbolData(path, cell, local != 0, member != 0, context);
}

QStringList symbolSummary(const SymbolData* record)
{
    if (!record || (!record->hasData() && !isStructType(record->type))) return QStringList();
    const SymbolRowTexts t = symbolRowTexts(record);
    return {record->name, record->valueSummary(), t.dimensions, t.type};
}

QStringList symbolSummaryByName(const SymbolContext& context, const QString& path)
{
    const std::unique_ptr<SymbolData> record(openSymbolByName(context, path));
    return symbolSummary(record.get());
}

bool isStructType(uint32_t type) { return type == SymStruct || type == SymStructPointer; }

QString symbolTypeName(uint32_t type)
{
    switch (type) {
    case SymKeyword: return QStringLiteral("Keyword");
    case SymMatrix: return QStringLiteral("Matrix");
    case SymProc: return QStringLiteral("Proc");
    case SymFn: return QStringLiteral("Fn");
    case SymString: return QStringLiteral("String");
    case SymStringArray: return QStringLiteral("String Array");
    case SymScalar: return QStringLiteral("Scalar");
    case SymArray: return QStringLiteral("Array");
    case SymStruct: return QStringLiteral("Struct");
    case SymStructPointer: return QStringLiteral("Struct Pointer");
    case SymSparse: return QStringLiteral("Sparse Matrix");
    case SymStructDefinition: return QStringLiteral("Struct Definition");
    case SymEmpty: return QStringLiteral("Empty");
    default: return QStringLiteral("Other");
    }
}

QString sanitizeColumnName(const QString& text)
{
    static const QRegularExpression other(QStringLiteral("[^a-zA-Z0-9 _]"));
    return text.trimmed().replace(other, QStringLiteral("_"));
}

QString makeIdentifier(const QString& text)
{
    static const QRegularExpression other(QStringLiteral("[^\\w\\s]"));
    const QString s = text.trimmed().simplified().replace(other, QStringLiteral("_"));
    QString result;
    for (QChar c : s) {
        if (result.size() >= IDENTIFIER_MAX) break;
        if (result.isEmpty() && (c.isDigit() || c == '_')) continue;
        if (c == '_' || c.isLetterOrNumber()) result += c;
    }
    return result;
}
