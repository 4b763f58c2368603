// The folders an installation keeps beside the installed packages: staging folders, the previous
// version of a package kept until its installation finishes, and the swap of two folders in one step.
// Not the extraction (install.h) nor the installed list (manager.h).
#pragma once

#include <QString>

namespace orvexpkg {

// Hidden, so that package lists and library path patterns leave them out.
extern const char* const STAGING_TEMPLATE; // a QTemporaryDir template below the packages folder

// packagesDir/.orvexpkg-previous-name: the installed version while a new one is put in place
// and built. Its presence after a run means that run did not finish: it is restored.
QString previousFolder(const QString& packagesDir, const QString& name);
// The package name of a previous-version folder's name, or "" for any other name.
QString previousFolderPackage(const QString& entry);
// Whether a folder's name is that of a staging folder (STAGING_TEMPLATE's form) or of a folder a
// swap moved aside: what a killed run leaves, removed by the next one.
bool isStagingFolder(const QString& entry);

// Puts the folder `from` at `to` and what stood at `to` at `from`: one renameat2 exchange, or
// where the file system refuses that, three renames through a hidden name beside `to` (a kill
// between them leaves `to` missing; the previous-version folder restores it).
bool swapFolders(const QString& from, const QString& to);
// Puts `previous` back at `folder`; whatever stands there is first moved aside in one step and
// then removed, so that a kill at any point leaves `previous` or `folder` whole. False when it stays.
bool restoreFolder(const QString& previous, const QString& folder);

// The folder inside a previous-version folder that holds copies of that version's dlib files.
extern const char* const PREVIOUS_DLIB_FOLDER;
// Puts a package's previous version back, its dlib files first: each one kept in `previous` is
// put into dlibDir in one step, those that the version in `folder` lists and the previous one
// does not are removed, then the folder is restored (restoreFolder). A kill at any point leaves
// `previous` for the next run to finish. False when the package stays as it is.
bool restorePackage(const QString& previous, const QString& folder, const QString& dlibDir);

// The installed package other than `name` (letter case ignored) whose metadata lists the dlib
// file `file`, as the packages below packagesDir give it; "" when none does.
QString dlibOwner(const QString& packagesDir, const QString& name, const QString& file);
// Removes a folder by renaming it in one step to a staging name beside it, then deleting that:
// a kill while it is deleted leaves a staging folder (removed by the next run), never a
// half-deleted folder under its own name. False when the folder stays where it was.
bool discardFolder(const QString& path);

// SIGTERM, SIGINT and SIGHUP caught from now on: each step that changes a package folder runs to
// its end, the operation stops at its next check of stopSignal (undoing what it had not finished)
// and the program then ends by the signal. Without this call they end the process where it is.
void catchStopSignals();
// The stop signal caught, or 0.
int stopSignal();
// The report of an operation stopped by that signal, and what became of it.
QString stopText(const QString& outcome = QStringLiteral("what was not finished is undone"));
// Ends the process by the stop signal caught, as if the signal had not been caught; nothing without one.
void endByStopSignal();

// Fault points of the test build: ORVEX_FAULT_POINTS lists "stop:NAME" (the process is killed
// there), "hold:NAME" (the process says "[Fault point] Held at NAME" on standard error and waits
// there until its standard input ends) and "refuse:NAME" (the step acts as the file system
// refused it). Nothing otherwise.
void faultPoint(const char* name);
bool faultRefused(const char* name);

} // namespace orvexpkg
