// The desktop's one service for the interpreter's libraries: the library and source folders as the main
// workspace has them, the loaded libraries with their symbols, and every library change the user asks for,
// run as `lib` and `library` commands in the main workspace while the interpreter is idle.
// Not the library tree of the editor page (a view over this object) nor the interpreter's library code.
#pragma once

#include "execution/hostinterfaces.h"
#include "symbols/symbolcatalog.h" // LibraryCatalog, LibrarySymbol

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

// The pieces of the tool's commands, built as text the interpreter reads back as string literals.
// A path inside quotes with every '"' and '\' escaped, so a name can never end the literal early.
QString libQuotedPath(const QString& path);
// "library" naming the loaded libraries but the default and user ones, then chosen (when not empty), each in
// quotes and followed by a blank; unload leaves chosen out and names the default library first. The library
// statement reads its quoted names without escapes: a path holding '"' is refused before such a command runs.
QString libLoadCommand(const QStringList& loaded, const QString& chosen);
QString libUnloadCommand(const QStringList& loaded, const QString& chosen);
// `lib` with the index and one source: compiled into the index, or deleted from it.
QString libAddSourceCommand(const QString& library, const QString& source);
QString libDeleteSourceCommand(const QString& library, const QString& source);
QString libBuildCommand(const QString& library);
// A ';'-separated path list: empty parts kept, each cleaned; duplicates dropped when asked.
QStringList libSplitPathList(const QString& list, bool dropDuplicates);
// The readable ".lcg" files of the folders in order, by name within a folder, each once; "" is the current folder.
QStringList libIndexFilesIn(const QStringList& folders);
// The source files an index file names (lines that start a file entry), read with the source encoding.
QStringList libIndexSources(const QString& indexFile);

class OVLibUtil : public QObject, public LibraryToolInterface
{
    Q_OBJECT
    Q_INTERFACES(LibraryToolInterface)

public:
    // Menu action ids, carried in each action's data as "id|library".
    enum MenuAction { LoadAction = 0, UnloadAction = 1, BuildAction = 2, DeleteAction = 5, AddFilesAction = 6 };

    static OVLibUtil* instance();
    ~OVLibUtil() override;

    QString libraryDirectory() const { return libraryDir; }
    QStringList extraLibraryPaths() const { return extraLibPaths; }
    QStringList sourcePaths() const { return srcPaths; }
    QStringList completionWords() const { return completions; }

    // The ".lcg" files of the library folder, then of the extra folders ("" stands for the current folder).
    QStringList libraryFiles() const;
    QStringList librarySources(const QString& library) const;
    QList<LibrarySymbol> sourceSymbols(const QString& library, const QString& source) const;
    bool isLibraryLoaded(const QString& library) const;
    // The loaded libraries as the interpreter names them, in the order of its active list.
    QStringList loadedLibraries() const;

    // Re-reads the three path fields from the main workspace and emits libraryPathsUpdated.
    void refreshPaths();
    // Lets the interpreter reset its search paths from its configuration first.
    void reloadPaths();
    bool refreshLibraries(bool force);
    void createLibrary(const QString& path);
    void deleteLibrary(const QString& path, bool ask);
    bool addSources(const QString& library, QStringList files);
    void removeSources(const QStringList& entries);

    bool isIdle() const { return idle; }
    void setIdle(bool on) override { idle = on; }

    // The menu for a library (parentless, caller owns it); enabled only while idle.
    QMenu* buildContextMenu(const QString& library);

    // The command runner: when none is set, the main workspace through the command executor. Tests wrap it to
    // see the text. Its answer is not reported: the interpreter's own messages reach the command window.
    using CommandRunner = std::function<bool(const QString&)>;
    void setCommandRunner(CommandRunner runner);

signals:
    void requestLibraryRefresh(QString library, bool force);
    void requestLibraryRemoval(QString library);
    void requestFileRefresh(QString file);
    void libraryPathsUpdated();

public slots:
    void requestContextMenu(QString library, bool execCurrentPos = false);
    void removeSource(QString entry);
    void handleMenuAction(QAction* action);

private:
    OVLibUtil();
    bool interpreterIdle() const;
    // False only when refused: while a program runs, or for a library path no command can name.
    bool runLibraryCommand(const QString& text);
    bool runNamingLibraries(const QString& text, const QStringList& libraries);
    void loadLibrary(const QString& library);
    void unloadLibrary(const QString& library);
    void buildLibrary(const QString& library);

    QString libraryDir;
    QStringList extraLibPaths;
    QStringList srcPaths;
    LibraryCatalog catalog;
    QStringList loadedOrder;
    QStringList completions;
    CommandRunner runner;
    bool idle = true;
};
