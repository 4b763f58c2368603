// The executor's test host: the interpreter started once on the built home folder, recording fakes
// of the output widget, the command page, the main window, the editor and the graphics page, and
// helpers that run a command to its end. Not a main window: nothing is drawn.
#pragma once

#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class FakeOutput : public QObject, public ProgramOutputInterface
{
    Q_OBJECT
    Q_INTERFACES(ProgramOutputInterface)

public:
    QString text;              // written program text and echoes, in order
    QStringList escapes;       // parameter texts of escape sequences
    QStringList inserted;      // texts put at the prompt
    int writes = 0;            // writeText calls: hand-overs that reached the widget
    int line = 0, index = 0;   // the recorded output position
    int markers = 0;

    void writeText(const QString& t) override { text += t; ++writes; }
    void handleEscapeSequence(const QString& s) override { escapes << s; }
    void appendText(const QString& t) override { text += t; }
    void moveOutputPositionToEnd() override {}
    int caretColumn() const override { return text.isEmpty() || text.endsWith(QLatin1Char('\n')) ? 0 : 1; }
    void setUndoCollection(bool) override {}
    void addMarker(int) override { ++markers; }
    void trimText(bool) override {}
    void finishRun() override {}
    void setEndStyled() override {}
    int outputLine() const override { return line; }
    int outputIndex() const override { return index; }
    void beginInputRequest() override {}
    void insertAtPrompt(const QString& t, bool) override { inserted << t; }
    void endInputLine() override {}
    void endInputRequest() override {}
    void takeFocus() override {}
};

class FakeCommandPage : public QObject, public CommandPageInterface
{
    Q_OBJECT
    Q_INTERFACES(CommandPageInterface)

public:
    QStringList history;
    QString ahead;
    QString answer;

    QString lastHistoryEntry() const override { return history.isEmpty() ? QString() : history.last(); }
    bool historyEmpty() const override { return history.isEmpty(); }
    void addHistoryEntry(const QString& c, const QDateTime&) override { history << c; }
    void resetHistoryPosition() override {}
    QString typeAhead() const override { return ahead; }
    void setTypeAhead(const QString& t) override { ahead = t; }
    QString inputAnswer() const override { return answer; }
    void setInputAnswer(const QString& t) override { answer = t; }
    void showProgramDock() override {}
};

class FakeEditor : public QObject, public EditorPageInterface
{
    Q_OBJECT
    Q_INTERFACES(EditorPageInterface)

public:
    QStringList newFiles;
    void newFile(const QString& path) override { newFiles << path; }
    bool saveOnRun() override { return true; }
    void populateSourceTree(bool) override {}
    bool documentText(const QString&, QByteArray&) override { return false; }
};

class FakeMainWindow : public QObject, public MainWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainWindowInterface)

public:
    QStringList edited;
    QStringList debugged;
    void globalStatusMsg(const QString&, int) override {}
    void clearOrvexPageErrorList() override {}
    void updateOrvexPageErrorViews() override {}
    void setPageActionEnabled(int, bool) override {}
    void editMainFile(const QString& path) override { edited << path; }
    void debugMainFile(const QString& path, bool) override { debugged << path; }
    QString workingDirectoryText() const override { return QStringLiteral("/work/folder"); }
    void closeMainWindow() override {}
};

class FakeGraphicsPage : public QObject, public GraphicsPageInterface
{
    Q_OBJECT
    Q_INTERFACES(GraphicsPageInterface)

public:
    int added = 0;
    int similar = 0;
    QString exportedFile;
    double width = 0, height = 0;
    int addGraph(qwtGraph*) override { return ++added, 0; }
    int addCurves(qwtGraph*) override { return ++added, 0; }
    int addGraphAnnotation(plotAnnotation*) override { return 1; }
    void newGraphTab() override {}
    int saveGraphForProgram(const QString& file, double w, double h, int, int, QString*) override
    {
        exportedFile = file;
        width = w;
        height = h;
        return 0;
    }
    void closeAllWindows() override {}
    int similarGraphCount(qwtGraph*) override { return similar; }
};

// The fakes, filed once for the process: the registry keeps what it is given.
struct ExecutionHost {
    FakeOutput output;
    FakeCommandPage commands;
    FakeEditor editor;
    FakeMainWindow window;
    FakeGraphicsPage graphics;
    static ExecutionHost& instance();
};

// Starts the process's one interpreter on that home folder; later calls do nothing.
void startInterpreterOnce(const QByteArray& homeFolder);

class ExecutionTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    CommandAction* executor() { return CommandAction::instance(); }
    ExecutionHost& host() { return ExecutionHost::instance(); }
    QString output() { return host().output.text; }

    // Runs a command and waits until the executor is idle again; false on time-out.
    bool runToEnd(const QString& command, int timeoutMs = 20000);
    bool waitIdle(int timeoutMs = 20000);
    // A file in the test's folder with the given text; its full path.
    QString writeFile(const QString& name, const QByteArray& text);
    // Closes every message box that opens within the next run, keeping its text.
    QStringList& closeMessageBoxes();

    QTemporaryDir folder;
    QStringList boxTexts;
    QTimer boxCloser;
};
