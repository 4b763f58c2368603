// Fuzz target: the .plot graph file reader over arbitrary bytes.
// Input: the file's bytes. A JSON object goes through the graph reader, whose records are written
// and read back (same curve counts, no more curves than objects), then, unless it holds a 3-D
// graph (which needs a display), through a whole graph container on the offscreen platform.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "container/graphicscontainer.h"
#include "io/graphjson.h"
#include "model/graphicsutil.h"

#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_PLOTFILE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_PLOTFILE_LSAN 1
#endif
#endif
#ifdef FUZZ_PLOTFILE_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Qt's JSON parser loses parts of some malformed documents: what it allocates is no leak of ours.
// Left out here rather than suppressed by the parser's name, which needs the slow unwinder's full
// stack at every allocation of the run (seconds an input in the graph container).
QJsonDocument parseJson(const uint8_t* data, size_t size)
{
#ifdef FUZZ_PLOTFILE_LSAN
    __lsan::ScopedDisabler parserLosses;
#endif
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), int(size)));
}

constexpr int SURFACE_GRAPH_TYPE = 7;

// One offscreen application for the whole run, its settings in a folder of its own. The
// application is never destroyed: at exit it would outlive the platform it was made on.
void fuzzApplication() {
    static std::unique_ptr<QTemporaryDir> config;
    static QApplication* app = nullptr;
    if (app) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    config = std::make_unique<QTemporaryDir>();
    setenv("XDG_CONFIG_HOME", config->path().toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "fuzz_plotfile";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

// Reads the graphs, checks the bounds and a write/read round trip; true when one is a surface.
bool fuzzReadGraphs(const QJsonArray& graphs) {
    GraphJSONLoader loader;
    bool surface = false;
    const QList<GraphJSONLoader::Entry> entries = loader.readGraphs(graphs, GRAPH_FILE_VERSION);
    if (entries.size() != graphs.size()) abort();
    for (int i = 0; i < entries.size(); ++i) {
        qwtGraph* g = entries[i].first;
        const int objects = graphs[i].toObject().value("curves").toArray().size();
        if (g->curveCount < 0 || g->curveCount > objects || (g->curveCount > 0) != (g->curves != nullptr)) abort();
        for (int c = 0; c < g->curveCount; ++c) surface = surface || g->curves[c].graphType == SURFACE_GRAPH_TYPE;
        QJsonObject written;
        graphJsonWrite(*g, written);
        const QList<GraphJSONLoader::Entry> again = loader.readGraphs(QJsonArray{written}, GRAPH_FILE_VERSION);
        if (again.size() != 1 || again[0].first->curveCount != g->curveCount) abort();
        GraphicsUtil::clearGraph(again[0].first);
        GraphicsUtil::clearGraph(g);
    }
    return surface;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzApplication();
    const QJsonDocument doc = parseJson(data, size);
    if (!doc.isObject()) return 0;
    const QJsonObject root = doc.object();
    if (fuzzReadGraphs(root.value("graphs").toArray())) return 0;
    GraphicsContainer container;
    container.resize(400, 300);
    container.readJson(root);
    if (container.is3D() || (container.view() && container.isEmpty())) abort();
    return 0;
}
