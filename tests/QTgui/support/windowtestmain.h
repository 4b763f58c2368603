// The main of the binaries that build the desktop program's main window on a virtual X display: a
// scratch folder for settings and temporary files, the build tree's home folder, the page areas.
// Not a fixture: each binary opens its window itself.
#pragma once

#include "app/pageareas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Writes the file into the folder; its path.
inline QString writeFileIn(const QTemporaryDir& folder, const QString& name, const QByteArray& text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Runs the binary's tests in an application named name, with the scratch folder made first.
inline int runWindowTests(int argc, char** argv, const char* name, std::unique_ptr<QTemporaryDir>& scratch)
{
    scratch = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", scratch->filePath("config").toLocal8Bit());
    qputenv("TMPDIR", scratch->path().toLocal8Bit());
    qputenv("ORVEXHOME25", ORVEX_TEST_HOME);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVEX tests"));
    QCoreApplication::setApplicationName(QString::fromLatin1(name));
    registerPageAreas();
    const int result = RUN_ALL_TESTS();
    scratch.reset();
    return result;
}
