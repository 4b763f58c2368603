// The main window's two file lists, the main-file actions and the opener that sends files to
// their page by kind; the About box. Not the menus that list the files (they are built elsewhere).
#include "app/mainwindow.h"

#include "app/mainsettings.h"
#include "app/updatechecker.h"
#include "common/guiutils.h"
#include "data/matrixeditor.h"
#include "debug/debugpage.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/objectregistry.h"
#include "gfx/gfxpage.h"
#include "import/importdialogfactory.h"
#include "pages/orvexpage.h"
#include "preferences/preferencesdata.h"

#include "engine/orvexrelease.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QString filesTr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

EditorWindow* editorPage() { return registeredObject<EditorWindow>(); }

} // namespace

// The editor's active view, null without one.
QWidget* mainActiveEditorView()
{
    EditorWindow* editor = editorPage();
    return editor ? editor->activeDocument() : nullptr;
}

// The file of the editor's active document, empty without one or for a new, unnamed one.
QString mainActiveEditorFile()
{
    auto* document = qobject_cast<SourceDocument*>(mainActiveEditorView());
    return document ? document->fileName() : QString();
}

namespace {

bool openInEditor(const QString& file)
{
    EditorWindow* editor = editorPage();
    if (!editor)
        return false;
    editor->open(file, true);
    return true;
}

// The suffixes the import format registry imports, lower case.
QStringList importableSuffixes() { return importFileExtensions(); }

bool runButtonsUseMainFile()
{
    return PreferencesData::instance().intValue(PreferencesData::CmdRunDebugButtonBehavior, QVariant())
           == PreferencesData::RunDebugRunLastFile;
}

} // namespace

void MainWindow::addFileToActionList(const QString& filename)
{
    const QString path = executor->resolveFilePath(filename);
    if (path.isEmpty())
        return;
    mainPushFront(runFiles, path, MAIN_ACTION_LIST_MAX);
    updateRunDebugTooltips();
}

void MainWindow::addFileToRecentList(const QString& filename)
{
    const QString path = nativeFilePath(filename);
    if (!path.isEmpty())
        mainPushFront(recentFileEntries, path, MAIN_RECENT_FILES_MAX);
}

void MainWindow::addActiveSourceFileToRunList()
{
    const QString file = mainActiveEditorFile();
    if (!file.isEmpty())
        addFileToActionList(file);
}

void MainWindow::clearActionList()
{
    if (QMessageBox::question(this, filesTr("Confirm"),
                              filesTr("Would you like to clear the action list? This can not be undone"),
                              QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::No)
        return;
    runFiles.clear();
    updateRunDebugTooltips();
}

// The file runs by its path: a name with ";" or blanks is never read as statements.
void MainWindow::runMainFile(const QString& filePath)
{
    const QString file = filePath.isEmpty() ? runFiles.value(0) : filePath;
    if (!file.isEmpty())
        executor->runFile(file);
}

void MainWindow::debugMainFile(const QString& filePath, bool echo)
{
    DebugPage* debugger = registeredObject<DebugPage>();
    if (debugger && debugger->isDebugging()) {
        debugger->debugGo();
        return;
    }
    if (executor->mode() != OrvexIdle)
        return;
    const QString file = nativeFilePath(filePath.isEmpty() ? runFiles.value(0) : filePath);
    if (file.isEmpty() || !debugger)
        return;
    if (echo && executor->output)
        executor->output->appendText(QStringLiteral("debug %1\n").arg(file));
    debugger->debugFile(file);
}

void MainWindow::editMainFile(const QString& filePath)
{
    const QString file = filePath.isEmpty() ? runFiles.value(0) : filePath;
    if (file.isEmpty())
        return;
    addFileToActionList(file);
    openInEditor(file);
}

void MainWindow::runMainFileClicked()
{
    if (runButtonsUseMainFile())
        runMainFile();
    else if (EditorWindow* editor = editorPage())
        editor->runActiveFile();
}

void MainWindow::debugMainFileClicked()
{
    if (runButtonsUseMainFile())
        debugMainFile(QString(), true);
    else if (EditorWindow* editor = editorPage())
        editor->debugActiveFile();
}

void MainWindow::runFileFromMenu(QAction* action)
{
    QString file = action->data().toString();
    if (file.isEmpty()) {
        file = executor->resolveFilePath(mainActiveEditorFile());
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
    }
    addFileToActionList(file);
    runMainFile(file);
}

void MainWindow::debugFileFromMenu(QAction* action)
{
    if (action->data().toString().isNull()) {
        if (EditorWindow* editor = editorPage())
            editor->debugActiveFile();
        return;
    }
    debugMainFile(action->data().toString(), true);
}

void MainWindow::editFileFromMenu(QAction* action)
{
    const QString file = action->data().toString();
    if (!file.isEmpty()) {
        openInEditor(file);
        return;
    }
    const QString active = executor->resolveFilePath(mainActiveEditorFile());
    if (!active.isEmpty() && QFileInfo(active).isFile())
        addFileToActionList(active);
}

void MainWindow::openRecentFile(QAction* action)
{
    const QString file = action->data().toString();
    if (!file.isEmpty())
        openFileArguments({file}, true);
}

void MainWindow::fileOpenRequest(const QString& file) { openRemoteFiles(QString(), {file}); }

// Graphs to the graphics page, import formats to the data page, sources to the editor when
// editing (or when the file is missing), the rest to the executor's queue by path.
void MainWindow::openFileArguments(const QStringList& files, bool editMode)
{
    bool edited = false;
    const QStringList importable = files.isEmpty() ? QStringList() : importableSuffixes();
    const bool batch = executor->testFlag(CommandAction::BatchMode);
    QStringList refused; // a batch has no page to show graphs or data on
    for (const QString& file : files) {
        if (!QFileInfo::exists(file) && !executor->testFlag(CommandAction::BatchMode)) {
            edited = openInEditor(file) || edited;
            continue;
        }
        if (!QFileInfo::exists(file)) {
            executor->runFile(file); // a batch run ends with the interpreter's error for it
            continue;
        }
        const QString path = nativeFilePath(file);
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (batch && (suffix == QLatin1String("plot") || importable.contains(suffix))) {
            refused << file;
        } else if (suffix == QLatin1String("plot")) {
            if (auto* graphics = registeredObject<GfxPage>())
                graphics->loadGraphFromFile(path);
        } else if (importable.contains(suffix)) {
            if (auto* data = registeredObject<MatrixEditor>())
                data->importFile(path);
        } else if (editMode && suffix != QLatin1String("ocg")) {
            edited = openInEditor(file) || edited;
        } else {
            executor->runFile(file); // the first starts at once, the others wait in the queue
        }
    }
    executor->refuseBatchFiles(refused);
    if (edited)
        if (OrvexPage* editor = pages.value(Core::Id("Edit")))
            editor->activateMode();
}

void MainWindow::aboutOrvex()
{
    const QString revision = filesTr("<b>Kernel Rev</b>: %1.%2.%3 build %4")
                                 .arg(ORVEX_RELEASE_MAJOR)
                                 .arg(ORVEX_RELEASE_MINOR)
                                 .arg(ORVEX_RELEASE_PATCH)
                                 .arg(ORVEX_BUILD_NUMBER);
    const QString notice = mainLegalNotice().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = QStringLiteral("<p align='center'>%1<br><br>%2</p>").arg(revision, notice);
    QWidget* active = QApplication::activeWindow();
    QWidget* parent = active ? active : this;
    const QIcon previous = parent->windowIcon();
    parent->setWindowIcon(windowIcon());
    QMessageBox::about(parent, orvexTitle(), text);
    parent->setWindowIcon(previous);
}

void MainWindow::checkForUpdates() { win_sparkle_check_update_with_ui(); }
