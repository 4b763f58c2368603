// The desktop's graph functions and clear-screen hook: each request of the interpreter's thread is
// carried to the graphics page on the GUI thread, which copies what it keeps before the call returns.
// Not the graph windows (the graphics page) nor the console's graph functions (plotcore).
#include "execution/commandaction.h"
#include "engine/orvexhost.h"

#include "execution/hostinterfaces.h"
#include "execution/orvexthread.h"
#include "framework/objectregistry.h"
#include "preferences/preferencesdata.h"

#include "execution/desktopgraph.h"
#include "graphrecords.h"
#include "model/graphicsutil.h"

#include <QMetaObject>

namespace {

GraphicsPageInterface* graphicsPage() { return registeredInterface<GraphicsPageInterface>(); }

// The GUI-thread work of a request that answers, run while the interpreter's thread waits.
template <typename F>
int onGuiThread(F work)
{
    CommandAction* executor = CommandAction::instance();
    if (QThread::currentThread() == executor->thread())
        return work();
    int result = 0;
    QMetaObject::invokeMethod(executor, [&] { result = work(); }, Qt::BlockingQueuedConnection);
    return result;
}

void clsHook()
{
    if (OrvexThread* thread = OrvexThread::current())
        thread->sendClsCommand();
}

int32_t saveGraphHook(const char* file, double second, double first, int32_t unit, int32_t dpi, char* reason,
                      int32_t reasonSize)
{
    return GUI_SaveLastGraph(file, second, first, unit, dpi, reason, reasonSize);
}

} // namespace

extern "C" {

int32_t GUI_AddGraph(qwtGraph* graph)
{
    emit CommandAction::instance()->requestGraph(graph);
    return 0;
}

int32_t GUI_AddCurveToLastGraph(qwtGraph* graph)
{
    emit CommandAction::instance()->requestAddCurves(graph);
    return 0;
}

int32_t GUI_AddGraphAnnotation(plotAnnotation* annotation)
{
    emit CommandAction::instance()->requestAddAnnotation(annotation);
    return 0;
}

int32_t GUI_CloseAllGraphs()
{
    emit CommandAction::instance()->requestCloseAllGraphs();
    return 0;
}

int32_t GUI_ClearGraphList()
{
    emit CommandAction::instance()->requestNewGraphTab();
    return 0;
}

// plotsave hands (second, first) of its size vector: the width is the third argument here.
int32_t GUI_SaveLastGraph(const char* file, double a, double b, int32_t unit, int32_t dpi, char* reason,
                          int32_t reasonSize)
{
    const QString name = PreferencesData::instance().toUnicode(file ? file : "");
    QString failure;
    const int32_t status = onGuiThread([&] {
        GraphicsPageInterface* page = graphicsPage();
        return page ? page->saveGraphForProgram(name, b, a, unit, dpi, &failure) : GUI_NO_GRAPH;
    });
    if (reason && reasonSize > 0)
        GraphicsUtil::copyText(reason, size_t(reasonSize), PreferencesData::instance().fromUnicode(failure));
    return status;
}

int32_t GUI_ExistingCurveCount(qwtGraph* graph)
{
    return onGuiThread([graph] {
        GraphicsPageInterface* page = graphicsPage();
        return page ? page->similarGraphCount(graph) : 0;
    });
}

int32_t GUI_ApplyGraphPreferences(qwtGraph* graph, const char* profile, int32_t flag)
{
    if (!graph)
        return 1;
    const QString name = PreferencesData::instance().toUnicode(profile ? profile : "");
    return onGuiThread([&] { return PreferencesData::instance().applyGraphPreferences(graph, name, flag); });
}

} // extern "C"

void CommandAction::installDesktopHooks()
{
    static const GraphInterface graphs = {GUI_AddGraph,           GUI_AddCurveToLastGraph, GUI_ExistingCurveCount,
                                          GUI_AddGraphAnnotation, GUI_CloseAllGraphs,      GUI_ClearGraphList};
    ORVEX_SetGraphInterface(&graphs);
    ORVEX_SetClsHook(clsHook);
    ORVEX_SetGraphSaveHook(saveGraphHook);
    installViewerHook();
}

// A graph without curves adds nothing.
int CommandAction::processGraph(qwtGraph* graph)
{
    GraphicsPageInterface* page = graphicsPage();
    if (!page || !graph || graph->curveCount <= 0)
        return 1;
    return page->addGraph(graph);
}

int CommandAction::processAddCurves(qwtGraph* graph)
{
    GraphicsPageInterface* page = graphicsPage();
    if (!page || !graph || graph->curveCount <= 0)
        return 1;
    return page->addCurves(graph);
}

int CommandAction::processAddGraphAnnotation(plotAnnotation* annotation)
{
    GraphicsPageInterface* page = graphicsPage();
    return page && annotation ? page->addGraphAnnotation(annotation) : 1;
}

void CommandAction::processNewGraphTab()
{
    if (GraphicsPageInterface* page = graphicsPage())
        page->newGraphTab();
}

void CommandAction::processCloseAllGraphs()
{
    if (GraphicsPageInterface* page = graphicsPage())
        page->closeAllWindows();
}
