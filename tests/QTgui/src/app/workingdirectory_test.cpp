// The working directory and its combo box: the list rules, the process's directory, the dialog
// and the failure message only for calls from a signal. Not the settings that store the list.
#include "app/workingdirectory.h"
#include "common/guiutils.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

namespace {

QStringList items(const QComboBox& combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// Records the prompts' calls and answers the dialog with a set text; restores the directory.
class WorkingDirectoryTest : public testing::Test
{
protected:
    WorkingDirectoryTest() : saved(workingDirectoryPrompts()), start(QDir::currentPath())
    {
        workingDirectoryPrompts().directory = [this](QWidget*, const QString& title, const QString& from) {
            asked << title + QLatin1Char('|') + from;
            return answer;
        };
        workingDirectoryPrompts().critical = [this](QWidget*, const QString& text) { messages << text; };
    }
    ~WorkingDirectoryTest() override
    {
        workingDirectoryPrompts() = saved;
        QDir::setCurrent(start);
    }

    WorkingDirectoryPrompts saved;
    QString start;
    QString answer;
    QStringList asked, messages;
    QComboBox combo;
};

} // namespace

TEST_F(WorkingDirectoryTest, APathMovesToTheFrontACaseVariantIsASecondEntryAnEleventhDropsTheOldest)
{
    for (const char* dir : {"/w/a", "/w/b", "/w/a"})
        mainPushWorkingDirectory(&combo, QString::fromLatin1(dir));
    EXPECT_EQ(items(combo), (QStringList{"/w/a", "/w/b"}));
    EXPECT_EQ(combo.currentText(), QStringLiteral("/w/a"));
    mainPushWorkingDirectory(&combo, QStringLiteral("/w/A"));
    EXPECT_EQ(items(combo), (QStringList{"/w/A", "/w/a", "/w/b"}));

    combo.clear();
    for (int i = 1; i <= 11; ++i)
        mainPushWorkingDirectory(&combo, QStringLiteral("/w/%1").arg(i));
    ASSERT_EQ(combo.count(), MAIN_WORKING_DIRS_MAX);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("/w/11"));
    EXPECT_EQ(combo.itemText(9), QStringLiteral("/w/2"));
    const int widest = combo.fontMetrics().horizontalAdvance(QStringLiteral("/w/11"));
    EXPECT_EQ(combo.width(), widest + MAIN_WORKING_DIR_PADDING);
}

TEST_F(WorkingDirectoryTest, AnExistingFolderBecomesCurrentTrimmedAndNative)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString native = nativeFilePath(dir.path());
    EXPECT_EQ(mainSetWorkingDirectory(&combo, "  " + dir.path() + "/. ", true, nullptr), native);
    EXPECT_EQ(QDir::currentPath(), QDir(native).canonicalPath());
    EXPECT_EQ(items(combo), QStringList{native});
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(WorkingDirectoryTest, AFailureIsShownOnlyForSignalsAndLeavesTheListAlone)
{
    mainPushWorkingDirectory(&combo, QStringLiteral("/w/kept"));
    const QString missing = QStringLiteral(" /no/such/folder/here ");
    EXPECT_TRUE(mainSetWorkingDirectory(&combo, missing, false, nullptr).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(mainSetWorkingDirectory(&combo, missing, true, nullptr).isEmpty());
    EXPECT_EQ(messages, QStringList{"Could not set current working directory to: " + missing});
    EXPECT_EQ(items(combo), QStringList{"/w/kept"});
    EXPECT_EQ(QDir::currentPath(), start);
}

TEST_F(WorkingDirectoryTest, AnEmptyPathAsksFromTheCurrentTextAndACancelChangesNothing)
{
    mainPushWorkingDirectory(&combo, QStringLiteral("/w/shown"));
    EXPECT_TRUE(mainSetWorkingDirectory(&combo, QStringLiteral("   "), true, nullptr).isEmpty());
    EXPECT_EQ(asked, QStringList{"Select Working Directory|/w/shown"});
    EXPECT_TRUE(messages.isEmpty());

    QTemporaryDir dir;
    answer = dir.path();
    EXPECT_EQ(mainSetWorkingDirectory(&combo, QString(), true, nullptr), nativeFilePath(dir.path()));
    EXPECT_EQ(items(combo), (QStringList{nativeFilePath(dir.path()), "/w/shown"}));
}
