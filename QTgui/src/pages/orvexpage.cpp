// The base page's frame, docking, settings, generic edit operations, help and find keys and error
// output. Not the action and menu table (orvexpageactions.cpp).
#include "pages/orvexpage.h"

#include "codeedit/abstractqsciscintilla.h"
#include "common/appsettings.h"
#include "common/windowplacement.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/errorhtml.h"
#include "pages/errorview.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"
#include "pages/pagehost.h"
#include "pages/pageinterfaces.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QPrintDialog>
#include <QShortcut>
#include <QSignalMapper>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <Qsci/qsciprinter.h>

#include <memory>

Q_LOGGING_CATEGORY(orvexPages, "orvex.pages")

namespace {

constexpr int STATUS_BUTTON_SIZE = 25;
constexpr int ERROR_DOCK_MIN_WIDTH = 50;
constexpr int ERROR_DOCK_MIN_HEIGHT = 100;
constexpr int TOOLBAR_ICON_SIZE = 16;

SettingsHandle pageSettings() { return createSettings(); }

} // namespace

OrvexPage::OrvexPage(QWidget* mainWindow) : QMainWindow(mainWindow), mainWindow(mainWindow)
{
    if (PageHostInterface* pageHost = host()) {
        connect(this, &OrvexPage::requestPGM, this, [this, pageHost] { pageHost->setPGMActivePage(this); });
        connect(this, &OrvexPage::requestNavTabCycle, this,
                [pageHost](Core::Id page, bool forward) { pageHost->cycleNavTab(page, forward); });
        connect(this, &OrvexPage::requestNextPage, this, [pageHost](Core::Id page) { pageHost->showNextDockedPage(page); });
    }
    pgmDock = new OVPGMDockWidget(tr("Command Window"));
    pgmDock->setObjectName(QStringLiteral("pgmDock"));
    pgmDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    connect(pgmDock, &OVPGMDockWidget::requestPGM, this, &OrvexPage::requestPGM);
    pgmDock->setWidget(new QLabel);
    actionMapper = new QSignalMapper(this);
    menuMapper = new QSignalMapper(this);
    connect(actionMapper, &QSignalMapper::mappedInt, this, &OrvexPage::clearAction);
    connect(menuMapper, &QSignalMapper::mappedInt, this, &OrvexPage::clearMenu);
    buildFrame();
    buildErrorDock();
}

OrvexPage::~OrvexPage()
{
    if (pgmDock && !pgmDock->parent())
        delete pgmDock; // a program dock no window ever took
    if (undocked)
        delete winPage; // a top-level page window has no parent to delete it
}

PageHostInterface* OrvexPage::host() const { return qobject_cast<PageHostInterface*>(mainWindow); }

void OrvexPage::buildFrame()
{
    winPage = new OPMainWindow;
    winPage->setObjectName(QStringLiteral("winPage"));
    setFocusProxy(winPage);
    connect(winPage, &OPMainWindow::windowActivated, this, &OrvexPage::notifyActivated);
    connect(winPage, &OPMainWindow::windowClosing, this, &OrvexPage::dockBtnToggled);
    dockButton = new OVPushButton(IconFactory::Undockpage, STATUS_BUTTON_SIZE);
    dockButton->setToolTip(tr("(Un)Dock Page"));
    errorButton = new OVPushButton(IconFactory::Statuswarning45, STATUS_BUTTON_SIZE);
    errorButton->setToolTip(tr("Toggle Error Output"));
    for (OVPushButton* button : {dockButton, errorButton})
        button->setCheckable(true);
    connect(dockButton, &QPushButton::clicked, this, &OrvexPage::dockBtnToggled);
    connect(errorButton, &QPushButton::clicked, this, [this](bool on) { errorBtnToggled(on); });
    winPage->statusBar()->addPermanentWidget(dockButton);
    winPage->statusBar()->addPermanentWidget(errorButton);
    winPage->setDockNestingEnabled(true);
    winPage->setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    winPage->setCorner(Qt::BottomRightCorner, Qt::BottomDockWidgetArea);
    setCentralWidget(winPage);
}

void OrvexPage::buildErrorDock()
{
    errorView = new ErrorView;
    if (PageHostInterface* pageHost = host())
        connect(errorView, &ErrorView::openFile, this,
                [pageHost](const QString& file, int line) { pageHost->openFileAtLine(file, line); });
    initializeErrorView();
    errorDock = new OVDockWidget(tr("Error Output"));
    errorDock->setObjectName(QStringLiteral("winPageErrorDock"));
    connect(errorDock, &OVDockWidget::toggleView, errorButton, &QPushButton::setChecked);
    connect(errorView, &ErrorView::escapePressed, errorDock, &QWidget::hide);
    errorDock->setMinimumSize(ERROR_DOCK_MIN_WIDTH, ERROR_DOCK_MIN_HEIGHT);
    errorDock->setWidget(errorView);
    winPage->addDockWidget(Qt::BottomDockWidgetArea, errorDock);
}

// Links stay with the view's own handler, which opens only the schemes it trusts.
void OrvexPage::initializeErrorView() { errorView->setOpenLinks(false); }

void OrvexPage::addWindowShortcut(const QKeySequence& keys, QObject* receiver, const std::function<void()>& run)
{
    auto* shortcut = new QShortcut(keys, winPage);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, receiver, run);
}

void OrvexPage::setPageName(const QString& name)
{
    if (name == QLatin1String("Command Window"))
        pgmDock->setFeatures(QDockWidget::DockWidgetMovable);
    else if (name == QLatin1String("Help Window"))
        pgmDock->hide();
    winPage->addDockWidget(Qt::TopDockWidgetArea, pgmDock);
    addWindowShortcut(QKeySequence(tr("Ctrl+F1")), this, [this] { handleCtrlF1(); });
    addWindowShortcut(QKeySequence(tr("F1")), this, [this] { handleF1(); });
    addWindowShortcut(QKeySequence(tr("Shift+F1")), this, [this] { handleShiftF1(); });
    winPage->setWindowTitle(name);
    winPage->setObjectName(name.toLower().remove(QLatin1Char(' ')));
    qCDebug(orvexPages).noquote() << "OrvexPage::setPageName completed for " + winPage->objectName();
}

void OrvexPage::initializeShortcuts()
{
    addWindowShortcut(QKeySequence(int(Qt::CTRL) | Qt::Key_Tab), this, [this] { navTabCycleNext(); });
    addWindowShortcut(QKeySequence(int(Qt::CTRL | Qt::SHIFT) | Qt::Key_Tab), this, [this] { navTabCyclePrev(); });
    if (auto* window = qobject_cast<MainWindowInterface*>(mainWindow)) {
        addWindowShortcut(QKeySequence(tr("F5")), mainWindow, [window] { window->runMainFile(QString()); });
        addWindowShortcut(QKeySequence(tr("F6")), mainWindow, [window] { window->debugMainFile(QString(), true); });
        addWindowShortcut(QKeySequence(tr("F7")), mainWindow, [window] { window->editMainFile(QString()); });
        addWindowShortcut(QKeySequence(tr("Ctrl+Pause")), mainWindow, [window] { window->stopProgram(); });
    }
    initializeConnections();
}

void OrvexPage::navTabCycleNext() { emit requestNavTabCycle(contextId(), true); }
void OrvexPage::navTabCyclePrev() { emit requestNavTabCycle(contextId(), false); }
void OrvexPage::notifyActivated() { emit requestPGM(); }

void OrvexPage::showStatusMessage(const QString& text, int timeoutMs) { winPage->statusBar()->showMessage(text, timeoutMs); }

void OrvexPage::alert() { QApplication::alert(winPage); }

bool OrvexPage::isDocked() const { return !dockButton->isChecked(); }

void OrvexPage::dockBtnToggled(bool undock)
{
    dockButton->setChecked(undock);
    if (undock)
        undockPage();
    else if (centralWidget() != winPage)
        dockPage();
}

void OrvexPage::undockPage()
{
    if (undocked)
        return;
    const Core::Id next = host() ? host()->findNextDockedPage(contextId()) : Core::Id();
    if (!next.isValid() || next == id()) {
        CommandAction::showNotification(tr("Cannot un-dock the last page"));
        dockButton->setChecked(false);
        return;
    }
    undocked = true;
    // A first undocking puts the window, frame and all, where the page stands or, hidden behind
    // another page, would stand: beside the page buttons and below the menus, not over them.
    const bool shownDocked = window()->isVisible();
    const QWidget* area = winPage->isVisible() ? static_cast<QWidget*>(winPage) : this;
    const QRect pageArea = QRect(area->mapToGlobal(QPoint()), area->size())
                               .marginsRemoved(windowFrameMargins(winPage->window()));
    host()->buildMenuBar(winPage, id());
    setUndockedToolBars(true);
    takeCentralWidget();
    winPage->setParent(nullptr, Qt::Window);
    if (floatPlacement.isValid())
        placeWindow(winPage, floatPlacement);
    else if (shownDocked && pageArea.isValid())
        placeWindow(winPage, pageArea);
    else {
        winPage->restoreGeometry(floatGeometry);
        placeWindow(winPage, winPage->geometry());
    }
    emit requestNextPage(contextId());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    winPage->show();
    winPage->raise();
    if (ProgramOutputInterface* output = CommandAction::instance()->output)
        output->takeFocus();
}

void OrvexPage::dockPage()
{
    undocked = false;
    setUndockedToolBars(false);
    delete winPage->menuWidget();
    floatGeometry = winPage->saveGeometry();
    floatPlacement = windowPlacement(winPage);
    setCentralWidget(winPage);
    winPage->setWindowFlags(Qt::Widget);
    winPage->show();
    winPage->clearFocus();
    winPage->setFocus();
    activateMode();
}

const QVector<int>& OrvexPage::runToolbarActions()
{
    static const QVector<int> ids{Action23, Action24, Action25, Action26};
    return ids;
}

QToolBar* OrvexPage::makeToolBar(const QString& title, const QString& name, const QVector<int>& ids)
{
    QToolBar* bar = winPage->addToolBar(title);
    bar->setObjectName(name);
    bar->setIconSize(QSize(TOOLBAR_ICON_SIZE, TOOLBAR_ICON_SIZE));
    for (int id : ids)
        bar->addAction(action(id));
    return bar;
}

void OrvexPage::setUndockedToolBars(bool shown)
{
    if (shown) {
        const QVector<int> ids = toolbarActions();
        if (!ids.isEmpty() && !pageToolbar)
            pageToolbar = makeToolBar(winPage->windowTitle() + tr(" Tool Bar"), QStringLiteral("pageToolbar"), ids);
        if (!actionToolbar)
            actionToolbar = makeToolBar(tr("Run Tool Bar"), QStringLiteral("actionToolbar"), runToolbarActions());
        return;
    }
    for (QPointer<QToolBar>* bar : {&pageToolbar, &actionToolbar}) {
        if (!*bar)
            continue;
        winPage->removeToolBar(*bar);
        delete bar->data();
        *bar = nullptr;
    }
}

QString OrvexPage::pageKey(const QString& key) const { return settingsKey(winPage->objectName() + key); }

void OrvexPage::writeSettings()
{
    auto settings = pageSettings();
    settings->setValue(pageKey(QStringLiteral("/page-size")), winPage->size());
    settings->setValue(pageKey(QStringLiteral("/page-pos")), winPage->pos());
    settings->setValue(pageKey(QStringLiteral("/page-placement")), winPage->isWindow() ? windowPlacement(winPage) : QRect());
    settings->setValue(pageKey(QStringLiteral("/page-isdocked")), isDocked());
    settings->setValue(pageKey(QStringLiteral("/page-state")), winPage->saveState(0));
    settings->setValue(pageKey(QStringLiteral("/WindowState")), winPage->isMaximized());
    syncSettings(*settings);
    saveWindowSettings();
}

void OrvexPage::saveWindowSettings()
{
    if (CommandAction::instance()->settingsReset)
        return;
    if (!errorDock->rememberedVisible)
        errorDock->hide();
    auto settings = pageSettings();
    settings->setValue(pageKey(QStringLiteral("/PageState")), winPage->saveState(0));
    settings->setValue(pageKey(QStringLiteral("/PageGeometry")), winPage->saveGeometry());
    settings->setValue(pageKey(QStringLiteral("/FloatGeometry")), floatGeometry);
    settings->setValue(pageKey(QStringLiteral("/FloatPlacement")), floatPlacement);
    syncSettings(*settings);
}

void OrvexPage::restoreDockState()
{
    auto settings = pageSettings();
    if (settings->value(pageKey(QStringLiteral("/page-isdocked")), true).toBool())
        return;
    const QRect placement = settings->value(pageKey(QStringLiteral("/page-placement"))).toRect();
    if (placement.isValid())
        floatPlacement = placement; // undocking puts the window there before it shows
    dockButton->click();
    if (!placement.isValid()) {
        winPage->move(settings->value(pageKey(QStringLiteral("/page-pos"))).toPoint());
        winPage->resize(settings->value(pageKey(QStringLiteral("/page-size"))).toSize());
    }
    winPage->restoreState(settings->value(pageKey(QStringLiteral("/page-state"))).toByteArray(), 0);
    if (settings->value(pageKey(QStringLiteral("/WindowState")), false).toBool())
        winPage->showMaximized();
}

void OrvexPage::readSettings()
{
    auto settings = pageSettings();
    if (isDocked()) {
        const QByteArray geometry = settings->value(pageKey(QStringLiteral("/PageGeometry"))).toByteArray();
        if (!geometry.isEmpty())
            winPage->restoreGeometry(geometry);
        floatGeometry = settings->value(pageKey(QStringLiteral("/FloatGeometry"))).toByteArray();
        if (floatGeometry.isEmpty())
            floatGeometry = geometry;
        floatPlacement = settings->value(pageKey(QStringLiteral("/FloatPlacement"))).toRect();
        const QByteArray state = settings->value(pageKey(QStringLiteral("/PageState"))).toByteArray();
        if (state.isEmpty() || !winPage->restoreState(state, 0))
            errorDock->hide();
    }
    errorDock->rememberedVisible = errorDock->isVisibleTo(winPage);
    errorButton->setChecked(errorDock->rememberedVisible);
    dockButton->setChecked(winPage->isWindow());
}

// Generic edit operations on the focus widget.

namespace {

// Runs the operation of the focus widget's kind; false when it is neither an editor nor a line edit.
template <typename EditorOp, typename LineOp>
bool onFocusedTextWidget(EditorOp editorOp, LineOp lineOp)
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        editorOp(editor);
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        lineOp(line);
        return true;
    }
    return false;
}

} // namespace

bool OrvexPage::genericCut()
{
    return onFocusedTextWidget([](QsciScintilla* e) { e->isReadOnly() ? e->copy() : e->cut(); },
                               [](QLineEdit* l) { l->isReadOnly() ? l->copy() : l->cut(); });
}

namespace {

QString treeSelectionText(const QTreeWidget* tree)
{
    QStringList items;
    for (const QTreeWidgetItem* item : tree->selectedItems()) {
        QString text;
        for (int column = 0; column < item->columnCount(); ++column)
            text += item->text(column) + QLatin1Char(' ');
        items << text;
    }
    return items.join(QLatin1String("\r\n"));
}

QString listSelectionText(const QListWidget* list)
{
    QStringList items;
    for (const QListWidgetItem* item : list->selectedItems())
        items << item->text();
    return items.join(QLatin1String("\r\n"));
}

} // namespace

bool OrvexPage::genericCopy()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* editor = qobject_cast<QsciScintilla*>(focus)) {
        editor->copy();
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        line->copy();
    } else if (auto* tree = qobject_cast<QTreeWidget*>(focus)) {
        if (!tree->selectedItems().isEmpty())
            QApplication::clipboard()->setText(treeSelectionText(tree));
    } else if (auto* list = qobject_cast<QListWidget*>(focus)) {
        QApplication::clipboard()->setText(listSelectionText(list));
    } else if (focus && focus == errorView) {
        errorView->copy();
    } else {
        return false;
    }
    return true;
}

bool OrvexPage::genericPaste()
{
    return onFocusedTextWidget(
        [](QsciScintilla* e) {
            if (!e->isReadOnly())
                e->paste();
        },
        [](QLineEdit* l) {
            if (!l->isReadOnly())
                l->paste();
        });
}

bool OrvexPage::genericUndo()
{
    return onFocusedTextWidget(
        [](QsciScintilla* e) {
            if (e->isUndoAvailable())
                e->undo();
        },
        [](QLineEdit* l) { l->undo(); });
}

bool OrvexPage::genericRedo()
{
    return onFocusedTextWidget([](QsciScintilla* e) { e->redo(); }, [](QLineEdit* l) { l->redo(); });
}

bool OrvexPage::genericPrint()
{
    auto* editor = qobject_cast<QsciScintilla*>(QApplication::focusWidget());
    if (!editor)
        return false;
    QsciPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Document"));
    if (editor->hasSelectedText())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (dialog.exec() != QDialog::Accepted)
        return true;
    int fromLine = -1, fromIndex = 0, toLine = -1, toIndex = 0;
    if (dialog.printRange() == QAbstractPrintDialog::Selection)
        editor->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    printer.printRange(editor, fromLine, toLine);
    return true;
}

// Help keys: the word at the caret of the focused editor.

bool OrvexPage::handleCtrlF1()
{
    auto* editor = qobject_cast<AbstractQsciScintilla*>(QApplication::focusWidget());
    if (!editor)
        return false;
    if (!editor->goToDeclaration())
        if (auto* page = registeredInterface<EditorPageInterface>())
            page->openLibrarySymbol(editor->wordAtCursor(false));
    return true;
}

bool OrvexPage::handleF1()
{
    auto* editor = qobject_cast<AbstractQsciScintilla*>(QApplication::focusWidget());
    if (!editor)
        return false;
    if (auto* help = registeredInterface<HelpPageInterface>())
        help->showHelpForKeyword(editor->wordAtCursor(false));
    return true;
}

bool OrvexPage::handleShiftF1()
{
    auto* editor = qobject_cast<AbstractQsciScintilla*>(QApplication::focusWidget());
    if (!editor)
        return false;
    if (auto* help = registeredInterface<HelpPageInterface>())
        help->showInlineHelp(editor);
    return true;
}

// Find keys: the nearest find bar above the focus widget.

OVFindWindow* OrvexPage::focusedFindWindow() const
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus ? focus->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* bar = qobject_cast<OVFindWindow*>(w))
            return bar;
    return nullptr;
}

void OrvexPage::doFind()
{
    if (OVFindWindow* bar = focusedFindWindow())
        bar->showFindAction();
}

void OrvexPage::doFindNext()
{
    OVFindWindow* bar = focusedFindWindow();
    if (!bar)
        return;
    const auto* field = bar->findChild<QLineEdit*>(QStringLiteral("findField"));
    if (!field || field->text().isEmpty())
        bar->showFindAction();
    if (bar->findNextAction(true))
        bar->document()->setFocus();
}

// Error output.

void OrvexPage::appendError(const formatted_error* report)
{
    const ErrorBlock block = errorBlockHtml(*report);
    if (block.marker.wanted)
        emit requestLineMarker(block.marker.file, block.marker.message, block.marker.line, block.marker.kind);
    pendingErrors += block.html;
}

void OrvexPage::flushErrors()
{
    if (pendingErrors.isEmpty())
        return;
    errorView->appendHtml(pendingErrors);
    pendingErrors.clear();
}

void OrvexPage::clearErrors() { errorView->clearHtml(); }

void OrvexPage::errorBtnToggled(bool on, bool manualChange)
{
    errorButton->setChecked(on);
    if (manualChange)
        errorDock->rememberedVisible = on;
    const QSignalBlocker blocker(errorDock);
    if (!on) {
        errorDock->hide();
        return;
    }
    const int mode = CommandAction::instance()->mode();
    if (manualChange || (mode & (OrvexRunning | OrvexIdle))) {
        errorDock->show();
        errorDock->raise();
    }
}
