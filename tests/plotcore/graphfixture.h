// Hand-built graph records for the window and chart tests: curves of given types with data
// the records own, freed with the record. Not a test of its own.
#pragma once

#include "model/graphicsutil.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

struct GraphDeleter {
    void operator()(qwtGraph* g) const { GraphicsUtil::clearGraph(g); }
};
using GraphPtr = std::unique_ptr<qwtGraph, GraphDeleter>;

inline double* fixtureValues(const std::vector<double>& v) {
    auto* data = static_cast<double*>(std::malloc(sizeof(double) * v.size()));
    if (!v.empty()) std::memcpy(data, v.data(), sizeof(double) * v.size());
    return data;
}

inline void fixtureText(char* field, std::size_t size, const char* text) {
    GraphicsUtil::copyText(field, size, QByteArray(text));
}

// One curve per type, each with x 1..points and y = x * (curve index + 1).
inline GraphPtr fixtureGraph(std::initializer_list<int> types, int points = 4) {
    GraphPtr g(GraphicsUtil::createGraph(int(types.size())));
    int i = 0;
    for (int type : types) {
        qwtCurve& c = g->curves[i];
        c.graphType = type;
        c.groupId = int16_t(i);
        // no symbols on lines, as the style defaults give them
        c.symbol = int16_t(GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::graphCategory(type)).symbol);
        std::vector<double> x, y;
        for (int k = 1; k <= points; ++k) {
            x.push_back(k);
            y.push_back(k * (i + 1));
        }
        c.xLength = c.yLength = points;
        c.x.values = fixtureValues(x);
        c.y.values = fixtureValues(y);
        ++i;
    }
    g->legendEnabled = 1;
    g->legendOrientation = -1;
    return g;
}

// n attribute templates with line colours "#0000<i>0" and legend texts "t<i>"; the record owns them.
struct FixtureTemplates {
    std::vector<qwtCurve> curves;
    FixtureTemplates(int n, int type) : curves(std::size_t(n)) {
        for (int i = 0; i < n; ++i) {
            curves[i].graphType = type;
            fixtureText(curves[i].lineColor, sizeof curves[i].lineColor, QByteArray("#0000").append(char('0' + i)).append('0'));
            fixtureText(curves[i].fillColor, sizeof curves[i].fillColor, QByteArray("#00").append(char('0' + i)).append("000"));
            fixtureText(curves[i].legText, sizeof curves[i].legText, QByteArray("t").append(char('0' + i)));
            curves[i].lineStyle = int16_t(i);
        }
    }
    void attach(qwtGraph* g) {
        g->attributeCurves = curves.data();
        g->attributeCurveCount = int(curves.size());
    }
};

inline constexpr int SURFACE_TYPE = 7;

// A surface curve (type 7) on columns x and rows y with z = column + row.
inline GraphPtr surfaceGraph(std::vector<double> x, std::vector<double> y) {
    GraphPtr g = fixtureGraph({SURFACE_TYPE});
    qwtCurve& c = g->curves[0];
    std::free(c.x.values);
    std::free(c.y.values);
    std::vector<double> z;
    for (std::size_t j = 0; j < y.size(); ++j)
        for (std::size_t i = 0; i < x.size(); ++i) z.push_back(double(i + j));
    c.x.values = fixtureValues(x);
    c.y.values = fixtureValues(y);
    c.z = fixtureValues(z);
    c.xLength = int64_t(x.size());
    c.yLength = int64_t(y.size());
    c.zLength = int64_t(z.size());
    return g;
}
