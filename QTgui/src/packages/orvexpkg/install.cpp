// The installer's passes over a ZIP archive: the metadata scan, the staged extraction and the swap
// that puts a package in place only when every entry was written.
// Not the metadata format (package.cpp) nor the library index (manager.cpp).
#include "packages/orvexpkg/install.h"

#include "packages/orvexpkg/package.h"
#include "packages/orvexpkg/packagefolders.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace orvexpkg {

namespace {

const char* const PLATFORM_OS = "linux"; // the operating-system word of this build
const char* const PLATFORM_ANY = "any";
const char* const PLATFORM_ARCH = "64";
constexpr qint64 COPY_BLOCK = 16384;   // bytes copied from an entry at a time
const char* const METADATA_NAME = "package.json";
// An entry that expands beyond this many times its compressed size is taken for a zip bomb;
// deflate itself reaches about 1032:1 only on data of one repeated byte.
constexpr qint64 MAX_EXPANSION_RATIO = 1000;
constexpr qint64 DEFAULT_MAX_EXPANDED_MB = 4096; // the bytes a package may expand to in all
const char* const MAX_EXPANDED_VARIABLE = "ORVEXPKG_MAX_EXPANDED_MB";

// The setting of the most bytes one package may expand to.
qint64 maxExpandedBytes()
{
    bool ok = false;
    const qint64 mb = qEnvironmentVariable(MAX_EXPANDED_VARIABLE).toLongLong(&ok);
    return (ok && mb > 0 ? mb : DEFAULT_MAX_EXPANDED_MB) * 1024 * 1024;
}

const QRegularExpression& platformPattern()
{
    static const QRegularExpression pattern(QStringLiteral("-(?<os>macosx|win|linux|any)(?<arch>32|64)?"));
    return pattern;
}

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Folders that QTemporaryDir makes private get the usual mode once they become a package's.
void setFolderMode(const QString& path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

// The installed sub-folder whose name matches without letter case, or "".
QString existingFolder(const QString& packagesDir, const QString& name)
{
    for (const QString& entry : QDir(packagesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

// The one folder ("NAME/") that holds every entry and the metadata of an archive made with
// `zip -r NAME.zip NAME`; "" when the metadata is at the top or the entries spread wider.
QString wrappingFolder(QuaZip& zip)
{
    const QStringList names = zip.getFileNameList();
    if (names.isEmpty() || names.contains(QLatin1String(METADATA_NAME)))
        return QString();
    const QString wrapper = names.first().section(QLatin1Char('/'), 0, 0) + QLatin1Char('/');
    for (const QString& name : names)
        if (!name.startsWith(wrapper))
            return QString();
    return names.contains(wrapper + QLatin1String(METADATA_NAME)) ? wrapper : QString();
}

} // namespace

struct Staging
{
    bool package = false;  // false: an archive without metadata, extracted into the home folder
    QString wrapper;       // "NAME/" when every entry lies in one folder that holds the metadata
    bool replacing = false;
    QString root;          // where entries are written now
    QString shownRoot;     // where they end up, as messages name it
    QString finalDir;      // the package's folder
    QString previousDir;   // a copy of the installed version, kept until the installation finishes
    bool keepPreviousDir = false; // the caller finishes the installation
    qint64 expanded = 0;   // bytes the archive's entries expanded to so far
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> dlibDir;
    QList<QPair<QString, QString>> dlibFiles; // staged file, its place in the dlib folder

    ~Staging()
    {
        if (!previousDir.isEmpty() && !keepPreviousDir)
            discardFolder(previousDir); // a failed installation left the package as it was
    }
};

Install::Install(const QString& packagesDir, const QString& homeDir, QObject* parent)
    : QObject(parent), packagesDir_(native(QDir::cleanPath(packagesDir))), homeDir_(QDir::cleanPath(homeDir)),
      maxExpanded_(maxExpandedBytes())
{
}

void Install::setKeepPrevious(bool keep) { keepPrevious_ = keep; }

void Install::setBeforePlacing(BeforePlacing prepare) { beforePlacing_ = std::move(prepare); }

QString Install::install(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists()) {
        emit error(QStringLiteral("Package '%1' does not exist.").arg(native(path)));
        return QString();
    }
    if (fi.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
        return installArchive(native(path));
    return QString();
}

QString Install::platformFileName(const QString& fileName)
{
    const QString base = fileName.section(QLatin1Char('.'), 0, 0);
    QRegularExpressionMatchIterator it = platformPattern().globalMatch(base);
    if (!it.hasNext())
        return fileName;
    bool fits = false;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString os = m.captured(QStringLiteral("os")), arch = m.captured(QStringLiteral("arch"));
        fits = fits || ((arch.isEmpty() || arch == QLatin1String(PLATFORM_ARCH)) &&
                        (os == QLatin1String(PLATFORM_OS) || os == QLatin1String(PLATFORM_ANY)));
    }
    return fits ? QString(fileName).remove(platformPattern()) : QString();
}

QString Install::installArchive(const QString& archive)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        emit error(QStringLiteral("Could not get open package '%1'").arg(archive));
        return QString();
    }
    QByteArray json;
    bool legacy = false;
    bool found = false;
    Staging st;
    st.wrapper = wrappingFolder(zip);
    if (!st.wrapper.isEmpty())
        emit info(QStringLiteral("Found the package in folder '%1' of the archive").arg(st.wrapper.chopped(1)));
    if (!entryNamesConfined(zip, archive) || !scanMetadata(zip, archive, st.wrapper, &json, &legacy, &found))
        return QString();
    Package meta;
    if (found) { // an empty package.json is damaged metadata, not none
        meta = Package::fromJson(json);
        if (!preparePackage(meta, archive, st))
            return QString();
    } else {
        emit info(QStringLiteral("Package contains no metadata. You will not be able to remove this package using "
                                 "orvexpkg. Performing extraction only to ORVEX installation directory"));
        st.root = st.shownRoot = homeDir_;
    }
    if (legacy && st.package && !writeLegacyMetadata(json, st))
        return QString();
    if (!extractAll(zip, archive, meta, st))
        return QString();
    if (st.package && beforePlacing_ && !beforePlacing_(meta, st.root, st.finalDir))
        return QString();
    if (!commit(st))
        return QString();
    if (!st.package) {
        emit info(QStringLiteral("Archive extracted '%1' successfully").arg(archive));
        return QString();
    }
    return meta.name(); // the caller says it is installed once it has found it in place
}

// Entry names come from the archive: one that would land outside its folder refuses the archive.
bool Install::entryNamesConfined(QuaZip& zip, const QString& archive)
{
    for (const QString& name : zip.getFileNameList()) {
        if (!isConfinedPath(name)) {
            emit error(QStringLiteral("Refused package '%1': entry '%2' would be written outside its folder")
                           .arg(archive, name));
            return false;
        }
    }
    return true;
}

bool Install::scanMetadata(QuaZip& zip, const QString& archive, const QString& wrapper, QByteArray* json, bool* legacy,
                           bool* found)
{
    QByteArray xml;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 fi;
        if (!zip.getCurrentFileInfo(&fi)) {
            emit error(QStringLiteral("Could not get file information in package %1").arg(archive));
            return false;
        }
        emit info(QStringLiteral("Processing file %1").arg(fi.name));
        const bool isJson = fi.name == wrapper + QLatin1String(METADATA_NAME);
        if (!isJson && !fi.name.endsWith(QLatin1String(".xml")))
            continue;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly)) {
            emit error(QStringLiteral("There was an error reading the package %1 metadata from '%2': %3")
                           .arg(QLatin1String(isJson ? "json" : "XML"), archive)
                           .arg(entry.getZipError()));
            return false;
        }
        (isJson ? *json : xml) = entry.readAll();
        if (isJson) {
            *found = true;
            return true;
        }
    }
    if (!xml.isEmpty()) {
        emit info(QStringLiteral("Found possible legacy package metadata (XML) file. Converting to new package"));
        *json = convertLegacyMetadata(xml);
        *legacy = true;
        *found = true;
    }
    return true;
}

QByteArray Install::convertLegacyMetadata(const QByteArray& xml)
{
    Package record;
    record.setDescription(QStringLiteral("Auto-generated package from legacy XML application"));
    record.invalidate(); // valid only once a "name" element is read
    QStringList sources;
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("name"))
            record.setName(reader.readElementText());
        else if (reader.name() == QLatin1String("source"))
            sources.append(reader.readElementText());
    }
    record.setSrc(sources);
    if (reader.hasError())
        emit error(QStringLiteral("XML Parse Error: %1").arg(reader.errorString()));
    return record.toJson();
}

// Checks the metadata and sets up the staging folder: empty for a new package, a copy of the
// installed one for a re-installation.
bool Install::preparePackage(const Package& meta, const QString& archive, Staging& st)
{
    QString offending;
    if (!meta.isValid()) {
        emit error(QStringLiteral("The package '%1' metadata is invalid").arg(archive));
        return false;
    }
    if (const QString fault = packageNameFault(meta.name()); !fault.isEmpty()) {
        emit error(QStringLiteral("Refused package '%1': its name '%2' %3").arg(archive, meta.name(), fault));
        return false;
    }
    if (!meta.sourcesConfined(&offending)) {
        emit error(QStringLiteral("Refused package '%1': source '%2' lies outside the package's src folder")
                       .arg(archive, offending));
        return false;
    }
    const QString existing = existingFolder(packagesDir_, meta.name());
    // A dlib file that no package lists is the user's: never overwritten, nor removed with a package.
    const QStringList installedDlib =
        existing.isEmpty() ? QStringList()
                           : Package::fromFile(packagesDir_ + QLatin1Char('/') + existing + QLatin1Char('/')
                                               + QLatin1String(METADATA_NAME))
                                 .dlib();
    for (const QString& file : meta.dlib()) {
        if (const QString owner = dlibOwner(packagesDir_, meta.name(), file); !owner.isEmpty()) {
            emit error(QStringLiteral("Refused package '%1': its dlib file '%2' belongs to package '%3'")
                           .arg(archive, file, owner));
            return false;
        }
        const QFileInfo there(homeDir_ + QLatin1String("/dlib/") + file);
        if (!installedDlib.contains(file) && (there.exists() || there.isSymLink())) {
            emit error(QStringLiteral("Refused package '%1': its dlib file '%2' is already in the dlib folder, "
                                      "where no package owns it: '%3'")
                           .arg(archive, file, native(there.filePath())));
            return false;
        }
    }
    QDir().mkpath(packagesDir_);
    st.package = true;
    st.replacing = !existing.isEmpty();
    st.finalDir = packagesDir_ + QLatin1Char('/') + (st.replacing ? existing : meta.name());
    const QString shownFinal = native(QFileInfo(st.finalDir).absoluteFilePath());
    if (st.replacing) {
        const QString file = st.finalDir + QLatin1Char('/') + QLatin1String(METADATA_NAME);
        const Package installed = Package::fromFile(file);
        if (!installed.isValid()) {
            emit error(QStringLiteral("Could not open existing package json file for inspection: '%1'").arg(native(file)));
            return false;
        }
        if (installed.name() != meta.name()) {
            emit error(QStringLiteral("Package name conflict. Attempting to replace existing package '%1' with new "
                                      "package '%2', but the names differ")
                           .arg(installed.name(), meta.name()));
            return false;
        }
        emit info(QStringLiteral("Replacing existing package '%1 <%2>' with new version '%3' at '%4'")
                      .arg(installed.name(), installed.version(), meta.version(), shownFinal));
        if (!keepCopyOfInstalled(st))
            return false;
    }
    st.dir = std::make_unique<QTemporaryDir>(packagesDir_ + QLatin1Char('/') + QLatin1String(STAGING_TEMPLATE));
    if (!st.dir->isValid()) {
        emit error(QStringLiteral("Could not create directory '%1' in '%2': %3")
                       .arg(meta.name(), native(QFileInfo(packagesDir_).absoluteFilePath()), st.dir->errorString()));
        return false;
    }
    st.root = st.dir->path();
    st.shownRoot = st.finalDir;
    if (st.replacing)
        return true; // the new version's files alone: what it dropped goes with the old folder
    emit info(QStringLiteral("Installing package '%1 <%2>' at '%3'").arg(meta.name(), meta.version(), shownFinal));
    return true;
}

// A whole copy of the installed package under the previous-version name, its dlib files in it,
// made before anything changes: from then until the installation finishes, the next run restores
// it after a kill.
bool Install::keepCopyOfInstalled(Staging& st)
{
    st.previousDir = previousFolder(packagesDir_, QFileInfo(st.finalDir).fileName());
    const QString dlib = homeDir_ + QLatin1String("/dlib");
    if (QFileInfo::exists(st.previousDir) && !restorePackage(st.previousDir, st.finalDir, dlib)) {
        emit error(QStringLiteral("Could not restore the previous version of package folder %1").arg(native(st.finalDir)));
        return false;
    }
    QTemporaryDir copy(packagesDir_ + QLatin1Char('/') + QLatin1String(STAGING_TEMPLATE));
    if (!copy.isValid()) {
        emit error(QStringLiteral("Could not create directory '%1' in '%2': %3")
                       .arg(QLatin1String(STAGING_TEMPLATE), native(QFileInfo(packagesDir_).absoluteFilePath()),
                            copy.errorString()));
        return false;
    }
    if (!copyExisting(st.finalDir, copy.path()) || !keepDlibFiles(st.finalDir, copy.path()))
        return false;
    setFolderMode(copy.path());
    if (!QDir().rename(copy.path(), st.previousDir)) {
        emit error(QStringLiteral("Could not keep the installed version of package folder %1").arg(native(st.finalDir)));
        return false;
    }
    copy.setAutoRemove(false);
    return true;
}

// Copies of the dlib files that the installed package in `folder` lists and the dlib folder holds,
// in the copy's PREVIOUS_DLIB_FOLDER (only these: the package's own files never name one there).
bool Install::keepDlibFiles(const QString& folder, const QString& copy)
{
    const QString kept = copy + QLatin1Char('/') + QLatin1String(PREVIOUS_DLIB_FOLDER);
    QDir(kept).removeRecursively();
    const QString dlib = homeDir_ + QLatin1String("/dlib/");
    for (const QString& file : Package::fromFile(folder + QLatin1Char('/') + QLatin1String(METADATA_NAME)).dlib()) {
        if (!isPlainName(file) || !QFileInfo(dlib + file).isFile())
            continue; // nothing of the package's in the dlib folder
        if (!QDir().mkpath(kept) || !QFile::copy(dlib + file, kept + QLatin1Char('/') + file)) {
            emit error(QStringLiteral("Could not copy '%1' to '%2'").arg(native(dlib + file), native(kept)));
            return false;
        }
    }
    return true;
}

bool Install::copyExisting(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        const bool ok = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        if (!ok) {
            emit error(QStringLiteral("Could not copy '%1' to '%2'").arg(native(path), native(target)));
            return false;
        }
    }
    return true;
}

bool Install::writeLegacyMetadata(const QByteArray& json, const Staging& st)
{
    QSaveFile file(st.root + QLatin1Char('/') + QLatin1String(METADATA_NAME));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(json) != json.size() || !file.commit()) {
        emit error(QStringLiteral("Could not open file for writing: %1. Please check permissions. Aborting.")
                       .arg(native(st.shownRoot + QLatin1Char('/') + QLatin1String(METADATA_NAME))));
        return false;
    }
    return true;
}

bool Install::extractAll(QuaZip& zip, const QString& archive, const Package& meta, Staging& st)
{
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (stopSignal()) {
            emit error(stopText());
            return false;
        }
        if (!extractEntry(zip, archive, meta, st))
            return false;
    }
    return true;
}

bool Install::ensureDlibStaging(const QString& archive, Staging& st)
{
    if (st.dlibDir)
        return true;
    const QString dlib = homeDir_ + QLatin1String("/dlib");
    if (QDir().mkpath(dlib))
        st.dlibDir = std::make_unique<QTemporaryDir>(dlib + QLatin1Char('/') + QLatin1String(STAGING_TEMPLATE));
    if (!st.dlibDir || !st.dlibDir->isValid()) {
        emit error(QStringLiteral("There was an error for the package '%1': Could not create directory '%2'")
                       .arg(archive, native(dlib)));
        return false;
    }
    return true;
}

bool Install::extractEntry(QuaZip& zip, const QString& archive, const Package& meta, Staging& st)
{
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly)) {
        emit error(QStringLiteral("There was an error reading data from the package '%1': %2")
                       .arg(archive)
                       .arg(entry.getZipError()));
        return false;
    }
    QuaZipFileInfo64 fi;
    if (!zip.getCurrentFileInfo(&fi)) {
        emit error(QStringLiteral("Could not get file information in package %1").arg(archive));
        return false;
    }
    fi.name.remove(0, st.wrapper.size()); // a wrapped package: its folder's entries are the package's
    if (fi.name.isEmpty())
        return true;
    const QFileInfo entryInfo(fi.name);
    const bool folderEntry = fi.name.endsWith(QLatin1Char('/'));
    const QString fileName = folderEntry ? QString() : platformFileName(entryInfo.fileName());
    if (!folderEntry && fileName.isEmpty()) {
        emit info(QStringLiteral("Skipping file %1. Does not meet criteria for this platform/architecture.").arg(fi.name));
        return true;
    }
    QString target, shown;
    if (!folderEntry && meta.dlib().contains(fileName)) {
        if (!ensureDlibStaging(archive, st))
            return false;
        target = st.dlibDir->path() + QLatin1Char('/') + fileName;
        shown = homeDir_ + QLatin1String("/dlib/") + fileName;
        if (!st.dlibFiles.contains(qMakePair(target, shown)))
            st.dlibFiles.append(qMakePair(target, shown));
    } else {
        const QString rel = folderEntry ? fi.name : (entryInfo.path() == QLatin1String(".") ? fileName : entryInfo.path() + QLatin1Char('/') + fileName);
        target = st.root + QLatin1Char('/') + rel;
        shown = st.shownRoot + QLatin1Char('/') + rel;
        if (!QDir().mkpath(QFileInfo(target).path())) {
            emit error(QStringLiteral("There was an error for the package '%1': Could not create directory '%2'")
                           .arg(archive, native(QFileInfo(shown).path())));
            return false;
        }
    }
    if (folderEntry)
        return true;
    if (QFileInfo(target).isDir()) {
        emit error(QStringLiteral("Cannot overwrite existing directory with file."));
        return false;
    }
    if (!st.package && QFileInfo::exists(target)) {
        emit info(QStringLiteral("Skipping file %1. A file of that name exists in the ORVEX installation directory.")
                      .arg(native(shown)));
        return true;
    }
    return writeEntry(entry, archive, target, shown, fi, st);
}

// The entry's content, written whole through a temporary file beside the target.
bool Install::writeEntry(QuaZipFile& entry, const QString& archive, const QString& target, const QString& shown,
                         const QuaZipFileInfo64& fi, Staging& st)
{
    const qint64 compressedSize = qint64(fi.compressedSize);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        emit error(QStringLiteral("Could not open file for writing: %1. Please check permissions. Aborting.")
                       .arg(native(shown)));
        return false;
    }
    emit info(QStringLiteral("Extracting '%1'").arg(native(QFileInfo(shown).absoluteFilePath())));
    bool written = true;
    qint64 entryBytes = 0;
    for (QByteArray block = entry.read(COPY_BLOCK); !block.isEmpty() && written; block = entry.read(COPY_BLOCK)) {
        entryBytes += block.size();
        st.expanded += block.size();
        if (!expansionAllowed(archive, entry.getActualFileName(), entryBytes, compressedSize, st.expanded))
            return false; // the unfinished file is discarded with `out`
        written = out.write(block) == block.size();
    }
    entry.close(); // checks the entry's CRC
    if (written && entryBytes != qint64(fi.uncompressedSize)) {
        emit error(QStringLiteral("Refused package '%1': entry '%2' holds %3 bytes where the archive's header says %4")
                       .arg(archive, entry.getActualFileName())
                       .arg(entryBytes)
                       .arg(qint64(fi.uncompressedSize)));
        return false;
    }
    if (entry.getZipError() == UNZ_CRCERROR) {
        emit error(QStringLiteral("Refused package '%1': entry '%2' does not match the checksum and size of %3 bytes "
                                  "that the archive's header gives (a damaged archive)")
                       .arg(archive, entry.getActualFileName())
                       .arg(qint64(fi.uncompressedSize)));
        return false;
    }
    if (entry.getZipError() != UNZ_OK) {
        emit error(QStringLiteral("There was an error reading data from the package '%1': %2")
                       .arg(archive)
                       .arg(entry.getZipError()));
        return false;
    }
    if (!written || !out.commit()) {
        emit error(QStringLiteral("Could not write file %1. Aborting.").arg(native(shown)));
        return false;
    }
    return true;
}

// Checked while an entry is written: the entry against its compressed size, the package against
// its setting; false (reported) for an archive that expands too far.
bool Install::expansionAllowed(const QString& archive, const QString& entry, qint64 entryBytes, qint64 compressedSize,
                               qint64 packageBytes)
{
    if (entryBytes > MAX_EXPANSION_RATIO * std::max<qint64>(compressedSize, 1)) {
        emit error(QStringLiteral("Refused package '%1': entry '%2' expands to more than %3 times its compressed size")
                       .arg(archive, entry)
                       .arg(MAX_EXPANSION_RATIO));
        return false;
    }
    if (packageBytes > maxExpanded_) {
        emit error(QStringLiteral("Refused package '%1': its entries expand to more than %2 MB (the setting %3)")
                       .arg(archive)
                       .arg(maxExpanded_ / (1024 * 1024))
                       .arg(QLatin1String(MAX_EXPANDED_VARIABLE)));
        return false;
    }
    return true;
}

// The staged dlib files moved into the dlib folder; false (reported) at the first that cannot be.
bool Install::placeDlibFiles(const Staging& st)
{
    for (const auto& file : st.dlibFiles) {
        if (std::rename(QFile::encodeName(file.first).constData(), QFile::encodeName(file.second).constData()) != 0) {
            emit error(QStringLiteral("Could not move %1 into place").arg(native(file.second)));
            return false;
        }
    }
    return true;
}

// A new package: its dlib files first, then its folder, so that a kill between them leaves files
// that no package lists, never a package without its files; when the folder cannot be placed, the
// files placed go again. A package that replaces the installed one: its folder in place of the
// installed one in one step (the staging folder then holds the old files and goes with it), then
// its dlib files; the copy of the installed version (its dlib files with it) stays while the
// caller keeps it, for the next run to restore after a kill.
bool Install::commit(Staging& st)
{
    if (!st.package)
        return true;
    setFolderMode(st.root);
    const bool filesFirst = !st.replacing;
    const auto unplaceFiles = [&st] {
        for (const auto& file : st.dlibFiles)
            if (!QFileInfo::exists(file.first)) // moved
                QFile::remove(file.second);
    };
    if (filesFirst && !placeDlibFiles(st)) {
        unplaceFiles();
        return false;
    }
    const bool placed = st.replacing ? swapFolders(st.root, st.finalDir) : QDir().rename(st.root, st.finalDir);
    if (!placed) {
        if (filesFirst)
            unplaceFiles();
        emit error(QStringLiteral("Could not move the package into %1").arg(native(st.finalDir)));
        return false;
    }
    if (!st.replacing)
        st.dir->setAutoRemove(false);
    faultPoint("package-in-place");
    st.keepPreviousDir = keepPrevious_;
    if (!filesFirst && !placeDlibFiles(st))
        return false;
    faultPoint("dlib-in-place");
    return true;
}

} // namespace orvexpkg
