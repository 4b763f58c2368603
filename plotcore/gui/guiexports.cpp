// plotcore's exported graph functions for the console programs: the application object, made
// once on a thread of its own that owns every window and serves each call in turn; the shared graph container (a window where a screen exists, offscreen otherwise) that
// takes graph records, curves and annotations, with a private virtual display for the OpenGL of
// 3-D surfaces where there is no screen; saving the last graph; closing. Not the
// desktop's forms of these functions (the desktop's graph hooks) nor the drawing itself.
#include "guigraph.h"

#include "container/graphicscontainer.h"
#include "gui/virtualdisplay.h"
#include "model/graphicsutil.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "windows/gfxwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QList>
#include <QOpenGLContext>
#include <QPointer>

#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

QApplication* app = nullptr;
bool screenShown = false;                // false on the offscreen and minimal platforms
QPointer<GraphicsContainer> current;     // the container the next graph joins
QList<QPointer<GraphicsContainer>> all;  // every container made, for closing

constexpr int OFFSCREEN_WIDTH = 800; // the scene's size where no window gives one
constexpr int OFFSCREEN_HEIGHT = 600;

bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Qt's own notes (missing runtime folders, what the offscreen platform cannot do) would mix with
// a program's output; only its critical messages reach standard error.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// The application's own thread: it makes the application object and then runs the calls of the
// interpreter's threads (a program's and its thread tasks'), one at a time, while the caller
// waits; between calls it waits for the next one and touches nothing of Qt, as a single-threaded
// program between its graph calls. Its records are never freed: the thread still waits on them
// while the program ends.
struct GuiThread {
    std::mutex callers;             // one call at a time
    std::mutex m;                   // the fields below
    std::condition_variable wake;   // a call is waiting, or the application is made
    std::condition_variable done;   // the call has run
    std::function<int32_t()>* work = nullptr;
    int32_t result = 0;
    bool made = false;
    std::thread::id own;            // the application's thread (a plain id: asking Qt which thread
                                    // calls would give every interpreter thread Qt records of its own)
};
GuiThread& guiThread() {
    static GuiThread* t = new GuiThread;
    return *t;
}

void runGuiThread(int* argc, char** argv) {
    GuiThread& t = guiThread();
    QApplication* a = new QApplication(*argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // numbers print and parse the same after Qt's locale set-up
    const QString platform = QGuiApplication::platformName();
    std::unique_lock<std::mutex> lock(t.m);
    screenShown = platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    app = a;
    t.own = std::this_thread::get_id();
    t.made = true;
    t.wake.notify_all();
    for (;;) {
        t.wake.wait(lock, [&] { return t.work != nullptr; });
        std::function<int32_t()>* w = t.work;
        lock.unlock();
        const int32_t r = (*w)();
        lock.lock();
        t.result = r;
        t.work = nullptr;
        t.done.notify_all();
    }
}

// The work on the application's thread, the caller waiting for it.
int32_t onGuiThread(std::function<int32_t()> work) {
    GuiThread& t = guiThread();
    if (app && std::this_thread::get_id() == t.own) return work();
    std::lock_guard<std::mutex> one(t.callers);
    std::unique_lock<std::mutex> lock(t.m);
    if (!t.made) return GUI_NOT_INITIALISED;
    t.work = &work;
    t.wake.notify_all();
    t.done.wait(lock, [&] { return t.work == nullptr; });
    return t.result;
}

GraphicsContainer* container() {
    if (!current) {
        current = new GraphicsContainer();
        current->setAttribute(Qt::WA_DeleteOnClose);
        current->resize(OFFSCREEN_WIDTH, OFFSCREEN_HEIGHT);
        all.append(current);
    }
    return current;
}

// A container shown where a screen exists; its events handled so that it draws.
void present(GraphicsContainer* c) {
    if (screenShown) c->show();
    c->renderNow();
    QCoreApplication::processEvents();
}

constexpr int32_t SURFACE_TYPE = 7; // drawn through OpenGL

// Whether an OpenGL context can be made: the 3-D surface needs one. The offscreen platform makes
// them only on an X display; without one a private virtual display is started for them.
bool openGlAvailable() {
    static const bool available = [] {
        if (!haveDisplay() && QGuiApplication::platformName() == QLatin1String("offscreen")) virtualDisplayStart();
        QOpenGLContext context;
        return context.create();
    }();
    return available;
}

int32_t addGraphNow(qwtGraph* graph) {
    if (graph && graph->curveCount > 0 && graph->curves && graph->curves[0].graphType == SURFACE_TYPE &&
        !openGlAvailable())
        return GUI_NOT_INITIALISED; // no screen or virtual framebuffer to draw a surface on
    GraphicsContainer* c = container();
    if (!c->addGraph(graph)) return 1; // no curves, or a type without a window
    present(c);
    return 0;
}

// PDF, SVG, the graph file, or an image format Qt writes.
bool exportable(const QString& file) {
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    return suffix == "pdf" || suffix == "svg" || suffix == "plot" || QImageWriter::supportedImageFormats().contains(suffix);
}

} // namespace

extern "C" {

int32_t GUI_InitApplication(int* argc, char** argv) {
    GuiThread& t = guiThread();
    std::lock_guard<std::mutex> one(t.callers);
    std::unique_lock<std::mutex> lock(t.m);
    if (t.made) return 0;
    if (QCoreApplication::instance()) return GUI_NOT_INITIALISED; // another kind of application runs
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", haveDisplay() ? "xcb;offscreen" : "offscreen"); // never abort for want of a screen
    qInstallMessageHandler(quietMessages);
    std::thread(runGuiThread, argc, argv).detach();
    t.wake.wait(lock, [&] { return t.made; });
    return 0;
}

int32_t GUI_AddGraph(qwtGraph* graph) {
    return onGuiThread([graph] { return addGraphNow(graph); });
}

int32_t GUI_AddCurveToLastGraph(qwtGraph* graph) {
    return onGuiThread([graph]() -> int32_t {
        GraphicsContainer* c = container();
        if (!c->canAdd(graph)) return addGraphNow(graph);
        c->lastWindow()->addCurves(graph);
        present(c);
        return 0;
    });
}

int32_t GUI_ExistingCurveCount(qwtGraph* graph) {
    return onGuiThread([graph] { return current ? int32_t(current->existingCurveCount(graph)) : GUI_NO_GRAPH; });
}

int32_t GUI_AddGraphAnnotation(plotAnnotation* annotation) {
    return onGuiThread([annotation]() -> int32_t {
        OVGraphicsView* view = current ? current->view() : nullptr;
        OVGraphicsScene* scene = view ? view->scene() : nullptr;
        if (!scene || scene->addGraphAnnotation(annotation).isEmpty()) return GUI_NO_ANNOTATION;
        present(current);
        return 0;
    });
}

int32_t GUI_CloseAllGraphs() {
    return onGuiThread([]() -> int32_t {
        for (const QPointer<GraphicsContainer>& c : all)
            if (c) delete c.data();
        all.clear();
        current = nullptr;
        return 0;
    });
}

// The next graph opens a new container; without a screen there is no window to open.
int32_t GUI_ClearGraphList() {
    return onGuiThread([]() -> int32_t {
        current = nullptr;
        return screenShown ? 0 : GUI_NOT_INITIALISED;
    });
}

int32_t GUI_SaveLastGraph(const char* file, double a, double b, int32_t unit, int32_t dpi, char* reason,
                          int32_t reasonSize) {
    return onGuiThread([=]() -> int32_t {
        if (!current || current->isEmpty()) return GUI_NO_GRAPH;
        if (!exportable(QString::fromUtf8(file ? file : ""))) return GUI_BAD_EXPORT_TYPE;
        current->renderNow();
        const QString error = current->saveToFile(QString::fromUtf8(file ? file : ""), b, a, unit, dpi);
        if (error.isEmpty()) return 0;
        if (reason && reasonSize > 0) GraphicsUtil::copyText(reason, size_t(reasonSize), error.toLocal8Bit());
        return GUI_SAVE_FAILED;
    });
}

void GUI_ProcessEvents() {
    onGuiThread([] {
        QCoreApplication::processEvents();
        return 0;
    });
}

} // extern "C"
