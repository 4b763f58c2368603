// The built-in word list as the editors read it, and the filter of entries against it.
// Not the file's groups and order: tests/plotcore/apiresource_test.cpp checks those.
#include <gtest/gtest.h>

#include "codeedit/apiwords.h"

#include <QTemporaryDir>
#include <QFile>

TEST(ApiWords, ReadsTheResourceOnce)
{
    const ApiWords& words = apiWords();
    ASSERT_GT(words.lines.size(), 500);
    // Equal addresses show that both calls hand out the same object, so the list is not built anew
    // for each caller.
    EXPECT_EQ(&words, &apiWords());
    EXPECT_TRUE(words.names.contains("abs"));
    EXPECT_TRUE(words.names.contains("for i "));
    EXPECT_TRUE(words.names.contains("plotxyfill"));
    // Names are kept in lower case, so a lookup has to lower its text first or it misses.
    EXPECT_FALSE(words.names.contains("plotXYFill"));
    EXPECT_EQ(builtInApiLines(), words.lines);
}

TEST(ApiWords, RemoveBuiltInNamesComparesWithoutCase)
{
    // Loadd has no question mark, so the whole entry is compared as its name.
    QStringList entries{"ABS?4 (x)", "myproc?4 (a, b)", "Loadd", "for i ?3"};
    removeBuiltInNames(entries);
    EXPECT_EQ(entries, QStringList{"myproc?4 (a, b)"});
}

TEST(ApiWords, ReadingStopsAtTheFirstEmptyLineAndAMissingFileGivesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("words.api");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The blank third line ends the reading, so gamma is not read; Beta keeps its spelling in
    // lines and is lowered in names.
    file.write("alpha?1 (x)\nBeta\n\ngamma?1\n");
    file.close();
    const ApiWords words = readApiWords(path);
    EXPECT_EQ(words.lines, (QStringList{"alpha?1 (x)", "Beta"}));
    EXPECT_EQ(words.names, (QSet<QString>{"alpha", "beta"}));
    const ApiWords none = readApiWords(dir.filePath("absent.api"));
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_TRUE(none.names.isEmpty());
}
