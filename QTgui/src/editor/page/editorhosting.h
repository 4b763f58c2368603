// What the program gives the editor page for the tools it hosts but cannot build itself: the
// process-wide search browser with the window the page docks and the rows of its folder list that the
// page fills, and the suffixes the data import takes.
// Not the tools: the page skips a tool whose entry is empty.
#pragma once

#include <QStringList>

#include <functional>

class QObject;
class QWidget;

// The rows of the search browser's folder list; the page fills the project view's and the current
// file's through the browser's slot setSpecialDirectory(int, QString).
enum SearchFolderRow { SearchPathsEntry = 0, WorkingDirectoryEntry = 1, ProjectViewEntry = 2, CurrentFileEntry = 3 };

struct EditorSearchHost {
    QObject* browser = nullptr; // reached by its slots; the page does not own it
    QWidget* window = nullptr;  // put into the page's search dock
};

struct EditorHostedTools {
    std::function<EditorSearchHost()> searchBrowser;
    std::function<QStringList()> importSuffixes; // lower case
};

// Set by the program's page areas before the editor page is built.
EditorHostedTools& editorHostedTools();
