// The executor's test host: the one interpreter start and the helpers of the execution tests.
// Not the tests themselves.
#include "execution_fixture.h"

#include "framework/objectregistry.h"

#include <QDir>
#include <QFile>

// Built on the first call and shared from then on. C++ runs the initializer of a static local
// once, even when two threads arrive together, so the fakes are registered a single time.
ExecutionHost& ExecutionHost::instance()
{
    static ExecutionHost* host = [] {
        auto* h = new ExecutionHost; // lives to the end: the registry points into it
        // The element type is spelled out because the five addresses have different types, and
        // QObject is the base that lets one loop register them.
        for (QObject* o : std::initializer_list<QObject*>{&h->output, &h->commands, &h->editor, &h->window,
                                                          &h->graphics})
            registerObject(o);
        return h;
    }();
    return *host;
}

void startInterpreterOnce(const QByteArray& homeFolder)
{
    static bool started = false;
    if (started)
        return;
    // Set before the assertion, so a failed start is not repeated by the next suite.
    started = true;
    // The home variable must be in the environment before startInterpreter looks for its home
    // folder.
    qputenv("ORVEXHOME25", homeFolder);
    CommandAction::instance()->output = &ExecutionHost::instance().output;
    ASSERT_EQ(CommandAction::instance()->startInterpreter(), 0);
}

void ExecutionTest::SetUpTestSuite() { startInterpreterOnce(ORVEX_TEST_HOME); }

void ExecutionTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    // Bare file names in a test's commands then resolve in the folder that writeFile fills.
    QDir::setCurrent(folder.path());
    ExecutionHost& h = host();
    // The fakes outlive a test, so recorded state is emptied here. The graphics fake and the
    // output position are not reset; tests that use them set them first.
    h.output.text.clear();
    h.output.escapes.clear();
    h.output.inserted.clear();
    h.output.writes = 0;
    h.commands.history.clear();
    h.commands.ahead.clear();
    h.commands.answer.clear();
    h.editor.newFiles.clear();
    h.window.edited.clear();
    h.window.debugged.clear();
    executor()->clearFlag(0xffff);
}

bool ExecutionTest::waitIdle(int timeoutMs)
{
    // qWaitFor keeps handling events, so work queued for the GUI thread still gets done during the
    // wait.
    return QTest::qWaitFor([this] { return executor()->mode() == OrvexIdle; }, timeoutMs);
}

bool ExecutionTest::runToEnd(const QString& command, int timeoutMs)
{
    executor()->execute(command);
    return waitIdle(timeoutMs);
}

QString ExecutionTest::writeFile(const QString& name, const QByteArray& text)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

QStringList& ExecutionTest::closeMessageBoxes()
{
    // A modal box runs its own event loop, which still delivers this timer while the command is
    // held up.
    QObject::connect(&boxCloser, &QTimer::timeout, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxTexts << box->text();
            box->close();
        }
    });
    boxCloser.start(20);
    return boxTexts;
}
