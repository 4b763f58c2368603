// The debug session's rules over the back end: start, requests, end texts, position and breakpoints.
// Not the signals that tell the page (debugeventthread.cpp).
#include "debug/debugsession.h"

#include <QDebug>
#include <QFile>

#include "engine/orvexhost.h"
#include "preferences/preferencesdata.h"

namespace {

constexpr int32_t ONE_LINE = 1;        // a step executes one line
constexpr int32_t RUN_TO_PERIOD = 1;   // the run-to target stops on its first pass

QByteArray localName(const QString& file) { return QFile::encodeName(file); }

} // namespace

QString DebugSession::doneText(long lines)
{
    return QStringLiteral("Program done after %1 lines of execution").arg(lines);
}

QString DebugSession::abortText(long lines)
{
    return QStringLiteral("Program abort during line of execution %1").arg(lines);
}

QString DebugSession::interruptText(long lines)
{
    return QStringLiteral("User interrupt during line of execution %1").arg(lines);
}

DebugSession::Start DebugSession::start(ProgramHandle* program)
{
    finish();
    endPosition_ = DebugPosition();
    if (!program)
        return Start::NotCompiled;
    program_ = program;
    debugged_ = true;
    if (!record_ || uidebugStart(record_, program) != 0) {
        finish();
        return Start::Refused;
    }
    return Start::Stopped;
}

void DebugSession::setRunTo(const QString& file, int line)
{
    runToFile_ = file;
    runToLine_ = line;
}

int DebugSession::handle(int event)
{
    if (!running())
        return Done;
    int result = Stopped;
    switch (event) {
    case DebugStepIn: result = uidebugStepInto(record_, ONE_LINE); break;
    case DebugStepOver: result = uidebugStepOver(record_, ONE_LINE); break;
    case DebugStepOut: result = uidebugStepOut(record_); break;
    case DebugRunToCursor:
        result = uidebugRunToLine(record_, localName(runToFile_).constData(), runToLine_, RUN_TO_PERIOD);
        break;
    case DebugResume: result = uidebugResume(record_); break;
    case DebugStop: result = Interrupted; break;
    default: break;
    }
    const long lines = uidebugLinesExecuted(record_);
    switch (result) {
    case Stopped: return Stopped;
    case Done: endMessage_ = doneText(lines); break;
    case Aborted: endMessage_ = abortText(lines); break;
    default: result = Interrupted; endMessage_ = interruptText(lines); break;
    }
    endPosition_ = backEndPosition();
    finish();
    return result;
}

DebugPosition DebugSession::backEndPosition() const
{
    DebugPosition at;
    if (!record_)
        return at;
    char file[UIDEBUG_PATH_LEN] = "";
    if (uidebugCurrentFile(record_, file) != 0)
        return at;
    at.file = PreferencesData::instance().toUnicode(file);
    at.line = uidebugCurrentLine(record_);
    if (at.line <= 0)
        at.line = 1;
    return at;
}

DebugPosition DebugSession::position() const
{
    return running() ? backEndPosition() : endPosition_;
}

void DebugSession::finish()
{
    if (!program_)
        return;
    if (record_) {
        uidebugReleaseValues(record_);
        uidebugStop(record_);
    }
    ORVEX_FreeProgram(program_);
    program_ = nullptr;
}

bool DebugSession::acceptRequest()
{
    if (state_ != DebugPaused)
        return false;
    state_ = DebugExecuting;
    return true;
}

int DebugSession::setBreakpoint(const Breakpoint& breakpoint)
{
    if (!record_)
        return -3;
    if (!debugged_ || (state_ != DebugStarting && state_ != DebugPaused))
        return refusedWhileBusy();
    const int result = uidebugSetLineBreak(record_, localName(breakpoint.file).constData(), breakpoint.line + 1,
                                           breakpoint.cycles);
    qDebug().noquote() << "DebugPage::setBreakpoint: File: " + breakpoint.file + " --- ret = " + QString::number(result);
    return result;
}

int DebugSession::clearBreakpoint(const Breakpoint& breakpoint)
{
    if (!record_)
        return -3;
    if (!debugged_ || state_ != DebugPaused)
        return refusedWhileBusy();
    const int result = uidebugClearLineBreak(record_, localName(breakpoint.file).constData(), breakpoint.line + 1);
    qDebug().noquote() << "DebugPage::clearBreakpoint: File: " + breakpoint.file + " --- ret = "
                              + QString::number(result);
    return result;
}

void DebugSession::rebuildBreakpoints(const QList<Breakpoint>& list)
{
    if (state_ != DebugExecuting)
        staleBreakpoints_ = false;
    clearAllBreakpoints();
    for (const Breakpoint& breakpoint : list)
        setBreakpoint(breakpoint);
}

// Not while a request runs: the back end reads its tables on the session's thread then; the list is
// rebuilt into it when the program waits again.
void DebugSession::clearAllBreakpoints()
{
    if (record_ && state_ != DebugExecuting)
        uidebugClearAllBreaks(record_);
    else
        refusedWhileBusy();
}

int DebugSession::refusedWhileBusy()
{
    if (debugged_ && state_ == DebugExecuting)
        staleBreakpoints_ = true;
    return -1;
}

bool DebugSession::takeStaleBreakpoints()
{
    const bool stale = staleBreakpoints_;
    staleBreakpoints_ = false;
    return stale;
}
