// The one command executor of the desktop program: runs or queues commands, keeps the interpreter's
// state as the GUI sees it, answers the interpreter's callbacks, receives its graph requests and
// owns the viewer pipe. Not the execution thread's work (orvexthread.h) nor the widgets it drives.
#pragma once

#include "execution/executecallbackinterface.h"
#include "engine/orvexhost.h"

#include "graphrecords.h" // qwtGraph, plotAnnotation: they travel in queued signals

#include <QMutex>
#include <QObject>
#include <QString>
#include <QList>
#include <QStringList>

#include <atomic>

class QLocalServer;
class QLocalSocket;
class QThread;
class QWidget;
class QTimer;
class ExecuteThread;
class ProgramOutputInterface;
class CommandPageInterface;
struct ProgramHandle;
struct uidebugSession;

// The home folder: the variable's value when set, else the folder of the program "orvex" found in
// applicationDir and then along PATH; found false when none is.
QString orvexHomeFolder(const QString& homeVariable, const QString& applicationDir, bool* found);

// The interpreter's run options as the preferences set them.
struct RunOptions;
RunOptions runOptionsFromPreferences();

enum OrvexMode { OrvexIdle = 1, OrvexRunning = 2, OrvexWaitKey = 4, OrvexWaitString = 8 };
Q_DECLARE_METATYPE(OrvexMode)

class CommandAction : public QObject, public ExecuteCallbackInterface
{
    Q_OBJECT

public:
    // The run flags; the low twelve bits describe the current command only.
    enum RunFlag {
        MessageReported = 0x0001,
        ErrorReported = 0x0002,
        Compiled = 0x0004,
        Ran = 0x0008,
        StopRequested = 0x0010,
        RunningStartupFile = 0x0020,
        WriteFailed = 0x0040, // a write of the run failed, even one the program went past
        TranslateFailed = 0x0080, // the dataloop translator refused the program: it was not compiled
        BatchMode = 0x2000,
        BatchFileRefused = 0x4000, // a file of the batch was no program: the batch fails
    };
    static constexpr int CommandFlagsKept = 0xf000; // what survives the end of a command

    // Main window action ids that a run disables and enables.
    enum PageAction { RunMainFileAction = 23, DebugMainFileAction = 24, StopCurrentProgramAction = 26 };

    static CommandAction* instance();
    ~CommandAction() override;

    int execute(QString command, bool skipStatementCheck = false, bool fromInputLine = false);
    // Runs a file by its path: echoed as "run " and the path, compiled by compileFile, never as text.
    int runFile(const QString& path);
    // Files a batch run cannot run (graph files, data to import): each named on standard error and
    // in the batch log, and the batch ends after the runs queued before, with a failure status.
    void refuseBatchFiles(const QStringList& files);
    // again: the file may have run in the workspace before (its identical structure definitions are kept).
    ProgramHandle* compileFile(QString fileName, bool again = false);
    bool runNextQueued();
    bool runCommandSync(const QString& text);

    void setFlag(int bits);
    void clearFlag(int bits);
    bool testFlag(int bits);
    OrvexMode mode() const { return currentMode; }
    void setMode(OrvexMode mode);
    // The running status: how to stop the run, and the lines typed during it that wait their turn.
    QString runningStatus();
    void showRunningStatus();
    void startFlushTimer(int milliseconds);

    QString resolveFilePath(const QString& name);
    QString homeDirectory() const;
    QString tempFileName(const QString& prefix, const QString& suffix);
    // A new empty file of that form, created exclusively (user-only) in the temporary folder; "" on failure.
    QString createTempFile(const QString& prefix, const QString& suffix);
    static QString randomAlnumString(int n);
    static void showNotification(const QString& text);
    static bool openDocumentText(const QString& fileName, QByteArray& text);
    static void clearMenuActions(QWidget* menu);
    // Removes the socket files of viewer servers in the folder of the files of runs
    // (runFilesFolder) that nobody listens on any more: what a killed program left. Called before
    // the server listens there.
    static void removeEndedViewerServers();

    int startInterpreter();
    // The shutdown: the queued commands are dropped, a running program stops at its next check
    // and a waiting input request gives up.
    void interruptExecution();
    // The program's folder as the main window recorded it; empty: the application's folder.
    QString applicationDirPath;

    // Interpreter-thread entry of the viewer hook (showpqg).
    int viewTkfGraphicsFile(const char* file, const char* options);
    QString serverName() const { return viewerServerName; }

    uidebugSession* debugSession = nullptr;
    ProgramOutputInterface* output = nullptr;
    bool settingsReset = false;
    bool startingUp = true;
    QString startupErrorText;
    QString batchLogFile; // the log a batch run's error reports are appended to; empty: none

    // ExecuteCallbackInterface
    void OrvexErrorOutputProc(char* text) override;

public slots:
    void executeDone(bool notification = true);
    void flushExecOutputBuffer(bool forceUpdate = false);
    void OrvexFmtErrorOutputProc(const formatted_error* report) override;
    void OrvexInputCharProc(int* answer) override;
    void OrvexInputCharWaitProc(InputRequestPtr request) override;
    void OrvexInputStringProc(InputRequestPtr request) override;
    void OrvexGetCurposProc(int* answer) override;
    void OrvexProgramOutput(QString output) override;
    void OrvexInputCheckProc(int* ret) override;
    void showErrorBox(QString title, QString msg) override;

    int processGraph(qwtGraph* graph);
    int processAddCurves(qwtGraph* graph);
    int processAddGraphAnnotation(plotAnnotation* annotation);
    void processNewGraphTab();
    void processCloseAllGraphs();

    void readTkfviewData();
    void acceptTkfviewConnection();
    void sendTkfviewData(QString arguments);
    void deleteSocket();

signals:
    void updateAllErrors(const formatted_error* report);
    void executeOrvexCmd(QString command);
    void executeOrvexFile(QString path);
    void foundExistingRunFile(QString path);
    void workingDirChanged(QString folder);
    void tkfviewDataReadyToSend(QString arguments);
    void requestGraph(qwtGraph* graph);
    void requestAddCurves(qwtGraph* graph);
    void requestAddAnnotation(plotAnnotation* annotation);
    void requestNewGraphTab();
    void requestCloseAllGraphs();
    void modeChanged(OrvexMode mode);

private:
    CommandAction();

    struct StatementScan {
        bool special = false;
        bool debugStarted = false;
    };
    // A command as typed, or a file request (file set) that is compiled by its path.
    struct PendingCommand {
        QString text;
        QString file;
        bool typed = false; // a line typed during a run: it runs as from the input line, echoed
    };
    static constexpr int TEMP_NAME_ATTEMPTS = 100; // a taken name is drawn again, a full folder is not
    static constexpr int INPUT_WAIT_SLICE_MS = 50;  // the nested wait looks at the stop flags this often

    int executeRequest(const PendingCommand& request, bool skipStatementCheck, bool fromInputLine);
    StatementScan scanStatements(const QString& command);
    void openForEditing(const QString& name);
    void recordHistory(const QString& command);
    QString queueTypedLines();
    void beginRun(const StatementScan& scan);
    void removeTranslationFile();
    // The translator refused source: named as an error, and a batch ends with the translation status.
    void reportTranslationFailed(const QString& source);
    void restoreAfterRun(bool notification);
    void refreshAfterRun();
    void reportRunError();
    void takeAndWritePendingOutput();
    bool writeEscapedOutput(const QString& text);
    bool stopRequested();
    void answerInputRequest(const InputRequestPtr& request, bool line);
    void prepareInputRequest(CommandPageInterface* commands, bool line);
    void takeTypeAhead(CommandPageInterface* commands, bool line);
    void writeBatchError(const formatted_error* report);
    void writeBatchLine(const char* line); // to standard error and the batch log
    void writeBatchOutput(const QString& text);
    bool batchOutputFailed = false;
    bool runningSync = false; // runCommandSync holds the workspace on the GUI thread
    bool waitForInputAnswer(CommandPageInterface* commands);
    QString temporaryFolder();
    void openViewerServer();
    void installDesktopHooks();
    void installViewerHook();
    QString temporaryViewerCopy(const QString& fileName, QStringList& args);
    void startViewer(const QString& path, QStringList args);
    void playSound();

    QThread* executeQThread = nullptr;
    OrvexMode currentMode = OrvexIdle;
    QLocalSocket* viewerSocket = nullptr;
    QLocalServer* viewerServer = nullptr;
    QString viewerServerName;
    std::atomic<bool> viewerAcknowledged{false};
    std::atomic<bool> viewerStartPending{false}; // a started viewer has yet to connect
    ExecuteThread* executeThread = nullptr;
    QTimer* flushTimer = nullptr;
    quint16 viewerBlockSize = 0;
    QString translationTempFile;
    QList<PendingCommand> queuedCommands;
    QString tempFolder;
    QMutex mutex;
    int flags = 0;
};
