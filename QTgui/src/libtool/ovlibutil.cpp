// The library tool: path fields from the main workspace, the loaded-library catalogue, the context menu and
// the `lib` and `library` commands it runs. Not the views that show the libraries.
#include "libtool/ovlibutil.h"

#include "common/guiutils.h"
#include "engine/orvexhost.h"
#include "execution/commandaction.h"
#include "execution/orvexthread.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "preferences/preferencesdata.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTextStream>
#include <QToolTip>

#include <memory>

namespace {

const QLatin1String DefaultLibrary("orvex.lcg");
const QLatin1String UserLibrary("user.lcg");

QString busyText() { return OVLibUtil::tr("This functionality is not available during program execution"); }

bool endsWithNoCase(const QString& path, const QString& tail) { return path.endsWith(tail, Qt::CaseInsensitive); }

// The default and user libraries are the interpreter's own: never named in a library command.
bool isStandardLibrary(const QString& path)
{
    return endsWithNoCase(path, DefaultLibrary) || endsWithNoCase(path, UserLibrary);
}

// A library statement reads its quoted names up to the next '"' without escapes, so a name that holds
// one could end the statement early; such a name is never put into a command.
bool nameableLibrary(const QString& path) { return !path.contains(QLatin1Char('"')); }

// `"path" ` for each path: the library statement's names.
QString libraryNames(const QStringList& paths)
{
    QString out;
    for (const QString& path : paths)
        out += QLatin1Char('"') + path + QLatin1String("\" ");
    return out;
}

// Keeps the order of the list given, so the load and unload commands name the libraries in the
// same order as the interpreter's active list.
QStringList keptLoaded(const QStringList& loaded)
{
    QStringList out;
    for (const QString& path : loaded)
        if (!isStandardLibrary(path))
            out << path;
    return out;
}

// The catalogue's libraries in the interpreter's order of its active list, each once.
QStringList librariesInOrder(const LibSnapshot* snapshot, const LibraryCatalog& catalog)
{
    QStringList out;
    // Without a snapshot the count is zero and the result is an empty list.
    const int64_t n = snapshot ? ORVEX_LibSnapshotCount(snapshot, ORVEX_LIBSNAP_LIBRARIES) : 0;
    for (int64_t i = 0; i < n; ++i) {
        const char* path = nullptr;
        if (ORVEX_LibSnapshotLibrary(snapshot, i, &path) != 0 || !path)
            continue;
        const QString name = QString::fromLocal8Bit(path);
        // The decoded path must equal a catalogue key exactly; a library the catalogue does not
        // hold is left out of the order.
        if (catalog.contains(name) && !out.contains(name))
            out << name;
    }
    return out;
}

QString fromUtf8(const char* text) { return QString::fromUtf8(text ? text : ""); }

// One row of the context menu. The text is kept untranslated and goes through tr() when the action
// is made.
struct MenuEntry {
    OVLibUtil::MenuAction id;
    const char* text;
    IconFactory::IconId icon;
    bool separatorBefore;
};

QAction* addMenuEntry(QMenu* menu, const MenuEntry& entry, const QString& library)
{
    if (entry.separatorBefore)
        menu->addSeparator();
    QAction* action = menu->addAction(IconFactory::icon(entry.icon), OVLibUtil::tr(entry.text));
    // The id comes first and the library takes the rest, so handleMenuAction can split at the
    // first '|' and still get back a path that holds one. Unloading a.lcg carries "1|a.lcg".
    action->setData(QString::number(entry.id) + QLatin1Char('|') + library);
    return action;
}

// Where a menu requested from a tool button opens: below the widget under the cursor.
QPoint menuPosition(bool atCursor)
{
    const QPoint cursor = QCursor::pos();
    // A request at the cursor looks for no widget, and a cursor over none of the application's
    // widgets finds none; both open the menu at the cursor itself.
    QWidget* under = atCursor ? nullptr : QApplication::widgetAt(cursor);
    return under ? under->mapToGlobal(under->rect().bottomLeft()) : cursor;
}

} // namespace

// Both the quote and the backslash get a backslash in front, so the path C:\a becomes "C:\\a" with
// its quotes. For `lib` commands only, since the library statement reads no escapes.
QString libQuotedPath(const QString& path)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// The names are not escaped here, so the text must go through runNamingLibraries, which refuses a
// path with a quote. With orvex.lcg and a.lcg loaded, choosing b.lcg names a.lcg and then b.lcg.
QString libLoadCommand(const QStringList& loaded, const QString& chosen)
{
    QStringList names = keptLoaded(loaded);
    if (!chosen.isEmpty())
        names << nativeFilePath(chosen);
    return QStringLiteral("library ") + libraryNames(names);
}

QString libUnloadCommand(const QStringList& loaded, const QString& chosen)
{
    QStringList names = keptLoaded(loaded);
    // Removal is by exact text, so chosen must be spelled as in the loaded list. With orvex.lcg,
    // a.lcg and b.lcg loaded, unloading a.lcg leaves only b.lcg after the word orvex.
    names.removeAll(chosen);
    return QStringLiteral("library orvex ") + libraryNames(names);
}

// The closing ';' lets addSources join several of these into one text. Both paths go to a single
// arg() call, which replaces in one pass; chained calls would also fill in a "%2" that happened to
// stand in the library path.
QString libAddSourceCommand(const QString& library, const QString& source)
{
    return QStringLiteral("lib %1 %2 -leavepath;")
        .arg(libQuotedPath(nativeFilePath(library)), libQuotedPath(nativeFilePath(source)));
}

// The source is quoted but not passed through nativeFilePath, so the command names it just as the
// caller's entry did.
QString libDeleteSourceCommand(const QString& library, const QString& source)
{
    return QStringLiteral("lib %1 %2 -delete;").arg(libQuotedPath(nativeFilePath(library)), libQuotedPath(source));
}

QString libBuildCommand(const QString& library)
{
    return QStringLiteral("lib %1 -build -leavepath").arg(libQuotedPath(nativeFilePath(library)));
}

QStringList libSplitPathList(const QString& list, bool dropDuplicates)
{
    QStringList out;
    for (const QString& part : splitPathList(list)) {
        // An empty part stands for the current folder and must stay empty, so it bypasses
        // nativeFilePath: "a;;b" keeps three entries. When duplicates are dropped, a second empty
        // part goes too.
        const QString path = part.isEmpty() ? part : nativeFilePath(part);
        if (!dropDuplicates || !out.contains(path))
            out << path;
    }
    return out;
}

QStringList libIndexSources(const QString& indexFile)
{
    // Text mode turns CRLF into LF, so no captured name ends in a carriage return. A file that
    // cannot be opened gives the same empty list as one without entries.
    QFile file(indexFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    // The codec must be set before readAll, or the names would be decoded with the stream's
    // default.
    in.setCodec(PreferencesData::instance().textCodec());
    // Takes each whole line of at least two characters that does not start with whitespace, '@',
    // '*' or a comment opener. Thus "math.src" at the line start is an entry, while an indented
    // line is not, nor are the three comment lines createLibrary writes.
    static const QRegularExpression entry(QStringLiteral("^((?!\\/\\*)[^\\s@\\*].+?)$"),
                                          QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = entry.globalMatch(in.readAll()); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

QStringList libIndexFilesIn(const QStringList& folders)
{
    QStringList out;
    for (const QString& folder : folders) {
        const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
        const QFileInfoList found =
            dir.entryInfoList({QStringLiteral("*.lcg")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& info : found) {
            const QString path = nativeFilePath(info);
            // The check spans all folders, so a folder listed twice adds its files once, at the
            // place of its first mention.
            if (!out.contains(path))
                out << path;
        }
    }
    return out;
}

// ---- The tool ----

OVLibUtil* OVLibUtil::instance()
{
    static OVLibUtil tool; // thread-safe first use; destroyed at exit
    return &tool;
}

OVLibUtil::OVLibUtil()
{
    registerObject(this); // the command executor finds the idle flag through the registry
    // The signal of this first refresh goes out before instance() has returned the tool, so a view
    // that connects later must read the path getters itself.
    refreshPaths();
}

OVLibUtil::~OVLibUtil() = default;

// The library folder is always the first entry, even when empty, and an empty one makes the search
// use the current folder.
QStringList OVLibUtil::libraryFiles() const { return libIndexFilesIn(QStringList(libraryDir) + extraLibPaths); }

// A loaded library is answered from the catalogue as of the last refreshLibraries; any other has
// its index file read from disk on each call. The name must match the catalogue's spelling to
// count as loaded.
QStringList OVLibUtil::librarySources(const QString& library) const
{
    const auto loaded = catalog.constFind(library);
    if (loaded == catalog.constEnd())
        return libIndexSources(library);
    QStringList sources = loaded->keys();
    sources.sort(); // the catalogue keeps no order of its own
    return sources;
}

QList<LibrarySymbol> OVLibUtil::sourceSymbols(const QString& library, const QString& source) const
{
    // value() gives an empty result for an unknown library or source and, unlike operator[] on a
    // map, adds no entry.
    return catalog.value(library).value(source);
}

bool OVLibUtil::isLibraryLoaded(const QString& library) const { return catalog.contains(library); }

QStringList OVLibUtil::loadedLibraries() const { return loadedOrder; }

void OVLibUtil::refreshPaths()
{
    uidebugSession* session = CommandAction::instance()->debugSession;
    char libPath[UIDEBUG_PATH_LEN] = "";
    char* extra = nullptr;
    char* sources = nullptr;
    // Without a session the buffers keep their empty start values, so all three path fields are
    // cleared and the signal is still emitted.
    if (session) {
        uidebugGetLibraryPaths(session, libPath, &extra);
        uidebugGetSourcePath(session, &sources);
    }
    libraryDir = libPath[0] ? nativeFilePath(fromUtf8(libPath)) : QString();
    extraLibPaths = extra && extra[0] ? libSplitPathList(fromUtf8(extra), true) : QStringList();
    srcPaths = sources && sources[0] ? libSplitPathList(fromUtf8(sources), false) : QStringList();
    // Both strings belong to this function once the calls return. They are freed only after the
    // lines above have copied them into QStrings.
    ORVEX_Free(extra);
    ORVEX_Free(sources);
    emit libraryPathsUpdated();
}

void OVLibUtil::reloadPaths()
{
    // The reset has to come first, because refreshPaths only copies what the workspace holds at
    // that moment.
    if (uidebugSession* session = CommandAction::instance()->debugSession)
        uidebugResetPaths(session);
    refreshPaths();
}

bool OVLibUtil::refreshLibraries(bool force)
{
    installDirectOutputCallbacks hooks(false);
    std::unique_ptr<LibSnapshot, void (*)(LibSnapshot*)> snapshot(ORVEX_LibSnapshotCreate(mainWorkspace()),
                                                                 ORVEX_LibSnapshotFree);
    // The catalogue is built before the order, since librariesInOrder filters the snapshot's paths
    // by it. All three fields come from one snapshot and so describe the same state.
    catalog = buildLibraryCatalog(snapshot.get());
    completions = snapshotCompletions(snapshot.get());
    loadedOrder = librariesInOrder(snapshot.get(), catalog);
    // The snapshot is released before the data page is called, so it is not held while the symbol
    // tree is filled.
    snapshot.reset();
    if (force) // the data page joins these words with its own names for the command window
        if (auto* data = registeredInterface<DataPageInterface>())
            data->populateSymbolTree(true);
    return true;
}

void OVLibUtil::createLibrary(const QString& path)
{
    QFile file(path);
    // Truncate empties a file that already exists at this path, so a caller who wants to keep it
    // has to ask beforehand.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QMessageBox::critical(dialogParent(), orvexTitle(),
                              tr("Unable to create new library. Please check permissions on the directory"),
                              QMessageBox::Ok);
        return;
    }
    file.write(QStringLiteral("/*\n** %1\n*/\n").arg(path).toUtf8());
    file.close();
    // Runs after the file is closed and before the signal, so listeners find the new file on disk
    // and the path fields already re-read.
    reloadPaths();
    emit requestLibraryRefresh(path, true);
}

void OVLibUtil::deleteLibrary(const QString& path, bool ask)
{
    // Without ask the file goes at once; with it, any answer but Yes leaves the file alone.
    if (ask && QMessageBox::warning(dialogParent(), tr("Remove Library"),
                                    tr("Are you sure you want to delete the library ") + path
                                        + tr("?\nThis will permanently remove it from disk."),
                                    QMessageBox::No | QMessageBox::Yes)
                   != QMessageBox::Yes)
        return;
    // Tested separately so that a missing file gets its own message and is not reported as a
    // matter of permissions.
    if (!QFileInfo::exists(path)) {
        QMessageBox::critical(dialogParent(), orvexTitle(), tr("Library ") + path + tr(" could not be found."));
        return;
    }
    if (!QFile::remove(path)) {
        QMessageBox::critical(dialogParent(), orvexTitle(),
                              tr("Library ") + path + tr(" could not be deleted from disk. Please check permissions."));
        return;
    }
    emit requestLibraryRemoval(path);
}

bool OVLibUtil::addSources(const QString& library, QStringList files)
{
    // An empty list means the user is asked. The dialog starts in the first source folder, and
    // value(0) gives an empty string when there is none; a cancelled dialog returns no files and
    // ends in false.
    if (files.isEmpty())
        files = QFileDialog::getOpenFileNames(
            nullptr, tr("Add Sources"), srcPaths.value(0),
            tr("ORVEX Source (*.src *.sdf *.dec *.ovs *.v *.prg *.ext);;All Files (*.*)"));
    if (files.isEmpty())
        return false;
    // All sources go out as one text, one `lib` command each, so the idle check is made once and
    // either all of them are sent or none.
    QString text;
    for (const QString& file : files)
        text += libAddSourceCommand(library, file);
    // True here means the commands were sent; a source that fails to compile shows only in the
    // interpreter's own messages.
    if (!runLibraryCommand(text))
        return false;
    emit requestFileRefresh(library);
    return true;
}

void OVLibUtil::removeSource(QString entry) { removeSources({entry}); }

void OVLibUtil::removeSources(const QStringList& entries)
{
    QStringList libraries;
    for (const QString& entry : entries) {
        // An entry is "library|source". The source is everything after the first '|', so it may
        // hold that character, but the library may not.
        const QString library = entry.section(QLatin1Char('|'), 0, 0);
        const QString source = entry.section(QLatin1Char('|'), 1);
        if (library.isEmpty() || source.isEmpty())
            continue; // the path rows of the library tree name no library
        // Each source is its own command, and a refused one does not stop the rest. Libraries are
        // collected once each, so three sources deleted from one library cause a single pair of
        // refresh signals, after the last deletion.
        if (runLibraryCommand(libDeleteSourceCommand(library, source)) && !libraries.contains(library))
            libraries << library;
    }
    for (const QString& library : libraries) {
        emit requestLibraryRefresh(library, true);
        emit requestFileRefresh(library);
    }
}

// ---- The menu ----

QMenu* OVLibUtil::buildContextMenu(const QString& library)
{
    // Narrower than isStandardLibrary: only the default library is denied Unload and Delete, while
    // the user library is offered both when loaded.
    const bool standard = endsWithNoCase(library, DefaultLibrary);
    const bool loaded = isLibraryLoaded(library);
    auto* menu = new QMenu(tr("Library"));
    if (loaded && !standard)
        addMenuEntry(menu, {UnloadAction, "Unload Library", IconFactory::NoIcon, false}, library);
    if (!loaded)
        addMenuEntry(menu, {LoadAction, "&Load Library", IconFactory::NoIcon, false}, library);
    addMenuEntry(menu, {BuildAction, "&Refresh", IconFactory::Refresh, false}, library);
    addMenuEntry(menu, {AddFilesAction, "&Add Files", IconFactory::Addfiles, true}, library);
    if (!standard)
        addMenuEntry(menu, {DeleteAction, "&Delete Library", IconFactory::Delete, true}, library);
    // The whole menu is disabled while a program runs, so it can still be opened to look at, but
    // nothing in it can be chosen.
    menu->setEnabled(interpreterIdle());
    return menu;
}

void OVLibUtil::requestContextMenu(QString library, bool execCurrentPos)
{
    // While busy, a request from a tool button gets only the tooltip; a request at the cursor goes
    // on and shows the disabled menu.
    if (!interpreterIdle() && !execCurrentPos) {
        QToolTip::showText(QCursor::pos(), busyText());
        return;
    }
    // The menu owns its actions, so it has to live until handleMenuAction has read the chosen one.
    // exec() returns null when the menu is dismissed.
    std::unique_ptr<QMenu> menu(buildContextMenu(library));
    if (QAction* chosen = menu->exec(menuPosition(execCurrentPos)))
        handleMenuAction(chosen);
}

void OVLibUtil::handleMenuAction(QAction* action)
{
    if (!action)
        return;
    const QString data = action->data().toString();
    const QString library = data.section(QLatin1Char('|'), 1);
    switch (data.section(QLatin1Char('|'), 0, 0).toInt()) {
    case LoadAction: loadLibrary(library); break;
    case UnloadAction: unloadLibrary(library); break;
    case BuildAction: buildLibrary(library); break;
    case DeleteAction: deleteLibrary(library, true); break;
    case AddFilesAction:
        // The empty list makes addSources open its file dialog. It emits the file refresh itself,
        // and the library refresh is added here only when something was sent.
        if (addSources(library, {}))
            emit requestLibraryRefresh(library, true);
        break;
    default: break;
    }
}

void OVLibUtil::loadLibrary(const QString& library)
{
    // The list to check is built to match the names in the command: the kept libraries and the
    // chosen one.
    if (runNamingLibraries(libLoadCommand(loadedLibraries(), library), keptLoaded(loadedLibraries()) << library))
        emit requestLibraryRefresh(library, true);
}

void OVLibUtil::unloadLibrary(const QString& library)
{
    if (runNamingLibraries(libUnloadCommand(loadedLibraries(), library), keptLoaded(loadedLibraries())))
        emit requestLibraryRefresh(library, true);
}

void OVLibUtil::buildLibrary(const QString& library)
{
    // Goes straight to runLibraryCommand because `lib` reads an escaped literal, so a quote in the
    // path needs no refusal.
    if (!runLibraryCommand(libBuildCommand(library)))
        return;
    emit requestFileRefresh(library);
    emit requestLibraryRefresh(library, true);
}

// ---- Running commands ----

void OVLibUtil::setCommandRunner(CommandRunner r) { runner = std::move(r); }

// Both must hold: the flag set from outside through setIdle and the command executor's own mode.
bool OVLibUtil::interpreterIdle() const { return idle && CommandAction::instance()->mode() == OrvexIdle; }

// Checks every path before anything runs. The first one with a quote is named in an error message
// and the whole command is dropped.
bool OVLibUtil::runNamingLibraries(const QString& text, const QStringList& libraries)
{
    for (const QString& path : libraries)
        if (!nameableLibrary(path)) {
            installDirectOutputCallbacks hooks(false);
            ORVEX_WriteError(tr("Library %1 cannot be named in a library command: its path holds '\"'.\n")
                                 .arg(path).toUtf8().constData());
            return false;
        }
    return runLibraryCommand(text);
}

bool OVLibUtil::runLibraryCommand(const QString& text)
{
    if (!interpreterIdle()) { // refused, never queued: the execution thread owns the workspace meanwhile
        QToolTip::showText(QCursor::pos(), busyText());
        return false;
    }
    installDirectOutputCallbacks hooks(false);
    // Override cursors form a stack, so each set needs its restore; a return added between the two
    // would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A runner must finish the command before it returns, because callers emit their refresh
    // signals right afterwards and listeners then read the result. What it returns is ignored.
    runner ? runner(text) : CommandAction::instance()->runCommandSync(text);
    QApplication::restoreOverrideCursor();
    return true;
}
