// The display folders that killed programs leave in the temporary folder: which ones the next start
// removes. Not the server itself (the 3-D tests draw on a display of their own).
#include "gui/virtualdisplay.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pid that no process has: pids stay below pid_max (a reaped child's pid could be taken again
// by another process of a busy machine).
pid_t endedPid() {
    long most = 4194304; // the kernel's largest pid_max
    if (FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
        if (std::fscanf(f, "%ld", &most) != 1) most = 4194304;
        std::fclose(f);
    }
    return pid_t(most);
}

void writeFile(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("cookie");
}

// A folder as a running display leaves it: the authority file inside.
QString displayFolder(const QTemporaryDir& temp, const QString& name) {
    QDir(temp.path()).mkdir(name);
    const QString path = temp.filePath(name);
    writeFile(path + QStringLiteral("/auth"));
    return path;
}

TEST(VirtualDisplayLeftovers, OnlyFoldersOfEndedProcessesGo) {
    QTemporaryDir temp, elsewhere;
    ASSERT_TRUE(temp.isValid() && elsewhere.isValid());
    const QString dead = QString::number(endedPid()), alive = QString::number(getpid());
    const QString ended = displayFolder(temp, QStringLiteral("orvex_display_%1_a1b2c3").arg(dead));
    const QString running = displayFolder(temp, QStringLiteral("orvex_display_%1_d4e5f6").arg(alive));
    const QString unnamed = displayFolder(temp, QStringLiteral("orvex_display_x9y8z7"));
    // A link named as an ended process's folder, to a folder with an authority file of its own.
    const QString target = displayFolder(elsewhere, QStringLiteral("kept"));
    const QString link = temp.filePath(QStringLiteral("orvex_display_%1_linked").arg(dead));
    ASSERT_TRUE(QFile::link(target, link));
    const QString plainFile = temp.filePath(QStringLiteral("orvex_display_%1_file00").arg(dead));
    writeFile(plainFile);
    // A folder of an ended process holding more than the authority file stays (nothing is forced).
    const QString crowded = displayFolder(temp, QStringLiteral("orvex_display_%1_g7h8i9").arg(dead));
    writeFile(crowded + QStringLiteral("/other"));

    virtualDisplayRemoveLeftovers(temp.path().toStdString());

    EXPECT_FALSE(QFileInfo::exists(ended));
    const struct {
        QString path;
        const char* why;
    } kept[] = {
        {running + QStringLiteral("/auth"), "its process runs"},
        {unnamed + QStringLiteral("/auth"), "no owner in its name"},
        {target + QStringLiteral("/auth"), "a link is not followed"},
        {plainFile, "not a folder"},
        {crowded + QStringLiteral("/other"), "not only the authority file"},
    };
    for (const auto& k : kept) EXPECT_TRUE(QFileInfo::exists(k.path)) << k.why;
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

} // namespace
