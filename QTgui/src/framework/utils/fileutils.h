// Writing and reading whole files with the first error kept as a user-facing text, and a few path helpers.
// Not the text format: line endings and codecs are the text file format's.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace Utils {

// Where savers read the SrcSafeWrite preference; the preference store installs it. Without one, saves are safe.
using SafeWritePreference = bool (*)();
void setSafeWritePreference(SafeWritePreference preference);

class FileSaverBase
{
public:
    FileSaverBase() = default;
    virtual ~FileSaverBase();
    FileSaverBase(const FileSaverBase&) = delete;
    FileSaverBase& operator=(const FileSaverBase&) = delete;

    QString fileName() const { return m_fileName; }
    bool hasError() const { return m_hasError; }
    QString errorString() const { return m_errorString; }

    // True when no error was met; closes and releases the file.
    virtual bool finalize();
    bool finalize(QString* errorString);

    bool write(const char* data, int length);
    bool write(const QByteArray& bytes);
    // Returns ok; the first failure becomes the error text, systemError (when given) its reason.
    bool recordResult(bool ok, int systemError = 0);

protected:
    std::unique_ptr<QFile> m_file;
    QString m_fileName;
    QString m_errorString;
    bool m_hasError = false;
};

// Opens at once; with SrcSafeWrite on (and neither ReadOnly nor Append) the target changes only at finalize.
class FileSaver : public FileSaverBase
{
public:
    explicit FileSaver(const QString& filename, QIODevice::OpenMode mode = QIODevice::NotOpen);
    bool finalize() override;
    using FileSaverBase::finalize;

private:
    bool m_isSafe = false;
};

// A fresh temporary file (from the template, else in the temporary folder), removed with the saver.
class TempFileSaver : public FileSaverBase
{
public:
    explicit TempFileSaver(const QString& templ = QString());
    ~TempFileSaver() override;

private:
    bool m_autoRemove = true;
};

class FileLoader
{
public:
    // Reads the whole file; mode may add only Text to ReadOnly.
    bool load(const QString& filename, QIODevice::OpenMode mode = QIODevice::ReadOnly);
    bool load(const QString& filename, QIODevice::OpenMode mode, QString* errorString);
    QByteArray data() const { return m_data; }
    QString errorString() const { return m_errorString; }

private:
    QByteArray m_data;
    QString m_errorString;
};

class FileName
{
public:
    explicit FileName(const QString& path = QString()) : m_path(path) {}
    QString toString() const { return m_path; }
    bool operator==(const FileName& other) const { return m_path.compare(other.m_path, Qt::CaseInsensitive) == 0; }
    bool operator!=(const FileName& other) const { return !(*this == other); }

    // The last n + 1 components (n < 0: all; 0: the name after the last "/").
    static QString lastComponents(const QString& path, int n);
    // Cleaned, with a leading "~/" taken as the home folder.
    static QString cleanPathExpandingHome(const QString& path);
    // The file a chain of symbolic links ends at; empty for a chain longer than the system's.
    static QString resolveSymbolicLinks(const QString& path);

private:
    QString m_path;
};

} // namespace Utils
