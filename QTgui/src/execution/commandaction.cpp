// The command executor: the run of one command on the GUI side, the queue, the history and echo,
// the answers to the interpreter's input and output callbacks. Not the viewer pipe
// (viewerpipe.cpp), the graph requests (graphhooks.cpp) or the start-up (interpreterstartup.cpp).
#include "execution/commandaction.h"

#include "common/guiutils.h"
#include "common/notificationwindow.h"
#include "execution/commandsplit.h"
#include "execution/hostinterfaces.h"
#include "execution/orvexthread.h"
#include "framework/objectregistry.h"
#include "preferences/preferencesdata.h"

#include "engine/orvexhost.h"
#include "engine/exitstatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSound>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

Q_LOGGING_CATEGORY(orvexExec, "orvex.execution")

namespace {

constexpr int RUN_FLUSH_MS = 1000;          // timed flush of a command's output
constexpr double TIMED_FLUSH_SECONDS = 1.0; // the timer writes only when the hooks have not
constexpr int FINISHED_STATUS_MS = 5000;
constexpr int RESOLVE_BUFFER = 2048;        // bytes of a name that resolveFilePath looks up
constexpr int CommandFlagsPerCommand = 0x0fff;

const char* const ALNUM = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int ALNUM_COUNT = 62;


bool preference(int key) { return PreferencesData::instance().boolValue(key, QVariant()); }

template <typename T>
T* page()
{
    return registeredInterface<T>();
}

QString fromLocal(const char* text) { return QString::fromLocal8Bit(text); }

} // namespace

CommandAction* CommandAction::instance()
{
    static CommandAction executor;
    return &executor;
}

CommandAction::CommandAction()
{
    viewerServer = new QLocalServer(this);
    ORVEX_GlobalInit();
    qCInfo(orvexExec) << "CommandAction::Initialization";
    std::srand(unsigned(std::time(nullptr)));
    qRegisterMetaType<OrvexMode>("OrvexMode");
    qRegisterMetaType<qwtGraph*>("qwtGraph*");
    qRegisterMetaType<plotAnnotation*>("plotAnnotation*");
    openViewerServer();
    connect(viewerServer, &QLocalServer::newConnection, this, &CommandAction::acceptTkfviewConnection);

    executeThread = new ExecuteThread();
    OrvexThread::hookup(executeThread, this);
    connect(executeThread, &OrvexThread::programFinished, this, [this] { executeDone(); },
            Qt::BlockingQueuedConnection);
    connect(this, &CommandAction::executeOrvexCmd, executeThread, &ExecuteThread::execute);
    connect(this, &CommandAction::executeOrvexFile, executeThread, &ExecuteThread::executeFile);

    const auto blocking = Qt::BlockingQueuedConnection;
    connect(this, &CommandAction::tkfviewDataReadyToSend, this, &CommandAction::sendTkfviewData, blocking);
    connect(this, &CommandAction::requestGraph, this, &CommandAction::processGraph, blocking);
    connect(this, &CommandAction::requestAddCurves, this, &CommandAction::processAddCurves, blocking);
    connect(this, &CommandAction::requestAddAnnotation, this, &CommandAction::processAddGraphAnnotation, blocking);
    connect(this, &CommandAction::requestNewGraphTab, this, &CommandAction::processNewGraphTab, blocking);
    connect(this, &CommandAction::requestCloseAllGraphs, this, &CommandAction::processCloseAllGraphs, blocking);

    flushTimer = new QTimer(this);
    connect(flushTimer, &QTimer::timeout, this, [this] { flushExecOutputBuffer(); });

    executeQThread = new QThread();
    executeThread->moveToThread(executeQThread);
    executeQThread->start(QThread::InheritPriority);
    installDesktopHooks();
}

CommandAction::~CommandAction()
{
    if (viewerSocket) {
        viewerSocket->disconnect(this);
        viewerServer->close();
    }
    if (WorkspaceHandle* wh = mainWorkspace()) // the executor ends with the process
        ORVEX_FreeWorkspaceAtExit(wh);
    ORVEX_Shutdown();
}

// ---- Running commands ----

int CommandAction::execute(QString command, bool skipStatementCheck, bool fromInputLine)
{
    return executeRequest(PendingCommand{command.trimmed(), QString()}, skipStatementCheck, fromInputLine);
}

int CommandAction::runFile(const QString& path)
{
    return executeRequest(PendingCommand{QStringLiteral("run ") + path, path}, true, false);
}

void CommandAction::refuseBatchFiles(const QStringList& files)
{
    if (files.isEmpty())
        return;
    for (const QString& file : files)
        writeBatchLine(QFile::encodeName(tr("orvex: %1 is not a program: a batch run (-b) runs programs only\n").arg(file)).constData());
    setFlag(BatchFileRefused);
    // the end of the last run ends the batch; with none to come, the end of an empty command
    const bool programToCome = !queuedCommands.isEmpty() || (currentMode != OrvexIdle && !testFlag(RunningStartupFile));
    if (!programToCome)
        executeRequest(PendingCommand{QString(), QString()}, true, false);
}

int CommandAction::executeRequest(const PendingCommand& request, bool skipStatementCheck, bool fromInputLine)
{
    const QString& command = request.text;
    if (currentMode != OrvexIdle) {
        queuedCommands.append(request);
        return 0;
    }
    if (auto* tool = page<LibraryToolInterface>())
        tool->setIdle(false);
    StatementScan scan;
    if (!skipStatementCheck)
        scan = scanStatements(command);
    bool cancelled = false; // a save the run asked for was cancelled
    if (command.startsWith(QLatin1String("run "), Qt::CaseInsensitive))
        if (auto* editor = page<EditorPageInterface>())
            cancelled = !editor->saveOnRun();
    recordHistory(command);
    output->moveOutputPositionToEnd();
    if (output->caretColumn() != 0)
        output->appendText(QStringLiteral("\n"));
    if (fromInputLine || request.typed)
        ORVEX_SetSourceFolder(mainWorkspace(), "");
    if (fromInputLine) {
        if (command.isEmpty())
            output->appendText(QStringLiteral("\n"));
    } else {
        output->appendText(command + QLatin1Char('\n'));
    }
    if (command.isEmpty() || cancelled) {
        output->moveOutputPositionToEnd();
        executeDone(false);
        return 0;
    }
    if (scan.special && !scan.debugStarted) {
        executeDone(false); // only files were opened: the mode never leaves idle
        return 0;
    }
    beginRun(scan);
    if (!scan.special)
        request.file.isEmpty() ? emit executeOrvexCmd(command) : emit executeOrvexFile(request.file);
    return 0;
}

void CommandAction::beginRun(const StatementScan& scan)
{
    output->moveOutputPositionToEnd();
    auto* window = page<MainWindowInterface>();
    if (window) {
        window->clearOrvexPageErrorList();
        window->globalStatusMsg(tr("Compiling..."), 0);
    }
    if (!scan.debugStarted) {
        output->setUndoCollection(false);
        setMode(OrvexRunning);
    }
    if (window) {
        window->setPageActionEnabled(RunMainFileAction, false);
        window->setPageActionEnabled(DebugMainFileAction, false);
        window->setPageActionEnabled(StopCurrentProgramAction, true);
    }
    startFlushTimer(RUN_FLUSH_MS);
}

// The run, edit and debug statements of a command line; the parts are cut at ";" outside
// strings and comments only.
CommandAction::StatementScan CommandAction::scanStatements(const QString& command)
{
    StatementScan scan;
    auto* window = page<MainWindowInterface>();
    for (const QString& raw : splitCommandStatements(command)) {
        const QString part = raw.trimmed();
        if (part.startsWith(QLatin1String("run "), Qt::CaseInsensitive)) {
            const QString path = resolveFilePath(part.mid(4).trimmed());
            if (!path.isEmpty())
                emit foundExistingRunFile(path);
            if (window)
                window->clearOrvexPageErrorList();
            break;
        }
        if (part.startsWith(QLatin1String("edit "), Qt::CaseInsensitive)) {
            openForEditing(part.mid(5).trimmed());
            scan.special = true;
            continue;
        }
        if (part.startsWith(QLatin1String("debug "), Qt::CaseInsensitive)) {
            const QString name = part.mid(6).trimmed();
            const QString path = resolveFilePath(name);
            if (path.isEmpty()) {
                QMessageBox::critical(dialogParent(), orvexTitle(), name + tr(" was not found."), QMessageBox::Ok);
            } else if (window) {
                window->debugMainFile(path, false);
                scan.debugStarted = true;
            }
            scan.special = true;
            break;
        }
    }
    return scan;
}

void CommandAction::openForEditing(const QString& name)
{
    const QString path = resolveFilePath(name);
    if (!path.isEmpty()) {
        if (auto* window = page<MainWindowInterface>())
            window->editMainFile(path);
    } else if (auto* editor = page<EditorPageInterface>()) {
        editor->newFile(nativeFilePath(QDir::current().absoluteFilePath(name)));
    }
}

void CommandAction::recordHistory(const QString& command)
{
    auto* commands = page<CommandPageInterface>();
    if (!commands)
        return;
    {
        QMutexLocker lock(&mutex);
        if (!(flags & RunningStartupFile) && !command.isEmpty()
            && (commands->historyEmpty() || commands->lastHistoryEntry() != command))
            commands->addHistoryEntry(command, QDateTime::currentDateTime());
    }
    commands->resetHistoryPosition();
    commands->setInputAnswer(QString());
}

QString CommandAction::runningStatus()
{
    QString status = tr("Running... (Ctrl+Pause stops it)");
    QStringList waiting;
    for (const PendingCommand& queued : qAsConst(queuedCommands))
        if (queued.typed)
            waiting << queued.text;
    if (auto* commands = page<CommandPageInterface>())
        waiting << splitTypedAhead(commands->typeAhead()).lines;
    if (!waiting.isEmpty())
        status += tr("  Typed, to run next: %1").arg(waiting.join(QStringLiteral("  |  ")));
    return status;
}

void CommandAction::showRunningStatus()
{
    if (currentMode != OrvexRunning)
        return;
    if (auto* window = page<MainWindowInterface>())
        window->globalStatusMsg(runningStatus(), 0);
}

// The keys typed during the run that it did not read: their whole lines run next, after what was
// queued before. The unended rest is returned and leaves the type-ahead when nothing is queued
// (it goes to the input line); else it stays there for the next run to read.
QString CommandAction::queueTypedLines()
{
    auto* commands = page<CommandPageInterface>();
    if (!commands || commands->typeAhead().isEmpty())
        return QString();
    const TypedAhead typed = splitTypedAhead(commands->typeAhead());
    for (const QString& line : typed.lines)
        queuedCommands.append(PendingCommand{line.trimmed(), QString(), true});
    commands->setTypeAhead(queuedCommands.isEmpty() ? QString() : typed.rest);
    return queuedCommands.isEmpty() ? typed.rest : QString();
}

void CommandAction::executeDone(bool notification)
{
    if (flushTimer->isActive())
        flushTimer->stop();
    ORVEX_ClearStopAll();
    if (auto* tool = page<LibraryToolInterface>())
        tool->setIdle(true);
    removeTranslationFile();
    restoreAfterRun(notification);
    if (testFlag(BatchMode) && !testFlag(RunningStartupFile) && (queuedCommands.isEmpty() || testFlag(WriteFailed))) {
        queuedCommands.clear(); // a lost write ends the batch at that run, as the console's does
        // The files' buffered rests; what their close says goes where the run's reports went.
        const FormattedErrorHook runReports = ORVEX_GetFmtErrorOutputHook();
        const OutputHook runErrors = ORVEX_GetErrorOutputHook();
        ORVEX_SetFmtErrorOutputHook([](const formatted_error* report) { instance()->writeBatchError(report); });
        ORVEX_SetErrorOutputHook([](const char*) {}); // the line of the report above
        if (WorkspaceHandle* wh = mainWorkspace(); wh && batchCloseFiles(wh))
            setFlag(WriteFailed);
        ORVEX_SetErrorOutputHook(runErrors);
        ORVEX_SetFmtErrorOutputHook(runReports);
        // The statuses of the console's batch run with exit statuses: a lost write fails the run too.
        const int status = testFlag(TranslateFailed) ? EXIT_TRANSLATE_FAILED
                           : testFlag(ErrorReported) ? (testFlag(Compiled) ? EXIT_RUN_FAILED : EXIT_COMPILE_FAILED)
                           : testFlag(WriteFailed)      ? EXIT_RUN_FAILED
                           : testFlag(BatchFileRefused) ? EXIT_COMPILE_FAILED
                                                        : 0;
        if (auto* window = page<MainWindowInterface>())
            window->closeMainWindow();
        if (status != 0)
            QCoreApplication::exit(status); // after the close, whose quit would report success
        return;
    }
    refreshAfterRun();
    int exitCode = 0;
    if (debugSession && uidebugGetExitRequest(debugSession, &exitCode) == 1) {
        if (auto* window = page<MainWindowInterface>())
            window->closeMainWindow();
        QCoreApplication::exit(exitCode);
        return;
    }
    output->setEndStyled();
    const QString typedRest = queueTypedLines();
    if (!runNextQueued() && !typedRest.isEmpty())
        output->insertAtPrompt(typedRest, true);
    reportRunError();
    {
        QMutexLocker lock(&mutex);
        flags &= CommandFlagsKept;
    }
    QCoreApplication::processEvents();
}

void CommandAction::removeTranslationFile()
{
    if (translationTempFile.isEmpty())
        return;
    const QString name = translationTempFile;
    translationTempFile.clear();
    if (QFileInfo::exists(name) && !QFile::remove(name) && preference(PreferencesData::OptTranslate))
        QMessageBox::warning(dialogParent(), orvexTitle(),
                             tr("Could not remove dataloop translated temporary file: ")
                                 + QDir::toNativeSeparators(name));
}

void CommandAction::restoreAfterRun(bool notification)
{
    if (!testFlag(ErrorReported)) {
        if (preference(PreferencesData::CmdSoundEndJob))
            playSound();
        if (notification && preference(PreferencesData::CmdNotifyEndJob))
            showNotification(tr("Program finished executing"));
    }
    auto* window = page<MainWindowInterface>();
    if (window) {
        window->setPageActionEnabled(RunMainFileAction, true);
        window->setPageActionEnabled(DebugMainFileAction, true);
        window->setPageActionEnabled(StopCurrentProgramAction, false);
    }
    takeAndWritePendingOutput();
    output->finishRun();
    output->setUndoCollection(true);
    setMode(OrvexIdle);
}

void CommandAction::refreshAfterRun()
{
    auto* window = page<MainWindowInterface>();
    const QString boxText = window ? nativeFilePath(window->workingDirectoryText()) : QString();
    QString current = nativeFilePath(QDir::currentPath());
    if (current.trimmed().isEmpty())
        current = homeDirectory();
    emit workingDirChanged(current);
    const bool force = testFlag(RunningStartupFile) || current != boxText;
    if (auto* data = page<DataPageInterface>())
        data->populateSymbolTree(force);
    if (auto* editor = page<EditorPageInterface>())
        editor->populateSourceTree(force);
    if (window)
        window->globalStatusMsg(tr("Program Finished."), FINISHED_STATUS_MS);
}

void CommandAction::reportRunError()
{
    bool error = false;
    bool compiled = false;
    {
        QMutexLocker lock(&mutex);
        error = flags & ErrorReported;
        compiled = flags & Compiled;
    }
    if (!error)
        return;
    if (preference(PreferencesData::CmdNotifyError))
        showNotification(tr("An error occurred during program ")
                         + (compiled ? tr("execution") : tr("compilation")));
    if (preference(PreferencesData::CmdSoundError))
        playSound();
}

bool CommandAction::runNextQueued()
{
    output->addMarker(-1);
    if (queuedCommands.isEmpty())
        return false;
    {
        QMutexLocker lock(&mutex);
        flags &= CommandFlagsKept;
    }
    const PendingCommand next = queuedCommands.takeFirst();
    executeRequest(next, !next.file.isEmpty(), false);
    return true;
}

bool CommandAction::runCommandSync(const QString& text)
{
    ProgramHandle* program = ORVEX_CompileString(mainWorkspace(), text.toUtf8().constData(), 0, 0);
    if (!program)
        return false;
    runningSync = true; // the GUI thread holds the workspace: output must not handle events
    const bool ok = ORVEX_Execute(program) == 0;
    runningSync = false;
    ORVEX_FreeProgram(program);
    return ok;
}

// The translation, when asked for, goes to a file created exclusively in the temporary folder.
ProgramHandle* CommandAction::compileFile(QString fileName, bool again)
{
    if (fileName.endsWith(QLatin1Char(';')))
        fileName.remove(QLatin1Char(';'));
    fileName = fileName.trimmed();
    WorkspaceHandle* wh = mainWorkspace();
    if (fileName.size() > 4 && QFileInfo(fileName).suffix().toLower() == QLatin1String("ocg"))
        return ORVEX_LoadCompiledFile(wh, fileName.toLocal8Bit().constData());
    if (preference(PreferencesData::OptTranslate)) {
        // As the console's: a file the translator refuses (its errors reported) is not compiled.
        const QString source = resolveFilePath(fileName);
        const QString translated = createTempFile(QStringLiteral("trans_"), QStringLiteral(".tmp"));
        translationTempFile = translated;
        if (source.isEmpty() || translated.isEmpty()
            || ORVEX_TranslateDataloopFile(translated.toLocal8Bit().constData(), source.toLocal8Bit().constData())
                   != 0) {
            reportTranslationFailed(source.isEmpty() ? fileName : source);
            return nullptr;
        }
        fileName = translated;
    }
    const QByteArray name = fileName.toLocal8Bit();
    return again ? ORVEX_CompileFileAgain(wh, name.constData()) : ORVEX_CompileFile(wh, name.constData(), 0, 0);
}

void CommandAction::reportTranslationFailed(const QString& source)
{
    setFlag(TranslateFailed);
    formatted_error report{};
    report.kind = ERR_KIND_ERROR;
    const QByteArray text = PreferencesData::instance().fromUnicode(tr("File translation error: %1").arg(source));
    std::snprintf(report.message, sizeof report.message, "%s", text.constData());
    if (FormattedErrorHook hook = ORVEX_GetFmtErrorOutputHook())
        hook(&report);
}

// ---- Flags and mode ----

void CommandAction::setFlag(int bits)
{
    QMutexLocker lock(&mutex);
    flags |= bits;
}

void CommandAction::clearFlag(int bits)
{
    QMutexLocker lock(&mutex);
    flags &= ~bits;
}

bool CommandAction::testFlag(int bits)
{
    QMutexLocker lock(&mutex);
    return bits == 0 ? flags == 0 : (flags & bits) == bits;
}

bool CommandAction::stopRequested() { return testFlag(StopRequested); }

void CommandAction::interruptExecution()
{
    queuedCommands.clear();
    setFlag(StopRequested);
    ORVEX_StopAll();
    executeQThread->requestInterruption();
}

void CommandAction::setMode(OrvexMode mode)
{
    QString status;
    switch (mode) {
    case OrvexIdle: output->setUndoCollection(true); break;
    case OrvexRunning:
        output->setUndoCollection(false);
        status = runningStatus();
        break;
    case OrvexWaitKey:
        output->setUndoCollection(true);
        status = tr("Waiting for user input (key)...");
        break;
    case OrvexWaitString:
        output->setUndoCollection(true);
        status = tr("Waiting for user input (string)...");
        break;
    default: return;
    }
    currentMode = mode;
    if (!status.isEmpty())
        if (auto* window = page<MainWindowInterface>())
            window->globalStatusMsg(status, 0);
    emit modeChanged(mode);
}

void CommandAction::startFlushTimer(int milliseconds) { flushTimer->start(milliseconds); }

// ---- Helpers of other pages ----

QString CommandAction::resolveFilePath(const QString& name)
{
    QByteArray buffer(RESOLVE_BUFFER, '\0');
    const QByteArray local = name.toLocal8Bit().left(RESOLVE_BUFFER - 1);
    std::memcpy(buffer.data(), local.constData(), size_t(local.size()));
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
        if (debugSession)
            uidebugFindFile(debugSession, buffer.data());
    } else {
        ORVEX_MakeFullPath(buffer.data());
    }
    const QString found = PreferencesData::instance().toUnicode(buffer.constData());
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return QString();
    return nativeFilePath(found);
}

QString CommandAction::homeDirectory() const
{
    char home[ORVEX_PATH_LEN] = "";
    ORVEX_GetHome(home);
    return fromLocal(home);
}

QString CommandAction::temporaryFolder()
{
    if (tempFolder.isEmpty()) {
        char path[UIDEBUG_PATH_LEN] = "";
        if (debugSession && uidebugGetTempPath(debugSession, path) == 0 && path[0])
            tempFolder = PreferencesData::instance().toUnicode(path);
        else
            tempFolder = runFilesFolder();
        if (!tempFolder.endsWith(QLatin1Char('/')) && !tempFolder.endsWith(QLatin1Char('\\')))
            tempFolder += QLatin1Char('/');
    }
    return tempFolder;
}

QString CommandAction::tempFileName(const QString& prefix, const QString& suffix)
{
    return temporaryFolder() + prefix + randomAlnumString(6) + suffix;
}

QString CommandAction::createTempFile(const QString& prefix, const QString& suffix)
{
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; ++attempt) {
        const QString name = tempFileName(prefix, suffix);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return name;
        }
        if (file.error() != QFileDevice::OpenError || !QFileInfo(temporaryFolder()).isDir())
            break; // not a name collision: the folder cannot take new files
    }
    return QString();
}

QString CommandAction::randomAlnumString(int n)
{
    QString text;
    text.reserve(n);
    for (int i = 0; i < n; ++i)
        text += QLatin1Char(ALNUM[std::rand() % ALNUM_COUNT]);
    return text;
}

void CommandAction::showNotification(const QString& text)
{
    auto* window = new NotificationWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showMessage(text);
}

// The editor belongs to the GUI thread: a worker's call waits there for the text.
bool CommandAction::openDocumentText(const QString& fileName, QByteArray& text)
{
    const auto read = [&fileName, &text] {
        auto* editor = registeredInterface<EditorPageInterface>();
        return editor && editor->documentText(fileName, text);
    };
    if (!qApp || QThread::currentThread() == qApp->thread()) return read();
    bool found = false;
    QMetaObject::invokeMethod(qApp, [&] { found = read(); }, Qt::BlockingQueuedConnection);
    return found;
}

void CommandAction::clearMenuActions(QWidget* menu)
{
    if (!qobject_cast<QToolBar*>(menu) && !qobject_cast<QMenu*>(menu))
        return;
    QList<QAction*> owned;
    for (QAction* action : menu->actions())
        if (action->data().toInt() != 0)
            owned.append(action);
    for (QAction* action : menu->actions())
        menu->removeAction(action);
    qDeleteAll(owned);
}

void CommandAction::playSound() { QSound::play(QStringLiteral(":/complete.wav")); }

// ---- Callbacks on the GUI thread ----

void CommandAction::OrvexErrorOutputProc(char* text) { startupErrorText += PreferencesData::instance().toUnicode(text); }

// Only an error drops the queued commands; warnings and traceback lines leave them.
void CommandAction::OrvexFmtErrorOutputProc(const formatted_error* report)
{
    if (!report)
        return;
    if (report->kind == ERR_KIND_ERROR)
        queuedCommands.clear();
    if (testFlag(BatchMode))
        writeBatchError(report);
    setFlag(report->kind == ERR_KIND_ERROR ? ErrorReported : MessageReported);
    emit updateAllErrors(report);
}

// A batch run's output goes to standard output as well, so that it can be piped and logged; a
// write that fails is reported once and fails the run.
void CommandAction::writeBatchOutput(const QString& text)
{
    const QByteArray bytes = PreferencesData::instance().fromUnicode(text);
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
                         && std::fflush(stdout) == 0;
    if (written || batchOutputFailed)
        return;
    batchOutputFailed = true;
    std::fprintf(stderr, "orvex: standard output: %s\n", std::strerror(errno));
    setFlag(ErrorReported | Compiled);
}

// A batch run has no window to read: its reports go to standard error and the batch log.
void CommandAction::writeBatchError(const formatted_error* report)
{
    char line[ERR_NAME_LEN + 2 * ERR_TEXT_LEN];
    ORVEX_FormatErrorLine(report, line, sizeof line);
    writeBatchLine(line);
}

void CommandAction::writeBatchLine(const char* line)
{
    std::fputs(line, stderr);
    if (batchLogFile.isEmpty())
        return;
    if (FILE* log = ORVEX_OpenLogFile(QFile::encodeName(batchLogFile).constData(), 0)) {
        std::fputs(line, log);
        std::fclose(log);
    }
}

void CommandAction::takeAndWritePendingOutput()
{
    QString text;
    if (OrvexThread* thread = OrvexThread::current())
        thread->takePendingOutput(text);
    OrvexProgramOutput(text);
    if (auto* window = page<MainWindowInterface>())
        window->updateOrvexPageErrorViews();
}

void CommandAction::flushExecOutputBuffer(bool forceUpdate)
{
    if (!forceUpdate && orvexWallClock() - lastOrvexFlushTime() <= TIMED_FLUSH_SECONDS) {
        output->trimText(false);
        return;
    }
    takeAndWritePendingOutput();
}

void CommandAction::OrvexProgramOutput(QString text)
{
    if (text.isEmpty())
        return;
    if (testFlag(BatchMode))
        writeBatchOutput(text);
    if (!text.contains(QChar(27))) {
        output->writeText(text);
    } else if (!writeEscapedOutput(text)) {
        return; // stopped: the rest is dropped
    }
    if (preference(PreferencesData::CmdSwitchPageOnExecute) && !testFlag(ErrorReported)) {
        if (auto* commands = page<CommandPageInterface>())
            commands->showProgramDock();
        output->takeFocus();
    }
}

// Segments between escape sequences go to the widget; false when a stop cut the text short.
bool CommandAction::writeEscapedOutput(const QString& text)
{
    QString segment;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        if (stopRequested())
            return false;
        const QChar c = text.at(i);
        if (c != QChar(27)) {
            segment += c;
            continue;
        }
        if (!segment.isEmpty()) {
            output->writeText(segment);
            segment.clear();
            if (!runningSync)
                QCoreApplication::processEvents();
        }
        if (i + 1 >= n || text.at(i + 1) != QLatin1Char('[')) {
            ++i; // ESC and the character after it are dropped
            continue;
        }
        int end = i + 2;
        while (end < n && !text.at(end).isLetter())
            ++end;
        end = std::min(end, n - 1);
        output->handleEscapeSequence(text.mid(i + 2, end - i - 1));
        i = end;
    }
    if (!segment.isEmpty())
        output->writeText(segment);
    return true;
}

void CommandAction::OrvexInputCheckProc(int* ret)
{
    auto* commands = page<CommandPageInterface>();
    *ret = commands && !commands->typeAhead().isEmpty() ? 1 : 0;
}

void CommandAction::OrvexInputCharProc(int* answer)
{
    auto* commands = page<CommandPageInterface>();
    QString ahead = commands ? commands->typeAhead() : QString();
    if (ahead.isEmpty()) {
        *answer = 0;
        return;
    }
    *answer = ahead.at(0).unicode();
    commands->setTypeAhead(ahead.mid(1));
}

void CommandAction::OrvexGetCurposProc(int* answer)
{
    takeAndWritePendingOutput();
    *answer = output->outputLine() * 65536 + output->outputIndex() + 65537;
}

void CommandAction::showErrorBox(QString title, QString msg)
{
    QMessageBox::critical(dialogParent(), title, msg, QMessageBox::Ok);
}

void CommandAction::OrvexInputCharWaitProc(InputRequestPtr request) { answerInputRequest(request, false); }

void CommandAction::OrvexInputStringProc(InputRequestPtr request) { answerInputRequest(request, true); }

void CommandAction::answerInputRequest(const InputRequestPtr& request, bool line)
{
    auto* commands = page<CommandPageInterface>();
    if (!commands)
        return; // nobody can answer; the waiting hook gives up when its thread is interrupted
    prepareInputRequest(commands, line);
    const OrvexMode before = currentMode;
    setMode(line ? OrvexWaitString : OrvexWaitKey);
    if (!waitForInputAnswer(commands))
        return;
    QString answer = commands->inputAnswer();
    if (line && answer == QLatin1String("\n"))
        answer.clear();
    int result = 0;
    if (stopRequested()) {
        request->line.clear();
    } else if (!line) {
        result = answer.isEmpty() ? 0 : answer.at(0).unicode();
    } else {
        request->line = PreferencesData::instance().fromUnicode(answer).left(std::max(0, request->size - 1));
        result = int(request->line.size());
    }
    setMode(before);
    output->endInputRequest();
    request->answer.store(result);
}

void CommandAction::prepareInputRequest(CommandPageInterface* commands, bool line)
{
    if (auto* debugger = page<DebugPageInterface>())
        if (debugger->isDebugging())
            debugger->activateMode();
    commands->showProgramDock();
    output->takeFocus();
    if (preference(PreferencesData::CmdSoundWaitForInput))
        playSound();
    if (preference(PreferencesData::CmdNotifyWaitForInput))
        showNotification(tr("Waiting on user input"));
    takeAndWritePendingOutput();
    output->beginInputRequest();
    commands->setInputAnswer(QString());
    takeTypeAhead(commands, line);
}

void CommandAction::takeTypeAhead(CommandPageInterface* commands, bool line)
{
    const QString ahead = commands->typeAhead();
    if (ahead.isEmpty())
        return;
    if (!line) {
        commands->setTypeAhead(ahead.mid(1));
        commands->setInputAnswer(ahead.left(1));
        return;
    }
    // Return is typed ahead as its key code 13, Ctrl+Return as 10
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    const int end = int(ahead.indexOf(lineEnd));
    if (end < 0) {
        output->insertAtPrompt(ahead, false);
        commands->setTypeAhead(QString());
        return;
    }
    output->insertAtPrompt(ahead.left(end), true);
    output->endInputLine(); // the line shows where it was typed, above the output that answers it
    commands->setTypeAhead(ahead.mid(end + 1));
    commands->setInputAnswer(ahead.left(end));
}

// False when the execution thread is being interrupted: the request is not answered.
bool CommandAction::waitForInputAnswer(CommandPageInterface* commands)
{
    QTimer wake; // the flags change without an event of this thread; look at them regularly
    wake.start(INPUT_WAIT_SLICE_MS);
    while (commands->inputAnswer().isEmpty()) {
        if (stopRequested())
            break;
        if (executeQThread->isInterruptionRequested())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return !executeQThread->isInterruptionRequested();
}
