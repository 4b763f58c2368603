// SourceBrowser's replace in files: the checked matches of the last search replaced file by file, in the
// editor as one undoable edit for open documents, on disk through the safe saver in the file's own format
// otherwise, with optional backups. A match whose text is no longer at its position, and a file changed on
// disk since the search, are left alone and counted.
// Not the search (sourcebrowsersearch.cpp).
#include "search/sourcebrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "framework/objectregistry.h"
#include "framework/utils/textfileformat.h"
#include "preferences/preferencesdata.h"
#include "search/sourcesearchthread.h"

// One run of performReplace.
class SourceBrowserReplace
{
public:
    // Continue moves on to the next step or file, EndNormally stops the run but still reports the
    // totals, and Abort stops it without them. SkipFile passes from readLines to replaceFile,
    // which turns it into Continue.
    enum Outcome { Continue, Abort, EndNormally, SkipFile };

    explicit SourceBrowserReplace(SourceBrowser& browser) : b(browser) {}

    bool collect();
    bool confirm() const;
    void run();

private:
    Outcome replaceFile(const QString& path, const QList<QTreeWidgetItem*>& matches);
    Outcome backUp(const QString& path, SourceDocument* document);
    Outcome readLines(const QString& path, SourceDocument* document, QStringList& lines,
                      Utils::TextFileFormat& format);
    void replaceLines(QStringList& lines, const QList<QTreeWidgetItem*>& matches);
    Outcome writeBack(const QString& path, SourceDocument* document, const QStringList& lines,
                      const Utils::TextFileFormat& format);
    bool ask(QMessageBox::Icon icon, const QString& text) const;
    // Yes suppresses the further read and write warnings.
    bool goOnAfterFailure(const QString& path, const char* failure);
    void finish(bool summary);

    SourceBrowser& b;
    QString replacement;
    QStringList order; // file paths in the tree's order
    // The items still belong to the results tree, so the tree must not be cleared while a run uses
    // them. QHash keeps no order, which is why the paths are listed in order as well.
    QHash<QString, QList<QTreeWidgetItem*>> checked;
    QHash<QString, QByteArray> digests; // the searched bytes' digest of files read from disk
    int matchTotal = 0;
    bool backup = false, overwriteBackup = false, backupFailed = false, warningsSuppressed = false;
    int filesDone = 0, matchesReplaced = 0, matchesStale = 0, filesChanged = 0;
};

namespace {

void showError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, orvexTitle(), text, QMessageBox::Ok);
}

EditorWindow* editorPage() { return registeredObject<EditorWindow>(); }

// Hashes the file as SourceSearchThread::searchFile reads it. Text mode turns "\r\n" into "\n", so
// hashing the raw bytes would make an unchanged file with such line ends look changed. A file that
// cannot be opened gives an empty array, which differs from a recorded digest.
QByteArray textModeDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

} // namespace

bool SourceBrowserReplace::ask(QMessageBox::Icon icon, const QString& text) const
{
    QMessageBox box(icon, orvexTitle(), text, QMessageBox::Yes | QMessageBox::No, b.browserWindow);
    return box.exec() == QMessageBox::Yes;
}

bool SourceBrowserReplace::goOnAfterFailure(const QString& path, const char* failure)
{
    warningsSuppressed = ask(QMessageBox::Warning, QStringLiteral("The file '%1' could not %2. All further warnings "
                                                                  "will be suppressed. Would you like to continue the "
                                                                  "replace operation with the remaining files?")
                                                       .arg(path, QLatin1String(failure)));
    return warningsSuppressed;
}

// Groups the ticked matches by path. The file item's own check state is not consulted: a file with
// two of its five matches ticked enters with those two, and one with none ticked is left out.
bool SourceBrowserReplace::collect()
{
    replacement = b.replaceEdit_->text();
    for (int i = 0; i < b.resultsTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = b.resultsTree->topLevelItem(i);
        const QString path = SourceBrowser::filePathOfItem(file);
        for (int m = 0; m < file->childCount(); ++m) {
            if (file->child(m)->checkState(0) != Qt::Checked) continue;
            if (!checked.contains(path)) {
                order << path;
                digests.insert(path, file->data(0, SearchFileDigestRole).toByteArray());
            }
            checked[path] << file->child(m);
            ++matchTotal;
        }
    }
    return !order.isEmpty();
}

bool SourceBrowserReplace::confirm() const
{
    return ask(QMessageBox::Question,
               QStringLiteral("You are about to replace %1 instances in %2 file(s). This action cannot be undone if "
                              "the file is not currently open. Continue?")
                   .arg(matchTotal)
                   .arg(order.size()));
}

void SourceBrowserReplace::run()
{
    b.setControlsEnabled(false);
    b.button(QStringLiteral("&Replace"))->setEnabled(false);
    QCheckBox* backupBox = b.checkBox(QStringLiteral("backup"));
    QCheckBox* overwriteBox = b.checkBox(QStringLiteral("overwriteBackup"));
    backupBox->setEnabled(false);
    overwriteBox->setEnabled(false);
    // stopSearch sets this flag, and one left over from an earlier stop would end the loop before
    // its first file.
    b.replaceStop = false;
    backup = backupBox->isChecked();
    overwriteBackup = overwriteBox->isChecked();
    // Both ways out of run pass through finish, which restores the cursor and the controls. A new
    // return has to do the same, or the wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& path : order) {
        if (b.replaceStop) break;
        const Outcome outcome = replaceFile(path, checked.value(path));
        if (outcome == Abort) {
            finish(false);
            return;
        }
        if (outcome == EndNormally) break;
    }
    finish(true);
}

void SourceBrowserReplace::finish(bool summary)
{
    b.setControlsEnabled(true);
    QCheckBox* backupBox = b.checkBox(QStringLiteral("backup"));
    backupBox->setEnabled(true);
    b.checkBox(QStringLiteral("overwriteBackup"))->setEnabled(backupBox->isChecked());
    if (summary) {
        QString text = QStringLiteral("Replaced %1 matches in %2 files.").arg(matchesReplaced).arg(filesDone);
        if (matchesStale > 0)
            text += QStringLiteral(" %1 matches were skipped: their text had changed since the search.").arg(matchesStale);
        if (filesChanged > 0)
            text += QStringLiteral(" %1 files had changed on disk since the search and were not written.")
                        .arg(filesChanged);
        emit b.statusChanged(text);
    }
    QApplication::restoreOverrideCursor();
}

SourceBrowserReplace::Outcome SourceBrowserReplace::replaceFile(const QString& path,
                                                                const QList<QTreeWidgetItem*>& matches)
{
    ++filesDone;
    EditorWindow* editor = editorPage();
    SourceDocument* document = editor ? editor->findSourceDocument(path) : nullptr;
    // The backup comes before the text is read or written, so the copy holds the file as it was
    // before the replacement. A document without a file on disk has nothing to copy. After one
    // failed backup the remaining files are replaced without one.
    if (QFileInfo(path).isFile() && backup && !backupFailed && backUp(path, document) == Abort) return Abort;
    QStringList lines;
    Utils::TextFileFormat format;
    const Outcome read = readLines(path, document, lines, format);
    if (read != Continue) return read == SkipFile ? Continue : read;
    replaceLines(lines, matches);
    return writeBack(path, document, lines, format);
}

SourceBrowserReplace::Outcome SourceBrowserReplace::backUp(const QString& path, SourceDocument* document)
{
    const QString base = nativeFilePath(path);
    QString suffix = QStringLiteral(".bak");
    if (overwriteBackup) {
        // QFile::copy does not overwrite, so the old backup has to go first.
        QFile::remove(base + suffix);
    } else {
        // Takes the first free name: with "x.c.bak" and "x.c.bak (1)" present, the copy becomes
        // "x.c.bak (2)".
        for (int n = 1; QFileInfo::exists(base + suffix); ++n) suffix = QStringLiteral(".bak (%1)").arg(n);
    }
    // The copy is made from the disk, so unsaved edits get into the backup only if the user agrees
    // to a save here, ahead of the copy.
    if (document && document->isModified() &&
        ask(QMessageBox::Question, QStringLiteral("Would you like to save %1 prior to the backup operation? If the file "
                                                  "is currently open in the editor, existing changes made will NOT be "
                                                  "saved to the backup file.")
                                       .arg(path)))
        document->save();
    if (QFile::copy(path, base + suffix)) return Continue;
    backupFailed = true;
    return ask(QMessageBox::Warning, QStringLiteral("Backing up file %1 failed. All further warnings will be suppressed. "
                                                    "Would you like to continue the replace operation?")
                                         .arg(base))
               ? Continue
               : Abort;
}

SourceBrowserReplace::Outcome SourceBrowserReplace::readLines(const QString& path, SourceDocument* document,
                                                              QStringList& lines, Utils::TextFileFormat& format)
{
    if (document) {
        // For an open document nothing is read from disk: format stays at its default, which
        // writeBack does not use for documents, and no digest is compared.
        lines = document->text().split(QLatin1Char('\n'));
        return Continue;
    }
    QString text, error;
    const bool ok = QFileInfo(path).isWritable() &&
                    Utils::TextFileFormat::readFile(path, PreferencesData::instance().textCodec(), &text, &format,
                                                    &error) == Utils::TextFileFormat::ReadOk;
    if (!ok) {
        return warningsSuppressed || goOnAfterFailure(path, "be read") ? SkipFile : Abort;
    }
    const QByteArray digest = digests.value(path);
    // The digest is empty when the matches came from an open document's text or from showUsages,
    // neither of which records one. It is then left to replaceLines to compare the text of the
    // matches.
    if (!digest.isEmpty() && textModeDigest(path) != digest) {
        ++filesChanged;
        return SkipFile;
    }
    lines = text.split(QLatin1Char('\n'));
    return Continue;
}

// Matches in the tree's order; those after the first on a line move by the line's growth so far.
void SourceBrowserReplace::replaceLines(QStringList& lines, const QList<QTreeWidgetItem*>& matches)
{
    // With "a" replaced by "bcd" on the line "a a", the first match at column 0 leaves a shift of
    // 2, so the second, recorded at column 2, is looked for at column 4 of "bcd a". A new line
    // starts again at 0.
    int shift = 0, shiftLine = -1;
    for (QTreeWidgetItem* item : matches) {
        SearchMatchRecord r;
        if (!SearchMatchRecord::fromStrings(item->data(0, SearchRecordRole).toStringList(), r)) continue;
        if (r.line < 0 || r.line >= lines.size()) continue;
        if (r.line != shiftLine) shift = 0, shiftLine = r.line;
        QString& line = lines[r.line];
        const int column = r.column + shift;
        const QVariant recorded = item->data(0, SearchMatchTextRole);
        // The recorded text is what stood in the line, not the search term, so a case-insensitive
        // hit on "Foo" is compared with "Foo". Overlapping hits end here too: "aa" in "aaa" is
        // recorded at 0 and 1, and once the first has become "b", the second finds "ba" and is
        // left. A skipped match does not change shift.
        if (recorded.isValid() && line.mid(column, r.length) != recorded.toString()) {
            ++matchesStale;
            continue;
        }
        // The replacement goes in literally, even after a regular expression search: "\1" in it is
        // not expanded to a group.
        if (column <= line.size()) line.replace(column, r.length, replacement);
        shift += int(replacement.size()) - r.length;
        ++matchesReplaced;
    }
}

SourceBrowserReplace::Outcome SourceBrowserReplace::writeBack(const QString& path, SourceDocument* document,
                                                              const QStringList& lines,
                                                              const Utils::TextFileFormat& format)
{
    // Splitting and joining at the same character gives the line ends back: a final "\n" is kept
    // as an empty last line, and a "\r" in an open document's text stays at the end of its line.
    const QString text = lines.join(QLatin1Char('\n'));
    if (document) {
        int line = 0, index = 0;
        // Cursor and scroll position are read first, because selecting and replacing the whole
        // text moves them. The column is clamped afterwards, as the line may have become shorter.
        document->getCursorPosition(&line, &index);
        const int firstVisible = document->firstVisibleLine();
        document->selectAll(true);
        document->replaceSelectedText(text);
        document->setFirstVisibleLine(firstVisible);
        document->setCursorPosition(line, qMax(0, qMin(index, document->lineLength(line) - 1)));
        return Continue;
    }
    QString error;
    if (format.writeFile(path, text, &error) || warningsSuppressed) return Continue;
    // A No after a failed write ends the run with the summary; a No after a failed read, in
    // readLines, ends it without.
    return goOnAfterFailure(path, "be written to") ? Continue : EndNormally;
}

void SourceBrowser::performReplace()
{
    // prepareRequest puts the term into this label, so a search with an empty term, which merely
    // lists files, also ends here.
    if (searchTermLabel_->text().isEmpty()) {
        showError(browserWindow, QStringLiteral("A recent search is required for a Replace to occur."));
        return;
    }
    SourceBrowserReplace run(*this);
    if (!run.collect()) {
        showError(browserWindow, QStringLiteral("At least one file selection is required for a Replace to occur."));
        return;
    }
    if (run.confirm()) run.run();
}
