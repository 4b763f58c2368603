// One debug session against the interpreter's debugger back end, without windows: the page's
// request states, the start and the requests with their results and end texts, the position where
// the program stands, and the breakpoint bookkeeping between the page's list and the back end.
// Not the thread that runs it (debugeventthread.h) nor the views (debugpage.h).
#pragma once

#include "editor/bookmark.h"
#include "engine/orvexhost.h"

#include <QList>
#include <QMetaType>
#include <QString>

struct ProgramHandle;
struct uidebugSession;

enum DebugState { DebugInactive = 0, DebugStarting = 1, DebugPaused = 4, DebugExecuting = 7 };
Q_DECLARE_METATYPE(DebugState)

enum DebugEvent { DebugStepIn = 1, DebugStepOver = 2, DebugStepOut = 3, DebugRunToCursor = 4, DebugResume = 5,
                  DebugStop = 6 };
Q_DECLARE_METATYPE(DebugEvent)

// Where the program stands: a file and its 1-based line (empty file: unknown).
struct DebugPosition {
    QString file;
    int line = 0;
};
Q_DECLARE_METATYPE(DebugPosition)

class DebugSession
{
public:
    // Results of a request, as the back end gives them.
    enum Result { Stopped = 0, Done = -1, Aborted = -2, Interrupted = -3 };
    enum class Start { Stopped, NotCompiled, Refused };

    explicit DebugSession(uidebugSession* record) : record_(record) {}
    ~DebugSession() { finish(); }
    DebugSession(const DebugSession&) = delete;
    DebugSession& operator=(const DebugSession&) = delete;

    // Takes the program (null: not compiled) and runs it to its first line; a refused start frees it.
    Start start(ProgramHandle* program);
    // One request; every result but Stopped ends the run (finish), and the end message says how.
    int handle(int event);
    void setRunTo(const QString& file, int line);
    // The current position; after an aborted or interrupted run, where it stopped.
    DebugPosition position() const;
    QString endMessage() const { return endMessage_; }
    bool running() const { return program_ != nullptr; }
    // Ends the back end's run and frees the program; nothing when none runs.
    void finish();

    static QString doneText(long lines);
    static QString abortText(long lines);
    static QString interruptText(long lines);

    // The page's side, on the GUI thread. A request is taken only while the program waits.
    DebugState state() const { return state_; }
    void setState(DebugState state) { state_ = state; }
    bool acceptRequest();

    // The back end hears of breakpoints only while it is idle: set in states 1 and 4, cleared in 4.
    // -3 without a record, -1 when it may not be told now; else the back end's result.
    int setBreakpoint(const Breakpoint& breakpoint);
    int clearBreakpoint(const Breakpoint& breakpoint);
    // The back end's line breakpoints replaced by the list, in order.
    void rebuildBreakpoints(const QList<Breakpoint>& list);
    // All of the back end's breakpoints cleared, unless a request runs.
    void clearAllBreakpoints();
    // True once after a change was refused while a request ran: the back end's breakpoints then
    // differ from the list until the list is rebuilt into it.
    bool takeStaleBreakpoints();
    uidebugSession* record() const { return record_; }

private:
    DebugPosition backEndPosition() const;
    int refusedWhileBusy(); // -1, marking the breakpoints stale while a request runs

    uidebugSession* record_;
    ProgramHandle* program_ = nullptr;
    bool debugged_ = false; // a program has been started with the record
    DebugState state_ = DebugInactive;
    bool staleBreakpoints_ = false;
    QString endMessage_;
    QString runToFile_;
    int runToLine_ = 0;
    DebugPosition endPosition_; // read before an ended run lets go of it
};
