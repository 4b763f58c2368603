// Path rules shared by the project tree, its watcher and the locate scan: whether a path lies in a folder,
// the child path under a base, and the kinds and icons of files by name.
// Not file access beyond reading a link's target: the callers read and change the disk.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// True when path is folder itself or lies below it, compared by whole path components and with letter case
// (so /x/work never holds /x/workshop); the root "/" holds every absolute path.
bool projectPathIsInside(const QString& path, const QString& folder);

// base + "/" + name, without a second separator when base already ends with one (the root "/").
QString projectChildPath(const QString& base, const QString& name);

// The shared icon table of the project tree and the locate list, by id.
enum ProjectFileIcon { FolderIcon = 0, PlainFileIcon = 1, SourceFileIcon = 2, ImportFileIcon = 3, GraphFileIcon = 4 };
const QIcon& projectFileIcon(ProjectFileIcon id);

// The icon of a file by the lower-cased text after the last "." of its name (the whole name without one):
// an import suffix, then "plot", then a source suffix, else a plain file.
ProjectFileIcon projectIconForName(const QString& name, const QStringList& importSuffixes);
