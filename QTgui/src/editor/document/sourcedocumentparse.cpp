// The source document's parse and its marks, the procedure lookup, the definition scan's start and end, and
// the formatter and comment toggle applied to the text.
// Not the rules themselves (doctokens.cpp, sourceformat.cpp) nor the definition scanner.
#include "editor/document/sourcedocument.h"

#include "codeedit/smartreader.h"
#include "common/guiutils.h"
#include "editor/document/sourceformat.h"
#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"

#include <QRegExp>
#include <QThreadPool>

namespace {

PreferencesData& prefs() { return PreferencesData::instance(); }

QString withoutLineEnd(QString line)
{
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line;
}

// 0-based lines that begin inside a string token running over several lines.
QSet<int> linesInsideStrings(const DocScan* scan)
{
    QSet<int> lines;
    if (!scan) return lines;
    for (const DocToken& t : scan->tokens)
        if (t.kind == TokenQuotedString)
            for (int64_t l = t.startLine; l < t.endLine; ++l) lines.insert(int(l)); // 1-based l + 1, 0-based l
    return lines;
}

} // namespace

// The GUI thread never waits for the workspace: a compile holding it may be waiting on this
// thread (for an open document's text or its error output). While it is busy the old results
// stay and the parse is tried again after the parse delay.
bool SourceDocument::parseText()
{
    const QByteArray bytes = prefs().fromUnicode(text());
    int32_t busy = 0;
    ORVEX_Scan* scan = ORVEX_ScanSourceNoWait(mainWorkspace(), "<buffer>", bytes.constData(), bytes.size(), &busy);
    if (busy) return false;
    d->scanResult.reset();
    if (scan) {
        d->scanResult = std::make_unique<DocScan>(docScanFromScan(scan));
        d->reader->setText(bytes, 0, scan);
    } else {
        d->reader->setTextMasked(bytes, 0, {}); // a failed scan masks nothing
    }
    ORVEX_ScanFree(scan);
    return true;
}

void SourceDocument::reparse(bool textChanged)
{
    if (!isOrvexLexer()) return;
    if (!parseText()) {
        updateParser(textChanged);
        return;
    }
    showAutocomplete(textChanged);
}

int SourceDocument::tokenPosition(int64_t line, int64_t column)
{
    return positionFromLineIndex(int(line - 1), int(column - 1));
}

void SourceDocument::clearIndicator(int indicator)
{
    SendScintilla(SCI_SETINDICATORCURRENT, indicator);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, length());
}

void SourceDocument::fillIndicator(int indicator, int from, int to)
{
    SendScintilla(SCI_SETINDICATORCURRENT, indicator);
    SendScintilla(SCI_INDICATORFILLRANGE, from, std::max(0, to - from));
}

bool SourceDocument::addParseMarker(const LineMarker& marker)
{
    QList<LineMarker>& list = d->parseMarkers[marker.line];
    if (list.contains(marker)) return false;
    list.append(marker);
    markerAdd(marker.line, marker.marker);
    return true;
}

void SourceDocument::updateParseWarnings()
{
    clearIndicator(IndicatorParseError);
    clearIndicator(IndicatorUnusedVariable);
    d->parseMarkers.clear();
    markerDeleteAll(MarkerUnusedVariable);
    markerDeleteAll(MarkerParseError);
    clearAnnotations();
    if (!d->scanResult) return;
    for (const ParseMark& m : parseWarningMarks(*d->scanResult, interpreterErrorText)) {
        fillIndicator(m.indicator, tokenPosition(m.startLine, m.startColumn), tokenPosition(m.endLine, m.endColumn));
        if (!m.message.isEmpty()) addParseMarker({int(m.startLine - 1), -1, 0, m.marker, m.message});
    }
}

QString SourceDocument::procedureAtLine(int line)
{
    const QRegExp endp(QStringLiteral("(\\bendp\\b)"), Qt::CaseInsensitive);
    const QList<int> starts = d->definitions.keys();
    for (auto it = starts.crbegin(); it != starts.crend(); ++it) {
        if (*it > line || *it < 0 || d->structureLines.contains(*it)) continue; // a structure is no procedure
        d->reader->seekLine(*it);
        QString code;
        for (int n = d->reader->readLine(code); n >= 0; n = d->reader->readLine(code))
            if (endp.indexIn(code) >= 0) return n < line ? QString() : d->definitions.value(*it);
    }
    return QString();
}

void SourceDocument::startDefinitionScan()
{
    if (d->worker) {
        if (d->worker->isRunning()) return; // it finishes first; the next quiet period starts another
        (void)QThreadPool::globalInstance()->tryTake(d->worker); // a queued scan never starts
        d->worker->release();
        d->worker = nullptr;
    }
    d->definitions.clear();
    d->structureLines.clear();
    if (!definitionScanFactory) return;
    d->worker = definitionScanFactory(this, d->reader->rawLines());
    if (d->worker) QThreadPool::globalInstance()->start(d->worker);
}

bool SourceDocument::definitionScanEnded()
{
    if (!d->worker) return false;
    d->definitions = d->worker->definitions();
    d->structureLines = d->worker->structureLines();
    const QStringList procedures = d->worker->procedureList();
    if (lexer()) updateApiEntries(d->worker->completionEntries()); // the library tool adds its own when wired
    QStringList names;
    for (const QString& entry : procedures) names << entry.section(QLatin1Char('|'), 0, 0);
    setAutoCompletionExcludedWords(names);
    d->worker->release();
    d->worker = nullptr;
    emit functionListUpdated(procedures);
    emit workerPreparationFinished();
    return true;
}

void SourceDocument::formatText()
{
    if (SendScintilla(SCI_GETREADONLY)) return;
    if (isOrvexLexer() && !parseText()) return; // never formatted from an old parse
    if (d->reader->lines().isEmpty()) return;
    int caretLine = 0, caretIndex = 0;
    getCursorPosition(&caretLine, &caretIndex);
    const int firstVisible = firstVisibleLine();
    const bool hasSelection = hasSelectedText();
    const FormatOptions options{prefs().boolValue(PreferencesData::SrcUseTabs, QVariant(false)),
                                prefs().intValue(PreferencesData::SrcTabSize, QVariant(4))};
    FormatInput input;
    int first = 0, last = lines() - 1;
    if (hasSelection) {
        int l1, i1, l2, i2;
        getSelection(&l1, &i1, &l2, &i2);
        first = std::min(l1, l2);
        last = std::max(l1, l2);
        setSelection(first, 0, last, withoutLineEnd(text(last)).size());
        input.endsWithLineFeed = selectedText().endsWith(QLatin1Char('\n'));
        for (int l = first - 1; l >= 0; --l)
            if (!text(l).trimmed().isEmpty()) {
                input.level = formatStartLevel(text(l), options);
                break;
            }
    }
    const QSet<int> inStrings = linesInsideStrings(d->scanResult.get());
    d->reader->seekLine(first);
    QString code;
    for (int n = d->reader->readLine(code); n >= 0 && n <= last; n = d->reader->readLine(code)) {
        if (inStrings.contains(n)) input.stringLines.insert(input.code.size());
        input.code << code;
        input.raw << withoutLineEnd(text(n));
    }
    const QString result = formatSourceLines(input, options);
    if (!hasSelection && text() != result) {
        selectAll(true);
        replaceSelectedText(result);
    } else if (hasSelection && selectedText() != result) {
        replaceSelectedText(result);
    }
    setFirstVisibleLine(firstVisible);
    setCursorPosition(caretLine, caretIndex);
    emit requestMarginMarkers();
}

void SourceDocument::toggleBlockComment()
{
    beginUndoAction();
    QStringList all;
    for (int l = 0; l < lines(); ++l) all << withoutLineEnd(text(l));
    TextSpan span;
    const bool blank = selectedText().trimmed().isEmpty();
    if (blank)
        getCursorPosition(&span.fromLine, &span.fromIndex);
    else
        getSelection(&span.fromLine, &span.fromIndex, &span.toLine, &span.toIndex);
    const CommentToggle toggle = toggleComment(all, span, blank);
    for (const TextEdit& e : toggle.edits) {
        if (e.remove > 0) {
            const int from = positionFromLineIndex(e.line, e.index);
            SendScintilla(SCI_DELETERANGE, from, positionFromLineIndex(e.line, e.index + e.remove) - from);
        }
        if (!e.insert.isEmpty()) insertAt(e.insert, e.line, e.index);
    }
    if (toggle.select)
        setSelection(toggle.selection.fromLine, toggle.selection.fromIndex, toggle.selection.toLine,
                     toggle.selection.toIndex);
    else if (toggle.caretLine >= 0)
        setCursorPosition(toggle.caretLine, 0);
    endUndoAction();
}
