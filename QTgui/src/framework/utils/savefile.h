// A file that is written beside its target and put in the target's place only when every byte is on disk;
// a device, pipe or socket is written in place instead, never renamed over (a pipe only while read).
// Not a lock: two saves of one target at the same time both succeed, the later rename wins.
#pragma once

#include <QFile>

#include <memory>

class QTemporaryFile;

namespace Utils {

class SaveFile : public QFile
{
    Q_OBJECT

public:
    explicit SaveFile(const QString& filename);
    ~SaveFile() override; // an open save is rolled back

    bool open(OpenMode flags = QIODevice::WriteOnly) override;
    // Flushes, syncs and renames the temporary file onto the target (through symbolic links), then syncs the folder.
    bool commit();
    // Removes the temporary file; the target is untouched.
    bool rollback();

private:
    bool openInPlace(OpenMode flags);
    bool failCommit(const QString& error);

    const QString m_finalFileName;
    std::unique_ptr<QTemporaryFile> m_tempFile;
    bool m_finalized = true;
    bool m_inPlace = false; // the target itself is open: nothing to rename or remove
};

} // namespace Utils
