// The safe save: a temporary file beside the target, fsync, rename over the target, fsync of the folder.
// Not for appending: a save always replaces the whole target.
#include "framework/utils/savefile.h"

#include "framework/utils/fileutils.h"
#include "framework/utils/softassert.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Utils {

namespace {

// The process's umask, read without changing it: setting it even briefly would race other threads' files.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) { // its size reads as 0: read to the end, not by size
        const QByteArray text = status.readAll();
        const int at = text.indexOf("\nUmask:");
        if (at >= 0)
            return static_cast<mode_t>(text.mid(at + 7, text.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(nullptr, 8));
    }
    return 077; // unknown: the owner's only
}

// Read and write for all, less the umask, as any new file gets.
void setNewFilePermissions(int fd)
{
    fchmod(fd, 0666 & ~currentUmask()); // a permission left as the temporary file's 0600 never fails the save
}

// The rename is durable only once the folder's entry is on disk.
void syncFolder(const QString& file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Whether the path names a device, pipe or socket (links followed): written in place, never
// renamed over.
bool isSpecialFile(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// Such a file opened for writing: a pipe only while a reader has it open (the save never waits
// for one); the writes then wait for the reader. -1 with errno.
int openSpecialFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

} // namespace

SaveFile::SaveFile(const QString& filename) : m_finalFileName(filename) {}

SaveFile::~SaveFile()
{
    QTC_ASSERT(m_finalized, rollback());
}

bool SaveFile::open(OpenMode flags)
{
    QTC_ASSERT(!m_finalFileName.isEmpty(), return false);
    if (isSpecialFile(m_finalFileName))
        return openInPlace(flags);
    QFile existing(m_finalFileName);
    if (existing.exists()) { // prove the target writable before anything is written
        if (!existing.open(QIODevice::ReadWrite)) {
            setErrorString(existing.errorString());
            return false;
        }
        existing.close();
    }
    m_tempFile = std::make_unique<QTemporaryFile>(m_finalFileName);
    m_tempFile->setAutoRemove(false);
    if (!m_tempFile->open()) {
        setErrorString(m_tempFile->errorString());
        m_tempFile.reset();
        return false;
    }
    setFileName(m_tempFile->fileName());
    if (!QFile::open(flags)) {
        m_tempFile->remove(); // no temporary file outlives a failed open
        m_tempFile.reset();
        return false;
    }
    m_finalized = false;
    if (existing.exists())
        setPermissions(existing.permissions());
    else
        setNewFilePermissions(handle());
    return true;
}

bool SaveFile::openInPlace(OpenMode flags)
{
    const int fd = openSpecialFile(m_finalFileName);
    if (fd < 0) {
        setErrorString(errnoText());
        return false;
    }
    setFileName(m_finalFileName);
    if (!QFile::open(fd, flags, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_inPlace = true;
    m_finalized = false;
    return true;
}

bool SaveFile::failCommit(const QString& error)
{
    close();
    if (m_tempFile)
        m_tempFile->close();
    QFile::remove(fileName());
    m_tempFile.reset();
    setErrorString(error);
    return false;
}

bool SaveFile::commit()
{
    QTC_ASSERT(!m_finalized && (m_tempFile || m_inPlace), return false);
    m_finalized = true;
    if (m_inPlace) { // what was written is there: the result says whether all of it
        const bool flushed = flush();
        const QString error = errorString();
        close();
        if (!flushed)
            setErrorString(error);
        return flushed;
    }
    if (!flush())
        return failCommit(errorString());
    if (fsync(handle()) != 0)
        return failCommit(errnoText());
    close();
    m_tempFile->close();
    if (error() != QFile::NoError)
        return failCommit(errorString());
    const QString finalName = FileName::resolveSymbolicLinks(m_finalFileName); // a link stays a link
    if (finalName.isEmpty())
        return failCommit(QString::fromLocal8Bit(std::strerror(ELOOP)));
    m_tempFile.reset();
    if (std::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(finalName).constData()) != 0)
        return failCommit(errnoText());
    syncFolder(finalName);
    return true;
}

bool SaveFile::rollback()
{
    close();
    const bool removed = m_tempFile && !m_inPlace ? QFile::remove(fileName()) : false;
    m_tempFile.reset();
    m_finalized = true;
    return removed;
}

} // namespace Utils
