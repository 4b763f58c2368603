// The editor page's test host: the executor's fakes and interpreter, pages built through the page
// registry on a plain main-window widget, files in a temporary folder, dialog answers, and a fake
// debugger page that records what the editor forwards. Not a main window.
#pragma once

#include "../../execution/execution_fixture.h"

#include "common/appsettings.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editordebugger.h"
#include "editor/page/editorpagearea.h"
#include "editor/page/editorwindow.h"
#include "editor/sourcewindow.h"
#include "editor/sourceworker.h"
#include "framework/objectregistry.h"
#include "pages/pageregistry.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Runs the answer on the next modal dialog of type T that opens; counts the dialogs answered.
template <typename T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T*)> answer) : answer(std::move(answer))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
                ++count;
                this->answer(dialog);
            }
        });
        timer.start(5);
    }
    int count = 0;

private:
    std::function<void(T*)> answer;
    QTimer timer;
};

class FakeDebugger : public QObject, public EditorDebuggerInterface
{
    Q_OBJECT
    Q_INTERFACES(EditorDebuggerInterface)

public:
    explicit FakeDebugger(QObject* parent) : QObject(parent) {}
    QStringList calls;
    MarginManager<Breakpoint> list;
    void handleMarginBreakpoint(SourceDocument* d, int, int line) override
    {
        calls << QStringLiteral("toggle %1").arg(line);
        list.toggleMark(d, line);
    }
    void displayBreakpoints(SourceDocument* d) override
    {
        calls << QStringLiteral("display");
        list.markDocument(d, QList<Breakpoint>());
    }
    void handleFileRenamed(const QString& o, const QString& n) override
    {
        calls << QStringLiteral("rename");
        list.renameFile(o, n);
    }
    MarginManager<Breakpoint>* breakpointList() override { return &list; }
    SourceDocument* currentDocument() const override { return current; }
    void clearCurrentDocument() override { current = nullptr; }
    void showDocks(bool debugging) override { calls << QStringLiteral("docks %1").arg(debugging); }
    Core::Id pageId() const override { return "Debug"; }
    QVector<int> toolbarActions() const override { return {59}; }
    void onBreakpointsCleared(QObject* context, std::function<void()> run) override
    {
        connect(this, &FakeDebugger::clearBreakpoints, context, std::move(run));
    }
    SourceDocument* current = nullptr;

signals:
    void clearBreakpoints();
};

class EditorPageTest : public ExecutionTest
{
protected:
    void SetUp() override
    {
        ExecutionTest::SetUp();
        SourceWorker::install();
        createSettings()->clear();
        clearPageRegistry();
        registerEditorPageArea();
    }
    void TearDown() override
    {
        dropPage();
        editorDebuggerFactory = nullptr;
    }

    static constexpr int RESTORE_WAIT_MS = 60000; // the session's files reopened on a loaded machine

    // A page built through its registered factory, its session restored.
    EditorWindow* buildPage()
    {
        dropPage();
        executor()->startingUp = true;
        mainHost = std::make_unique<QWidget>();
        for (const RegisteredPage& entry : registeredPages())
            if (entry.slot == PageSlot::Editor)
                page = qobject_cast<EditorWindow*>(entry.create(mainHost.get()));
        if (page) {
            mainHost->resize(900, 600);
            page->resize(900, 600);
            mainHost->show();
            page->show();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !executor()->startingUp; }, RESTORE_WAIT_MS));
        }
        return page;
    }
    void dropPage()
    {
        mainHost.reset();
        page = nullptr;
        objectRegistry().remove(QStringLiteral("EditorWindow"));
        objectRegistry().remove(QStringLiteral("FakeDebugger"));
    }
    // Calls a slot of the page by name, as its menus, keys and signals do.
    void call(const char* slot) { ASSERT_TRUE(QMetaObject::invokeMethod(page, slot)); }

    QString lines(int n)
    {
        QString text;
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("x%1 = %1;\n").arg(i);
        return text;
    }
    QString file(const QString& name, const QString& text) { return writeFile(name, text.toUtf8()); }
    SourceDocument* view() { return page->activeDocument(false); }

    std::unique_ptr<QWidget> mainHost; // a plain widget as the main window
    EditorWindow* page = nullptr;
};
