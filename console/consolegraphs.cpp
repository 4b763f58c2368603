// The console's graph functions: each call that needs the graph library first makes its
// application object, once, so that a program that never plots starts nothing of Qt.
// Not the graph records nor the windows (plotcore).
#include "consolegraphs.h"

#include <mutex>

#include "engine/orvex.h"
#include "guigraph.h"

namespace {

std::once_flag appOnce;
int32_t appStatus = GUI_NOT_AVAILABLE;

// The application object's status: 0, or the graph status every call answers without one.
int32_t ensureApplication() {
    std::call_once(appOnce, [] {
        static int argc = 1;
        static char name[] = "torvex";
        static char* argv[] = {name, nullptr};
        appStatus = GUI_InitApplication(&argc, argv);
    });
    return appStatus;
}

template <typename... A>
int32_t withApplication(int32_t (*f)(A...), A... args) {
    if (int32_t status = ensureApplication(); status != 0) return status;
    return f(args...);
}

int32_t addGraph(qwtGraph* g) { return withApplication(GUI_AddGraph, g); }
int32_t addCurves(qwtGraph* g) { return withApplication(GUI_AddCurveToLastGraph, g); }
int32_t curveCount(qwtGraph* g) { return withApplication(GUI_ExistingCurveCount, g); }
int32_t addAnnotation(plotAnnotation* a) { return withApplication(GUI_AddGraphAnnotation, a); }
int32_t closeAll() { return withApplication(GUI_CloseAllGraphs); }
int32_t clearList() { return withApplication(GUI_ClearGraphList); }

int32_t saveGraph(const char* file, double a, double b, int32_t unit, int32_t dpi) {
    return withApplication(GUI_SaveLastGraph, file, a, b, unit, dpi);
}

} // namespace

void consoleInstallGraphs() {
    static const GraphInterface graphs = {addGraph, addCurves, curveCount, addAnnotation, closeAll, clearList};
    ORVEX_SetGraphInterface(&graphs);
    ORVEX_SetGraphSaveHook(saveGraph);
}
