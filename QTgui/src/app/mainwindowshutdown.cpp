// The main window's close: unsaved documents first, the files' buffered rests (a lost one named,
// with the offer to stay), then every running or debugged program is stopped (with a time limit
// and the offer to quit), the pages save and re-dock, the window saves.
// Not the settings' contents (mainsettings.cpp) nor the pages' own keys.
#include "app/mainwindow.h"

#include "codeedit/abstractworker.h"
#include "common/appsettings.h"
#include "common/filedownloader.h"
#include "common/guiutils.h"
#include "common/logger.h"
#include "data/matrixeditor.h"
#include "debug/debugsession.h"
#include "engine/exitstatus.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/orvexpage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>

namespace {

constexpr int WAIT_SLICE_MS = 50; // how often the wait looks at the interpreter's state

QString shutdownTr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

bool debugging()
{
    auto* debugger = registeredInterface<DebugPageInterface>();
    return debugger && debugger->isDebugging();
}

} // namespace

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (shuttingDown) { // a close asked for while the shutdown waits (a batch run ending) is that shutdown
        event->ignore();
        return;
    }
    AbstractWorker::cancelAll(); // a definition scan waiting for a running program gives up
    QThreadPool::globalInstance()->clear();
    QThreadPool::globalInstance()->waitForDone();
    if (auto* data = registeredObject<MatrixEditor>())
        data->closeAllWindows();
    auto* editor = registeredObject<EditorWindow>();
    if (editor && !editor->maybeSaveAll()) {
        event->ignore();
        return;
    }
    const bool filesNow = executor->mode() == OrvexIdle && !debugging(); // else once the program has stopped
    if (filesNow && !closeFilesForQuit(true)) {
        event->ignore();
        return;
    }
    shuttingDown = true;
    FileDownloader::abortAll(); // the news feed's request among them
    beginSettingsBatch(); // the pages' and the window's keys reach the disk in one write, at the end
    Logger& log = Logger::instance();
    log.info(QStringLiteral("In MainWindow::closeEvent. Proceeding with shutdown."));
    stopForShutdown();
    if (!filesNow) closeFilesForQuit(false);
    log.info(QStringLiteral("About to close individual pages"));
    const Core::Id modeId = Core::ModeManager::currentModeId();
    closePagesForShutdown();
    log.info(QStringLiteral("All pages closed during shutdown"));
    try {
        writeSettings(modeId);
    } catch (...) {
        // a settings failure never keeps the program from ending
    }
    event->accept();
}

// A program that does not stop in time is waited for again unless the user quits anyway.
void MainWindow::stopForShutdown()
{
    setPageActionEnabled(CommandAction::StopCurrentProgramAction, false);
    executor->interruptExecution();
    if (auto* debugger = registeredInterface<DebugPageInterface>())
        debugger->setDebugEvent(DebugStop);
    while (!waitForIdle(SHUTDOWN_WAIT_MS))
        if (QMessageBox::question(this, orvexTitle(),
                                  shutdownTr("The running program has not stopped. Quit ORVEX anyway?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes)
            return;
}

bool MainWindow::closeFilesForQuit(bool mayStay)
{
    std::vector<std::string> said;
    bool busy = false; // another thread holds the workspace: the files are closed at the process's end
    WorkspaceHandle* wh = mainWorkspace();
    if (!wh || !batchCloseFiles(wh, &said, &busy) || said.empty()) return true; // a failed write was named then
    QStringList texts;
    for (const std::string& text : said) texts << QString::fromLocal8Bit(text.c_str());
    const QString lost = texts.join(QLatin1Char('\n'));
    if (!mayStay) {
        QMessageBox::warning(this, orvexTitle(), shutdownTr("%1\n\nThe file holds only what was written before.").arg(lost));
        return true;
    }
    QMessageBox box(QMessageBox::Warning, orvexTitle(),
                    shutdownTr("%1\n\nThe file holds only what was written before. Quit ORVEX, or stay and write the "
                               "results again?").arg(lost),
                    QMessageBox::NoButton, this);
    QPushButton* quit = box.addButton(shutdownTr("&Quit"), QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(shutdownTr("&Stay"), QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == quit;
}

// Events keep flowing while the interpreter and the debugger come to rest.
bool MainWindow::waitForIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(WAIT_SLICE_MS);
    while (executor->mode() != OrvexIdle || debugging()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// An undocked page saves its undocked state before it is docked again.
void MainWindow::closePagesForShutdown()
{
    for (OrvexPage* page : qAsConst(pages)) {
        if (!executor->settingsReset)
            page->writeSettings();
        Logger::instance().info(QStringLiteral("Closing win page: ") + page->pageWindow()->objectName());
        if (!page->pageWindow()->parent()) {
            const bool blocked = blockSignals(true);
            page->dockBtnToggled(false);
            blockSignals(blocked);
        }
    }
}
