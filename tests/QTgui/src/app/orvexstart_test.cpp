// The start options read before the application exists, the release feeds, and the diagnostic
// log's levels and file engine. Not the window that follows (mainwindow_test.cpp).
#include "app/orvexmain.h"
#include "app/updatechecker.h"
#include "common/logger.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// One row of the option table. The expected attributes are compared as a whole list, so their
// order and number count, not just which ones are present.
struct StartCase {
    const char* name;
    std::vector<const char*> arguments; // after the program name
    QVector<Qt::ApplicationAttribute> attributes;
    bool develop;
};

TEST(OrvexStart, OptionsAreMatchedExactly)
{
    const StartCase cases[] = {
        {"each OpenGL option in order", {"-software", "-gles", "-desktop"},
         {Qt::AA_UseSoftwareOpenGL, Qt::AA_UseOpenGLES, Qt::AA_UseDesktopOpenGL}, false},
        {"letter case counts", {"-GLES", "-No-Scaling"}, {}, false},
        {"a doubled dash is no option", {"--gles", "--develop"}, {}, false},
        {"-develop among files", {"prog.src", "-develop", "data.csv"}, {}, true},
        {"-no-scaling", {"-no-scaling"}, {Qt::AA_DisableHighDpiScaling}, false},
    };
    for (const StartCase& c : cases) {
        // The array holds no closing null pointer, unlike the argv given to main, so the function
        // called must stay within the count it receives. The casts only fit the char** signature:
        // these are string literals, and writing through them would be undefined.
        std::vector<char*> argv{const_cast<char*>("orvex")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        const StartOptions options = mainStartOptions(int(argv.size()), argv.data());
        EXPECT_EQ(options.attributes, c.attributes) << c.name;
        EXPECT_EQ(options.developFeed, c.develop) << c.name;
    }
}

// Options of one dash or two that are neither the program's nor Qt's are named; the values of
// options that take one are never read as options.
TEST(OrvexStart, AnUnknownOptionIsFoundWhateverItsDashes)
{
    // The expected value is the whole argument, not the offending letter: "-bq" comes back as
    // "-bq". In "-bL", "-b.log" the L ends its group and takes the next argument as its value, so
    // "-b.log" is passed over. After "-t" no value is expected, so "-x.ovs" is reported.
    const struct {
        const char* name;
        std::vector<const char*> arguments;
        const char* unknown;
    } cases[] = {
        {"a word of one dash", {"prog.ovs", "-bogus"}, "-bogus"},
        {"a letter outside the option letters", {"-Z"}, "-Z"},
        {"a known letter before it", {"-bq", "prog.ovs"}, "-bq"},
        {"a long name of two dashes", {"--bogus"}, "--bogus"},
        {"the program's long name with one dash", {"-help"}, "-help"},
        {"option letters and files", {"-bT", "prog.ovs", "-t", "-x.ovs"}, "-x.ovs"},
        {"values of -l, -L and -e", {"-l", "-log.txt", "-e", "-1", "-bL", "-b.log", "prog.ovs"}, nullptr},
        {"start options", {"-gles", "-no-scaling", "-develop", "--debug"}, nullptr},
        {"Qt's options, one dash or two, with their values", {"-platform", "-x", "--style=fusion", "-reverse",
                                                            "-qmljsdebugger=port:1", "--geometry", "10x10"}, nullptr},
        {"the program's long options", {"--edit", "--version", "prog.ovs"}, nullptr},
        {"a lone dash", {"-"}, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv{const_cast<char*>("orvex")};
        for (const char* argument : c.arguments)
            argv.push_back(const_cast<char*>(argument));
        const char* found = mainUnknownOption(int(argv.size()), argv.data());
        // EXPECT_STREQ compares the text and accepts a null pointer only against another null, so
        // nullptr in the table means that nothing unknown was found.
        EXPECT_STREQ(found, c.unknown) << c.name;
    }
}

TEST(OrvexStart, ReleaseFeedsAndTheCheckerKeepTheAddress)
{
    EXPECT_TRUE(mainReleaseFeed(false).startsWith("https://"));
    EXPECT_TRUE(mainReleaseFeed(false).endsWith("/updates/linux/orvex/25/appcast.xml"));
    // The stable feed's ending also fits this address; the "/develop" in front is what tells the
    // two apart.
    EXPECT_TRUE(mainReleaseFeed(true).endsWith("/develop/updates/linux/orvex/25/appcast.xml"));
    // The address is set before init. The temporary UTF-8 array is gone after this statement, so
    // the address read back below cannot depend on this pointer.
    win_sparkle_set_appcast_url(mainReleaseFeed(true).toUtf8().constData());
    win_sparkle_init();
    EXPECT_EQ(updateCheckerFeedUrl(), mainReleaseFeed(true));
    win_sparkle_cleanup();
    // Cleanup must also clear the stored address, which is why the feed is read once before it and
    // once after.
    EXPECT_TRUE(updateCheckerFeedUrl().isEmpty());
}

TEST(Logger, WritesOnlyEnabledLevelsAndRefusesALink)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("diag.log");
    // The logger is one instance shared by the whole process, so the engine and levels set here
    // outlast the test unless undone.
    Logger& logger = Logger::instance();
    ASSERT_TRUE(logger.addBasicFileLoggerEngine("test", path));
    logger.disableAllLevels();
    logger.info("hidden line");
    logger.enableAllLevels();
    logger.info("shown line");
    // This must replace the enabled set, not add to it: all levels were on just before, and the
    // debug line has to be dropped.
    logger.setEnabledLevels(int(LogLevel::Info));
    logger.debug("debug line");
    // The engine is removed before the file is read, so the checks look at the log after writing
    // has ended.
    logger.removeLoggerEngine("test");
    logger.disableAllLevels();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("hidden line"));
    EXPECT_TRUE(text.contains("[INFO] shown line"));
    EXPECT_FALSE(text.contains("debug line"));

    const QString link = folder.filePath("link.log");
    // The link points to an existing file whose own path was accepted above, so the refusal comes
    // from the link itself, not from a missing target.
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_FALSE(logger.addBasicFileLoggerEngine("linked", link));
}

} // namespace
