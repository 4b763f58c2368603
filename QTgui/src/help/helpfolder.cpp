// The user's help folder, its version stamp and whole-file copies of the installed help files.
// Not the help engine's set-up (helppage.cpp).
#include "help/helpfolder.h"

#include "engine/orvexrelease.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString HELP_FOLDER_NAME = QStringLiteral("help");
const QString VENDOR_FOLDER = QStringLiteral("/Tarnex/orvex%1");
const QString STAMP_NAME = QStringLiteral("orvex.ver");
const QString COLLECTION_NAME = QStringLiteral("orvex.qhc");
const QString HELP_FILE_FILTER = QStringLiteral("*.q[hc][hc]");
constexpr qint64 COPY_CHUNK = 1 << 16; // bytes per read while copying a help file

bool stampIsCurrent(const QString& stampPath)
{
    QFile stamp(stampPath);
    if (!stamp.exists() || !stamp.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool ok = false;
    const int version = QString::fromLatin1(stamp.readAll()).trimmed().toInt(&ok);
    return ok && version == HELP_FILES_VERSION;
}

void writeStamp(const QString& stampPath)
{
    QSaveFile stamp(stampPath);
    if (!stamp.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    stamp.write(QByteArray::number(HELP_FILES_VERSION));
    stamp.commit();
}

// The target appears only complete: a temporary file in its folder, renamed over it at the end.
bool copyWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(COPY_CHUNK);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit();
}

} // namespace

HelpFolders helpFolders(const QString& homeFolder, const QString& dataFolder)
{
    HelpFolders folders;
    const QString home = QDir::cleanPath(homeFolder);
    QString base = dataFolder.isEmpty() ? home : dataFolder + VENDOR_FOLDER.arg(ORVEX_RELEASE_MAJOR);
    if (QDir(base).dirName() != HELP_FOLDER_NAME)
        base += QLatin1Char('/') + HELP_FOLDER_NAME;
    folders.user = base;
    folders.installed = home + QLatin1Char('/') + HELP_FOLDER_NAME;
    folders.collection = folders.user + QLatin1Char('/') + COLLECTION_NAME;
    return folders;
}

void helpSyncUserFolder(const HelpFolders& folders)
{
    if (QDir(folders.installed) == QDir(folders.user))
        return;
    QDir().mkpath(folders.user);
    const QString stampPath = folders.user + QLatin1Char('/') + STAMP_NAME;
    const bool overwrite = !stampIsCurrent(stampPath);
    if (overwrite)
        writeStamp(stampPath);
    const QDir installed(folders.installed);
    const QFileInfoList files =
        installed.entryInfoList({HELP_FILE_FILTER}, QDir::Files | QDir::Readable, QDir::Unsorted);
    for (const QFileInfo& file : files) {
        const QString target = folders.user + QLatin1Char('/') + file.fileName();
        if (QFileInfo::exists(target) && !overwrite)
            continue;
        copyWhole(file.filePath(), target);
    }
}

QString helpResolvedCollection(const HelpFolders& folders)
{
    const QFileInfo collection(folders.collection);
    return collection.exists() ? QDir::toNativeSeparators(QDir::cleanPath(collection.absoluteFilePath())) : QString();
}
