// The library tool: path fields from the main workspace, the loaded-library catalogue, the context menu and
// the `lib` and `library` commands it runs. Not the views that show the libraries.
#include "projecttools/ovlibutil.h"

#include <QAction>
#include <QMenu>

// Answers which libraries are loaded from the keys of one catalogue and announces changed paths by
// signal. Both refreshPaths and reloadPaths end in libraryPathsUpdated, which the source browser
// takes as its cue to read the folders again. One process-wide instance holds the catalogue and
// the command runner.
QString libQuotedPath(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }
QString libLoadCommand(const QStringList&, const QString&) { return QString(); }
QString libUnloadCommand(const QStringList&, const QString&) { return QString(); }
QString libAddSourceCommand(const QString&, const QString&) { return QString(); }
QString libDeleteSourceCommand(const QString&, const QString&) { return QString(); }
QString libBuildCommand(const QString&) { return QString(); }
QStringList libSplitPathList(const QString&, bool) { return {}; }
QStringList libIndexSources(const QString&) { return {}; }

// The first call builds the tool, and C++ guarantees that this happens once even if two threads
// arrive together. The object is not deleted here, so code must not count on its destructor
// running at exit.
OVLibUtil* OVLibUtil::instance()
{
    static OVLibUtil* tool = new OVLibUtil; // lives to the end of the process
    return tool;
}

OVLibUtil::OVLibUtil() = default;
OVLibUtil::~OVLibUtil() = default;

QStringList OVLibUtil::libraryFiles() const { return {}; }
QStringList OVLibUtil::librarySources(const QString&) const { return {}; }
QList<LibrarySymbol> OVLibUtil::sourceSymbols(const QString&, const QString&) const { return {}; }
// The name must match a catalogue key exactly, including its case.
bool OVLibUtil::isLibraryLoaded(const QString& library) const { return catalog.contains(library); }
QStringList OVLibUtil::loadedLibraries() const { return catalog.keys(); }
// The signal carries no paths: a receiver has to ask the tool for the current ones.
void OVLibUtil::refreshPaths() { emit libraryPathsUpdated(); }
void OVLibUtil::reloadPaths() { refreshPaths(); }
bool OVLibUtil::refreshLibraries(bool) { return true; }
void OVLibUtil::createLibrary(const QString&) {}
void OVLibUtil::deleteLibrary(const QString&, bool) {}
bool OVLibUtil::addSources(const QString&, QStringList) { return false; }
void OVLibUtil::removeSources(const QStringList&) {}
// The menu has no parent, so the caller owns it and must delete it.
QMenu* OVLibUtil::buildContextMenu(const QString&) { return new QMenu; }
void OVLibUtil::setCommandRunner(CommandRunner r) { runner = std::move(r); }
void OVLibUtil::requestContextMenu(QString, bool) {}
void OVLibUtil::removeSource(QString) {}
void OVLibUtil::handleMenuAction(QAction*) {}
bool OVLibUtil::runLibraryCommand(const QString&) { return false; }
void OVLibUtil::loadLibrary(const QString&) {}
void OVLibUtil::unloadLibrary(const QString&) {}
void OVLibUtil::buildLibrary(const QString&) {}
