// The debug session's thread: start, set-up signals, the request loop and the end of the run.
// Not the page's handling of the signals (debugpage.cpp).
#include "debug/debugeventthread.h"
#include "engine/orvexhost.h"

#include "execution/commandaction.h"

#include <QMutexLocker>

DebugEventThread::DebugEventThread(uidebugSession* record, Compiler compile, QObject* parent)
    : OrvexThread(parent), session_(record), compile_(std::move(compile))
{
    qRegisterMetaType<DebugState>("DebugState");
    qRegisterMetaType<DebugEvent>("DebugEvent");
    qRegisterMetaType<DebugPosition>("DebugPosition");
    if (!compile_)
        // A next session of a file meets the structure definitions of its first again.
        compile_ = [](const QString& file) { return CommandAction::instance()->compileFile(file, true); };
}

void DebugEventThread::postEvent(DebugEvent event)
{
    QMutexLocker lock(&mutex_);
    pending_ = event;
    wake_.wakeAll();
}

void DebugEventThread::setRunToArgs(QString filename, int line)
{
    session_.setRunTo(filename, line);
}

void DebugEventThread::debugFile(QString filename)
{
    installCallbacks(this);
    {
        QMutexLocker lock(&mutex_);
        pending_ = 0;
    }
    const DebugSession::Start started = session_.start(filename.isEmpty() ? nullptr : compile_(filename));
    if (started != DebugSession::Start::Stopped) {
        forceOutputFlush();
        emit programFinished(quitText());
        emit showErrorBox(errorTitle(), started == DebugSession::Start::NotCompiled ? notCompiledText() : abortingText());
        return;
    }
    emit newMode(DebugStarting);
    emit displayDebugPosition(session_.position());
    emit reloadStackFrame();
    emit reloadSymbolWatch();
    emit rebuildBreakpoints();
    emit enableDebugActions(true, false);
    emit newMode(DebugPaused);
    requestLoop();
    session_.finish();
    forceOutputFlush();
    emit programFinished(session_.endMessage());
}

void DebugEventThread::requestLoop()
{
    for (;;) {
        QMutexLocker lock(&mutex_);
        while (!pending_)
            wake_.wait(&mutex_);
        const int result = handleEvent(pending_);
        pending_ = 0;
        if (result != DebugSession::Stopped) {
            // the position of an ended run travels with the signal: the back end forgets it at the end
            if (result != DebugSession::Done)
                emit displayDebugPosition(session_.position());
            return;
        }
        emit enableDebugActions(true, true);
        emit displayDebugPosition(session_.position());
        emit newMode(DebugPaused);
        QThread::msleep(REQUEST_PAUSE_MS);
    }
}

int DebugEventThread::handleEvent(int event)
{
    const int result = session_.handle(event);
    forceOutputFlush();
    if (result == DebugSession::Stopped)
        emit reloadSymbolWatch();
    return result;
}
