// The editor page in the desktop program's main window on a virtual X display, built as orvex builds
// it over the build tree's home folder: the definition scan behind the function browser and the
// status bar, the keys the page's actions and menus own typed into a document, Go to Line and the
// debug button's tip, an undecodable file opened, and last the close while a scan waits for the workspace.
// Not the page's inner workings (editor/page tests).
#include "app/mainwindow.h"
#include "engine/orvexhost.h"

#include "codeedit/abstractqsciscintilla.h"
#include "common/guiutils.h"
#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "debug/debugpage.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "editor/sourcewindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "pages/errorview.h"
#include "pages/opmainwindow.h"
#include "pages/orvexpage.h"
#include "preferences/preferencesdata.h"
#include "nextmodal.h"
#include "windowtestmain.h"

#include <gtest/gtest.h>

#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <memory>

namespace {

constexpr int WAIT_MS = 60000; // a start, a run or a scan on a loaded machine
constexpr int POLL_MS = 10;
constexpr rlim_t FULL_DISK_BYTES = 32768; // a file-size limit far below the saved text

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

EditorWindow* editor() { return registeredObject<EditorWindow>(); }
DebugPage* debugger() { return registeredObject<DebugPage>(); }
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WAIT_MS); }
bool waitIdle() { return waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }); }

class EditWindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = openMainWindow(WAIT_MS);
        ASSERT_TRUE(window);
        window->activateWindow();
        ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == window; }));
    }

    // Opens the file in the editor through the main window; its view with the focus.
    SourceDocument* open(const QString& name, const QByteArray& text)
    {
        const QString path = writeFileIn(*scratch, name, text);
        window->editMainFile(path);
        SourceDocument* doc = nullptr;
        if (!waitFor([&] { return (doc = editor()->findSourceDocument(path)) != nullptr; }))
            return nullptr;
        window->activateWindow(); // a dialog of an earlier test may have taken the activation
        doc->setFocus();
        waitFor([&] { return doc->hasFocus(); });
        return doc;
    }
};

TEST_F(EditWindowTest, TheDefinitionScanFillsTheFunctionBrowserAndTheProcedureLabel)
{
    SourceDocument* doc = open("procs.src", "struct point {\n    matrix x;\n} pt;\nproc (1) = scaled(x);\n"
                                            "    retp(x * 2);\nendp;\ny = 2;\n");
    ASSERT_TRUE(doc);
    SourceWindow* source = editor()->findDocument(doc->path());
    ASSERT_TRUE(source);
    const auto browserHas = [&](const QString& name) {
        for (QAction* entry : source->functionBrowserMenu()->actions())
            if (entry->text().contains(name))
                return true;
        return false;
    };
    EXPECT_TRUE(waitFor([&] { return browserHas(QStringLiteral("scaled")); })) << "the procedure is listed";
    const auto labelSays = [](const char* text) {
        return waitFor([text] { return editor()->procedureLabel()->text() == QLatin1String(text); });
    };
    for (const auto& [line, label] : {std::pair{4, "Proc: scaled"}, {0, "Proc: None"}, {4, "Proc: scaled"},
                                      {1, "Proc: None"}, {4, "Proc: scaled"}, {6, "Proc: None"}}) {
        doc->setCursorPosition(line, 0);
        EXPECT_TRUE(labelSays(label)) << line << ": " << editor()->procedureLabel()->text().toStdString();
    }
}

// A new document typed and saved has LF line ends; a file read with CR LF keeps them.
TEST_F(EditWindowTest, ANewDocumentIsSavedWithLineFeedsAndACrLfFileKeepsItsEnds)
{
    const QString path = scratch->filePath(QStringLiteral("typed.src"));
    editor()->newFile(path);
    SourceDocument* doc = nullptr;
    ASSERT_TRUE(waitFor([&] { return (doc = editor()->findSourceDocument(path)) != nullptr; }));
    window->activateWindow();
    doc->setFocus();
    QTest::keyClicks(doc, QStringLiteral("x = 1;"));
    QTest::keyClick(doc, Qt::Key_Return);
    QTest::keyClicks(doc, QStringLiteral("print x;"));
    onNextModal<QFileDialog>([&](QFileDialog* dialog) {
        dialog->selectFile(path);
        EXPECT_TRUE(QMetaObject::invokeMethod(dialog, "accept"));
    });
    ASSERT_TRUE(editor()->saveActiveFile());
    QFile typed(path);
    ASSERT_TRUE(typed.open(QIODevice::ReadOnly));
    const QByteArray bytes = typed.readAll();
    EXPECT_TRUE(bytes.startsWith("x = 1;\n") && bytes.endsWith("print x;\n") && !bytes.contains('\r'))
        << bytes.toStdString();

    SourceDocument* crlf = open("crlf.src", "a = 1;\r\nb = 2;\r\n");
    ASSERT_TRUE(crlf);
    crlf->setCursorPosition(2, 0);
    QTest::keyClicks(crlf, QStringLiteral("c = 3;"));
    ASSERT_TRUE(editor()->saveActiveFile());
    QFile kept(crlf->path());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("a = 1;\r\nb = 2;\r\nc = 3;\r\n"));
}

// Typed with automatic indentation, a block's end and else line up with the line that opened the
// block, and the next statement with them: a typed program does not drift right.
// A new document nobody typed into is not modified, and a run of another file typed at the prompt
// asks nothing for it; once typed into, the run asks for its name, and Cancel there cancels the run.
TEST_F(EditWindowTest, AnUntouchedNewDocumentIsNotModifiedAndACancelledSaveCancelsTheRun)
{
    PreferencesData::instance().setValue(PreferencesData::CmdSaveFilesBehavior, int(PreferencesData::SaveOnRunCurrent));
    const QString other = writeFileIn(*scratch, QStringLiteral("other.ovs"), "print 40+2;\n");
    editor()->newFile(QString());
    auto* doc = qobject_cast<SourceDocument*>(editor()->activeDocument(true));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc->isModified());
    EXPECT_FALSE(editor()->findDocument(doc->path()) && editor()->findDocument(doc->path())->windowTitle().contains('*'));
    QStringList asked;
    QTimer answer; // every Save As is cancelled, and counted
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            asked << dialog->windowTitle();
            dialog->reject();
        }
    });
    answer.start();
    OVProgramOutput* output = registeredObject<CommandPage>()->programOutput();
    const auto runOther = [&] {
        const int before = int(output->text().count(QLatin1String("42.0")));
        output->setFocus();
        QTest::keyClicks(output, QStringLiteral("run %1;").arg(other));
        QTest::keyClick(output, Qt::Key_Return);
        waitIdle();
        return int(output->text().count(QLatin1String("42.0"))) > before;
    };
    EXPECT_TRUE(runOther());
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    QTest::keyClicks(doc, QStringLiteral("x = 1;"));
    EXPECT_TRUE(doc->isModified());
    EXPECT_FALSE(runOther()) << "the run went on after Cancel";
    EXPECT_EQ(asked.size(), 1);
    answer.stop();
    PreferencesData::instance().setValue(PreferencesData::CmdSaveFilesBehavior, int(PreferencesData::SaveOnRunNone));
    doc->setModified(false);
}

TEST_F(EditWindowTest, TypedBlockEndsLineUpWithTheirOpeners)
{
    const QString path = scratch->filePath(QStringLiteral("indented.src"));
    editor()->newFile(path);
    SourceDocument* doc = nullptr;
    ASSERT_TRUE(waitFor([&] { return (doc = editor()->findSourceDocument(path)) != nullptr; }));
    ASSERT_TRUE(doc->autoIndent());
    window->activateWindow();
    doc->setFocus();
    const struct {
        const char* typed;
        int depth; // in indentation widths
    } lines[] = {
        {"proc f(x);", 0}, {"for i(1, 3, 1);", 1}, {"if i > 1;", 2}, {"x = x + i;", 3}, {"elseif i < 0;", 2},
        {"x = 0;", 3},     {"else;", 2},           {"x = 1;", 3},    {"endif;", 2},      {"if x; x = 2; endif;", 2},
        {"endfor;", 1},    {"retp(x);", 1},        {"endp;", 0},     {"y = f(2);", 0},
    };
    for (const auto& line : lines) {
        QTest::keyClicks(doc, QString::fromLatin1(line.typed));
        QTest::keyClick(doc, Qt::Key_Return);
    }
    const int width = doc->indentationWidth() > 0 ? doc->indentationWidth() : doc->tabWidth();
    for (int i = 0; i < int(std::size(lines)); ++i)
        EXPECT_EQ(doc->indentation(i), lines[i].depth * width) << lines[i].typed;
    EXPECT_EQ(doc->indentation(int(std::size(lines))), 0) << "the line after the program";
}

// The editing component binds none of the keys that the page's actions and shortcuts own.
TEST_F(EditWindowTest, NoOwnedKeyIsBoundInTheEditingComponent)
{
    SourceDocument* doc = open("keys.src", "a = 1;\n");
    ASSERT_TRUE(doc);
    QList<QKeySequence> owned = OrvexPage::actionKeys();
    for (const QShortcut* shortcut : editor()->pageWindow()->findChildren<QShortcut*>())
        if (!qobject_cast<AbstractQsciScintilla*>(shortcut->parent()))
            owned << shortcut->key();
    ASSERT_TRUE(owned.contains(QKeySequence(QStringLiteral("Ctrl+/"))));
    for (const QKeySequence& keys : owned) {
        const bool editing = keys == QKeySequence::Undo || keys == QKeySequence::Redo || keys == QKeySequence::Cut ||
                             keys == QKeySequence::Copy || keys == QKeySequence::Paste;
        if (!editing) {
            EXPECT_FALSE(doc->standardCommands()->boundTo(keys[0])) << keys.toString().toStdString();
        }
    }
}

TEST_F(EditWindowTest, CtrlSlashTogglesTheComment)
{
    SourceDocument* doc = open("comment.src", "a = 1;\nb = 2;\n");
    ASSERT_TRUE(doc);
    doc->setCursorPosition(1, 3);
    QTest::keyClick(doc, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_NE(doc->text(1).trimmed(), QLatin1String("b = 2;")) << "commented";
    EXPECT_TRUE(doc->text(1).contains(QLatin1String("b = 2;")));
    EXPECT_EQ(doc->text(0), QLatin1String("a = 1;\n"));
    doc->setCursorPosition(1, 3);
    QTest::keyClick(doc, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(doc->text(), QLatin1String("a = 1;\nb = 2;\n")) << "and back";
}

TEST_F(EditWindowTest, CtrlDDebugsTheFileAndCtrlRRunsItWithoutChangingIt)
{
    const QByteArray text = "print \"typed run\";\n";
    SourceDocument* doc = open("keyed.src", text);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(waitIdle());
    QTest::keyClick(doc, Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([] { return debugger()->state() == DebugPaused; })) << "the debugger waits at the first line";
    EXPECT_EQ(debugger()->currentDocument() ? debugger()->currentDocument()->path() : QString(), doc->path());
    EXPECT_EQ(doc->text(), QString::fromLatin1(text)) << "no line duplicated";
    debugger()->debugGo();
    ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
    ASSERT_TRUE(waitIdle());

    Core::ModeManager::switchToMode(Core::Id("Edit"));
    doc->setFocus();
    ASSERT_TRUE(waitFor([&] { return doc->hasFocus(); }));
    OVProgramOutput* output = registeredObject<CommandPage>()->programOutput();
    QTest::keyClick(doc, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return output->text().contains(QLatin1String("typed run")); }));
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(doc->text(), QString::fromLatin1(text));
}

// Ctrl+S on a disk that takes no more (a file-size limit below the file's size, SIGXFSZ ignored):
// a message box names the file and the system's reason, the file keeps its contents and the tab
// stays modified.
TEST_F(EditWindowTest, CtrlSThatCannotWriteSaysWhyInAMessageBox)
{
    const QByteArray text = "a = 1;\n";
    SourceDocument* doc = open("full.src", text);
    ASSERT_TRUE(doc);
    doc->append(QString(200000, QLatin1Char('x')) + QLatin1Char('\n'));
    ASSERT_TRUE(doc->isModified());
    QString shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->text();
                box->accept();
            }
    });
    answer.start(POLL_MS);
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const struct rlimit small {FULL_DISK_BYTES, before.rlim_max};
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::keyClick(doc, Qt::Key_S, Qt::ControlModifier);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); })) << "no message box";
    answer.stop();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(doc->path()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << shown.toStdString();
    EXPECT_TRUE(doc->isModified());
    QFile file(doc->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}

TEST_F(EditWindowTest, GoToLineOffersTheCurrentLine)
{
    QByteArray text;
    for (int i = 1; i <= 30; ++i)
        text += "x" + QByteArray::number(i) + " = " + QByteArray::number(i) + ";\n";
    SourceDocument* doc = open("lines.src", text);
    ASSERT_TRUE(doc);
    doc->setCursorPosition(16, 0);
    int offered = -1;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            offered = dialog->intValue();
            dialog->setIntValue(25);
            dialog->accept();
        }
    });
    answer.start(POLL_MS);
    QTest::keyClick(doc, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return offered != -1; }));
    EXPECT_EQ(offered, 17) << "the caret's line";
    EXPECT_EQ(doc->currentLine(), 24);
}

TEST_F(EditWindowTest, TheDebugButtonNamesTheActiveFile)
{
    PreferencesData::instance().setValue(PreferencesData::CmdRunDebugButtonBehavior,
                                         PreferencesData::RunDebugRunCurrentFile);
    SourceDocument* doc = open("tipped.src", "a = 1;\n");
    ASSERT_TRUE(doc);
    QAction* debug = editor()->action(OrvexPage::Action24);
    ASSERT_TRUE(debug);
    const QString expected = QStringLiteral("Debug tipped.src (Ctrl+D)");
    EXPECT_TRUE(waitFor([&] { return debug->toolTip() == expected; })) << debug->toolTip().toStdString();
}

// Bytes of no text encoding and control characters: characters the editor's scan cannot read.
TEST_F(EditWindowTest, AnUndecodableFileLeavesTheCommandWindowClean)
{
    SourceDocument* doc = open("binary.src", "x = 1;\n\xc3\x28\xa0\xa1\xff\xfe\x01\x02;\ny = 2;\n");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->hasDecodingError());
    ASSERT_TRUE(waitFor([doc] { return doc->data().scanResult != nullptr; })) << "the document was scanned";
    QCoreApplication::processEvents();
    CommandPage* commands = registeredObject<CommandPage>();
    for (const QString& shown : {commands->programOutput()->text(), commands->errorOutputView()->toPlainText()})
        EXPECT_FALSE(shown.contains(QLatin1String("SCAN"))) << shown.toStdString();
}

// A scan started while the workspace is taken waits for it; the close gives it up instead of waiting
// with it. The holder lets the workspace go only when the close has ended, or after WAIT_MS.
TEST_F(EditWindowTest, TheCloseDoesNotWaitForADefinitionScanThatWaitsForTheWorkspace)
{
    SourceDocument* doc = open("waiting.src", "proc waiting;\nendp;\n");
    ASSERT_TRUE(doc);
    SourceWindow* source = editor()->findDocument(doc->path());
    ASSERT_TRUE(source);
    ASSERT_TRUE(waitFor([doc] { return doc->data().worker == nullptr && !doc->data().definitions.isEmpty(); }));
    std::mutex m;
    std::condition_variable changed;
    bool held = false, closed = false, heldToTheEnd = false;
    std::thread holder([&] {
        WorkspaceToken* token = ORVEX_WorkspaceLockWrite(mainWorkspace());
        std::unique_lock<std::mutex> lock(m);
        held = true;
        changed.notify_all();
        heldToTheEnd = !changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [&] { return closed; });
        lock.unlock();
        ORVEX_WorkspaceUnlockWrite(token);
    });
    {
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return held; });
    }
    source->generateFunctionList();
    ASSERT_TRUE(doc->data().worker);
    EXPECT_TRUE(waitFor([doc] { return doc->data().worker && doc->data().worker->isRunning(); }));
    for (SourceDocument* edited : window->findChildren<SourceDocument*>())
        edited->setModified(false); // no question to save the earlier tests' documents
    window->close();
    {
        std::lock_guard<std::mutex> lock(m);
        closed = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_FALSE(heldToTheEnd) << "the close waited for the scan";
    EXPECT_FALSE(window->isVisible());
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "edit window", scratch); }
