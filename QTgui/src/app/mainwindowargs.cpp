// The main window's command-line plan applied once the pages are up, the remote arguments, and the
// moves of the shared program input/output between the pages' docks. Not the walk over the
// arguments (runarguments.cpp) nor the file opener (mainwindowfiles.cpp).
#include "app/mainwindow.h"

#include "app/runarguments.h"
#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "common/guiutils.h"
#include "common/logger.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/orvexpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"
#include "preferences/preferencesdata.h"

#include "engine/orvex.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocalSocket>
#include <QTabBar>
#include <QTimer>

namespace {

constexpr int RESTORE_RETRY_MS = 200; // while the editor page reopens its documents

QString argsTr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

} // namespace

void MainWindow::processRunArgs()
{
    if (executor->startingUp && registeredObject<EditorWindow>()) {
        QTimer::singleShot(RESTORE_RETRY_MS, this, &MainWindow::processRunArgs);
        return;
    }
    if (!arguments.isEmpty())
        arguments.removeFirst();
    const RunArgumentPlan plan = planRunArguments(
        arguments, startDirectory, [this](const QString& name) { return executor->resolveFilePath(name); });
    applyRunPlan(plan);
    for (OrvexPage* page : qAsConst(pages))
        page->initializeShortcuts();
    // A program started meanwhile (the startup file, a typed command) keeps its Stop and no second run.
    mainSetRunActionsEnabled(menuPages(), executor->mode() == OrvexIdle);
    openFileArguments(plan.files, plan.editMode);
}

// The steps in command-line order, then the batch log.
void MainWindow::applyRunPlan(const RunArgumentPlan& plan)
{
    for (const RunStep& step : plan.steps) {
        switch (step.kind) {
        case RunStep::Batch:
            executor->setFlag(CommandAction::BatchMode);
            QDir::setCurrent(startDirectory);
            break;
        case RunStep::Expression: executor->execute(step.text, false, true); break;
        case RunStep::Translate: PreferencesData::instance().setValue(PreferencesData::OptTranslate, step.on); break;
        }
    }
    if (!plan.batch)
        executor->clearFlag(CommandAction::BatchMode);
    reportRefusedLogs(plan.refusedLogs);
    const QString log = runArgumentsLogFile(plan, runFilesFolder(), QCoreApplication::applicationPid());
    if (!log.isEmpty()) {
        // A log that cannot be opened is named on standard error by the engine's log; the name it
        // also hands this thread's error hook would land in the program's output.
        const OutputHook errorHook = ORVEX_GetErrorOutputHook();
        ORVEX_SetErrorOutputHook(nullptr);
        ORVEX_SetLogFile(log.toLocal8Bit().constData(), plan.emptyLog ? "w" : "a+");
        ORVEX_SetErrorOutputHook(errorHook);
    }
    executor->batchLogFile = log;
}

void MainWindow::reportRefusedLogs(const QStringList& refused)
{
    for (const QString& file : refused)
        executor->OrvexProgramOutput(argsTr("Program file not used as log file: %1\n").arg(file));
    if (!refused.isEmpty())
        executor->flushExecOutputBuffer(true);
}

void MainWindow::remoteArguments(const QString& serializedArguments, QLocalSocket* socket)
{
    if (serializedArguments.isEmpty()) {
        delete socket;
        return;
    }
    const RemoteArguments remote = parseRemoteArguments(serializedArguments);
    QObject* owner = openRemoteFiles(remote.workingDirectory, remote.files);
    if (socket && owner)
        socket->setParent(owner);
    else
        delete socket;
}

QObject* MainWindow::openRemoteFiles(const QString& workingDirectory, const QStringList& files)
{
    const QStringList absolute = remoteFilesAbsolute({workingDirectory, files}, QDir::currentPath());
    if (registeredObject<EditorWindow>()) {
        openFileArguments(absolute, true);
    } else {
        arguments.append(QStringLiteral("--edit"));
        arguments.append(absolute);
    }
    return nullptr;
}

// ---- The program dock ----

void MainWindow::setPgmToPage(OrvexPage* page) { movePgmWidget(pgmPage, page); }

void MainWindow::setPGMActivePage()
{
    if (auto* page = qobject_cast<OrvexPage*>(sender()))
        setPgmToPage(page);
}

// The widget stays where the user sees it; a page that takes it leaves a picture behind.
void MainWindow::movePgmWidget(OrvexPage* oldPage, OrvexPage* newPage)
{
    auto* commands = registeredObject<CommandPage>();
    if (!newPage || !commands)
        return;
    activePage = newPage;
    QWidget* program = commands->programFindWindow();
    if (oldPage == newPage && newPage->programDock()->widget() == program)
        return;
    const bool oldShown = oldPage && isDockOnTop(oldPage->programDock(), oldPage->pageWindow());
    const bool newShown = isDockOnTop(newPage->programDock(), newPage->pageWindow());
    Logger& log = Logger::instance();
    if (oldPage)
        log.debug(QStringLiteral("%1: Top level = %2").arg(oldPage->id().toString()).arg(oldShown));
    log.debug(QStringLiteral("%1: Top level = %2").arg(newPage->id().toString()).arg(newShown));
    if (auto* picture = qobject_cast<QLabel*>(newPage->programDock()->widget()))
        delete picture;
    else if (newPage->programDock()->widget() == program)
        return;
    if (oldShown) {
        if (!newShown || oldPage == newPage)
            return;
        leavePgmPicture(oldPage);
    }
    if (oldPage == newPage)
        return;
    const QSize size = newPage->programDock()->size();
    log.debug(QStringLiteral("Setting PGM to %1").arg(newPage->id().toString()));
    newPage->programDock()->setWidget(program);
    newPage->programDock()->resize(size);
    QTimer::singleShot(0, commands->programOutput(), &OVProgramOutput::gotoEnd);
    pgmPage = newPage;
}

void MainWindow::leavePgmPicture(OrvexPage* page)
{
    auto* commands = registeredObject<CommandPage>();
    QWidget* editor = commands->programOutput();
    const qreal ratio = devicePixelRatioF();
    QImage image(editor->size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    editor->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(image));
    page->programDock()->setWidget(picture);
}

// Shown within its page window, whether or not the mode selector shows that page right now.
bool MainWindow::isDockOnTop(QDockWidget* dock, QMainWindow* window) const
{
    if (window->tabifiedDockWidgets(dock).isEmpty())
        return dock->isVisibleTo(window);
    for (const QTabBar* bar : window->findChildren<QTabBar*>())
        if (bar->currentIndex() >= 0 && bar->tabText(bar->currentIndex()) == dock->windowTitle())
            return true;
    return false;
}

// The start mode is looked at last, so it is the answer when it is the only docked page.
Core::Id MainWindow::nextDockedPage(Core::Id startId)
{
    if (!startId.isValid())
        startId = Core::ModeManager::currentModeId();
    Core::Id mode = startId;
    for (;;) {
        mode = Core::ModeManager::nextModeId(mode);
        if (!mode.isValid())
            return {};
        OrvexPage* page = pageForMode(mode);
        if (page && page->isDocked())
            return mode;
        if (mode == startId)
            return {};
    }
}
