// The user's copy of the help files: where it lives, bringing it up to the installed version, and the
// collection the help engine opens. Not the engine or the page (helppage.h).
#pragma once

#include <QString>

// The version of the help files; a user's copy stamped with another one is copied afresh.
constexpr int HELP_FILES_VERSION = 5386;

struct HelpFolders {
    QString installed;  // the home folder's "help"
    QString user;       // the folder the engine reads, perhaps the installed one
    QString collection; // "orvex.qhc" in the user's folder, as built (not resolved)
};

// The folders for a home folder and the user's data folder (empty: none, the installed files are used).
HelpFolders helpFolders(const QString& homeFolder, const QString& dataFolder);

// Brings the user's folder up to date with the installed one (nothing when they are the same folder):
// creates it, checks or writes the stamp, copies the help files that are missing or, after a version
// change, all of them. Each copy is written whole; failures are silent.
void helpSyncUserFolder(const HelpFolders& folders);

// The collection's absolute clean path when the file exists, else "".
QString helpResolvedCollection(const HelpFolders& folders);
