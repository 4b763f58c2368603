// The main of the binaries that build the desktop program's main window on a virtual X display: a
// scratch folder for settings, data (the user's copy of the help) and temporary files, the build tree's home folder, the page areas.
// Not a fixture: each binary opens its window itself.
#pragma once

#include "app/mainwindow.h"
#include "app/pageareas.h"
#include "execution/commandaction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

// The main window as orvex builds it, shown, once its start-up has ended (the run actions are offered)
// and its interpreter is idle; nullptr when it does not get there within waitMs. It lives to the end
// of the binary: the executor keeps its pages.
inline MainWindow* openMainWindow(int waitMs)
{
    auto* window = new MainWindow({QStringLiteral("orvex")});
    window->show();
    const auto started = [window] {
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == QLatin1String("Run &Main File") && action->isEnabled())
                return CommandAction::instance()->mode() == OrvexIdle;
        return false;
    };
    if (!QTest::qWaitForWindowExposed(window, waitMs) || !QTest::qWaitFor(started, waitMs))
        return nullptr;
    return window;
}

// Runs the binary's tests in an application named name, with the scratch folder made first.
inline int runWindowTests(int argc, char** argv, const char* name, std::unique_ptr<QTemporaryDir>& scratch)
{
    scratch = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", scratch->filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", scratch->filePath("data").toLocal8Bit()); // the help page's copy of the help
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
