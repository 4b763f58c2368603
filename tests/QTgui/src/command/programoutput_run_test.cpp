// The output widget as the command executor's output over a started interpreter: echoes, cursor
// sequences written by locate and scroll, input lines and the trim after a long run.
// Not the widget's own rules: programoutput_test.cpp calls them one by one.
#include "command/ovprogramoutput.h"

#include "preferences/preferencesdata.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int RUN_TIMEOUT_MS = 60000;
constexpr int BUFFER_LINES = 1000;

QString lineText(OVProgramOutput& w, int line)
{
    QString text = w.text(line);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

class ProgramOutputRunTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("ORVEXHOME25", ORVEX_TEST_HOME);
        output = new OVProgramOutput; // lives to the end: the executor keeps it
        output->resize(600, 400);
        output->show();
        CommandAction::instance()->output = output;
        ASSERT_EQ(CommandAction::instance()->startInterpreter(), 0);
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(folder.path());
        PreferencesData::instance().setValue(PreferencesData::CmdBufferSize, BUFFER_LINES);
        output->applyPreferences();
        output->reset();
    }

    bool run(const QString& command)
    {
        CommandAction::instance()->execute(command);
        return QTest::qWaitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }, RUN_TIMEOUT_MS);
    }

    static OVProgramOutput* output;
    QTemporaryDir folder;
};

OVProgramOutput* ProgramOutputRunTest::output = nullptr;

TEST_F(ProgramOutputRunTest, LocateWritesAtTheScreenPosition)
{
    ASSERT_TRUE(run(QStringLiteral("locate 3,5; print \"X\";")));
    const int row = output->firstVisibleLine() + 2;
    EXPECT_EQ(lineText(*output, 0), QStringLiteral("locate 3,5; print \"X\";"));
    EXPECT_EQ(lineText(*output, row), QStringLiteral("    X"));
    EXPECT_EQ(output->inputMarkerLines().size(), 2) << "the command's line and the new input line";
    EXPECT_EQ(output->promptLineNumber(), output->lines() - 1);
}

TEST_F(ProgramOutputRunTest, ScrollMovesPrintedRowsUp)
{
    ASSERT_TRUE(run(QStringLiteral("o = chrs(27) $+ \"[o\"; i = chrs(27) $+ \"[i\"; print \"aaa\"; print \"bbb\";"
                                   "print \"ccc\"; print o;; scroll 2|1|4|3|1|0; print i;;")));
    EXPECT_EQ(lineText(*output, 1), QStringLiteral("bbb"));
    EXPECT_EQ(lineText(*output, 2), QStringLiteral("ccc"));
    EXPECT_EQ(lineText(*output, 3), QStringLiteral("   "));
}

TEST_F(ProgramOutputRunTest, LongRunTrimmedToTheBuffer)
{
    ASSERT_TRUE(run(QStringLiteral("for i(1,2500,1); print i; endfor;")));
    EXPECT_EQ(output->lines(), BUFFER_LINES);
    EXPECT_EQ(lineText(*output, BUFFER_LINES - 2).trimmed(), QStringLiteral("2500.0000"));
    EXPECT_EQ(output->inputMarkerLines(), QSet<int>{BUFFER_LINES - 1});
}

// With a full buffer a command and the keys typed at the prompt cost what they cost in an empty one:
// the editing component answers every insertion or deletion it notifies, and every caret move its
// own accessible sees, with a count of the characters from the start of the text. So no change is
// notified with its text, and the widget is not served the component's accessible (no client here),
// while the listeners still hear of the typed keys and the text arrives.
TEST_F(ProgramOutputRunTest, FullBufferCommandAndKeysNotifyNoTextChange)
{
    ASSERT_TRUE(run(QStringLiteral("print rndn(3000, 3);")));
    ASSERT_EQ(output->lines(), BUFFER_LINES);
    int textChanges = 0, userChanges = 0;
    const auto counted = QObject::connect(output, &QsciScintillaBase::SCN_MODIFIED, output,
                                          [&](int, int mtype, const char*, int, int, int, int, int, int, int) {
                                              textChanges += (mtype & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) != 0;
                                          });
    const auto heard = QObject::connect(output, &AbstractQsciScintilla::userModification, output, [&] { ++userChanges; });

    ASSERT_TRUE(run(QStringLiteral("z1 = 1;")));
    EXPECT_EQ(lineText(*output, output->lines() - 2), QStringLiteral("z1 = 1;"));
    output->setFocus();
    QTest::keyClicks(output, QStringLiteral("z2"));
    QTest::keyClick(output, Qt::Key_Backspace);
    EXPECT_EQ(lineText(*output, output->lines() - 1), QStringLiteral("z"));
    EXPECT_EQ(userChanges, 3) << "two characters typed, one deleted";
    EXPECT_EQ(textChanges, 0);

    ASSERT_FALSE(QAccessible::isActive());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(output);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->textInterface(), nullptr);
    QObject::disconnect(counted);
    QObject::disconnect(heard);
    output->clearInput();
}

} // namespace
