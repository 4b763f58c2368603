// The data page's test host: the command executor's interpreter started once on the build tree's
// home folder, the execution tests' output widget that records what the executor writes and echoes,
// values made by running code in the main workspace, and the closing of the next message box.
// Not a main window: the page tests give the page a plain widget.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/guiutils.h"
#include "data/datapagearea.h"
#include "data/matrixeditor.h"
#include "execution/commandaction.h"
#include "execution_fixture.h" // FakeOutput
#include "pages/pageregistry.h"

class DataPageTest : public ::testing::Test
{
protected:
    static constexpr int RUN_TIMEOUT_MS = 20000;

    static void SetUpTestSuite()
    {
        static bool started = false;
        if (started) return;
        started = true;
        qputenv("ORVEXHOME25", ORVEX_TEST_HOME);
        static FakeOutput output; // the executor keeps it to the end
        CommandAction::instance()->output = &output;
        recorder = &output;
        ASSERT_EQ(CommandAction::instance()->startInterpreter(), 0);
    }

    void SetUp() override
    {
        run(QStringLiteral("new;")); // an empty workspace; new ends its own run
        recorder->text.clear();
    }

    // Runs code in the main workspace on this thread; false when it does not compile or run.
    static bool run(const QString& code) { return CommandAction::instance()->runCommandSync(code); }
    // Runs a command through the executor as a typed one and waits for its end.
    static bool execute(const QString& command)
    {
        CommandAction::instance()->execute(command);
        return idle();
    }
    static bool idle()
    {
        return QTest::qWaitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }, RUN_TIMEOUT_MS);
    }
    static QString output() { return recorder->text; }

    // Closes the next message box that opens (from a nested event loop) and records its text.
    static void closeNextBox(QString* text)
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            *text = box->text();
            box->done(QMessageBox::Ok);
            timer->stop(); // a deferred delete waits for a lower event loop: no second answer
        timer->deleteLater();
        });
        timer->start(10);
    }
    // Presses a standard button of the next modal dialog that opens.
    static void pressInNextDialog(QDialogButtonBox::StandardButton which)
    {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, which] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = modal ? modal->findChild<QDialogButtonBox*>() : nullptr;
            if (!box || !box->button(which)) return;
            box->button(which)->click();
            timer->stop(); // a deferred delete waits for a lower event loop: no second answer
        timer->deleteLater();
        });
        timer->start(10);
    }

    // The Data page made once through its registered factory, with a plain widget as the main
    // window; both live to the end, the registry keeps the page. Null unless it is the one page.
    static MatrixEditor* registeredDataPage()
    {
        static MatrixEditor* made = [] {
            clearPageRegistry();
            registerDataPageArea();
            const QList<RegisteredPage> pages = registeredPages();
            if (pages.size() != 1 || pages.first().slot != PageSlot::Data) return static_cast<MatrixEditor*>(nullptr);
            return qobject_cast<MatrixEditor*>(pages.first().create(new QWidget));
        }();
        return made;
    }

    static inline FakeOutput* recorder = nullptr;
};
