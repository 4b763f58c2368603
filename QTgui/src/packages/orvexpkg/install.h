// The package archive installer: finds an archive's metadata, picks the entries of this platform
// and puts them into the package's folder and the home folder's dlib folder.
// Not the list of installed packages nor library builds (manager.h).
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QuaZip;
class QuaZipFile;
struct QuaZipFileInfo64;

namespace orvexpkg {

class Package;
struct Staging;

class Install : public QObject
{
    Q_OBJECT
public:
    Install(const QString& packagesDir, const QString& homeDir, QObject* parent = nullptr);

    // The installed package's name (its success is the caller's to report); "" when nothing was
    // installed, the archive had no metadata, or something failed (reported through error).
    QString install(const QString& path);
    QString installArchive(const QString& archive);
    // Legacy XML application metadata as "package.json" bytes; "" without a "name" element.
    QByteArray convertLegacyMetadata(const QByteArray& xml);

    // Keep the copy of a replaced package's installed version (its previous-version folder) after
    // the installation, for the caller to drop or restore once the library is built.
    void setKeepPrevious(bool keep);

    // Called with the package's staged folder, whole, and the folder it will be put in, before it
    // is put there; false (reported by the callee) stops the installation with nothing changed.
    using BeforePlacing = std::function<bool(const Package& meta, const QString& staged, const QString& final)>;
    void setBeforePlacing(BeforePlacing prepare);

    // The name an entry is extracted under on this platform; "" when it is not for this platform.
    static QString platformFileName(const QString& fileName);

signals:
    void info(const QString& text);
    void error(const QString& text);

private:
    bool entryNamesConfined(QuaZip& zip, const QString& archive);
    // found: the archive holds metadata, a package.json (an empty one too) or legacy XML.
    bool scanMetadata(QuaZip& zip, const QString& archive, const QString& wrapper, QByteArray* json, bool* legacy,
                      bool* found);
    bool preparePackage(const Package& meta, const QString& archive, Staging& st);
    bool ensureDlibStaging(const QString& archive, Staging& st);
    bool copyExisting(const QString& from, const QString& to);
    bool keepDlibFiles(const QString& folder, const QString& copy);
    bool keepCopyOfInstalled(Staging& st);
    bool expansionAllowed(const QString& archive, const QString& entry, qint64 entryBytes, qint64 compressedSize,
                          qint64 packageBytes);
    bool writeLegacyMetadata(const QByteArray& json, const Staging& st);
    bool extractAll(QuaZip& zip, const QString& archive, const Package& meta, Staging& st);
    bool extractEntry(QuaZip& zip, const QString& archive, const Package& meta, Staging& st);
    bool writeEntry(QuaZipFile& entry, const QString& archive, const QString& target, const QString& shown,
                    const QuaZipFileInfo64& fi, Staging& st);
    bool placeDlibFiles(const Staging& st);
    bool commit(Staging& st);

    QString packagesDir_;
    QString homeDir_;
    qint64 maxExpanded_;
    bool keepPrevious_ = false;
    BeforePlacing beforePlacing_;
};

} // namespace orvexpkg
