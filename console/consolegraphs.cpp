// The console's graph functions: plotcore is opened at the first call that needs it and its
// application object made once, so that a program that never plots loads nothing of Qt. Without
// the library every call answers as the stub library does. Not the graph records nor the windows.
#include "consolegraphs.h"

#include <mutex>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

#include "engine/orvexhost.h"
#include "guigraph.h"

namespace {

// plotcore's exported functions, resolved by name.
struct PlotcoreFunctions {
    int32_t (*init)(int*, char**);
    int32_t (*addGraph)(qwtGraph*);
    int32_t (*addCurves)(qwtGraph*);
    int32_t (*curveCount)(qwtGraph*);
    int32_t (*addAnnotation)(plotAnnotation*);
    int32_t (*closeAll)();
    int32_t (*clearList)();
    int32_t (*save)(const char*, double, double, int32_t, int32_t, char*, int32_t);
    void (*processEvents)();
};

std::once_flag loadOnce;
PlotcoreFunctions plotcore{};
int32_t appStatus = GUI_NOT_AVAILABLE;

template <typename F>
bool resolve(void* lib, const char* name, F* out) {
    *out = reinterpret_cast<F>(dlsym(lib, name));
    return *out != nullptr;
}

// The library beside the program, then the build's own, then by name on the library path.
void* openPlotcore() {
    std::string candidates[3];
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        std::string dir(self);
        candidates[0] = dir.substr(0, dir.rfind('/') + 1) + "libplotcore.so";
    }
#ifdef ORVEX_PLOTCORE_LIBRARY
    candidates[1] = ORVEX_PLOTCORE_LIBRARY;
#endif
    candidates[2] = "libplotcore.so";
    for (const std::string& c : candidates)
        if (!c.empty())
            if (void* lib = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) return lib;
    return nullptr;
}

void load() {
    void* lib = openPlotcore();
    if (!lib) return; // answers stay the stub library's
    PlotcoreFunctions f{};
    const bool all = resolve(lib, "GUI_InitApplication", &f.init) && resolve(lib, "GUI_AddGraph", &f.addGraph) &&
                     resolve(lib, "GUI_AddCurveToLastGraph", &f.addCurves) &&
                     resolve(lib, "GUI_ExistingCurveCount", &f.curveCount) &&
                     resolve(lib, "GUI_AddGraphAnnotation", &f.addAnnotation) &&
                     resolve(lib, "GUI_CloseAllGraphs", &f.closeAll) && resolve(lib, "GUI_ClearGraphList", &f.clearList) &&
                     resolve(lib, "GUI_SaveLastGraph", &f.save) && resolve(lib, "GUI_ProcessEvents", &f.processEvents);
    if (!all) return;
    static int argc = 1;
    static char name[] = "torvex";
    static char* argv[] = {name, nullptr};
    appStatus = f.init(&argc, argv);
    plotcore = f;
}

// The application's status: 0 when plotcore's functions may be called.
int32_t ready() {
    std::call_once(loadOnce, load);
    return appStatus;
}

int32_t addGraph(qwtGraph* g) { return ready() ? appStatus : plotcore.addGraph(g); }
int32_t addCurves(qwtGraph* g) { return ready() ? appStatus : plotcore.addCurves(g); }
int32_t curveCount(qwtGraph* g) { return ready() ? appStatus : plotcore.curveCount(g); }
int32_t addAnnotation(plotAnnotation* a) { return ready() ? appStatus : plotcore.addAnnotation(a); }
int32_t closeAll() { return ready() ? appStatus : plotcore.closeAll(); }
int32_t clearList() { return ready() ? appStatus : plotcore.clearList(); }
int32_t saveGraph(const char* file, double a, double b, int32_t unit, int32_t dpi, char* reason, int32_t reasonSize) {
    return ready() ? appStatus : plotcore.save(file, a, b, unit, dpi, reason, reasonSize);
}

} // namespace

void consoleInstallGraphs() {
    static const GraphInterface graphs = {addGraph, addCurves, curveCount, addAnnotation, closeAll, clearList};
    ORVEX_SetGraphInterface(&graphs);
    ORVEX_SetGraphSaveHook(saveGraph);
}

void consoleProcessGraphEvents() {
    if (plotcore.processEvents) plotcore.processEvents(); // nothing before the first graph
}

bool consoleGraphsLoaded() { return plotcore.processEvents != nullptr; }
