// The debugger's interpreter thread: compiles the file the page names, runs it to its first line,
// then handles one request each time the page posts one until the program ends, fails or is
// stopped, and tells the page through queued signals what to redraw.
// Not the page (debugpage.h) nor the rules of one session (debugsession.h).
#pragma once

#include "debug/debugsession.h"
#include "engine/orvexhost.h"
#include "execution/orvexthread.h"

#include <QMutex>
#include <QWaitCondition>

#include <functional>

class DebugEventThread : public OrvexThread
{
    Q_OBJECT

public:
    // compile: the file to program (null when it fails); by default the command executor's.
    using Compiler = std::function<ProgramHandle*(const QString&)>;
    explicit DebugEventThread(uidebugSession* record, Compiler compile = Compiler(), QObject* parent = nullptr);

    void postEvent(DebugEvent event);
    DebugSession& session() { return session_; }

    static QString quitText() { return QStringLiteral("Debugger quit with errors"); }
    static QString errorTitle() { return QStringLiteral("Debug Error"); }
    static QString notCompiledText() { return QStringLiteral("The file could not be compiled."); }
    static QString abortingText() { return QStringLiteral("Aborting debug session"); }

public slots:
    void debugFile(QString filename);
    void setRunToArgs(QString filename, int line);

signals:
    void newMode(DebugState state);
    void displayDebugPosition(DebugPosition position);
    void reloadStackFrame();
    void reloadSymbolWatch();
    void rebuildBreakpoints();
    void enableDebugActions(bool enabled, bool ignoreStop = false);

private:
    int handleEvent(int event);
    void requestLoop();

    static constexpr int REQUEST_PAUSE_MS = 10; // between requests, so the GUI catches up with the redraws

    DebugSession session_;
    Compiler compile_;
    int pending_ = 0;
    QMutex mutex_;
    QWaitCondition wake_;
};
