// Creating, deep-copying and freeing graph records and their curves, z levels and colour names.
// Not the field-by-field property mapping (properties/propertymapping.cpp).
#include "model/graphicsutil.h"

#include <cstdlib>
#include <cstring>

namespace {

template <class T>
T* duplicateArray(const T* source, int64_t count) {
    if (!source || count <= 0) return nullptr;
    T* copy = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(count)));
    if (copy) std::memcpy(copy, source, sizeof(T) * static_cast<std::size_t>(count));
    return copy;
}

char** duplicateLabels(char* const* labels, int64_t count, std::size_t limit) {
    if (!labels || count <= 0) return nullptr;
    auto** copy = static_cast<char**>(std::calloc(static_cast<std::size_t>(count), sizeof(char*)));
    if (!copy) return nullptr;
    for (int64_t i = 0; i < count; ++i)
        if (labels[i]) copy[i] = GraphicsUtil::duplicateText(labels[i], limit);
    return copy;
}

void freeLabels(char** labels, int64_t count) {
    if (!labels) return;
    for (int64_t i = 0; i < count; ++i) std::free(labels[i]);
    std::free(labels);
}

// A label of curve data has no field size of its own.
constexpr std::size_t LABEL_LIMIT = SIZE_MAX - 1;

plotData duplicateData(plotData data, int64_t length, bool labels) {
    plotData copy{};
    if (labels) copy.labels = duplicateLabels(data.labels, length, LABEL_LIMIT);
    else copy.values = duplicateArray(data.values, length);
    return copy;
}

void freeData(plotData data, int64_t length, bool labels) {
    if (labels) freeLabels(data.labels, length);
    else std::free(data.values);
}

void freeCurveData(qwtCurve& c) {
    freeData(c.x, c.xLength, c.stringLabelsX != 0);
    freeData(c.y, c.yLength, c.stringLabelsY != 0);
    std::free(c.z);
    std::free(c.v);
}

void copyZInfo(qwtGraph* target, const qwtGraph* source) {
    target->zLevels = duplicateArray(source->zLevels, source->zLevelCount);
    target->zColors = duplicateLabels(source->zColors, source->zColorCount, GRAPH_NAME_SIZE - 1);
    if (!target->zColors) target->zColorCount = 0;
}

} // namespace

qwtGraph* GraphicsUtil::createGraph(int curveCount) {
    auto* g = static_cast<qwtGraph*>(std::calloc(1, sizeof(qwtGraph)));
    if (!g || curveCount <= 0) return g;
    g->curves = static_cast<qwtCurve*>(std::calloc(static_cast<std::size_t>(curveCount), sizeof(qwtCurve)));
    if (!g->curves) {
        std::free(g);
        return nullptr;
    }
    g->curveCount = curveCount;
    return g;
}

void GraphicsUtil::copyGraph(qwtGraph** target, const qwtGraph* source) {
    if (!source || !target) return;
    clearGraph(*target);
    *target = nullptr;
    auto* g = static_cast<qwtGraph*>(std::malloc(sizeof(qwtGraph)));
    if (!g) return;
    std::memcpy(g, source, sizeof(qwtGraph));
    g->attributeCurves = nullptr; // the sender's templates, read before the copy is made
    g->attributeCurveCount = 0;
    g->curves = nullptr;
    copyZInfo(g, source);
    if (source->curveCount > 0 && source->curves) {
        g->curves = static_cast<qwtCurve*>(std::calloc(static_cast<std::size_t>(source->curveCount), sizeof(qwtCurve)));
        if (g->curves) copyCurves(g, source, 0);
    }
    if (!g->curves) g->curveCount = 0;
    *target = g;
}

void GraphicsUtil::copyCurves(qwtGraph* target, const qwtGraph* source, int first) {
    for (int i = 0; i < source->curveCount; ++i) {
        const qwtCurve& s = source->curves[i];
        qwtCurve& t = target->curves[first + i];
        t = s;
        t.x = duplicateData(s.x, s.xLength, s.stringLabelsX != 0);
        t.y = duplicateData(s.y, s.yLength, s.stringLabelsY != 0);
        t.z = duplicateArray(s.z, s.zLength);
        t.v = duplicateArray(s.v, s.vLength);
    }
}

void GraphicsUtil::clearGraph(qwtGraph* graph) {
    if (!graph) return;
    for (int i = 0; graph->curves && i < graph->curveCount; ++i) freeCurveData(graph->curves[i]);
    // The record owns its z levels and colour names whatever its curve types.
    std::free(graph->zLevels);
    freeLabels(graph->zColors, graph->zColorCount);
    std::free(graph->curves);
    std::free(graph);
}
