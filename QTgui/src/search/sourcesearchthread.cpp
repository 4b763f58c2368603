// SourceSearchThread: the folder walk with its filters and visited set, the matching of plain terms and
// expressions, and the HTML of a match line.
// Not the browser: results leave only through addMatch.
#include "search/sourcesearchthread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTreeWidgetItem>

#include "common/guiutils.h"
#include "execution/commandaction.h"

namespace {

constexpr qint64 BytesPerMB = 1048576;
// Folders between two progress reports, and lines between two looks at the stop flag.
constexpr int FoldersPerReport = 128;
constexpr int LinesPerStopCheck = 1000;

QStringList splitNonEmpty(const QString& text) { return text.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

// The tooltip keeps the bare path, while SourceBrowser::handleMatches appends the match count to
// the text. Without a check state the item shows no box.
QTreeWidgetItem* newFileItem(const QString& path, bool checkable)
{
    auto* item = new QTreeWidgetItem(QStringList{path});
    item->setToolTip(0, path);
    if (checkable) item->setCheckState(0, Qt::Checked);
    return item;
}

} // namespace

QStringList SearchMatchRecord::toStrings() const
{
    return {QString::number(line), QString::number(column), QString::number(length)};
}

// On false the record may have been overwritten, with 0 for a number that did not parse, so
// callers must not use it.
bool SearchMatchRecord::fromStrings(const QStringList& list, SearchMatchRecord& record)
{
    if (list.size() != 3) return false;
    bool a = false, b = false, c = false;
    record = {list[0].toInt(&a), list[1].toInt(&b), list[2].toInt(&c)};
    return a && b && c;
}

const QStringList& SourceSearchThread::binaryExtensions()
{
    static const QStringList extensions{
        "jpg", "png", "bmp", "gz",  "zip",  "bz2", "exe", "so",  "tar",      "iso",      "a",   "class", "jar", "war",
        "o",   "out", "dll", "dylib", "img", "mp3", "wav", "mkv", "mov",     "mp4",      "ogg", "flac",  "avi", "wmv",
        "qch", "obj", "lib", "swf", "fmt",  "h5",  "sas7bdat", "sas7bcat", "dta", "sav", "por", "xpt"};
    return extensions;
}

// Characters are written as numeric entities, so that "<" or "&" in a source line is not taken for
// markup. Line feeds, opening tabs and characters outside Latin-1, for which toLatin1 gives 0, go
// in as they are. A tab followed by "ab", with column 1 and length 1, gives the raw tab, the
// opening span, "&#97;", the closing span and "&#98;".
QString SourceSearchThread::matchLineHtml(const QString& line, int column, int length)
{
    QString html;
    bool openingTabs = true;
    for (int i = 0; i < line.size(); ++i) {
        if (column >= 0 && i == column) html += QStringLiteral("<span style=\"background-color: yellow\">");
        if (column >= 0 && i == column + length) html += QStringLiteral("</span>");
        const QChar c = line[i];
        openingTabs = openingTabs && c == QLatin1Char('\t');
        const int latin1 = static_cast<unsigned char>(c.toLatin1());
        if (c == QLatin1Char('\n') || latin1 == 0 || openingTabs)
            html += c;
        else
            html += QStringLiteral("&#%1;").arg(latin1);
    }
    return html;
}

// fileItem is created with the first match, so it stays null for a file without one. The number
// shown is record.line + 1. The matched text is stored because the replace compares it with the
// line before changing it.
void SourceSearchThread::addMatchItem(QTreeWidgetItem*& fileItem, const QString& path, const QString& lineText,
                                      const SearchMatchRecord& record)
{
    if (!fileItem) fileItem = newFileItem(path, true);
    QString text = QString::number(record.line + 1) + QStringLiteral(": ") +
                   matchLineHtml(lineText, record.column, record.length);
    while (!text.isEmpty() && text.back().isSpace()) text.chop(1);
    auto* match = new QTreeWidgetItem(QStringList{text});
    match->setData(0, SearchRecordRole, record.toStrings());
    match->setData(0, SearchMatchTextRole, lineText.mid(record.column, record.length));
    match->setCheckState(0, Qt::Checked);
    fileItem->addChild(match);
}

int SourceSearchThread::longLinesCut()
{
    QMutexLocker locker(&stopLock);
    return longLines;
}

bool SourceSearchThread::stopRequested()
{
    QMutexLocker locker(&stopLock);
    return stopFlag;
}

void SourceSearchThread::stopSearch()
{
    QMutexLocker locker(&stopLock);
    stopFlag = true;
}

void SourceSearchThread::startSearch(SearchRequest newRequest)
{
    {
        // The lock covers just the reset. Held through the search, it would make stopSearch wait
        // until the end, and nothing could be stopped.
        QMutexLocker locker(&stopLock);
        stopFlag = false;
        longLines = 0;
    }
    request = newRequest;
    reader.setSkipParsing(request.usageKinds == 0);
    for (const QString& entry : splitPathList(request.directories)) {
        if (stopRequested()) break;
        if (!entry.isEmpty()) searchEntry(entry.trimmed());
    }
    // Emitted after a stop as well, so the end of a search is reported however it came about.
    emit searchOver();
}

// An entry that is no folder: an open document's text first, else the file on disk.
void SourceSearchThread::searchEntry(const QString& entry)
{
    // A file named directly is searched whatever the name patterns, the size limit and the binary
    // list say, as those are applied in walkFolder. A path that is neither folder, open document
    // nor file yields nothing.
    const QFileInfo info(entry);
    if (info.isDir()) {
        walkFolder(entry);
        return;
    }
    QByteArray bytes;
    if (CommandAction::openDocumentText(entry, bytes)) {
        if (request.term.isEmpty())
            listFile(entry);
        else
            searchText(entry, bytes, false);
    } else if (info.isFile()) {
        if (request.term.isEmpty())
            listFile(info.absoluteFilePath());
        else
            searchFile(info.absoluteFilePath());
    }
}

// Walks the tree with a stack of its own instead of recursion, so a stop is noticed between two
// folders and a deep tree costs no call depth.
void SourceSearchThread::walkFolder(const QString& folder)
{
    QString root = QFileInfo(folder).absoluteFilePath();
    if (!root.endsWith(QDir::separator()) && !root.endsWith(QLatin1Char('/'))) root += QDir::separator();
    QString patterns = request.filePatterns;
    // With the spaces gone, "*.c; *.h" gives the filters "*.c" and "*.h".
    patterns.remove(QLatin1Char(' '));
    const QStringList filters = splitNonEmpty(patterns);
    // A pattern that names a binary type wins over ignoreBinaries: with "*.zip" among the filters,
    // zip files are not skipped.
    QStringList skip;
    if (request.ignoreBinaries)
        for (const QString& extension : binaryExtensions())
            if (!filters.contains(QStringLiteral("*.") + extension, Qt::CaseInsensitive)) skip << extension;
    // -1 stands for no limit. A maximum of 2 gives 2097152 bytes, and folderFiles still takes a
    // file of exactly that size.
    const qint64 sizeLimit = request.maxFileSizeMB < 1 ? -1 : qint64(request.maxFileSizeMB) * BytesPerMB;

    emit searchingPath(QStringLiteral("..."));
    int counter = 0;
    QStringList stack{root};
    QSet<QString> visited; // canonical paths: a link back up the tree is walked once
    while (!stack.isEmpty() && !stopRequested()) {
        const QString path = stack.takeLast();
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (path.isEmpty() || canonical.isEmpty() || visited.contains(canonical)) continue;
        visited.insert(canonical);
        if (++counter == FoldersPerReport) {
            emit searchingPath(QFileInfo(path).absoluteFilePath());
            counter = 0;
        }
        // Hidden folders are not entered, as QDir::Hidden is missing from these flags, whereas
        // folderFiles does list hidden files.
        if (request.searchSubdirectories)
            for (const QString& name : QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted))
                stack << path + QDir::separator() + name;
        searchFiles(folderFiles(path, filters, skip, sizeLimit), request.openEditorFiles);
    }
}

QVector<QString> SourceSearchThread::folderFiles(const QString& folder, const QStringList& filters,
                                                 const QStringList& skip, qint64 sizeLimit) const
{
    QDir dir(folder);
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files | QDir::Readable | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::DirsLast);
    QVector<QString> files;
    for (const QFileInfo& info : dir.entryInfoList()) {
        if (skip.contains(info.suffix(), Qt::CaseInsensitive)) continue;
        if (sizeLimit >= 0 && info.size() > sizeLimit) continue;
        files << nativeFilePath(info);
    }
    return files;
}

// The text of an open document is preferred to its copy on disk, so unsaved edits are searched. If
// the document's text is not to be had any more, the file is read instead.
void SourceSearchThread::searchFiles(QVector<QString> files, QSet<QString> openEditorFiles)
{
    for (const QString& file : files) {
        if (stopRequested()) return;
        QByteArray bytes;
        if (request.term.isEmpty())
            listFile(file);
        else if (openEditorFiles.contains(file.toLower()) && CommandAction::openDocumentText(file, bytes))
            searchText(file, bytes, false);
        else
            searchFile(file);
    }
}

void SourceSearchThread::listFile(const QString& path) { emit addMatch(newFileItem(path, false)); }

// A file that cannot be opened is passed over without a message. The open mode must stay the same
// as in textModeDigest, or the digests of an unchanged file could differ.
void SourceSearchThread::searchFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    searchText(path, file.readAll(), true);
}

void SourceSearchThread::searchText(const QString& path, const QByteArray& bytes, bool fromDisk)
{
    reader.setText(bytes, 0, nullptr);
    QTreeWidgetItem* fileItem = nullptr;
    QString line;
    for (int index = reader.readLine(line); index >= 0; index = reader.readLine(line)) {
        if (index % LinesPerStopCheck == 0 && stopRequested()) {
            delete fileItem; // a stopped file yields nothing
            return;
        }
        if (line.trimmed().isEmpty()) continue;
        // The cut comes before the matching, so nothing beyond the limit is found; columns within
        // it are unaffected. Such a line is counted whether or not it holds a match.
        if (line.size() > MaxMatchedLineLength) {
            line.truncate(MaxMatchedLineLength);
            QMutexLocker locker(&stopLock);
            ++longLines;
        }
        // An expression that does not compile still sits in the list, so that search finds nothing
        // and does not fall back on the plain term.
        if (request.expressions.isEmpty())
            matchTerm(fileItem, path, line, index);
        else
            matchExpressions(fileItem, path, line, index);
    }
    if (!fileItem) return;
    // What the replace compares the file with before it writes (the text as read in text mode).
    if (fromDisk) fileItem->setData(0, SearchFileDigestRole, QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    // From here on the item is the receiver's and must not be touched again.
    emit addMatch(fileItem);
}

void SourceSearchThread::matchExpressions(QTreeWidgetItem*& fileItem, const QString& path, const QString& line,
                                          int index)
{
    // Two expressions can hit the same name. The first to report a column wins, so the replace
    // does not get the same match twice.
    QSet<int> columns;
    for (const QRegularExpression& expression : request.expressions) {
        if (!expression.isValid()) continue;
        QRegularExpressionMatchIterator it = expression.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // The record covers the first group that took part, or the whole match if none did:
            // "foo(bar)" on "foobar" gives column 3 and length 3, so a replace changes just "bar".
            // Groups that took no part start at -1, as those of the discarded load alternative in
            // usageExpressions do.
            int group = 0;
            for (int g = 1; g <= match.lastCapturedIndex() && group == 0; ++g)
                if (match.capturedStart(g) >= 0) group = g;
            const int column = match.capturedStart(group);
            if (columns.contains(column)) continue;
            columns.insert(column);
            addMatchItem(fileItem, path, reader.lineText(index), {index, column, match.capturedLength(group)});
        }
    }
}

void SourceSearchThread::matchTerm(QTreeWidgetItem*& fileItem, const QString& path, const QString& line, int index)
{
    const Qt::CaseSensitivity cs = request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The columns are found in line, which may be cut, but applied to this full text, so both must
    // agree column for column.
    const QString shown = reader.lineText(index);
    // Going on from at + 1 finds overlapping hits too: "aa" in "aaa" gives columns 0 and 1. The
    // term is not empty here, since the callers of searchText send an empty one to listFile.
    for (int at = line.indexOf(request.term, 0, cs); at >= 0; at = line.indexOf(request.term, at + 1, cs))
        addMatchItem(fileItem, path, shown, {index, at, int(request.term.size())});
}
