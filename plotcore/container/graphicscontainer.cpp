// The graph container: the window for a graph type, the empty, 2-D and 3-D states, canvas units,
// the queries on the last window, and the .plot file's top-level object.
// Not the rendering, export and printing (graphicscontainerrender.cpp).
#include "container/graphicscontainer.h"

#include "io/graphjson.h"
#include "model/graphicsutil.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "windows/gfx3dwindow.h"
#include "windows/gfxwindowcharts.h"
#include "windows/gfxwindowpqg.h"

#include <QFileInfo>
#include <QJsonArray>

#include <climits>
#include <cmath>

namespace {

// Graph types that have a window: 1 to 30, less those drawn by no window.
constexpr int FIRST_GRAPH_TYPE = 1;
constexpr int LAST_GRAPH_TYPE = 30;
constexpr int POLAR_GRAPH_TYPE = 6;
constexpr int SURFACE_GRAPH_TYPE = 7;
constexpr int PQG_GRAPH_TYPE = 25;
// These lie inside the range above, so createGraph has to test them separately.
constexpr int NO_WINDOW_TYPES[] = {4, 5, 9, 17, 18, 19};

// Canvas units of a graph record.
enum CanvasUnits { InheritCanvas = 0, FillCanvas = 1, PixelCanvas = 2, MillimetreCanvas = 3, InchCanvas = 4 };

const char* const PLOT_SUFFIX = "plot";

// Returns 0 for a missing or empty graph, which is below the first graph type and so makes
// createGraph refuse it.
int firstCurveType(const qwtGraph* graph) {
    return graph && graph->curves && graph->curveCount > 0 ? graph->curves[0].graphType : 0;
}

} // namespace

GraphicsContainer::GraphicsContainer(QWidget* parent) : QMainWindow(parent) { createExportDialog(); }

GraphicsContainer::~GraphicsContainer() = default;

bool GraphicsContainer::is3D() const { return surface() != nullptr; }

bool GraphicsContainer::isEmpty() const { return !surface() && !view(); }

// The container's state is nothing but the class of its central widget: a 3-D window, a 2-D view,
// or neither when empty. There is no flag to keep in step, but replacing the central widget
// changes what all these queries answer.
Gfx3DWindow* GraphicsContainer::surface() const { return qobject_cast<Gfx3DWindow*>(centralWidget()); }

OVGraphicsView* GraphicsContainer::view() const { return qobject_cast<OVGraphicsView*>(centralWidget()); }

GfxWindow* GraphicsContainer::lastWindow() const {
    if (Gfx3DWindow* w = surface()) return w;
    return last2DWindow();
}

GfxWindow2D* GraphicsContainer::last2DWindow() const {
    OVGraphicsView* v = view();
    return v && v->scene() ? v->scene()->lastGraphWindow() : nullptr;
}

bool GraphicsContainer::canAdd(const qwtGraph* graph) const {
    GfxWindow* last = graph ? lastWindow() : nullptr;
    // A false or zero result of the validation means the graphs fit together. With no graph or an
    // empty container the answer is false, so callers that got true may use lastWindow() without a
    // null test.
    return last && !GraphicsUtil::validateGraphCompatibility(graph, last->graph());
}

int GraphicsContainer::similarGraphCount(const qwtGraph* graph) const {
    return canAdd(graph) ? lastWindow()->similarGraphCount(firstCurveType(graph)) : 0;
}

// Every curve of the window holds its colour, whatever its kind or gaps: added curves go on after.
int GraphicsContainer::existingCurveCount(const qwtGraph* graph) const {
    const qwtGraph* shown = canAdd(graph) ? lastWindow()->graph() : nullptr;
    return shown ? shown->curveCount : 0;
}

// Returns null for a type without a window: 0, 4 and 31 give none, 6, 7 and 25 have their own
// classes, and the rest share the general chart. The window has no parent yet, so the caller must
// place it or delete it.
GfxWindow* GraphicsContainer::createGraph(int type) {
    if (type < FIRST_GRAPH_TYPE || type > LAST_GRAPH_TYPE) return nullptr;
    for (int none : NO_WINDOW_TYPES)
        if (type == none) return nullptr;
    GfxWindow* window = nullptr;
    if (type == POLAR_GRAPH_TYPE) window = new GfxWindowCharts<OVPolarChart>;
    else if (type == SURFACE_GRAPH_TYPE) window = new Gfx3DWindow;
    else if (type == PQG_GRAPH_TYPE) window = new GfxWindowPqg;
    else window = new GfxWindowCharts<OVChart>;
    connect(window, &GfxWindow::updateTitle, this, &GraphicsContainer::titleChanged);
    return window;
}

void GraphicsContainer::create2DView() {
    auto* scene = new OVGraphicsScene; // the view deletes it with itself
    connect(scene, &OVGraphicsScene::requestCopyToClipboard, this, &GraphicsContainer::copyToClipboard);
    auto* v = new OVGraphicsView(scene, this);
    v->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    connect(v, &OVUnitGraphicsView::sceneSizeUpdated, this, &GraphicsContainer::sceneSizeUpdated);
    // Listeners get the new scene before its view becomes the central widget, so view() does not
    // return the new view during this signal.
    emit sceneChanged(scene);
    setCentralWidget(v);
    const QRect r(QPoint(0, 0), size());
    // The main window's layout has not sized the new view yet, so view and scene take the
    // container's size at once; a graph placed right after this finds a scene of real size.
    v->setGeometry(r);
    scene->setSceneRect(r);
}

void GraphicsContainer::applyCanvasUnits(OVGraphicsView* v, const qwtGraph& graph) const {
    const int units = graph.canvasUnits;
    // A graph that inherits leaves the view as it stands, so adding one does not disturb a canvas
    // set before.
    if (units == InheritCanvas) return;
    // The lock goes off first so that the width and height set below do not alter each other.
    v->setFixedAspectRatio(false);
    if (units == FillCanvas) {
        v->setFixedScene(false);
        return;
    }
    // Unit and resolution are set before the size, because the record's width and height are
    // numbers in that unit. An unknown unit value keeps the view's unit but still applies the
    // size.
    v->setFixedScene(true);
    if (units == PixelCanvas) v->setUnit(OVUnitGraphicsView::Pixels);
    else if (units == MillimetreCanvas) v->setUnit(OVUnitGraphicsView::Millimeters);
    else if (units == InchCanvas) v->setUnit(OVUnitGraphicsView::Inches);
    if (graph.canvasDpi > 0) v->setDpi(graph.canvasDpi);
    v->setSceneWidth(graph.canvasWidth);
    v->setSceneHeight(graph.canvasHeight);
}

void GraphicsContainer::placeIn2DScene(GfxWindow2D* window, const qwtGraph& graph, const SceneSettings* settings) {
    if (!view()) create2DView();
    OVGraphicsView* v = view();
    applyCanvasUnits(v, graph);
    OVGraphicsScene* scene = v->scene();
    OVProxyWidget* proxy = nullptr;
    // Settings come with a graph read from a file and carry its saved position, size and pair id.
    // Without them the graph is newly added: the selection is cleared and the placement comes from
    // the record's layout fields.
    if (settings) {
        scene->setTempFileOptions(settings);
        proxy = scene->addGraphicItem(window, OVProxyWidget::GraphItem, settings->position, settings->size);
        // The file's placement is also the geometry a legend placement starts again from; else
        // the graph would fill the scene the first time its legend is placed.
        proxy->setManualRect(settings->position, settings->size);
        proxy->setPairId(settings->pairId);
    } else {
        scene->setLoadingFile(false);
        scene->clearSelection();
        proxy = scene->addGraphicItem(window, OVProxyWidget::GraphItem, QPointF(graph.layoutX, graph.layoutY),
                                      QSizeF(graph.layoutWidth, graph.layoutHeight));
    }
    // Only a window whose chart item is an OVChart is connected; for others the casts give null
    // and the step is skipped.
    if (auto* charts = qobject_cast<AbstractGfxWindowCharts*>(window))
        if (auto* chart = qobject_cast<OVChart*>(charts->chartItem())) {
            connect(chart, &OVChart::panning, proxy, &OVProxyWidget::smartResize);
            connect(chart, &OVChart::zooming, proxy, &OVProxyWidget::smartResize);
        }
    // The data goes in last, when the window already has its proxy, its place in the scene and its
    // connections.
    window->processGraph(&graph);
    scene->setLoadingFile(false);
}

GfxWindow* GraphicsContainer::addGraph(const qwtGraph* graph, const SceneSettings* settings) {
    if (!graph || !graph->curves || graph->curveCount < 1) return nullptr;
    // The window is made before anything is taken down, so a graph type without a window leaves
    // the container's content and export settings untouched.
    GfxWindow* window = createGraph(firstCurveType(graph));
    if (!window) return nullptr;
    resetExportDialog();
    auto* window3D = qobject_cast<Gfx3DWindow*>(window);
    // A 3-D window shares the container with nothing. Adding 3-D to anything or 2-D to a 3-D
    // window deletes the old content, while 2-D on 2-D keeps the view and adds to its scene. In an
    // empty container the widget taken is null, and deleting null does nothing.
    if (window3D || is3D()) delete takeCentralWidget();
    if (window3D) {
        setCentralWidget(window3D);
        window3D->processGraph(graph);
    } else {
        // The cast is unchecked: it holds because createGraph makes no window outside the 2-D
        // classes except Gfx3DWindow, handled above.
        placeIn2DScene(static_cast<GfxWindow2D*>(window), *graph, settings);
    }
    emit graphAdded();
    return window;
}

void GraphicsContainer::renderNow() {
    if (OVGraphicsView* v = view()) v->updateGraphics();
}

QString GraphicsContainer::saveToFile(const QString& fileName, double width, double height, int unit, int dpi) {
    // The suffix is the part after the last dot and its case is ignored, so "a.b.PLOT" is saved as
    // a plot file. Width, height, unit and dpi then play no part.
    if (QFileInfo(fileName).suffix().compare(QLatin1String(PLOT_SUFFIX), Qt::CaseInsensitive) == 0)
        return saveToPlot(fileName);
    return exportToFile(fileName, width, height, unit, dpi);
}

// Written to a temporary file beside the target and renamed over it after a checked write, so
// a failed save leaves the old file whole.
QString GraphicsContainer::saveToPlot(const QString& fileName) {
    QJsonObject root;
    writeJson(root);
    QString reason;
    bool opened = false;
    // An empty string means success; on failure the caller gets a message that can be shown.
    if (graphFileWriteAtomic(fileName, graphJsonDocument(root), &reason, &opened)) return QString();
    return graphFileWriteMessage(fileName, reason, opened);
}

void GraphicsContainer::writeJson(QJsonObject& object) const {
    // An empty container leaves the object as it was, without even a version.
    if (isEmpty()) return;
    object["version"] = GRAPH_FILE_VERSION;
    QJsonArray graphs;
    // A 3-D graph is written as an array of one and without a "scene" object, so readJson creates
    // no 2-D view for it and can use the same loop over "graphs".
    if (Gfx3DWindow* w = surface()) {
        QJsonObject g;
        w->writeJson(g);
        graphs.append(g);
        object["graphs"] = graphs;
        return;
    }
    OVGraphicsView* v = view();
    QJsonObject sceneObject;
    v->writeJson(sceneObject);
    object["scene"] = sceneObject;
    QJsonArray shapes, labels;
    for (OVProxyWidget* p : v->proxyItems(OVProxyWidget::GraphItem | OVProxyWidget::ShapeItem | OVProxyWidget::TextItem)) {
        QJsonObject item;
        // The proxy and its widget write into the same object one after the other, so their keys
        // must not collide.
        p->writeJson(item);
        if (auto* window = qobject_cast<GfxWindow*>(p->widget()); window && p->itemType() == OVProxyWidget::GraphItem) {
            window->writeJson(item);
            graphs.append(item);
        } else if (auto* shape = qobject_cast<OVGraphShape*>(p->widget())) {
            shape->writeJson(item);
            shapes.append(item);
        } else if (auto* text = qobject_cast<OVGraphTextItem*>(p->widget())) {
            text->writeJson(item);
            labels.append(item);
        }
    }
    object["graphs"] = graphs;
    QJsonObject items;
    // Empty shape and label lists are left out of the file, while "graphs" is written even when it
    // is empty.
    if (!shapes.isEmpty()) items["shapes"] = shapes;
    if (!labels.isEmpty()) items["labels"] = labels;
    if (!items.isEmpty()) object["items"] = items;
}

void GraphicsContainer::readJson(const QJsonObject& object) {
    auto* loader = new GraphJSONLoader(this);
    const QJsonValue versionValue = object.value("version");
    const double d = versionValue.toDouble(0);
    // A version that is missing, not a number, fractional or too large for an int counts as 0: 2
    // stays 2, but 2.5 and "2" give 0. The size test comes before the conversion because casting a
    // double that does not fit an int is undefined.
    const int version = versionValue.isDouble() && d == std::floor(d) && std::abs(d) < INT_MAX ? int(d) : 0;
    // The scene is read before the graphs, so addGraph finds the view with its saved settings and
    // does not create one of its own.
    if (object.value("scene").isObject()) {
        if (!view()) create2DView();
        view()->readJson(object.value("scene").toObject(), version);
    }
    if (object.value("graphs").isArray()) {
        const QList<GraphJSONLoader::Entry> entries = loader->readGraphs(object.value("graphs").toArray(), version);
        for (const GraphJSONLoader::Entry& e : entries) {
            addGraph(e.first, &e.second);
            // The record is cleared as soon as addGraph returns, even when no window was made for
            // it, so a window must not rely on the record's arrays afterwards.
            GraphicsUtil::clearGraph(e.first);
        }
    }
    delete loader;
    OVGraphicsView* v = view();
    // After a 3-D graph, or when nothing was loaded into an empty container, there is no scene to
    // hold shapes and labels. Otherwise they are read after the graphs, and the view is updated
    // once at the end.
    if (!v) return;
    if (object.value("items").isObject()) v->scene()->readJsonItems(object.value("items").toObject(), version);
    v->updateGraphics();
}

void GraphicsContainer::focusInEvent(QFocusEvent* event) {
    // The signal names this container and goes out before the base class handles the focus.
    emit receivingFocus(this);
    QMainWindow::focusInEvent(event);
}
