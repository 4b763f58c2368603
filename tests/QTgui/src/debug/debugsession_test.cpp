// The debug session over the back end on compiled test programs, without a window: starts, steps,
// breakpoints with periods, run to cursor, stop, the end texts and the page's request states; then
// the session thread's signals for a whole session.
#include "execution_fixture.h"

#include "debug/debugeventthread.h"
#include "debug/debugsession.h"
#include "engine/orvexhost.h"
#include "execution/orvexthread.h"

#include <QFile>
#include <QThread>

#include <cmath>

namespace {

const QByteArray CALL_PROGRAM = "proc (1) = f(a);\n" // 1
                                "    local b;\n"     // 2
                                "    b = a * 2;\n"   // 3
                                "    retp(b);\n"     // 4
                                "endp;\n"            // 5
                                "b = 100;\n"         // 6
                                "z = f(3);\n"        // 7
                                "w = z + 1;\n";      // 8

// Before pass n the body's x holds the sum of 1 to n - 1, so a test can tell from x which pass it
// stopped on.
const QByteArray LOOP_PROGRAM = "x = 0;\n"         // 1
                                "for i(1,10,1);\n" // 2
                                "    x = x + i;\n" // 3
                                "endfor;\n"        // 4
                                "y = x;\n";        // 5

class DebugSessionTest : public ExecutionTest
{
protected:
    // Ends a session that is still waiting when a test returns, including the early return of a
    // failed ASSERT.
    void TearDown() override { session.finish(); }

    DebugSession::Start start(const QByteArray& text)
    {
        // The path is kept because at() and the run to cursor name the same file later.
        file = writeFile(QStringLiteral("prog.ovs"), text);
        return session.start(executor()->compileFile(file));
    }
    // The number a variable holds where the program stands (locals first); NaN when unknown.
    double value(const char* name)
    {
        int32_t local = 0, member = 0;
        const ValueCell* cell = uidebugFindVariable(executor()->debugSession, name, &local, &member);
        // NaN equals nothing, itself included, so a comparison with an unknown variable fails
        // instead of passing by chance on a zero.
        double real = std::nan(""), imag = 0;
        if (cell)
            ORVEX_ValueElement(cell, 0, &real, &imag);
        return real;
    }
    // Takes the line as numbered in the program listings and stores it counted from zero, as
    // Breakpoint expects: at(3) holds 2.
    Breakpoint at(int line, int cycles = 1) { return Breakpoint(file, line - 1, cycles); }
    int line() { return session.position().line; }

    // Declared before session, so it is created earlier and destroyed later, and the callbacks
    // stay in place for the session's whole life.
    installDirectOutputCallbacks quiet{true}; // on this thread: no blocking hand-over to the executor
    DebugSession session{CommandAction::instance()->debugSession};
    QString file;
};

TEST_F(DebugSessionTest, RunsEndWithTheirTextsAndShowWhereTheyStopped)
{
    const struct {
        QByteArray program;
        QVector<int> requests;
        int result;
        QString message;
        int endLine; // 0: not looked at
    } cases[] = {
        {"x = 1;\n", {DebugStepIn}, DebugSession::Done, QStringLiteral("Program done after 1 lines of execution"), 0},
        {"x = 1;\ny = 2;\nz = 3;\n", {DebugStepIn, DebugStepIn, DebugStepIn}, DebugSession::Done,
         QStringLiteral("Program done after 3 lines of execution"), 0},
        {"x = 1;\ny = 2;\nz = 3;\n", {DebugStepIn, DebugStop}, DebugSession::Interrupted,
         QStringLiteral("User interrupt during line of execution 2"), 2},
        {"two = ones(2,1);\ny = two + ones(3,1);\nz = 3;\n", {DebugStepIn, DebugStepIn}, DebugSession::Aborted,
         QStringLiteral("Program abort during line of execution 2"), 2},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(start(c.program), DebugSession::Start::Stopped) << c.program.constData();
        EXPECT_EQ(line(), 1);
        int result = DebugSession::Stopped;
        // Just the result of the last request is compared; the earlier ones lead up to it.
        for (int request : c.requests)
            result = session.handle(request);
        EXPECT_EQ(result, c.result) << c.program.constData();
        EXPECT_FALSE(session.running());
        EXPECT_EQ(session.endMessage(), c.message);
        if (c.endLine) {
            EXPECT_EQ(line(), c.endLine) << "the position outlives the run";
        }
    }
}

TEST_F(DebugSessionTest, AFileThatDoesNotCompileStartsNothing)
{
    EXPECT_EQ(start("x = ;;(\n"), DebugSession::Start::NotCompiled);
    EXPECT_EQ(session.start(nullptr), DebugSession::Start::NotCompiled);
    EXPECT_FALSE(session.running());
}

TEST_F(DebugSessionTest, StepInEntersAProcedureAndStepOverStaysUnlessABreakpointInsideStops)
{
    ASSERT_EQ(start(CALL_PROGRAM), DebugSession::Start::Stopped);
    EXPECT_EQ(line(), 6);
    ASSERT_EQ(session.handle(DebugStepIn), 0);
    EXPECT_EQ(line(), 7);
    ASSERT_EQ(session.handle(DebugStepIn), 0);
    // Accepts the declaration line as well as the first statement, so the test does not depend on
    // whether "local b;" counts as a stop.
    EXPECT_GE(line(), 2);
    EXPECT_LE(line(), 3);
    session.finish();

    ASSERT_EQ(start(CALL_PROGRAM), DebugSession::Start::Stopped);
    ASSERT_EQ(session.handle(DebugStepIn), 0);
    ASSERT_EQ(session.handle(DebugStepOver), 0);
    EXPECT_EQ(line(), 8);
    EXPECT_EQ(value("z"), 6);
    session.finish();

    ASSERT_EQ(start(CALL_PROGRAM), DebugSession::Start::Stopped);
    // The session takes breakpoints while starting or paused, so the state has to be set before
    // setBreakpoint.
    session.setState(DebugStarting);
    EXPECT_GT(session.setBreakpoint(at(4)), 0);
    ASSERT_EQ(session.handle(DebugStepIn), 0);
    ASSERT_EQ(session.handle(DebugStepOver), 0);
    EXPECT_EQ(line(), 4);
    EXPECT_EQ(value("b"), 6) << "the local hides the global b";
}

TEST_F(DebugSessionTest, APeriodOfThreeOnALoopBodyStopsOnPassesThreeSixAndNine)
{
    ASSERT_EQ(start(LOOP_PROGRAM), DebugSession::Start::Stopped);
    session.setState(DebugStarting);
    session.rebuildBreakpoints({at(3, 3)});
    QVector<double> passes;
    // Before passes 3, 6 and 9 x is 1+2 = 3, 1+...+5 = 15 and 1+...+8 = 36. Ten passes leave no
    // fourth stop, so the next resume ends the program and the loop.
    while (session.handle(DebugResume) == DebugSession::Stopped)
        passes << value("x");
    EXPECT_EQ(passes, (QVector<double>{1 + 2, 15, 36})) << "x before passes 3, 6 and 9";
    // The first 18 characters are the fixed part of the text; the number of executed lines is left
    // open.
    EXPECT_EQ(session.endMessage().left(18), QStringLiteral("Program done after"));
}

TEST_F(DebugSessionTest, RunToCursorOntoAUserBreakpointKeepsThatBreakpoint)
{
    ASSERT_EQ(start(LOOP_PROGRAM), DebugSession::Start::Stopped);
    session.setState(DebugPaused);
    session.rebuildBreakpoints({at(3, 2)});
    // Takes the line counted from one, unlike the zero-based Breakpoint that at() builds.
    session.setRunTo(file, 3);
    // The cursor stops the first pass, with x still 0, although the user's breakpoint has period
    // 2. The resume then goes two passes further, to the third, where x is 1 + 2.
    ASSERT_EQ(session.handle(DebugRunToCursor), 0);
    EXPECT_EQ(value("x"), 0);
    ASSERT_EQ(session.handle(DebugResume), 0);
    EXPECT_EQ(value("x"), 1 + 2) << "period 2 still counts: the third pass";
}

TEST_F(DebugSessionTest, TheBackEndHearsOfBreakpointsOnlyWhileItIsIdle)
{
    ASSERT_EQ(start(LOOP_PROGRAM), DebugSession::Start::Stopped);
    const struct {
        DebugState state;
        bool set, clear, clearAll;
    } cases[] = {
        {DebugInactive, false, false, true},
        {DebugStarting, true, false, true},
        {DebugPaused, true, true, true},
        {DebugExecuting, false, false, false}, // the back end is busy on the session's thread
    };
    // The back end is asked directly, with the file name as encoded bytes and the line counted
    // from one, so the check does not rely on the session's own account.
    const QByteArray name = QFile::encodeName(file);
    int32_t period = 0, hits = 0;
    for (const auto& c : cases) {
        session.setState(c.state);
        EXPECT_EQ(session.setBreakpoint(at(3)) > 0, c.set) << c.state;
        EXPECT_EQ(session.clearBreakpoint(at(3)) >= 0, c.clear) << c.state;
        // Pauses for a moment to make sure a breakpoint is there to clear. Zero is accepted too,
        // since in the starting state the one set above was not cleared and is still present.
        session.setState(DebugPaused);
        ASSERT_GE(session.setBreakpoint(at(3)), 0);
        session.setState(c.state);
        session.clearAllBreakpoints();
        EXPECT_EQ(uidebugFindLineBreak(executor()->debugSession, name.constData(), 3, &period, &hits) > 0,
                  !c.clearAll) << c.state;
        // An inactive session refuses changes as well but leaves no mark; the mark belongs to the
        // executing state, and reading it resets it.
        EXPECT_EQ(session.takeStaleBreakpoints(), c.state == DebugExecuting) << "refused changes mark it, " << c.state;
        EXPECT_FALSE(session.takeStaleBreakpoints()) << "once";
    }
    // The executing case refused to clear, so its breakpoint is removed here.
    session.setState(DebugPaused);
    session.clearAllBreakpoints();
    DebugSession none(nullptr);
    EXPECT_EQ(none.setBreakpoint(at(3)), -3);
    EXPECT_EQ(none.clearBreakpoint(at(3)), -3);
}

TEST_F(DebugSessionTest, ARequestIsTakenOnlyWhileTheProgramWaits)
{
    for (DebugState state : {DebugInactive, DebugStarting, DebugExecuting}) {
        session.setState(state);
        EXPECT_FALSE(session.acceptRequest());
        EXPECT_EQ(session.state(), state);
    }
    session.setState(DebugPaused);
    // Accepting a request moves the state to DebugExecuting itself, which is why the second call
    // is refused.
    EXPECT_TRUE(session.acceptRequest());
    EXPECT_FALSE(session.acceptRequest()) << "a second request while one runs";
    EXPECT_EQ(session.state(), DebugExecuting);
}

// The session thread on a thread of its own, as the page drives it.
class DebugThreadTest : public ExecutionTest
{
protected:
    void SetUp() override
    {
        ExecutionTest::SetUp();
        worker = new DebugEventThread(executor()->debugSession);
        // The worker has no parent, which moveToThread requires. Its slots then run on the host
        // thread, while the handlers below run on the test's thread because the receiver lives
        // there.
        worker->moveToThread(&host);
        host.start();
        QObject::connect(worker, &DebugEventThread::newMode, &receiver, [this](DebugState s) {
            modes << s;
            // Plays the script: a pause takes the next request from the list. A list that does not
            // lead to the program's end leaves it paused, and debug() times out.
            if (s == DebugPaused && !requests.isEmpty())
                worker->postEvent(DebugEvent(requests.takeFirst()));
        });
        QObject::connect(worker, &DebugEventThread::displayDebugPosition, &receiver, [this](DebugPosition p) { lines << p.line; });
        QObject::connect(worker, &OrvexThread::programFinished, &receiver, [this](QString m) { finished << m; });
        QObject::connect(worker, &OrvexThread::showErrorBox, &receiver, [this](QString t, QString m) { boxes << t + ": " + m; });
    }
    void TearDown() override
    {
        // The thread has to be finished before the worker is deleted, or the worker could vanish
        // while its code still runs.
        host.quit();
        host.wait();
        delete worker;
    }
    void debug(const QString& path)
    {
        // Queued onto the worker's thread, so this thread stays free to handle the signals that
        // keep the session going.
        EXPECT_TRUE(QMetaObject::invokeMethod(worker, "debugFile", Qt::QueuedConnection, Q_ARG(QString, path)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !finished.isEmpty(); }, 20000));
        // Picks up signals still waiting behind the end signal, so the lists are complete when
        // they are compared.
        QCoreApplication::processEvents();
    }

    QObject receiver; // the signals' handlers run on this thread
    QThread host;
    DebugEventThread* worker = nullptr;
    QVector<int> requests;
    QVector<DebugState> modes;
    QVector<int> lines;
    QStringList finished, boxes;
};

TEST_F(DebugThreadTest, AThreeLineFileStepsLineByLineToItsEnd)
{
    requests = {DebugStepIn, DebugStepIn, DebugStepIn};
    debug(writeFile(QStringLiteral("three.ovs"), "a = 1;\nb = 2;\nc = 3;\n"));
    EXPECT_EQ(finished, QStringList{QStringLiteral("Program done after 3 lines of execution")});
    EXPECT_EQ(lines, (QVector<int>{1, 2, 3}));
    EXPECT_EQ(modes, (QVector<DebugState>{DebugStarting, DebugPaused, DebugPaused, DebugPaused}));
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DebugThreadTest, FailedStartsSayWhy)
{
    debug(writeFile(QStringLiteral("bad.ovs"), "x = ;;(\n"));
    EXPECT_EQ(finished, QStringList{QStringLiteral("Debugger quit with errors")});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Debug Error: The file could not be compiled.")});
    // The failure comes before the session announces any state, so not even DebugStarting may be
    // seen.
    EXPECT_TRUE(modes.isEmpty());
}

TEST_F(DebugThreadTest, StopEndsTheSessionAndShowsTheLastPositionFirst)
{
    requests = {DebugStepIn, DebugStop};
    debug(writeFile(QStringLiteral("stop.ovs"), "a = 1;\nb = 2;\nc = 3;\n"));
    EXPECT_EQ(finished, QStringList{QStringLiteral("User interrupt during line of execution 2")});
    EXPECT_EQ(lines, (QVector<int>{1, 2, 2}));
}

} // namespace
