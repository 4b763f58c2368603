// The main of the desktop code's GoogleTest binaries: one offscreen application, settings in a
// temporary folder of the process.
// Not a test fixture: each test builds the widgets it needs.
#include "testprocessfolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

bool isDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "internal_run_death_test"))
            return true;
    return false;
}

} // namespace

// Qt's offscreen platform plugin keeps its screen objects (and what they hold) past the
// application's end; the object registry keeps what was filed for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\nleak:QScreen::QScreen\nleak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:ObjectRegistry_SecondObjectOfAClassLeavesTheFirst_Test\nleak:QObject::QObject\n"
           "leak:QStyleFactory::create\n";
}

// A binary that needs a real display (an X server under xvfb-run) names its platform at build time.
#ifndef ORVEX_QTEST_PLATFORM
#define ORVEX_QTEST_PLATFORM "offscreen"
#endif

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", ORVEX_QTEST_PLATFORM);
    // The process folder holds the settings and what death tests' children make: a child ends
    // with _Exit and removes nothing, so its temporary folder is one that this process removes.
    std::unique_ptr<QTemporaryDir> processFolder;
    if (!isDeathTestChild(argc, argv)) {
        processFolder = std::make_unique<QTemporaryDir>();
        const QDir folder(processFolder->path());
        folder.mkdir(QStringLiteral("config"));
        folder.mkdir(QStringLiteral("tmp"));
        qputenv(TEST_PROCESS_FOLDER_VARIABLE, folder.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
    } else { // the settings stay the parent's
        const QByteArray temp = testProcessFolder().toLocal8Bit() + "/tmp";
        qputenv("TEMP", temp);
        qputenv("TMPDIR", temp);
    }
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child re-runs the test in a fresh process
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVEX tests"));
    QCoreApplication::setApplicationName(QStringLiteral("qtgui tests"));
    return RUN_ALL_TESTS();
}
