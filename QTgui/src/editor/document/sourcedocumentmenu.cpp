// The source document's context menu, tool tips, help requests, declarations, usages and their highlight.
// Not the help page, the search browser or the debugger: they are found through the object registry and
// left out while absent.
#include "editor/document/sourcedocument.h"

#include "common/guiutils.h"
#include "execution/hostinterfaces.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/pageinterfaces.h"
#include "preferences/preferencesdata.h"

#include <Qsci/qsciapis.h>
#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegExp>
#include <QToolTip>
#include <QVariantMap>

namespace {

PreferencesData& prefs() { return PreferencesData::instance(); }

// Prototypes and declarations in tool tips are cut after this many characters.
constexpr int ToolTipTextLimit = 100;
// Search kinds of a usage search: references and assignments.
constexpr int SearchReferencesAndAssignments = 3;

QString cutText(const QString& text)
{
    return text.size() > ToolTipTextLimit ? text.left(ToolTipTextLimit) + QStringLiteral("...)") : text;
}

QString boldToolTip(const QString& name, const QString& rest)
{
    return QStringLiteral("<pre><div><span style=\"vertical-align: middle\"><b>%1</b>%2</span></div></pre>")
        .arg(name.toHtmlEscaped(), rest.toHtmlEscaped());
}

QString leadingWord(const QString& text)
{
    int n = 0;
    while (n < text.size() && text.at(n).isLetterOrNumber()) ++n;
    return text.left(n);
}

} // namespace

// The prototype tool tip of a built-in from the API entries; "Unknown Prototype" without an entry.
QString apiPrototypeToolTip(const QStringList& entries, const QString& expression)
{
    QString prototype = QStringLiteral("Unknown Prototype");
    for (const QString& entry : entries)
        if (leadingWord(entry).trimmed().toLower() == expression.toLower()) {
            prototype = entry;
            prototype.remove(QRegExp(QStringLiteral("\\?\\d\\s*")));
            break;
        }
    const QString name = leadingWord(prototype).simplified();
    return boldToolTip(name, cutText(prototype.mid(name.size())));
}

// The declaration tool tip of a procedure of the file; matched tells whether an entry named it.
QString procedureToolTip(const QList<QStringList>& entries, const QString& expression, bool* matched)
{
    *matched = false;
    for (const QStringList& data : entries) {
        if (data.value(0) != expression) continue;
        *matched = true;
        if (data.size() < 2) return QString();
        return boldToolTip(data.first(), cutText(data.last().simplified()));
    }
    return QString();
}

void SourceDocument::showContextMenu(const QPoint& pos)
{
    buildContextMenu();
    d->contextMenu->exec(mapToGlobal(pos));
}

void SourceDocument::buildContextMenu()
{
    QMenu* menu = d->contextMenu.get();
    menu->clear();
    const bool selected = hasSelectedText();
    const auto add = [&](const QString& text, IconFactory::IconId icon, auto slot, bool enabled) {
        QAction* a = icon == IconFactory::NoIcon ? menu->addAction(text) : menu->addAction(IconFactory::icon(icon), text);
        connect(a, &QAction::triggered, this, slot);
        a->setEnabled(enabled);
    };
    add("U&ndo\t" + Core::standardKeyText(QKeySequence::Undo), IconFactory::Undo, [this] { undo(); }, isUndoAvailable());
    add("&Redo\t" + Core::standardKeyText(QKeySequence::Redo), IconFactory::Redo, [this] { redo(); }, isRedoAvailable());
    menu->addSeparator();
    add("Cu&t\t" + Core::standardKeyText(QKeySequence::Cut), IconFactory::Cut, [this] { cut(); }, selected);
    add("&Copy\t" + Core::standardKeyText(QKeySequence::Copy), IconFactory::Copy19, [this] { copy(); }, selected);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    add("&Paste\t" + Core::standardKeyText(QKeySequence::Paste), IconFactory::Paste, [this] { paste(); },
        clip && clip->hasText());
    add(QStringLiteral("&Delete"), IconFactory::NoIcon, [this] { removeSelectedText(); }, selected);
    menu->addSeparator();
    add("Select &All\t" + Core::standardKeyText(QKeySequence::SelectAll), IconFactory::Selectall, [this] { selectAll(); },
        length() > 0);
    menu->addSeparator();
    add(QStringLiteral("Find &Usages"), IconFactory::NoIcon, [this] { findUsages(); }, true);
    menu->addSeparator();
    add(QStringLiteral("&Run %1\tF4").arg(selected ? "Selected Text" : "Current Line"), IconFactory::Runselectedtext,
        [this] { runSelectedText(); }, true);
    add(QStringLiteral("&Format ") + (selected ? "Selected " : "") + "Text\t" + Core::keySequenceText("Ctrl+I"),
        IconFactory::Beautifycode, [this] { formatText(); }, true);
    add("&Toggle Block Comment\t" + Core::keySequenceText("Ctrl+/"), IconFactory::Commentcode,
        [this] { toggleBlockComment(); }, true);
    menu->addSeparator();
    add(QStringLiteral("&Help on Selected Text\tF1"), IconFactory::F1help, [this] { findHelpIntrinsic(); }, true);
    add(QStringLiteral("&Inline Help on Selected Text\tShift+F1"), IconFactory::Inlinehelp,
        [this] { findInlineHelp(); }, true);
    menu->addSeparator();
    add("&Open function definition\t" + Core::keySequenceText("Ctrl+F1"), IconFactory::Gotodefinition,
        [this] { emit requestCtrlF1(); }, true);
}

void SourceDocument::findHelpIntrinsic()
{
    if (auto* help = registeredInterface<HelpPageInterface>())
        help->showHelpForKeyword(wordAtCursor(false));
}

void SourceDocument::findInlineHelp()
{
    if (auto* help = registeredInterface<HelpPageInterface>())
        help->showInlineHelp(this);
}

bool SourceDocument::findLibrarySymbol()
{
    const QString word = wordAtCursor(false);
    for (auto it = d->definitions.cbegin(); it != d->definitions.cend(); ++it)
        if (it.value().compare(word, Qt::CaseInsensitive) == 0) {
            goToLine(it.key() + 1);
            return true;
        }
    return false;
}

int SourceDocument::declarationAtCursor()
{
    if (!d->scanResult) return -1;
    return declarationAt(*d->scanResult, currentPosition(),
                         [this](int64_t line, int64_t column) { return tokenPosition(line, column); });
}

std::vector<int> SourceDocument::usagesOf(int token)
{
    if (token < 0) token = declarationAtCursor();
    if (token < 0 || !d->scanResult) return {};
    return tokenUsages(*d->scanResult, token,
                       [](const QByteArray& text) { return prefs().toUnicode(text.constData()); });
}

void SourceDocument::highlightUsages(bool force)
{
    const QString word = wordAtCursor(false).toLower();
    if (word == d->highlightedWord && !force) return;
    d->highlightedWord = word;
    clearIndicator(IndicatorWordHighlight);
    if (word.isEmpty() || !d->scanResult) return;
    for (int i : usagesOf()) {
        const DocToken& t = d->scanResult->tokens[size_t(i)];
        fillIndicator(IndicatorWordHighlight, tokenPosition(t.startLine, t.startColumn),
                      tokenPosition(t.endLine, t.endColumn));
    }
}

bool SourceDocument::goToDeclaration()
{
    const int token = declarationAtCursor();
    if (token < 0) return false;
    const DocSymbol* s = d->scanResult->symbolOf(d->scanResult->tokens[size_t(token)]);
    if (!s) return false;
    goToLine(int(s->line));
    setCursorPosition(int(s->line - 1), int(s->column - 1));
    return true;
}

void SourceDocument::findUsages()
{
    auto* browser = registeredInterface<SearchBrowserInterface>();
    if (!browser) return; // the search browser lists usages once it is there
    if (browser->listDocumentUsages(this)) return;
    const QString word = hasSelectedText() ? selectedText() : wordAtCursor(false);
    if (word.isEmpty()) return;
    const QVariantMap request{{"searchTerm", word},
                              {"locations", QStringList{nativeFilePath(d->path)}},
                              {"filePatterns", QStringList()},
                              {"regularExpression", false},
                              {"matchCase", false},
                              {"searchSubfolders", false},
                              {"wholeWord", false},
                              {"skipBinaryFiles", true},
                              {"maximumFileSize", 0},
                              {"kinds", SearchReferencesAndAssignments},
                              {"expandAllResults", true}};
    browser->searchFor(request);
}

QString SourceDocument::marginToolTip(int line) const
{
    QStringList messages;
    for (const LineMarker& m : d->runMarkers.value(line)) messages << m.message.toHtmlEscaped();
    for (const LineMarker& m : d->parseMarkers.value(line)) messages << m.message;
    if (messages.isEmpty()) return QString();
    QString tip = QStringLiteral("<span>%1</span>").arg(messages.join(QStringLiteral("</span>\n<span>")));
    return tip.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

// True when the tool tip is handled here.
bool SourceDocument::toolTipEvent(QHelpEvent* help)
{
    emit symbolHovered(QString(), QUrl(), QPoint(0, 0));
    const QPoint p = help->pos();
    if (p.x() < 0 || p.y() < 0 || p.y() > height()) return false;
    const int symbolWidth = int(SendScintilla(SCI_GETMARGINWIDTHN, 1));
    if (p.x() < symbolWidth) {
        const int marginsWidth = symbolWidth + int(SendScintilla(SCI_GETMARGINWIDTHN, 2)) +
                                 int(SendScintilla(SCI_GETMARGINWIDTHN, 3));
        const QString tip = marginToolTip(lineAt(QPoint(marginsWidth + 1, p.y())));
        if (tip.isEmpty()) return false;
        QToolTip::showText(mapToGlobal(p), tip, this);
        return true;
    }
    return textToolTip(help);
}

bool SourceDocument::textToolTip(QHelpEvent* help)
{
    int line = -1, start = -1, index = -1;
    const QString expression = expressionAtPoint(help->pos(), &line, &start, &index);
    if (line < 0 || line >= lines() || start < 0 || start >= lineLength(line)) return false;
    const int wordPos = positionFromLineIndex(line, start);
    if (wordPos > length()) return false;
    const auto pointAt = [this](int pos) {
        return QPoint(int(SendScintilla(SCI_POINTXFROMPOSITION, 0, pos)),
                      int(SendScintilla(SCI_POINTYFROMPOSITION, 0, pos)));
    };
    const QPoint tipPoint = pointAt(wordPos);
    const QPoint previewPoint(tipPoint.x(), pointAt(positionFromLineIndex(line + 1, 0)).y());
    bool number = false;
    expression.toInt(&number);
    if (number) return false; // the previous preview stays
    if (expression.isEmpty()) {
        emit requestHideHelpPreview();
        return false;
    }
    QUrl url;
    if (auto* help = registeredInterface<HelpPageInterface>())
        url = help->urlForKeyword(expression);
    if (!url.path().isEmpty()) {
        auto* apis = lexer() ? qobject_cast<QsciAPIs*>(lexer()->apis()) : nullptr;
        if (!apis) return false;
        const QString tip = apiPrototypeToolTip(rawApiEntries(apis), expression);
        emit symbolHovered(expression.toLower(), url, mapToGlobal(previewPoint));
        QToolTip::showText(mapToGlobal(tipPoint), tip, this);
        return true;
    }
    QList<QStringList> entries;
    if (QWidget* window = sourceWindow())
        for (QMenu* menu : window->findChildren<QMenu*>(QStringLiteral("functionBrowserMenu")))
            for (QAction* a : menu->actions()) entries << a->data().toStringList();
    bool matched = false;
    const QString tip = procedureToolTip(entries, expression, &matched);
    if (matched) {
        if (!tip.isEmpty()) QToolTip::showText(mapToGlobal(tipPoint), tip, this);
        return true;
    }
    auto* debugger = registeredInterface<DebugPageInterface>();
    if (prefs().boolValue(PreferencesData::DbgUseTooltips, QVariant(true)) && debugger && debugger->isDebugging())
        debugger->showSymbolValueTooltip(expression, help->globalPos());
    return false;
}
