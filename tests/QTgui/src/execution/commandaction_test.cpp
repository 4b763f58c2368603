// The command executor: queueing, echo and history, the run, edit and debug statements, errors
// and the queue, compiled programs, and file requests that cannot inject statements.
#include "execution_fixture.h"

#include "common/guiutils.h"
#include "execution/commandsplit.h"
#include "preferences/preferencesdata.h"

#include "engine/orvex.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

TEST(CommandSplit, CutsOnlyAtStatementEnds)
{
    struct Case {
        const char* command;
        QStringList parts;
    } cases[] = {
        {"a=1; b=2", {"a=1", " b=2"}},
        {"x;;", {"x", "", ""}},
        {"print \"x; edit y\";", {"print \"x; edit y\"", ""}},
        {"print \"q\\\";x\"; y", {"print \"q\\\";x\"", " y"}},
        {"a /* b; /* c; */ d; */ e; f", {"a /* b; /* c; */ d; */ e", " f"}},
        {"a @ b; @ c; d", {"a @ b; @ c", " d"}},
        {"a // b; c\nd; e", {"a // b; c\nd", " e"}},
        {"if 1; { x; y }; endif", {"if 1", " { x; y }", " endif"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitCommandStatements(QString::fromLatin1(c.command)), c.parts) << c.command;
}

TEST(CommandSplit, TypedAheadKeysBecomeLinesAndARest)
{
    // The first two codes lie above the Latin-1 range and are dropped like control character 1 and
    // the tab, while the accented letter at 0xE9 has to stay.
    const QChar left(1075), f1(1059), ctrlA(1);
    // Finished lines go to lines and the unfinished end to rest. "xy\bz\b\b\bq" runs xy, x, xz, x,
    // empty, still empty, q. A lone "\r" is one empty line, which differs from no line.
    struct Case {
        QString keys;
        QStringList lines;
        QString rest;
    } cases[] = {
        {QString(), {}, QString()},
        {QStringLiteral("print 1;\rprint 2;\r"), {"print 1;", "print 2;"}, QString()},
        {QStringLiteral("a\nb"), {"a"}, "b"}, // Ctrl+Return ends a line too
        {QStringLiteral("\r"), {""}, QString()},
        {QStringLiteral("xy\bz\b\b\bq"), {}, "q"}, // Backspace past the start takes nothing
        {QStringLiteral("a") + left + f1 + ctrlA + QStringLiteral("\tb"), {}, "ab"},
        {QStringLiteral("h\u00e9\r"), {QStringLiteral("h\u00e9")}, QString()},
    };
    for (const Case& c : cases) {
        const TypedAhead typed = splitTypedAhead(c.keys);
        EXPECT_EQ(typed.lines, c.lines) << c.keys.toStdString();
        EXPECT_EQ(typed.rest, c.rest) << c.keys.toStdString();
    }
}

using CommandExecutor = ExecutionTest;

TEST_F(CommandExecutor, QueuedCommandIsEchoedAndRecordedWhenItRuns)
{
    // The loop on hsec keeps the first command running while the second is given, so the second
    // has to queue.
    executor()->execute(QStringLiteral("t0=hsec; do while hsec-t0 < 30; endo; print \"first\";"));
    executor()->execute(QStringLiteral("print \"second\";"));
    EXPECT_FALSE(output().contains(QLatin1String("print \"second\"")));
    // Only the running command is in the history; the queued one has been neither echoed nor
    // recorded.
    EXPECT_EQ(host().commands.history.size(), 1);
    // The text with its newline matches the printed result and not the echo, where a quote and a
    // semicolon follow the word.
    ASSERT_TRUE(QTest::qWaitFor([this] { return output().contains(QLatin1String("second\n")); }, 20000));
    ASSERT_TRUE(waitIdle());
    EXPECT_LT(output().indexOf(QLatin1String("first\n")), output().indexOf(QLatin1String("print \"second\";\n")));
    EXPECT_EQ(host().commands.history.size(), 2);
}

TEST_F(CommandExecutor, EditStatementRunsNothingOfTheLine)
{
    // Records each mode change, since a short switch to running and back would not show in the
    // final mode.
    QSignalSpy modes(executor(), &CommandAction::modeChanged);
    executor()->execute(QStringLiteral("edit a.v; editx=1"));
    EXPECT_EQ(executor()->mode(), OrvexIdle);
    for (const QList<QVariant>& change : modes)
        EXPECT_EQ(change.at(0).value<OrvexMode>(), OrvexIdle);
    ASSERT_EQ(host().editor.newFiles.size(), 1);
    EXPECT_TRUE(host().editor.newFiles.first().endsWith(QLatin1String("/a.v")));
    // The type of a name that was never assigned serves as the measure for "no such symbol", so
    // the test needs no number for it. It proves that the statement after edit did not run.
    EXPECT_EQ(ORVEX_GetSymbolType(mainWorkspace(), "editx"), ORVEX_GetSymbolType(mainWorkspace(), "nevermade"));
}

TEST_F(CommandExecutor, StatementsInsideStringsAreNotLookedAt)
{
    // Cut at the semicolon inside the string, the line would hold an edit statement and open a
    // file named y.
    ASSERT_TRUE(runToEnd(QStringLiteral("print \"x; edit y\";")));
    EXPECT_TRUE(host().editor.newFiles.isEmpty());
    EXPECT_TRUE(output().contains(QLatin1String("x; edit y\n")));
}

TEST_F(CommandExecutor, RunStatementInCapitalsJoinsTheActionList)
{
    const QString path = writeFile(QStringLiteral("prog.v"), "print \"from prog\";\n");
    QSignalSpy found(executor(), &CommandAction::foundExistingRunFile);
    ASSERT_TRUE(runToEnd(QStringLiteral("RUN prog.v")));
    ASSERT_EQ(found.size(), 1);
    // The signal carries the full path with the platform's separators, although the statement gave
    // only a bare file name.
    EXPECT_EQ(found.first().at(0).toString(), QDir::toNativeSeparators(path));
    EXPECT_TRUE(output().contains(QLatin1String("from prog\n")));
}

TEST_F(CommandExecutor, DebugOfAMissingFileSaysSoAndRunsNothing)
{
    // Called before the command so that the box is already handled when it comes. The reference
    // matters: the texts are added later, and a copy taken here would stay empty.
    QStringList& boxes = closeMessageBoxes();
    executor()->execute(QStringLiteral("debug missing.v; debugx=1"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("missing.v was not found.")});
    EXPECT_TRUE(host().window.debugged.isEmpty());
    EXPECT_EQ(executor()->mode(), OrvexIdle);
    EXPECT_EQ(ORVEX_GetSymbolType(mainWorkspace(), "debugx"), ORVEX_GetSymbolType(mainWorkspace(), "nevermade"));
}

TEST_F(CommandExecutor, RepeatedCommandIsOneHistoryEntry)
{
    ASSERT_TRUE(runToEnd(QStringLiteral("h=1;")));
    ASSERT_TRUE(runToEnd(QStringLiteral("h=1;")));
    EXPECT_EQ(host().commands.history, QStringList{QStringLiteral("h=1;")});
    // With this flag set, commands run but stay out of the history. h=2 differs from the last
    // entry, so the rule for repeats cannot be what keeps the count at 1.
    executor()->setFlag(CommandAction::RunningStartupFile);
    ASSERT_TRUE(runToEnd(QStringLiteral("h=2;")));
    EXPECT_EQ(host().commands.history.size(), 1);
}

TEST_F(CommandExecutor, ErrorDropsTheQueuedCommand)
{
    QSignalSpy reports(executor(), &CommandAction::updateAllErrors);
    // The loop gives time to queue the next command before the unknown variable raises the error.
    executor()->execute(QStringLiteral("t0=hsec; do while hsec-t0 < 20; endo; y = nosuchvariable + 1;"));
    executor()->execute(QStringLiteral("print \"queued\";"));
    ASSERT_TRUE(waitIdle());
    // Output arrives in order: once a later command's has come, so would a run of the queued one.
    ASSERT_TRUE(runToEnd(QStringLiteral("print \"after\";")));
    EXPECT_TRUE(output().contains(QLatin1String("after")));
    EXPECT_FALSE(output().contains(QLatin1String("queued")));
    EXPECT_GE(reports.size(), 1);
}

// Feeds reports to the callback directly, so the effect of each kind on the queue is seen without
// a failing program.
TEST_F(CommandExecutor, OnlyErrorReportsDropTheQueue)
{
    struct Case {
        int32_t kind;
        bool kept;
    } cases[] = {{ERR_KIND_ERROR, false}, {ERR_KIND_TRACEBACK, true}, {ERR_KIND_INFO, true}};
    for (const Case& c : cases) {
        host().output.text.clear();
        // The mode is set by hand so that execute() queues the command instead of running it.
        executor()->setMode(OrvexRunning);
        executor()->execute(QStringLiteral("print \"kept\";"));
        formatted_error report{};
        report.kind = c.kind;
        executor()->OrvexFmtErrorOutputProc(&report);
        // No program ran that could end and reset the state, so mode and flags are put back by
        // hand before the queue is tried.
        executor()->setMode(OrvexIdle);
        executor()->clearFlag(0xffff);
        // True means that a waiting command was started, false that the report had emptied the
        // queue.
        EXPECT_EQ(executor()->runNextQueued(), c.kept) << c.kind;
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(output().contains(QLatin1String("kept\n")), c.kept) << c.kind;
    }
}

TEST_F(CommandExecutor, CompiledProgramsLoadByTheirSuffix)
{
    ProgramHandle* program = ORVEX_CompileString(mainWorkspace(), "print \"compiled\";", 0, 0);
    ASSERT_NE(program, nullptr);
    const QString upper = folder.filePath(QStringLiteral("model.OCG"));
    const QString lower = folder.filePath(QStringLiteral("a.ocg"));
    for (const QString& path : {upper, lower})
        ASSERT_EQ(ORVEX_SaveProgram(program, path.toLocal8Bit().constData()), 0);
    ORVEX_FreeProgram(program);
    // The second name ends in a semicolon, as it may when taken from a statement; the suffix has
    // to be recognised in spite of it, and in capitals too.
    for (const QString& name : {upper, lower + QLatin1Char(';')}) {
        ProgramHandle* loaded = executor()->compileFile(name);
        ASSERT_NE(loaded, nullptr) << name.toStdString();
        ORVEX_FreeProgram(loaded);
    }
    ASSERT_TRUE(runToEnd(QStringLiteral("run model.OCG")));
    EXPECT_TRUE(output().contains(QLatin1String("compiled\n")));
}

TEST_F(CommandExecutor, FileRequestCompilesThePathNotItsText)
{
    const QString blanks = writeFile(QStringLiteral("odd name x.v"), "print \"odd file\";\n");
    // Pasted into a run statement, this name would fall apart into three statements, the second of
    // which prints 666.
    const QString injecting = writeFile(QStringLiteral("odd; print 666; x.v"), "print \"not run\";\n");
    executor()->runFile(blanks);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(output().contains(QLatin1String("odd file\n"))) << output().toStdString();
    executor()->runFile(injecting); // the kernel's file search does not take ";" in names
    ASSERT_TRUE(waitIdle());
    // A printed 666 would show decimals, so "666.0" matches only the result of an executed print
    // and not an echo of the file name, where a semicolon follows the number.
    EXPECT_FALSE(output().contains(QLatin1String("666.0")));
}

TEST_F(CommandExecutor, RandomNamesUseAllSixtyTwoCharacters)
{
    // With 62 characters each one is expected about 322 times in 20000 draws, so a missing one
    // means a wrong range and not bad luck.
    const QString drawn = CommandAction::randomAlnumString(20000);
    EXPECT_EQ(drawn.size(), 20000);
    // The first and last character of each range, which are the ones an index that is off by one
    // would lose.
    for (QChar c : QStringLiteral("0Az9aZ"))
        EXPECT_TRUE(drawn.contains(c)) << c.toLatin1();
    // isLetterOrNumber() also accepts letters outside ASCII, hence the second condition.
    EXPECT_TRUE(std::all_of(drawn.begin(), drawn.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }));
}

TEST_F(CommandExecutor, TranslationTemporaryFileIsCreatedAndRemoved)
{
    PreferencesData::instance().setValue(PreferencesData::OptTranslate, true);
    writeFile(QStringLiteral("plain.v"), "print \"translated run\";\n");
    // Made only to learn which folder temporary files go to and with what permissions. The caller
    // has to remove it, and its path is used again for the search below.
    const QString made = executor()->createTempFile(QStringLiteral("probe_"), QStringLiteral(".tmp"));
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(QFileInfo(made).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
    QFile::remove(made);
    ASSERT_TRUE(runToEnd(QStringLiteral("run plain.v")));
    // The preferences are one shared instance, so translation is switched off again for the tests
    // that follow.
    PreferencesData::instance().setValue(PreferencesData::OptTranslate, false);
    EXPECT_TRUE(output().contains(QLatin1String("translated run\n")));
    // Looks only for the files of the translation step; the run has to remove its own once it is
    // done.
    const QStringList left = QDir(QFileInfo(made).path()).entryList({QStringLiteral("trans_*.tmp")});
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}

} // namespace
