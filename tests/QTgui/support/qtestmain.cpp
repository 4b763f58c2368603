// The main of the desktop code's GoogleTest binaries: one offscreen application, settings in a temporary folder.
// Not a test fixture: each test builds the widgets it needs.
#include <gtest/gtest.h>

#include <QApplication>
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
    std::unique_ptr<QTemporaryDir> config;
    if (!isDeathTestChild(argc, argv)) { // a death test's child keeps its parent's folder
        config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
    }
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // the child re-runs the test in a fresh process
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ORVEX tests"));
    QCoreApplication::setApplicationName(QStringLiteral("qtgui tests"));
    return RUN_ALL_TESTS();
}
