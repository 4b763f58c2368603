// SourceBrowser's search flow: the form into a request, the Whole Word, RegEx and usage expressions, the
// worker's start and stop, the results and the status texts, and the usage search of a document.
// Not the worker (sourcesearchthread.cpp) nor the form's widgets (sourcebrowser.cpp).
#include "search/sourcebrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "common/guiutils.h"
#include "editor/document/doctokens.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "editor/sourcewindow.h"
#include "framework/objectregistry.h"
#include "search/sourcesearchthread.h"

namespace {

constexpr double SecondsPerMinute = 60.0;
// The "Files: " label is refreshed every this many files.
constexpr int FilesPerCountUpdate = 10;

} // namespace

// Exactly 60 seconds still read "60.000 s"; 90 seconds read "1.500 m".
QString SourceBrowser::searchTimeText(double seconds)
{
    if (seconds > SecondsPerMinute) return QString::number(seconds / SecondsPerMinute, 'f', 3) + QStringLiteral(" m");
    return QString::number(seconds, 'f', 3) + QStringLiteral(" s");
}

// The term arrives from prepareRequest as a capture group, "(\bname\b)", so that matchExpressions
// can record the name alone although the patterns also take in its surroundings.
QVector<QRegularExpression> SourceBrowser::usageExpressions(const QString& term, int usageKinds,
                                                            QRegularExpression::PatternOptions options)
{
    QStringList patterns;
    // Three forms count as assignments: a name, with members or brackets after it, before a single
    // "="; a name on a line that starts with a load command; and a name inside braces before "=".
    // For x, "x.a[1] = 2" is recorded at column 0 with length 1, while "x == 2" is refused by
    // (?!=).
    if (usageKinds & SearchRequest::UsageAssignments)
        patterns << term + QStringLiteral(R"((?:[.\w+]?(?:\[.*?\])?)*(?=\s*=(?!=)))")
                 << QStringLiteral(R"(^load\w?\ .*)") + term
                 << QStringLiteral(R"(\{[^\}]*)") + term + QStringLiteral(R"([^\}]*\}\s*=[^=])");
    // The part before "|" matches names on load lines and throws them away with (*SKIP)(*F), as
    // those count as assignments. Other names are references unless an assignment follows. In
    // "a[x] = 1" that lookahead refuses x, because "] = 1" reads as an assignment, and the last
    // pattern brings x back at column 2.
    if (usageKinds & SearchRequest::UsageReferences)
        patterns << QStringLiteral(R"(^load\w?\ .*(?:\b)") + term + QStringLiteral(R"(\b)(*SKIP)(*F)|)") + term +
                        QStringLiteral(R"((?!(?:\[.*?\])?\s*=(?!=)|[^=>!<\/*\-+]+=[^=]))")
                 << QStringLiteral(R"(\[[^\]]*)") + term + QStringLiteral(R"([^\]]*\]\s*=[^=])");
    QVector<QRegularExpression> expressions;
    for (const QString& pattern : patterns) expressions << QRegularExpression(pattern, options);
    return expressions;
}

// collectRequest has to run first: the directory and pattern histories take the values it
// resolved, not the raw text of the boxes.
void SourceBrowser::performSearch()
{
    collectRequest();
    addTermToHistory(searchCombo_->currentText());
    addDirectoryToHistory(request.directories);
    addPatternToHistory(request.filePatterns);
    launchSearch();
}

void SourceBrowser::collectRequest()
{
    QString patterns = patternCombo_->currentText();
    if (patterns.isEmpty()) patterns = QStringLiteral("*.*");
    bool number = false;
    int maxSize = maxSizeEdit_->text().toInt(&number);
    // Text that is no number gives 0, and walkFolder treats sizes below 1 as no limit.
    if (!number) maxSize = 0;
    QString folders = directoryCombo_->currentText();
    const QString data = directoryCombo_->currentData().toString();
    // An entry's data can differ from the label shown for it. The data is used as long as the text
    // still equals that label; once something else has been typed, the typed text counts.
    if (!data.isEmpty() && directoryCombo_->itemText(directoryCombo_->findData(data)) == folders) folders = data;
    if (folders.isEmpty()) folders = directoryCombo_->itemData(WorkingDirectoryEntry).toString();

    SearchRequest next;
    next.term = searchCombo_->currentText();
    next.directories = folders;
    next.filePatterns = patterns;
    next.maxFileSizeMB = maxSize;
    next.searchSubdirectories = checkBox(QStringLiteral("subdirs"))->isChecked();
    next.caseSensitive = checkBox(QStringLiteral("matchCase"))->isChecked();
    next.regularExpression = checkBox(QStringLiteral("regEx"))->isChecked();
    next.wholeWord = checkBox(QStringLiteral("wholeWord"))->isChecked();
    next.ignoreBinaries = checkBox(QStringLiteral("ignoreBinaries"))->isChecked();
    next.expandResults = false;
    next.usageKinds = (checkBox(QStringLiteral("references"))->isChecked() ? SearchRequest::UsageReferences : 0) |
                      (checkBox(QStringLiteral("assignments"))->isChecked() ? SearchRequest::UsageAssignments : 0);
    prepareRequest(next);
}

void SourceBrowser::prepareRequest(const SearchRequest& prepared)
{
    request = prepared;
    // Expressions that came with the request are dropped and built anew from the term and the
    // flags. request.term itself stays as entered, for the label, the plain search and the
    // worker's test for an empty term.
    request.expressions.clear();
    searchTermLabel_->setText(request.term);
    QString term = request.term;
    if (request.wholeWord || request.usageKinds != 0) {
        // Escaping has to come before the wrapping, or the added parentheses and \b would be
        // escaped as well. In a usage search the plain term "a.b" becomes "(\ba\.b\b)".
        if (request.usageKinds != 0 && !request.regularExpression) term = QRegularExpression::escape(term);
        term = QStringLiteral("(\\b") + term + QStringLiteral("\\b)");
        request.regularExpression = true;
    }
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (!request.caseSensitive) options |= QRegularExpression::CaseInsensitiveOption;
    // If neither case applies, the list stays empty, which is how searchText knows to look for the
    // plain term.
    if (request.usageKinds != 0)
        request.expressions = usageExpressions(term, request.usageKinds, options);
    else if (request.regularExpression)
        request.expressions << QRegularExpression(term, options);
    // A snapshot: a document opened later is not in it. The paths are stored in lower case because
    // searchFiles looks them up that way.
    request.openEditorFiles.clear();
    if (auto* editor = registeredObject<EditorWindow>())
        for (SourceWindow* window : editor->sourceWindows())
            request.openEditorFiles.insert(window->primaryDocument()->path().toLower());
}

void SourceBrowser::launchSearch()
{
    bringUp();
    clearSearch();
    setControlsEnabled(false);
    button(QStringLiteral("&Replace"))->setEnabled(false);
    replaceStop = false;
    // Taken just before the request goes out; searchFinished measures the elapsed time from here.
    startTime = std::chrono::steady_clock::now();
    emit requestSearch(request);
}

void SourceBrowser::clearSearch()
{
    resultsTree->clear();
    button(QStringLiteral("&Replace"))->setEnabled(false);
    matchCount = fileCount = 0;
    emit statusChanged(QString());
    emit statusLabelOneChanged(QStringLiteral("Matches: 0"));
    emit statusLabelTwoChanged(QStringLiteral("Files: 0"));
}

// Serves both kinds of run: the flag ends a replace between two files, and the call ends the
// worker's search. It does not wait for either to finish.
void SourceBrowser::stopSearch()
{
    replaceStop = true;
    worker_->stopSearch();
}

void SourceBrowser::updateCurrentPath(const QString& path)
{
    emit statusChanged(QStringLiteral("Searching ") + nativeFilePath(path));
}

// The tree becomes the item's owner through addTopLevelItem. An item without children comes from a
// search with an empty term and keeps the bare path as its text.
void SourceBrowser::handleMatches(QTreeWidgetItem* item)
{
    const int n = item->childCount();
    matchCount += n;
    emit statusLabelOneChanged(QStringLiteral("Matches: ") + QString::number(matchCount));
    if (n > 0) item->setText(0, item->text(0) + QStringLiteral(" (%1)").arg(n));
    resultsTree->addTopLevelItem(item);
    // With 23 files the label stands at 20 until searchFinished writes the final count.
    if (++fileCount % FilesPerCountUpdate == 0)
        emit statusLabelTwoChanged(QStringLiteral("Files: ") + QString::number(fileCount));
}

void SourceBrowser::searchFinished()
{
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - startTime).count();
    emit statusLabelTwoChanged(QStringLiteral("Files: ") + QString::number(fileCount));
    // After a mere listing of files there are no matches, so &Replace stays disabled.
    bool anyMatch = false;
    for (int i = 0; i < resultsTree->topLevelItemCount() && !anyMatch; ++i)
        anyMatch = resultsTree->topLevelItem(i)->childCount() > 0;
    button(QStringLiteral("&Replace"))->setEnabled(anyMatch);
    if (request.expandResults) resultsTree->expandAll();
    QString status = QStringLiteral("Search for '%1' found %2 matches in %3")
                         .arg(searchTermLabel_->text())
                         .arg(matchCount)
                         .arg(searchTimeText(elapsed));
    if (const int cut = worker_->longLinesCut())
        status += QStringLiteral(" (%1 lines longer than %2 characters were searched in their first %2 characters)")
                      .arg(cut)
                      .arg(MaxMatchedLineLength);
    emit statusChanged(status);
    setControlsEnabled(true);
}

// Lists the usages of the declaration at the cursor from the document's own scan, without the
// worker. False means there was no such declaration or no scan, and the earlier results are then
// left standing. True does not promise that a usage was found.
bool SourceBrowser::showUsages(SourceDocument* document)
{
    const int token = document ? document->declarationAtCursor() : -1;
    if (token < 0 || !document->data().scanResult) return false;
    bringUp();
    clearSearch();
    QTreeWidgetItem* fileItem = nullptr;
    const QString path = nativeFilePath(document->path());
    for (int usage : document->usagesOf(token)) {
        const DocToken& t = document->data().scanResult->tokens[size_t(usage)];
        // Token lines and columns count from 1, editor positions and match records from 0.
        const int line = int(t.startLine - 1);
        const int start = document->positionFromLineIndex(line, int(t.startColumn - 1));
        const int end = document->positionFromLineIndex(int(t.endLine - 1), int(t.endColumn - 1));
        const int lineStart = document->positionFromLineIndex(line, 0);
        // Scintilla positions count bytes; the record counts characters.
        const SearchMatchRecord record{line, int(document->text(lineStart, start).size()),
                                       int(document->text(start, end).size())};
        QString lineText = document->text(line);
        while (lineText.endsWith(QLatin1Char('\n')) || lineText.endsWith(QLatin1Char('\r'))) lineText.chop(1);
        // The first usage creates fileItem. It gets no digest, so a later replace makes no
        // comparison with the disk for it.
        SourceSearchThread::addMatchItem(fileItem, path, lineText, record);
    }
    if (fileItem) {
        handleMatches(fileItem);
        resultsTree->expandAll();
    }
    return true;
}

void SourceBrowser::searchUsages(const SearchRequest& usageRequest)
{
    prepareRequest(usageRequest);
    launchSearch();
}

bool SourceBrowser::listDocumentUsages(QObject* document) { return showUsages(qobject_cast<SourceDocument*>(document)); }

// A missing key yields an empty string, false or 0, so without "maximumFileSize" there is no size
// limit. The patterns are joined with ";" because walkFolder splits them there. "kinds" holds the
// UsageReferences and UsageAssignments bits.
void SourceBrowser::searchFor(const QVariantMap& map)
{
    SearchRequest usage;
    usage.term = map.value(QStringLiteral("searchTerm")).toString();
    usage.directories = joinPathList(map.value(QStringLiteral("locations")).toStringList());
    usage.filePatterns = map.value(QStringLiteral("filePatterns")).toStringList().join(QLatin1Char(';'));
    usage.regularExpression = map.value(QStringLiteral("regularExpression")).toBool();
    usage.caseSensitive = map.value(QStringLiteral("matchCase")).toBool();
    usage.searchSubdirectories = map.value(QStringLiteral("searchSubfolders")).toBool();
    usage.wholeWord = map.value(QStringLiteral("wholeWord")).toBool();
    usage.ignoreBinaries = map.value(QStringLiteral("skipBinaryFiles")).toBool();
    usage.maxFileSizeMB = map.value(QStringLiteral("maximumFileSize")).toInt();
    usage.usageKinds = map.value(QStringLiteral("kinds")).toInt();
    usage.expandResults = map.value(QStringLiteral("expandAllResults")).toBool();
    searchUsages(usage);
}
