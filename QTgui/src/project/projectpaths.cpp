// Path comparisons and the file icons of the project browser. Not the tree or the locate list themselves.
#include "project/projectpaths.h"

#include "common/appconstants.h"

#include <QDir>
#include <QHash>

bool projectPathIsInside(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || !path.startsWith(folder)) return false;
    // After the prefix test, equal length means the same path, and a folder ending in a separator
    // has already matched up to a component boundary. Otherwise path is longer than folder, which
    // keeps the at() below in range.
    if (path.size() == folder.size() || folder.endsWith(QDir::separator())) return true;
    return path.at(folder.size()) == QDir::separator();
}

QString projectChildPath(const QString& base, const QString& name)
{
    return base.endsWith(QDir::separator()) ? base + name : base + QDir::separator() + name;
}

const QIcon& projectFileIcon(ProjectFileIcon id)
{
    static const QHash<int, QIcon> icons = {
        {FolderIcon, QIcon(QStringLiteral(":/images/project/fileopen.png"))},
        {PlainFileIcon, QIcon(QStringLiteral(":/images/project/file-flat.png"))},
        {SourceFileIcon, QIcon(QStringLiteral(":/images/project/file-orvex.png"))},
        {ImportFileIcon, QIcon(QStringLiteral(":/images/project/file-import.png"))},
        {GraphFileIcon, QIcon(QStringLiteral(":/images/project/file-plot.png"))},
    };
    // The result of find is used unchecked, so each ProjectFileIcon value needs an entry in the
    // table above; a new one must be added in both places. The returned reference stays valid
    // because the table is static.
    return *icons.find(id);
}

ProjectFileIcon projectIconForName(const QString& name, const QStringList& importSuffixes)
{
    const QString suffix = name.mid(name.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (importSuffixes.contains(suffix)) return ImportFileIcon;
    if (suffix == QLatin1String("plot")) return GraphFileIcon;
    if (sourceFileSuffixes.contains(suffix)) return SourceFileIcon;
    return PlainFileIcon;
}
