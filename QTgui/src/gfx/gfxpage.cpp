// The graphics page's tabs, intake, scene modes, settings dock and file entry points, and the
// Graphics mode. Not the settings rows (graphsettingsrows.cpp) nor the file checks (graphfileactions.cpp).
#include "gfx/gfxpage.h"

#include "common/appconstants.h"
#include "container/graphicscontainer.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "gfx/contourcolordialog.h"
#include "gfx/graphsettingsapply.h"
#include "gfx/graphsettingswidget.h"
#include "model/graphicsutil.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/ovproxywidget.h"
#include "windows/gfx3dwindow.h"
#include "windows/gfxwindow2d.h"

#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace {

using P = PreferencesData;

constexpr int OPEN_GRAPH = 65, SAVE_GRAPH = 66, EXPORT_GRAPH = 67;
constexpr int ZOOM_PAN = 73, REVISE_LAYOUT = 74, LINE_TYPE_LINE = 75, LINE_TYPE_ARROW = 76, ADD_LINE = 77,
              ADD_RECTANGLE = 78, ADD_ELLIPSE = 79, ADD_TEXT = 80;
constexpr int GRAPHICS_MODE_PRIORITY = 75;   // after the data mode

const char* const PLACEHOLDER_TEXT = QT_TRANSLATE_NOOP(
    "GfxPage",
    "<div style='color:#909090; font-size:14px' align='center'><p style='font-size:20px'>Open a graph</p><hr>"
    "<ul style='text-align:left'><li>File &gt; Open Graph</li></ul>"
    "<p>Can't find 'Graph Settings' widget? Select from View menu</p></div>");

// The graph types the page shows: 1 to 3, 6 to 8, 10 to 16 and 20 to 30.
bool shownGraphType(int t) {
    return (t >= 1 && t <= 3) || (t >= 6 && t <= 8) || (t >= 10 && t <= 16) || (t >= 20 && t <= 30);
}

GraphicsContainer* nonEmpty(QWidget* widget) {
    auto* c = qobject_cast<GraphicsContainer*>(widget);
    return c && !c->isEmpty() ? c : nullptr;
}

} // namespace

GfxPage::GfxPage(QWidget* mainWindow) : TabbedPage(mainWindow) {
    connect(this, &TabbedPage::childTabChanged, this, &GfxPage::checkGraphSettingsOnTabChange);
    auto* placeholder = new QLabel(tr(PLACEHOLDER_TEXT));
    placeholder->setTextFormat(Qt::RichText);
    placeholder->setAlignment(Qt::AlignCenter);
    setPlaceholderWidget(placeholder);
    setPageName(QStringLiteral("Graphics Window"));
    createActions();
    createSettingsDock();
    GfxWindow::ALIGN_MAP = {{QStringLiteral("Left"), Qt::AlignLeft},
                            {QStringLiteral("Center"), Qt::AlignHCenter},
                            {QStringLiteral("Right"), Qt::AlignRight},
                            {QStringLiteral("Justify"), Qt::AlignJustify}};
    makeFileActions();
}

GfxPage::~GfxPage() = default;

void GfxPage::setPrompts(const GfxPrompts& prompts) {
    prompts_ = prompts;
    settingsTree_->setPrompts(prompts);
    makeFileActions();
}

void GfxPage::makeFileActions() {
    GraphFileActions::Page page;
    page.window = [this]() -> QWidget* { return pageWindow(); };
    page.activeWidget = [this] { return activeWidget; };
    page.newContainer = [this] { return newGraphicsContainer(); };
    page.activateMode = [this] { activateMode(); };
    page.showSurfaceSettings = [this](Gfx3DWindow* w) { buildSettingsTree(static_cast<const GfxWindow*>(w)); };
    files_ = std::make_unique<GraphFileActions>(page, prompts_);
}

QVector<int> GfxPage::toolbarActions() const { return {ZOOM_PAN, REVISE_LAYOUT, ADD_LINE, ADD_RECTANGLE, ADD_ELLIPSE, ADD_TEXT}; }

void GfxPage::createActions() {
    lineTypes_ = new QActionGroup(this);
    for (int id : {LINE_TYPE_LINE, LINE_TYPE_ARROW}) lineTypes_->addAction(action(id));
    connect(lineTypes_, &QActionGroup::triggered, this, &GfxPage::setLineInsertType);
    selectors_ = new QActionGroup(this);
    selectors_->setExclusive(true);
    for (int id : {ZOOM_PAN, REVISE_LAYOUT, ADD_LINE, ADD_RECTANGLE, ADD_ELLIPSE, ADD_TEXT}) selectors_->addAction(action(id));
    connect(selectors_, &QActionGroup::triggered, this, &GfxPage::setSelector);
}

void GfxPage::createSettingsDock() {
    settingsDock_ = new OVDockWidget(tr("Graph Settings"), pageWindow());
    settingsDock_->setObjectName(QStringLiteral("graphSettings"));
    settingsDock_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    settingsTree_ = new GraphSettingsWidget;
    connect(settingsTree_, &GraphSettingsWidget::contourColorsRequested, this, &GfxPage::selectContourColors);
    settingsDock_->setWidget(settingsTree_);
    settingsDock_->hide();
    settingsPlaceholder_ = new QLabel(tr("<i>Select an item to edit</i>"));
    settingsPlaceholder_->setFrameStyle(int(QFrame::Panel) | int(QFrame::Raised));
    settingsPlaceholder_->setAlignment(Qt::AlignCenter);
    clearGraphSettings();
    pageWindow()->addDockWidget(Qt::LeftDockWidgetArea, settingsDock_, Qt::Vertical);
}

GraphicsContainer* GfxPage::activeContainer() const { return qobject_cast<GraphicsContainer*>(activeWidget); }

GraphicsContainer* GfxPage::newGraphicsContainer() {
    auto* c = new GraphicsContainer;
    connect(c, &GraphicsContainer::titleChanged, this, &GfxPage::setGraphTitle);
    connect(c, &GraphicsContainer::receivingFocus, this, &GfxPage::setActiveWidget);
    connect(c, &GraphicsContainer::sceneChanged, this, &GfxPage::updateGraphicsContainerScene);
    connect(c, &GraphicsContainer::graphAdded, this, &GfxPage::handleGraphAdded);
    connect(c, &GraphicsContainer::sceneSizeUpdated, this, &GfxPage::handleSceneSizeUpdated);
    QWidget* focus = QApplication::focusWidget();
    addDocument(c, nullptr, -1);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    return c;
}

int GfxPage::processGraph(qwtGraph* graph) {
    if (!graph || graph->curveCount <= 0 || !graph->curves) return 1;
    if (graph->usePreferences != 0)
        graph->newTab = P::instance().intValue(P::GfxNewGraphTabBehavior, P::GraphTabReuseTab);
    if (!shownGraphType(graph->curves[0].graphType)) return -1;
    notifyNewGraph();
    GraphicsContainer* c = activeContainer();
    if (graph->newTab != 0 || !c) c = newGraphicsContainer();
    c->addGraph(graph, nullptr);
    if (programDock() && !programDock()->isHidden()) {
        if (auto* output = registeredInterface<ProgramOutputInterface>()) output->takeFocus();
    }
    return 0;
}

int GfxPage::processAddCurves(qwtGraph* graph) {
    if (!graph || graph->curveCount <= 0 || !graph->curves) return 1;
    GraphicsContainer* c = nonEmpty(activeWidget);
    if (!c) return processGraph(graph);
    const bool fits = c->canAdd(graph);
    GfxWindow* window = c->lastWindow();
    if (!window) return processGraph(graph);
    if (!c->is3D()) {
        if (!fits) {
            newGraphicsContainer();
            return processGraph(graph);
        }
    }
    window->addCurves(graph);
    if (!c->is3D()) {
        OVGraphicsScene* scene = c->view()->scene();
        scene->clearSelection();
        if (OVProxyWidget* proxy = c->view()->proxyItems(OVProxyWidget::GraphItem).value(0)) {
            for (OVProxyWidget* p : c->view()->proxyItems(OVProxyWidget::GraphItem))
                if (p->widget() == window) proxy = p;
            proxy->setSelected(true);
        }
        scene->clearSelection();
        c->view()->updateGraphics();
    }
    notifyNewGraph();
    return 0;
}

int GfxPage::addGraphAnnotation(plotAnnotation* annotation) {
    GraphicsContainer* c = nonEmpty(activeWidget);
    if (!c || c->is3D() || !annotation) return 1;
    notifyNewGraph();
    if (c->view()->scene()->addGraphAnnotation(annotation).isEmpty()) return 1;
    c->view()->updateGraphics();
    return 0;
}

int GfxPage::similarGraphCount(qwtGraph* graph) {
    auto* c = activeContainer();
    return c ? c->similarGraphCount(graph) : 0;
}

void GfxPage::notifyNewGraph() {
    auto* debug = registeredInterface<DebugPageInterface>();
    auto* editor = dynamic_cast<OrvexPage*>(registeredInterface<EditorPageInterface>());
    if (debug && debug->isDebugging() && editor && editor->isDocked() &&
        P::instance().boolValue(P::GfxNewGraphUndockPage, true) && isDocked()) {
        dockBtnToggled(true);
        settingsDock_->hide();
        if (programDock() && programDock()->isVisible()) programDock()->hide();
    }
    switch (P::instance().intValue(P::GfxNewGraphNotification, P::GraphNotificationSwitchPages)) {
    case P::GraphNotificationSwitchPages: activateMode(); break;
    case P::GraphNotificationAlert: QApplication::alert(pageWindow(), 0); break;
    default: break;
    }
}

void GfxPage::updateInsertActions(const GraphicsContainer* container) {
    const bool twoD = container && !container->is3D();
    for (int id : {ADD_LINE, ADD_ELLIPSE, ADD_RECTANGLE, ADD_TEXT}) setActionEnabled(id, twoD);
}

void GfxPage::handleGraphAdded() {
    auto* c = qobject_cast<GraphicsContainer*>(sender());
    if (!c) return;
    updateInsertActions(c);
    if (!c->isVisible()) c->show();
    setActiveWidget(c);
    if (c->is3D()) {
        buildSettingsTree(static_cast<const GfxWindow*>(c->surface()));
        settingsDock_->show();
    } else {
        buildSettingsTree(static_cast<const OVGraphicsView*>(c->view()));
    }
    if (programDock() && programDock()->isHidden()) c->setFocus(Qt::OtherFocusReason);
}

void GfxPage::checkGraphSettingsOnTabChange(OVTabWidget* group, int index) {
    GraphicsContainer* c = group ? nonEmpty(group->widget(index)) : nullptr;
    if (!c || (c->is3D() && !c->surface())) {
        clearGraphSettings();
        return;
    }
    if (c->is3D()) {
        buildSettingsTree(static_cast<const GfxWindow*>(c->surface()));
    } else {
        buildSettingsTree(static_cast<const OVGraphicsView*>(c->view()));
        setMode(OVGraphicsScene::ReviseLayoutMode);
        c->view()->scene()->clearSelection();
    }
    updateInsertActions(c);
}

void GfxPage::setActiveWidget(QWidget* widget) {
    TabbedPage::setActiveWidget(widget);
    auto* c = qobject_cast<GraphicsContainer*>(widget);
    const bool threeD = c && c->is3D();
    setActionEnabled(REVISE_LAYOUT, !threeD);
    if (threeD) setSelector(action(ZOOM_PAN));
}

void GfxPage::forEach2DScene(const std::function<void(OVGraphicsScene*)>& function) const {
    for (OVTabWidget* group : groups())
        for (int i = 0; i < group->count(); ++i) {
            auto* c = qobject_cast<GraphicsContainer*>(group->widget(i));
            if (c && c->view() && !c->is3D()) function(c->view()->scene());
        }
}

void GfxPage::setSelector(QAction* selector) {
    if (!selector) return;
    selector->setChecked(true);
    sceneMode_ = selector->data().toInt();
    if (sceneMode_ == OVGraphicsScene::InsertShapeMode) insertShapeType_ = selector->property("type").toInt();
    forEach2DScene([this](OVGraphicsScene* scene) {
        scene->setMode(OVGraphicsScene::Mode(sceneMode_));
        scene->shapeKind = insertShapeType_;
    });
}

void GfxPage::setMode(OVGraphicsScene::Mode mode) {
    if (mode == OVGraphicsScene::ReviseLayoutMode) setSelector(action(REVISE_LAYOUT));
    else if (mode == OVGraphicsScene::ZoomPanMode) setSelector(action(ZOOM_PAN));
}

void GfxPage::setLineInsertType(QAction* chosen) {
    QAction* line = action(ADD_LINE);
    line->setToolTip(chosen->toolTip());
    line->setIcon(chosen->icon());
    line->setProperty("type", chosen->property("type"));
    setSelector(line);
}

void GfxPage::setReviseLayoutSelector() { setSelector(action(ZOOM_PAN)); }

void GfxPage::updateGraphicsContainerScene(OVGraphicsScene* scene) {
    connect(scene, &OVGraphicsScene::requestMode, this, &GfxPage::setMode);
    connect(scene, &OVGraphicsScene::itemInserted, this, &GfxPage::setReviseLayoutSelector);
    connect(scene, &OVGraphicsScene::textInserted, this, &GfxPage::setReviseLayoutSelector);
    connect(scene, &OVGraphicsScene::requestSceneSettingsShow, this, &GfxPage::showSceneSettingsForced);
    connect(scene, &OVGraphicsScene::requestSettingsClear, this, [this] { showSceneSettings(); });
    connect(scene, &OVGraphicsScene::requestSettingsShow, this, &GfxPage::showGraphSettings);
    connect(scene, &OVGraphicsScene::requestSettingsHide, settingsDock_, &QWidget::hide);
    scene->setMode(OVGraphicsScene::Mode(sceneMode_));
    scene->shapeKind = insertShapeType_;
}

void GfxPage::setGraphTitle(const QString& title) {
    auto* c = qobject_cast<QWidget*>(sender());
    const TabPosition at = findTab(c);
    // an ampersand is the title's own, not a shortcut marker
    if (at.first) at.first->setTabText(at.second, QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void GfxPage::handleSceneSizeUpdated() {
    auto* c = nonEmpty(qobject_cast<QWidget*>(sender()));
    if (c && !c->is3D() && c->view() == currentView_) settingsTree_->reload();
}

bool GfxPage::canCloseTab(QWidget* widget) {
    GraphicsContainer* c = nonEmpty(widget);
    if (c && !c->is3D() && c->view())
        for (OVProxyWidget* p : c->view()->proxyItems(OVProxyWidget::GraphItem))
            if (auto* w = qobject_cast<GfxWindow*>(p->widget())) w->deleteLater();
    return true;
}

bool GfxPage::genericCopy() {
    if (OrvexPage::genericCopy()) return true;
    GraphicsContainer* c = nonEmpty(activeWidget);
    if (!c) return false;
    c->copyToClipboard();
    return true;
}

bool GfxPage::genericPrint() { return OrvexPage::genericPrint() || files_->genericPrint(); }

// The active 2-D scene's undo or redo; 3-D containers have no undo.
bool GfxPage::sceneUndoRedo(bool undo) {
    auto* c = activeContainer();
    if (!c || c->is3D() || !c->view()) return false;
    if (undo) c->view()->scene()->undo();
    else c->view()->scene()->redo();
    return true;
}

bool GfxPage::genericUndo() { return OrvexPage::genericUndo() || sceneUndoRedo(true); }

bool GfxPage::genericRedo() { return OrvexPage::genericRedo() || sceneUndoRedo(false); }

void GfxPage::exportActiveGraph(const QString& fileName, double width, double height, int unit, int dpi) {
    files_->exportActiveGraph(fileName, width, height, unit, dpi);
}

int GfxPage::saveGraphForProgram(const QString& file, double width, double height, int unit, int dpi,
                                 QString* reason) {
    return files_->saveActiveGraphForProgram(file, width, height, unit, dpi, reason);
}

void GfxPage::loadGraphFromFile(const QString& fileName) { files_->loadGraphFromFile(fileName); }

GraphicsContainer* GfxPage::loadGraphJson(const QJsonObject& object) { return files_->loadGraphJson(object); }

void GfxPage::saveActiveGraphFile() { files_->saveActiveGraphFile(); }

// Settings dock.

void GfxPage::clearGraphSettings() {
    settingsTree_->clearSettings();
    currentProxy_ = nullptr;
    currentView_ = nullptr;
    if (settingsDock_->widget() == settingsPlaceholder_) return;
    settingsTree_->hide();
    settingsDock_->widget()->setParent(nullptr);
    settingsDock_->setWidget(settingsPlaceholder_);
    settingsPlaceholder_->show();
}

void GfxPage::showRows(const SettingRows& rows, const std::function<SettingValues()>& loader) {
    if (settingsDock_->widget() != settingsTree_) {
        settingsDock_->widget()->setParent(nullptr);
        settingsDock_->setWidget(settingsTree_);
        settingsTree_->show();
    }
    auto applier = [this](int property, const QVariant& value, int index) {
        return graphSettingApply(activeContainer(), currentProxy_, property, value, index);
    };
    settingsTree_->showRows(rows, applier, loader);
}

void GfxPage::buildSettingsTree(const GfxWindow* window) {
    if (!window || !window->graph() || window->graph()->curveCount <= 0) {
        clearGraphSettings();
        return;
    }
    QPointer<const GfxWindow> alive(window);
    const auto* window2D = qobject_cast<const GfxWindow2D*>(window);
    const bool chart = window2D && window->graph()->curves[0].graphType != 6; // polar charts keep every axis open
    showRows(graphSettingRows(window->graph(), GraphicsUtil::graphAlignments(window->graph()), chart),
             [alive] { return alive ? graphSettingValues(*alive) : SettingValues(); });
}

void GfxPage::buildSettingsTree(const OVGraphicsView* view) {
    if (!view) {
        clearGraphSettings();
        return;
    }
    QPointer<const OVGraphicsView> alive(view);
    showRows(canvasSettingRows(), [alive] {
        return alive ? canvasSettingValues(*alive, alive->scene()->backgroundBrush().color()) : SettingValues();
    });
    currentView_ = const_cast<OVGraphicsView*>(view);
    currentProxy_ = nullptr;
}

void GfxPage::buildSettingsTree(const OVGraphShape* shape) {
    if (!shape) {
        clearGraphSettings();
        return;
    }
    QPointer<const OVGraphShape> alive(shape);
    showRows(shapeSettingRows(shape->isLine()), [alive] { return alive ? shapeSettingValues(*alive) : SettingValues(); });
}

void GfxPage::buildSettingsTree(const OVGraphTextItem* item) {
    if (!item) {
        clearGraphSettings();
        return;
    }
    QPointer<const OVGraphTextItem> alive(item);
    showRows(textItemSettingRows(), [alive] { return alive ? textItemSettingValues(*alive) : SettingValues(); });
}

void GfxPage::showGraphSettings(OVProxyWidget* proxy, bool force) {
    if (!proxy) {
        clearGraphSettings();
        return;
    }
    if (force) {
        settingsDock_->show();
        settingsDock_->raise();
    }
    if (proxy->itemType() == OVProxyWidget::LegendItem) {
        proxy = proxy->graphProxyWidget();
        if (!proxy) return;
    }
    QWidget* w = proxy->widget();
    switch (proxy->itemType()) {
    case OVProxyWidget::GraphItem: buildSettingsTree(static_cast<const GfxWindow*>(qobject_cast<GfxWindow*>(w))); break;
    case OVProxyWidget::ShapeItem: buildSettingsTree(static_cast<const OVGraphShape*>(qobject_cast<OVGraphShape*>(w))); break;
    case OVProxyWidget::TextItem:
        buildSettingsTree(static_cast<const OVGraphTextItem*>(qobject_cast<OVGraphTextItem*>(w)));
        break;
    default: return;
    }
    currentProxy_ = proxy;
    currentView_ = nullptr;
}

void GfxPage::showSceneSettings(OVGraphicsScene* scene, bool force) {
    if (!scene) scene = qobject_cast<OVGraphicsScene*>(sender());
    if (force) {
        settingsDock_->show();
        settingsDock_->raise();
    }
    GraphicsContainer* c = nonEmpty(activeWidget);
    if (scene && c && c->view() && c->view()->scene() == scene) buildSettingsTree(static_cast<const OVGraphicsView*>(c->view()));
    else clearGraphSettings();
}

void GfxPage::showSceneSettingsForced(bool force) { showSceneSettings(qobject_cast<OVGraphicsScene*>(sender()), force); }

void GfxPage::selectContourColors() {
    GraphicsContainer* c = nonEmpty(activeWidget);
    if (!c) return;
    GfxWindow* window = c->is3D() ? static_cast<GfxWindow*>(c->surface()) : nullptr;
    if (!window && currentProxy_) {
        OVProxyWidget* proxy = currentProxy_->itemType() == OVProxyWidget::LegendItem ? currentProxy_->graphProxyWidget()
                                                                                      : currentProxy_.data();
        window = proxy ? qobject_cast<GfxWindow*>(proxy->widget()) : nullptr;
    }
    if (!window) return;
    ContourColorDialog dialog(window, pageWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    const QString error = graphSettingApply(c, currentProxy_, GfxWindow::ZLevelColors, dialog.colors(), 0);
    if (!error.isEmpty()) prompts_.critical(pageWindow(), error);
    settingsTree_->reload();
}

GraphicsMode::GraphicsMode(QObject* parent) : Core::IMode(parent) {
    setObjectName(QStringLiteral("GraphicsMode"));
    setDisplayName(tr("Graphics"));
    setIcon(modeIcon(DesktopMode::Graphics));
    setPriority(GRAPHICS_MODE_PRIORITY);
    setId("Graphics");
    setContext(Core::Context("Core.GraphicsMode"));
    setWidget(registeredObject<GfxPage>());
}
