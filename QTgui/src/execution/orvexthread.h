// The interpreter's hooks on the desktop's threads: OrvexThread buffers program output and turns
// each hook call into a signal to the command executor; ExecuteThread runs ordinary commands; the
// direct-output guard writes straight into the command window for commands run on the GUI thread.
// Not the command executor (commandaction.h) nor the debugger's thread.
#pragma once

#include "execution/executecallbackinterface.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>

struct ProgramHandle;
class RunWriteCheck;

class CommandAction;

class OrvexThread : public QThread
{
    Q_OBJECT

public:
    explicit OrvexThread(QObject* parent = nullptr);

    // Makes thread the current one and installs its hooks on the calling thread.
    static void installCallbacks(OrvexThread* thread);
    static void hookup(OrvexThread* thread, CommandAction* target);
    static OrvexThread* current();

    void takePendingOutput(QString& into);
    void appendOutput(const QString& text);

public slots:
    void forceOutputFlush();
    void sendClsCommand();

signals:
    void sendOutputCallbackResult(QString text);
    void sendErrorCallbackResult(char* text); // neither connected nor emitted
    void sendFmtErrorCallbackResult(const formatted_error* report);
    void sendInputCharCallbackResult(int* answer);
    void sendInputCharWaitCallbackResult(InputRequestPtr request);
    void sendInputStrCallbackResult(InputRequestPtr request);
    void sendCurposCallbackResult(int* answer);
    void sendInputChkCallbackResult(int* answer);
    void showErrorBox(QString title, QString msg);
    void programFinished(QString message = QString());

public:
    // The TKF viewer's error box, on the GUI thread while this thread waits.
    void emitShowErrorBox(const QString& title, const QString& msg) { emit showErrorBox(title, msg); }
    // Hook bodies, on the interpreter's thread.
    int requestBlocking(void (OrvexThread::*signal)(int*));
    int requestWaiting(void (OrvexThread::*signal)(InputRequestPtr), const InputRequestPtr& request);

private:
    QString pendingOutput;
    QMutex outputMutex;
};

// Runs ordinary commands; a worker object moved into the executor's plain QThread.
class ExecuteThread : public OrvexThread
{
    Q_OBJECT

public:
    explicit ExecuteThread(QObject* parent = nullptr);

public slots:
    void execute(QString cmdStr);
    // A file request: the path is compiled as a file name, never read as statements.
    void executeFile(QString path);

private:
    // Runs the compiled program (none after a failed compile); writes is the check made before the compile.
    void runProgram(ProgramHandle* program, const RunWriteCheck& writes);
};

// The process-wide error-text callback and its trampoline, the error-output hook of the GUI thread
// while the interpreter starts.
using ErrorTextCallback = std::function<void(char*)>;
void setErrorTextCallback(ErrorTextCallback callback);
void errorOutputTrampoline(const char* text);

// Seconds of the wall clock that the output-flush rule reads.
double orvexWallClock();
double lastOrvexFlushTime();

// Direct output for interpreter commands on the GUI thread: program and error output go straight
// into the command window (or are dropped with discard); no formatted reports.
class installDirectOutputCallbacks
{
public:
    explicit installDirectOutputCallbacks(bool discard);
    ~installDirectOutputCallbacks();
    installDirectOutputCallbacks(const installDirectOutputCallbacks&) = delete;
    installDirectOutputCallbacks& operator=(const installDirectOutputCallbacks&) = delete;

private:
    bool discard;
};
