// Path normalisation, the main workspace pointer, the general system font and codec labels.
// Not a lock around the workspace pointer: it is written once before any reader thread starts.
#include "common/guiutils.h"

#include "engine/orvex.h"
#include "engine/orvexrelease.h"
#include "framework/icore.h"

#include <QAbstractProxyModel>
#include <QItemSelection>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

namespace {

// Keeps three pieces of state for the whole process: the workspace pointer, the unattended flag
// and the last file dialog folder. String paths are first rewritten by the engine and then go
// through the QFileInfo overloads, which clean them and set native separators. The path list
// functions supply buffers and leave the quoting rules to the engine. The model functions walk a
// chain of proxies, mapping indexes or selections down to its bottom or back up.
WorkspaceHandle* theMainWorkspace = nullptr;

// Paths written with backslashes still resolve; the home's and the current folder's own names stay.
QFileInfo readAsPosixPath(const QString& path)
{
    QByteArray bytes = QFile::encodeName(path);
    ORVEX_PathToNative(bytes.data());
    return QFileInfo(QFile::decodeName(bytes));
}

QString cleanNative(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

} // namespace

QString nativeFilePath(const QFileInfo& info)
{
    // A path that does not exist stays relative if given so: a//b/../c becomes a/c, with no
    // current folder put in front.
    return cleanNative(info.exists() ? info.absoluteFilePath() : info.filePath());
}

QString nativeFilePath(const QString& path) { return nativeFilePath(readAsPosixPath(path)); }

QString nativeDirPath(const QFileInfo& info) { return cleanNative(info.exists() ? info.absolutePath() : info.path()); }

QString nativeDirPath(const QString& path) { return nativeDirPath(readAsPosixPath(path)); }

QString joinPathList(const QStringList& entries)
{
    QStringList quoted;
    for (const QString& entry : entries) {
        const QByteArray bytes = entry.toUtf8();
        // An entry of 3 bytes gets 9: 6 for doubled quotes, 2 for the enclosing pair and 1 for the
        // terminating null. A negative result keeps the entry unquoted.
        QByteArray out(2 * bytes.size() + 3, '\0'); // every byte a quote, and the two around
        quoted << (ORVEX_PathListQuote(bytes.constData(), out.data(), int32_t(out.size())) >= 0
                       ? QString::fromUtf8(out.constData())
                       : entry);
    }
    return quoted.join(QLatin1Char(';'));
}

QStringList splitPathList(const QString& list)
{
    QStringList out;
    const QByteArray bytes = list.toUtf8();
    QByteArray entry(bytes.size() + 1, '\0');
    // The call returns where the next entry starts, or null after the last. The first pass always
    // runs, so an empty list still gives one entry.
    for (const char* p = bytes.constData(); p;) {
        p = ORVEX_PathListEntry(p, entry.data(), int32_t(entry.size()));
        out << QString::fromUtf8(entry.constData());
    }
    return out;
}

WorkspaceHandle* mainWorkspace() { return theMainWorkspace; }

void setMainWorkspace(WorkspaceHandle* workspace) { theMainWorkspace = workspace; }

QFont generalSystemFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

QString codecNameFromLabel(const QString& label)
{
    QString name = label.left(label.indexOf(QLatin1String(" / "))); // all of it without a " / "
    const int tagEnd = name.indexOf(QLatin1Char(']'));
    // For "[x] UTF-8 / y" the name is now "[x] UTF-8"; the bracket is at 2, so 4 characters go and
    // "UTF-8" remains.
    if (name.startsWith(QLatin1Char('[')) && tagEnd >= 0)
        name.remove(0, tagEnd + 2);
    return name;
}

QString runFilesFolder()
{
    char folder[ORVEX_PATH_LEN];
    return QFile::decodeName(ORVEX_GetRunFilesFolder(folder));
}

QString orvexTitle() { return QStringLiteral("ORVEX %1").arg(ORVEX_RELEASE_MAJOR); }

namespace {
bool unattended = false;
} // namespace

bool unattendedRun() { return unattended; }
void setUnattendedRun(bool on) { unattended = on; }

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    QWidget* main = Core::ICore::mainWindow();
    if (main && main->isVisible())
        return main;
    QWidget* active = QApplication::activeWindow();
    // With nothing visible this is the main window even though hidden, or null when there is none.
    return active && active->isVisible() ? active : main;
}

namespace {

QString& lastFileDialogFolder()
{
    // Handed out by reference, so the reader and the writer below share this one string.
    static QString folder;
    return folder;
}

} // namespace

QString fileDialogFolder()
{
    const QString& last = lastFileDialogFolder();
    return last.isEmpty() ? QDir::currentPath() : last;
}

void rememberFileDialogChoice(const QString& file)
{
    if (!file.isEmpty()) lastFileDialogFolder() = QFileInfo(file).absolutePath();
}

QFont fontWithFaceStyle(const QFont& font)
{
    if (!font.styleName().isEmpty()) return font;
    const QFontDatabase fonts;
    const QString family = font.family();
    if (fonts.styles(family).isEmpty()) { // drawn with a substitute: name the face that is drawn
        const QFontInfo drawn(font);
        QFont named(font);
        named.setFamily(drawn.family());
        named.setStyleName(drawn.styleName());
        return named;
    }
    // The first style that matches both slant and weight wins. A font sized in pixels has a point
    // size of -1, which qMax raises to 1 for the lookup only; the copy keeps its own size.
    for (const QString& style : fonts.styles(family))
        if (fonts.font(family, style, qMax(font.pointSize(), 1)).style() == font.style() &&
            fonts.weight(family, style) == font.weight()) { // an oblique face is not reported as italic
            QFont named(font);
            named.setStyleName(style);
            return named;
        }
    return font;
}

QModelIndex indexThroughProxies(const QAbstractItemModel* model, const QModelIndex& source)
{
    if (!model || !source.isValid() || model == source.model()) return source;
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
    if (!proxy) return QModelIndex();
    // For A over B over C, an index of C is mapped by B first and then by A.
    const QModelIndex below = indexThroughProxies(proxy->sourceModel(), source);
    return below.isValid() ? proxy->mapFromSource(below) : QModelIndex();
}

QItemSelection innermostSourceSelection(const QAbstractItemModel* model, const QItemSelection& selection)
{
    QItemSelection source = selection;
    // The top proxy maps first, because each one understands only a selection of its own model.
    for (auto* proxy = qobject_cast<const QAbstractProxyModel*>(model); proxy;
         proxy = qobject_cast<const QAbstractProxyModel*>(proxy->sourceModel()))
        source = proxy->mapSelectionToSource(source);
    return source;
}

QItemSelection selectionThroughProxies(const QAbstractItemModel* model, const QItemSelection& source)
{
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model);
    // The recursion reaches the bottom before anything is mapped, so the lowest proxy maps first.
    return proxy ? proxy->mapSelectionFromSource(selectionThroughProxies(proxy->sourceModel(), source)) : source;
}

QModelIndex innermostSourceIndex(const QModelIndex& index)
{
    QModelIndex source = index;
    // An invalid index has no model, so the cast gives null and the loop ends.
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(source.model()))
        source = proxy->mapToSource(source);
    return source;
}
