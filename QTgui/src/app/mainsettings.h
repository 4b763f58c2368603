// The main window's own settings (group "Main"): their values read from and written to the store,
// the recent-file list as read back, and the reset that removes this release's keys.
// Not the window that applies them, nor the pages' own groups.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

constexpr int MAIN_RECENT_FILES_MAX = 20; // the File menu's recent files

// Where the news item comes from unless "Main/NewsFeedJson" says otherwise.
extern const QString mainDefaultNewsFeed;

struct MainWindowSettings
{
    QByteArray geometry;   // as saveGeometry gives it: read where no placement is stored
    QRect placement;       // the window's frameless geometry (windowPlacement)
    bool maximized = false;
    QByteArray state;
    QString font;          // QFont::toString text; empty: the editor font
    QString navId;         // the mode's id name; empty: none stored
    QStringList recentFiles;
    QStringList runFiles;  // as stored, newest first; the action list resolves them
    QStringList workDirs;  // empty entries already dropped
    QString currentWorkDir; // trimmed; empty when absent
    bool hasCurrentWorkDir = false;
    QString newsFeedJson;
    QByteArray newsFeedLastHash;
};

// Newest first: walks the stored list from its end, trims, skips empties and entries whose native
// path is empty, moves repeats to the front and keeps at most MAIN_RECENT_FILES_MAX.
QStringList mainRecentFilesFromStore(const QStringList& stored);

// Inserts file at the front of list (removing an equal entry), keeping at most max entries.
void mainPushFront(QStringList& list, const QString& file, int max);

MainWindowSettings mainReadSettings();

// Writes the values in the store's order; geometry, maximized flag and dock state are skipped
// after a reset (settingsReset), the rest always. Synced before return.
void mainWriteSettings(const MainWindowSettings& values, bool settingsReset);

// Removes this release's group ("25/x64/") and nothing else: other releases' keys and the
// suppressed warnings stay.
void mainResetSettings();
