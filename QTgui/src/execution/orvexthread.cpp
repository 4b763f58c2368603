// The hooks of the desktop's interpreter threads, the output buffer and its flush rule, and the run
// of one command on the execution thread. Not the GUI side of the callbacks (commandaction.cpp).
#include "execution/orvexthread.h"

#include "common/guiutils.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "preferences/preferencesdata.h"

#include "engine/exitstatus.h"
#include "engine/orvex.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QRegularExpression>

#include <chrono>
#include <cstring>

namespace {

constexpr double AUTO_FLUSH_SECONDS = 0.15; // a chatty program reaches the window about this often
constexpr unsigned long INPUT_POLL_MS = 50; // how often a waiting hook looks for the GUI's answer

std::atomic<OrvexThread*> gCurrentThread{nullptr};
std::atomic<double> lastFlushTime{0.0};

ErrorTextCallback& errorTextCallback()
{
    static ErrorTextCallback callback;
    return callback;
}

QString toUnicode(const char* text) { return PreferencesData::instance().toUnicode(text); }

void outputHook(const char* text)
{
    OrvexThread* thread = gCurrentThread.load();
    if (!thread || !text)
        return;
    thread->appendOutput(toUnicode(text));
    const double now = orvexWallClock();
    if (now - lastFlushTime.load() > AUTO_FLUSH_SECONDS) {
        thread->forceOutputFlush();
        lastFlushTime.store(now);
    }
}

void formattedErrorHook(const formatted_error* report)
{
    if (OrvexThread* thread = gCurrentThread.load())
        emit thread->sendFmtErrorCallbackResult(report);
}

int inputCheckHook() { return gCurrentThread.load()->requestBlocking(&OrvexThread::sendInputChkCallbackResult); }

int inputCharHook()
{
    OrvexThread* thread = gCurrentThread.load();
    thread->forceOutputFlush();
    return thread->requestBlocking(&OrvexThread::sendInputCharCallbackResult);
}

int cursorPositionHook()
{
    OrvexThread* thread = gCurrentThread.load();
    thread->forceOutputFlush();
    return thread->requestBlocking(&OrvexThread::sendCurposCallbackResult);
}

int inputCharWaitHook()
{
    OrvexThread* thread = gCurrentThread.load();
    thread->forceOutputFlush();
    return thread->requestWaiting(&OrvexThread::sendInputCharWaitCallbackResult, std::make_shared<InputRequest>());
}

// The answer's bytes, always zero-terminated within the interpreter's buffer.
int inputStringHook(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return -1;
    OrvexThread* thread = gCurrentThread.load();
    thread->forceOutputFlush();
    auto request = std::make_shared<InputRequest>();
    request->size = size;
    const int answer = thread->requestWaiting(&OrvexThread::sendInputStrCallbackResult, request);
    const int n = answer < 0 ? 0 : std::min<int>(int(request->line.size()), size - 1);
    std::memcpy(buffer, request->line.constData(), size_t(n));
    buffer[n] = '\0';
    return answer < 0 ? answer : n;
}

// On the GUI thread while it holds the workspace: no events are handled here, since a timer or
// slot reaching the interpreter would wait on the lock this thread holds.
void directOutputHook(const char* text) { CommandAction::instance()->OrvexProgramOutput(toUnicode(text)); }

void installHooksOnThisThread()
{
    ORVEX_SetOutputHook(outputHook);
    ORVEX_SetErrorOutputHook(nullptr);
    ORVEX_SetFmtErrorOutputHook(formattedErrorHook);
    ORVEX_SetInputCharHook(inputCharHook);
    ORVEX_SetInputCharWaitHook(inputCharWaitHook);
    ORVEX_SetInputStringHook(inputStringHook);
    ORVEX_SetInputCheckHook(inputCheckHook);
    ORVEX_SetCursorPositionHook(cursorPositionHook);
}

void registerCallbackTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<const formatted_error*>("const formatted_error*");
        qRegisterMetaType<InputRequestPtr>("InputRequestPtr");
        qRegisterMetaType<int*>("int*");
        qRegisterMetaType<char*>("char*");
    });
}

} // namespace

double orvexWallClock()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double lastOrvexFlushTime() { return lastFlushTime.load(); }

void setErrorTextCallback(ErrorTextCallback callback) { errorTextCallback() = std::move(callback); }

void errorOutputTrampoline(const char* text)
{
    Q_ASSERT(errorTextCallback()); // bound by the interpreter start-up before it installs this hook
    errorTextCallback()(const_cast<char*>(text));
}

OrvexThread::OrvexThread(QObject* parent) : QThread(parent)
{
    registerCallbackTypes();
    installCallbacks(this);
}

void OrvexThread::installCallbacks(OrvexThread* thread)
{
    gCurrentThread.store(thread);
    installHooksOnThisThread();
    lastFlushTime.store(orvexWallClock());
    QMutexLocker lock(&thread->outputMutex);
    thread->pendingOutput.clear();
}

OrvexThread* OrvexThread::current() { return gCurrentThread.load(); }

void OrvexThread::hookup(OrvexThread* thread, CommandAction* target)
{
    const auto blocking = Qt::BlockingQueuedConnection;
    connect(thread, &OrvexThread::sendOutputCallbackResult, target, &CommandAction::OrvexProgramOutput, blocking);
    connect(thread, &OrvexThread::sendFmtErrorCallbackResult, target, &CommandAction::OrvexFmtErrorOutputProc, blocking);
    connect(thread, &OrvexThread::sendInputCharCallbackResult, target, &CommandAction::OrvexInputCharProc, blocking);
    connect(thread, &OrvexThread::sendInputCharWaitCallbackResult, target, &CommandAction::OrvexInputCharWaitProc,
            Qt::QueuedConnection);
    connect(thread, &OrvexThread::sendInputStrCallbackResult, target, &CommandAction::OrvexInputStringProc,
            Qt::QueuedConnection);
    connect(thread, &OrvexThread::sendCurposCallbackResult, target, &CommandAction::OrvexGetCurposProc, blocking);
    connect(thread, &OrvexThread::sendInputChkCallbackResult, target, &CommandAction::OrvexInputCheckProc, blocking);
    connect(thread, &OrvexThread::showErrorBox, target, &CommandAction::showErrorBox, blocking);
}

void OrvexThread::appendOutput(const QString& text)
{
    QMutexLocker lock(&outputMutex);
    pendingOutput += text;
}

void OrvexThread::takePendingOutput(QString& into)
{
    if (pendingOutput.isEmpty())
        return;
    QMutexLocker lock(&outputMutex);
    into.swap(pendingOutput);
    pendingOutput.clear();
}

void OrvexThread::forceOutputFlush()
{
    QString text;
    takePendingOutput(text);
    if (!text.isEmpty())
        emit sendOutputCallbackResult(text);
}

// The widget clears itself and keeps the overwrite mode that the dropped output had switched.
void OrvexThread::sendClsCommand()
{
    static const QRegularExpression overwriteSwitch(QStringLiteral("\\x1b\\[[oOiI]"));
    QMutexLocker lock(&outputMutex);
    QString kept;
    QRegularExpressionMatchIterator it = overwriteSwitch.globalMatch(pendingOutput);
    while (it.hasNext())
        kept = it.next().captured(); // the last switch is the mode in force
    pendingOutput = kept + QStringLiteral("\x1b[j");
}

int OrvexThread::requestBlocking(void (OrvexThread::*signal)(int*))
{
    int answer = -1;
    emit(this->*signal)(&answer);
    return answer;
}

int OrvexThread::requestWaiting(void (OrvexThread::*signal)(InputRequestPtr), const InputRequestPtr& request)
{
    emit(this->*signal)(request);
    QThread* self = QThread::currentThread();
    while (request->answer.load() < 0) {
        if (self->isInterruptionRequested())
            break;
        QThread::msleep(INPUT_POLL_MS);
    }
    return request->answer.load();
}

ExecuteThread::ExecuteThread(QObject* parent) : OrvexThread(parent) { installCallbacks(this); }

void ExecuteThread::execute(QString cmdStr)
{
    installCallbacks(this);
    const RunWriteCheck writes;
    CommandAction* executor = CommandAction::instance();
    const QByteArray text = PreferencesData::instance().fromUnicode(cmdStr);
    ProgramHandle* program = nullptr;
    if (cmdStr.startsWith(QLatin1String("run "), Qt::CaseInsensitive) && !cmdStr.contains(QLatin1Char(';')))
        program = executor->compileFile(cmdStr.mid(4));
    else
        program = ORVEX_CompileString(mainWorkspace(), text.constData(), 0, 0);
    runProgram(program, writes);
}

void ExecuteThread::executeFile(QString path)
{
    installCallbacks(this);
    const RunWriteCheck writes;
    runProgram(CommandAction::instance()->compileFile(path), writes);
}

void ExecuteThread::runProgram(ProgramHandle* program, const RunWriteCheck& writes)
{
    CommandAction* executor = CommandAction::instance();
    if (program) {
        executor->setFlag(CommandAction::Compiled);
        if (ORVEX_Execute(program) == 0)
            executor->setFlag(CommandAction::Ran);
        ORVEX_FreeProgram(program);
    }
    if (writes.lostWrites())
        executor->setFlag(CommandAction::WriteFailed);
    forceOutputFlush();
    emit programFinished();
}

installDirectOutputCallbacks::installDirectOutputCallbacks(bool discardOutput) : discard(discardOutput)
{
    ORVEX_SetOutputHook(discard ? nullptr : directOutputHook);
    ORVEX_SetErrorOutputHook(discard ? nullptr : directOutputHook);
    ORVEX_SetFmtErrorOutputHook(nullptr);
}

installDirectOutputCallbacks::~installDirectOutputCallbacks()
{
    if (!discard && CommandAction::instance()->output)
        CommandAction::instance()->output->addMarker(-1);
}
