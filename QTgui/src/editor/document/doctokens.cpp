// Copying a scan out of the embedding interface, and the parse-warning, declaration and usage rules over it.
// Not the document: positions come through the caller's conversion.
#include "editor/document/doctokens.h"

#include "engine/orvexhost.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace {

// Token kinds that declare or name something the usages and declaration queries look at.
constexpr int64_t DeclarationKinds[] = {1, 32, 29, 35, 30, 37, 5, 38, 33, 36, 39, 40, 34, 41};
// Error numbers 0 and 1 are no error the editor shows.
constexpr int64_t FirstShownError = 2;
// A local variable of this name stands for the variable arguments and is never reported.
const QByteArray VariableArgumentsName = QByteArrayLiteral("...");

// One declared local of a scope while parseWarningMarks walks the tokens. The symbol pointer
// refers into the scan's symbol vector, so a LocalUse must not outlive that scan.
struct LocalUse {
    QByteArray name;
    const DocSymbol* symbol;
    bool used = false;
};

} // namespace

// The strings are copied into byte arrays, so the result no longer needs the scan. A negative
// count is read as zero.
DocScan docScanFromScan(const ORVEX_Scan* scan)
{
    DocScan out;
    const int64_t symbols = std::max<int64_t>(0, ORVEX_ScanSymbolCount(scan));
    for (int64_t i = 0; i < symbols; ++i) {
        ORVEX_ScanSymbol_s s{};
        // Copying stops at the first record that cannot be fetched instead of skipping it: tokens
        // refer to symbols by index, and a skipped record would shift all later ones.
        if (ORVEX_ScanSymbol(scan, i, &s) != 0) break;
        out.symbols.push_back({QByteArray(s.name ? s.name : ""), s.kind, s.line, s.column,
                               QByteArray(s.owner ? s.owner : "")});
    }
    const int64_t tokens = std::max<int64_t>(0, ORVEX_ScanTokenCount(scan));
    out.tokens.reserve(size_t(tokens));
    for (int64_t i = 0; i < tokens; ++i) {
        ORVEX_ScanToken_s t{};
        if (ORVEX_ScanToken(scan, i, &t) != 0) break;
        // hasText keeps a null text apart from an empty one; declarationAt and tokenUsages pass
        // over tokens without text.
        out.tokens.push_back({t.text != nullptr, QByteArray(t.text ? t.text : ""), t.kind, t.error, t.symbol,
                              t.startLine, t.startColumn, t.endLine, t.endColumn});
    }
    return out;
}

bool isDeclarationKind(int64_t kind)
{
    return std::find(std::begin(DeclarationKinds), std::end(DeclarationKinds), kind) != std::end(DeclarationKinds);
}

// The range check has to come before the cast to int32_t, which would turn a larger number into a
// different one. The number is padded to four digits, so 42 starts the message with V0042, and
// only the table's text is escaped because the message is rich text.
QString interpreterErrorText(int64_t errnum)
{
    if (errnum < 0 || errnum > INT32_MAX) return QString();
    char buffer[ORVEX_ERROR_TEXT_LEN] = {};
    const QString text = QString::fromUtf8(ORVEX_ErrorText(buffer, int32_t(errnum)));
    if (text.isEmpty()) return QString();
    return QStringLiteral("<b>V%1</b>: ").arg(errnum, 4, 10, QLatin1Char('0')) + text.toHtmlEscaped();
}

// One pass over the tokens collects the errors and notes which locals are referred to after their
// declaration; the unused ones are appended when the pass is over.
std::vector<ParseMark> parseWarningMarks(const DocScan& scan, const ErrorTextLookup& errorText)
{
    std::vector<ParseMark> marks;
    QList<QByteArray> scopes;                  // in the order first met
    QHash<QByteArray, QList<LocalUse>> locals; // scope to its declared variables
    for (const DocToken& t : scan.tokens) {
        if (t.error >= FirstShownError)
            marks.push_back({IndicatorParseError, MarkerParseError, t.startLine, t.startColumn, t.endLine,
                             t.endColumn, errorText(t.error)});
        const DocSymbol* s = scan.symbolOf(t);
        if (t.kind != TokenNameReference || !s || s->kind != SymbolKindLocal || s->name == VariableArgumentsName)
            continue;
        // The lookup creates an empty list for a scope not met before, even when the token is no
        // declaration. That is why scopes is filled separately, at the first variable added.
        QList<LocalUse>& vars = locals[s->owner];
        auto it = std::find_if(vars.begin(), vars.end(), [&](const LocalUse& u) { return u.name == s->name; });
        // A token that starts where its symbol was declared is the declaration itself and does not
        // count as a use. A second declaration of the same name in the scope is ignored.
        if (t.startLine == s->line && t.startColumn == s->column) {
            if (it != vars.end()) continue;
            if (vars.isEmpty() && !scopes.contains(s->owner)) scopes << s->owner;
            vars.append({s->name, s});
        } else if (it != vars.end()) {
            it->used = true;
        }
    }
    // The hash has no fixed order, so the scopes list decides the order of the marks. A three-byte
    // name declared at column 5 is marked from 5 to 8, the end being just after the name.
    for (const QByteArray& scope : scopes)
        for (const LocalUse& u : locals.value(scope))
            if (!u.used)
                marks.push_back({IndicatorUnusedVariable, MarkerUnusedVariable, u.symbol->line, u.symbol->column,
                                 u.symbol->line, u.symbol->column + u.name.size(),
                                 QStringLiteral("Unused variable")});
    return marks;
}

// Both ends are inclusive, so a position directly behind a name still finds it. Where two tokens
// touch, the earlier one wins.
int declarationAt(const DocScan& scan, int pos, const DocPositionOf& positionOf)
{
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        const DocToken& t = scan.tokens[i];
        if (!t.hasText || !isDeclarationKind(t.kind)) continue;
        if (positionOf(t.startLine, t.startColumn) <= pos && pos <= positionOf(t.endLine, t.endColumn))
            return int(i);
    }
    return -1;
}

std::vector<int> tokenUsages(const DocScan& scan, int index, const std::function<QString(const QByteArray&)>& decode)
{
    std::vector<int> out;
    if (index < 0 || index >= int(scan.tokens.size())) return out;
    const DocToken& given = scan.tokens[size_t(index)];
    const QString name = decode(given.text);
    for (size_t i = 0; i < scan.tokens.size(); ++i) {
        const DocToken& t = scan.tokens[i];
        if (!t.hasText || !isDeclarationKind(t.kind)) continue;
        // Matching by name applies as soon as either token has that kind. Otherwise the kinds must
        // agree, and the symbols too unless the given token has none. The names are compared
        // decoded, so that ignoring case also works for letters outside ASCII.
        const bool byName = given.kind == TokenMatchedByName || t.kind == TokenMatchedByName;
        const bool sameThing = t.kind == given.kind && (given.symbol < 0 || t.symbol == given.symbol);
        if ((byName || sameThing) && decode(t.text).compare(name, Qt::CaseInsensitive) == 0) out.push_back(int(i));
    }
    return out;
}
