// File savers, the whole-file loader and the path helpers, with the error texts users see.
// Not the safe-save mechanics themselves: those are SaveFile's.
#include "framework/utils/fileutils.h"

#include "framework/utils/savefile.h"
#include "framework/utils/softassert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

#include <atomic>

namespace Utils {

namespace {

// A chain of symbolic links longer than this is taken as a loop, as the system does.
constexpr int kMaxSymbolicLinks = 14;

std::atomic<SafeWritePreference> safeWritePreference{nullptr};

QString tr(const char* text) { return QCoreApplication::translate("Utils::FileUtils", text); }

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Device names that Windows refuses as file names, kept refused so files stay portable.
const QStringList& reservedDeviceNames()
{
    static const QStringList names = [] {
        QStringList list{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"), QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i)
            list << QStringLiteral("COM%1").arg(i);
        for (int i = 1; i <= 9; ++i)
            list << QStringLiteral("LPT%1").arg(i);
        return list;
    }();
    return names;
}

bool safeWriteOn()
{
    const SafeWritePreference preference = safeWritePreference.load();
    return preference ? preference() : true; // the preference's default until the store is there
}

} // namespace

void setSafeWritePreference(SafeWritePreference preference) { safeWritePreference.store(preference); }

FileSaverBase::~FileSaverBase() = default;

bool FileSaverBase::finalize()
{
    if (!m_file)
        return false;
    m_file->close();
    recordResult(m_file->error() == QFile::NoError);
    m_file.reset();
    return !m_hasError;
}

bool FileSaverBase::finalize(QString* errorString)
{
    if (finalize())
        return true;
    if (errorString)
        *errorString = m_errorString;
    return false;
}

bool FileSaverBase::write(const char* data, int length)
{
    if (m_hasError || !m_file)
        return false;
    errno = 0;
    const bool ok = m_file->write(data, length) == length;
    return recordResult(ok, ok ? 0 : errno); // the device's own text may be "Unknown error"
}

bool FileSaverBase::write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }

bool FileSaverBase::recordResult(bool ok, int systemError)
{
    if (!ok && !m_hasError) {
        const QString deviceError = systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                                                : m_file ? m_file->errorString() : QString();
        m_errorString = deviceError.isEmpty() ? tr("Cannot write file %1. Disk full?").arg(nativePath(m_fileName))
                                              : tr("Cannot write file %1: %2").arg(nativePath(m_fileName), deviceError);
        m_hasError = true;
    }
    return ok;
}

FileSaver::FileSaver(const QString& filename, QIODevice::OpenMode mode)
{
    m_fileName = filename;
    if (reservedDeviceNames().contains(QFileInfo(filename).baseName().toUpper())) {
        m_errorString = tr("%1: Is a reserved filename on Windows. Cannot save.").arg(filename);
        m_hasError = true;
        return;
    }
    m_isSafe = !(mode & (QIODevice::ReadOnly | QIODevice::Append)) && safeWriteOn();
    if (m_isSafe)
        m_file = std::make_unique<SaveFile>(filename);
    else
        m_file = std::make_unique<QFile>(filename);
    if (!m_file->open(QIODevice::WriteOnly | mode)) {
        const QString text = QFile::exists(filename) ? tr("Cannot overwrite file %1: %2") : tr("Cannot create file %1: %2");
        m_errorString = text.arg(nativePath(filename), m_file->errorString());
        m_hasError = true;
    }
}

bool FileSaver::finalize()
{
    if (!m_isSafe)
        return FileSaverBase::finalize();
    auto* file = static_cast<SaveFile*>(m_file.get());
    if (m_hasError) {
        if (file->isOpen())
            file->rollback();
    } else {
        recordResult(file->commit());
    }
    m_file.reset();
    return !m_hasError;
}

TempFileSaver::TempFileSaver(const QString& templ)
{
    auto file = std::make_unique<QTemporaryFile>();
    if (!templ.isEmpty())
        file->setFileTemplate(templ);
    file->setAutoRemove(false); // removed by name in the destructor, after the device is gone
    if (!file->open()) {
        m_errorString = tr("Cannot create temporary file in %1: %2")
                            .arg(nativePath(QFileInfo(file->fileTemplate()).absolutePath()), file->errorString());
        m_hasError = true;
    }
    m_fileName = file->fileName();
    m_file = std::move(file);
}

TempFileSaver::~TempFileSaver()
{
    m_file.reset();
    if (m_autoRemove && !m_fileName.isEmpty())
        QFile::remove(m_fileName);
}

bool FileLoader::load(const QString& filename, QIODevice::OpenMode mode)
{
    QTC_ASSERT(!(mode & ~(QIODevice::ReadOnly | QIODevice::Text)), return false);
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | mode)) {
        m_errorString = tr("Cannot open %1 for reading: %2").arg(nativePath(filename), file.errorString());
        return false;
    }
    m_data = file.readAll();
    if (file.error() != QFile::NoError) {
        m_errorString = tr("Cannot read %1: %2").arg(nativePath(filename), file.errorString());
        return false;
    }
    return true;
}

bool FileLoader::load(const QString& filename, QIODevice::OpenMode mode, QString* errorString)
{
    const bool ok = load(filename, mode);
    if (!ok && errorString)
        *errorString = m_errorString;
    return ok;
}

QString FileName::lastComponents(const QString& path, int n)
{
    if (n < 0)
        return path;
    int end = path.size(); // components are looked for before this position
    for (int k = 0;; ++k) {
        const int slash = end > 0 ? path.lastIndexOf(QLatin1Char('/'), end - 1) : -1;
        if (slash < 0)
            return path; // the component is the path's first
        if (k == n)
            return n == 0 || slash > 0 ? path.mid(slash + 1) : path; // only a leading "/" before it: the first
        end = slash;
        while (end > 0 && path.at(end - 1) == QLatin1Char('/'))
            --end; // a run of slashes is one separator
        if (end == 0)
            return path;
    }
}

QString FileName::cleanPathExpandingHome(const QString& path)
{
    const QString cleaned = QDir::cleanPath(path);
    if (cleaned.startsWith(QLatin1String("~/")))
        return QDir::homePath() + cleaned.mid(1);
    return cleaned;
}

QString FileName::resolveSymbolicLinks(const QString& path)
{
    QString current = path;
    for (int links = 0; QFileInfo(current).isSymLink(); ++links) {
        if (links == kMaxSymbolicLinks)
            return QString();
        current = QFileInfo(current).symLinkTarget(); // absolute: taken relative to the link's folder
    }
    return current;
}

} // namespace Utils
