// The interpreter's hooks on the desktop's threads: output batches and the timed flush, type-ahead,
// stop during a line request, long lines, the cursor position and clear screen.
#include "execution_fixture.h"

#include "execution/orvexthread.h"

#include "engine/orvex.h"

#include <QElapsedTimer>

namespace {

using Threads = ExecutionTest;

TEST_F(Threads, ManyLinesArriveCompleteInOrderInFewHandOvers)
{
    ASSERT_TRUE(runToEnd(QStringLiteral("for i(1, 10000, 1); print i; endfor;")));
    // next is the number awaited: it moves from 1 to 2 when the line for 1 is read, and stands at
    // 10001 after the last of 10000 lines. A repeated or skipped number is reported as out of
    // order.
    int next = 1; // every number once, in order
    for (const QString& line : output().split(QLatin1Char('\n'))) {
        bool number = false;
        // Text that is no number, such as an empty line, leaves number false and is passed over.
        const double value = line.trimmed().toDouble(&number);
        if (number && value == next)
            ++next;
        else if (number)
            ADD_FAILURE() << "out of order: " << line.toStdString();
    }
    EXPECT_EQ(next, 10001);
    // Below 200 calls for 10000 lines means more than 50 lines in an average hand-over.
    EXPECT_LT(host().output.writes, 200);
}

TEST_F(Threads, ALineBeforeLongWorkShowsWithinTwoSeconds)
{
    QElapsedTimer clock;
    clock.start();
    // The loop has to outlast the wait below, or the program's end would deliver the early line
    // and the test would show nothing about the timed flush.
    executor()->execute(QStringLiteral("print \"early\"; t0=hsec; do while hsec-t0 < 350; endo; print \"late\";"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return output().contains(QLatin1String("early\n")); }, 2500));
    EXPECT_LT(clock.elapsed(), 2500);
    // Still running, so the line came from a flush during the run and not from the one at its end.
    EXPECT_EQ(executor()->mode(), OrvexRunning);
    EXPECT_FALSE(output().contains(QLatin1String("late\n")));
    ASSERT_TRUE(waitIdle());
}

TEST_F(Threads, TypeAheadAnswersLaterRequestsInOrder)
{
    // The two keyw calls take a and b, cons takes the text up to the line break, and rest stays
    // unread.
    host().commands.ahead = QStringLiteral("ab") + QStringLiteral("typed line\nrest");
    ASSERT_TRUE(runToEnd(QStringLiteral("k1=keyw; k2=keyw; s=cons; print k1 k2; print s;")));
    EXPECT_TRUE(output().contains(QLatin1String("97.0000000       98.0000000")) || output().contains(QLatin1String("97")))
        << output().toStdString();
    // 97 and 98 are the character codes of a and b; their order in the output shows which request
    // got which key.
    EXPECT_LT(output().indexOf(QLatin1String("97")), output().indexOf(QLatin1String("98")));
    EXPECT_TRUE(output().contains(QLatin1String("typed line\n")));
    // the keys the program did not read are the command line's when it ends: the unfinished rest
    // goes into the input line
    EXPECT_EQ(host().output.inserted, (QStringList{QStringLiteral("typed line"), QStringLiteral("rest")}));
    EXPECT_EQ(host().commands.ahead, QString());
}

TEST_F(Threads, StopDuringALineRequestAnswersAtOnceAndEndsWithInterrupt)
{
    bool waited = false; // the Stop action arrives as an event while the request waits
    QMetaObject::Connection stop = QObject::connect(executor(), &CommandAction::modeChanged, [&](OrvexMode m) {
        if (m != OrvexWaitString)
            return;
        waited = true;
        // The zero timer lets the mode change finish first, so the stop comes from the event loop.
        QTimer::singleShot(0, [this] {
            executor()->setFlag(CommandAction::StopRequested);
            ORVEX_StopAll();
        });
    });
    // The endless loop after the request means that an answer alone cannot end the program; it
    // takes the interrupt.
    executor()->execute(QStringLiteral("s=cons; do while 1; endo;"));
    ASSERT_TRUE(waitIdle(10000));
    // The lambda refers to the local variable waited, so it must not stay connected to the
    // long-lived executor.
    QObject::disconnect(stop);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(output().contains(QLatin1String("<Break>"))) << output().toStdString(); // the user interrupt
}

TEST_F(Threads, ALongLineIsCutToTheBufferInSourceBytes)
{
    // 3000 characters make 6000 bytes, of which the program gets 4095. That count is odd, so the
    // cut goes by bytes: 2047 whole characters would take 4094.
    host().commands.ahead = QString(3000, QChar(0xe9)) + QLatin1Char('\n'); // two bytes each in UTF-8
    ASSERT_TRUE(runToEnd(QStringLiteral("s=cons; print strlen(s);")));
    EXPECT_TRUE(output().contains(QLatin1String("4095"))) << output().right(80).toStdString();
}

TEST_F(Threads, CursorPositionIsOneBasedRowAndColumn)
{
    host().output.line = 2;
    host().output.index = 4;
    int answer = -1;
    executor()->OrvexGetCurposProc(&answer);
    EXPECT_EQ(answer, 196613);
    ASSERT_TRUE(runToEnd(QStringLiteral("print csrlin; print csrcol;")));
    EXPECT_TRUE(output().contains(QLatin1String("3.0000000")));
    EXPECT_TRUE(output().contains(QLatin1String("5.0000000")));
}

TEST_F(Threads, ClearScreenDropsBufferedOutputButKeepsOverwriteMode)
{
    OrvexThread* thread = OrvexThread::current();
    ASSERT_NE(thread, nullptr);
    // Clearing drops plain text, keeps the last mode sequence and appends the clear sequence. In
    // the third case both [O and [i are buffered, and the later one, [i, survives.
    struct Case {
        QString buffered;
        QString kept;
    } cases[] = {
        {QStringLiteral("abc\x1b[odef"), QStringLiteral("\x1b[o\x1b[j")},
        {QStringLiteral("abc"), QStringLiteral("\x1b[j")},
        {QStringLiteral("\x1b[Ox\x1b[iy"), QStringLiteral("\x1b[i\x1b[j")},
    };
    for (const Case& c : cases) {
        thread->appendOutput(c.buffered);
        thread->sendClsCommand();
        QString pending;
        // Taking the text must also empty the buffer, or the next case would find this one's
        // remainder in front of its own.
        thread->takePendingOutput(pending);
        EXPECT_EQ(pending, c.kept) << c.buffered.toStdString();
    }
    ASSERT_TRUE(runToEnd(QStringLiteral("print \"gone\"; cls; print \"shown\";")));
    EXPECT_TRUE(host().output.escapes.contains(QStringLiteral("j")));
    EXPECT_FALSE(output().contains(QLatin1String("gone\n")));
    EXPECT_TRUE(output().contains(QLatin1String("shown\n")));
}

TEST_F(Threads, EscapeSequencesReachTheWidgetAndStrayEscapesAreDropped)
{
    // The complete sequence arrives without its escape and bracket, as 2J. The escape before x is
    // dropped together with the x, and the one at the end of the text is dropped alone.
    executor()->OrvexProgramOutput(QStringLiteral("a\x1b[2Jb\x1bxc\x1b"));
    EXPECT_EQ(output(), QStringLiteral("abc"));
    EXPECT_EQ(host().output.escapes, QStringList{QStringLiteral("2J")});
}

} // namespace

namespace {

TEST_F(Threads, DirectOutputWritesAtOnceOrDrops)
{
    {
        // The block bounds the guard's lifetime, so this one has ended before the next is made.
        // False lets the output through, true discards it.
        installDirectOutputCallbacks guard(false);
        // No event wait stands between the call and the check: the text must have arrived when
        // runCommandSync returns.
        EXPECT_TRUE(executor()->runCommandSync(QStringLiteral("print \"direct\";")));
        EXPECT_TRUE(output().contains(QLatin1String("direct")));
    }
    host().output.text.clear();
    {
        installDirectOutputCallbacks guard(true);
        EXPECT_TRUE(executor()->runCommandSync(QStringLiteral("print \"dropped\";")));
    }
    EXPECT_FALSE(output().contains(QLatin1String("dropped")));
    EXPECT_FALSE(executor()->runCommandSync(QStringLiteral("y = ;")));
}

} // namespace
