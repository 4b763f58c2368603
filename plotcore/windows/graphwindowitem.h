// The scene item that wraps a 2-D graph window, as the window reaches it from below the scene:
// the placement of a loaded graph, the legend item's placement values, the items anchored to the
// window's data. The scene's item (scene/ovproxywidget.h) implements it. Not the item itself.
#pragma once

#include <QVector>

class OVProxyWidget;
class QPainter;

class GraphWindowItem {
public:
    // The item as the window's requests to the scene name it.
    virtual OVProxyWidget* proxyWidget() = 0;
    // Places the item of a graph that has loaded: shrunk around its centre unless a graph file
    // placed it, on top or at the file's z value. False outside a scene and at the file's z value,
    // where the scene is not asked which graphs it replaces.
    virtual bool placeLoadedGraph() = 0;
    virtual bool hasLegendItem() const = 0;
    // The legend placement values (enabled, vertical, horizontal, mode, orientation, and 1 where
    // the window chose the corner) handed to the legend item; none without one.
    virtual void setLegendItemPlacement(const QVector<double>& values) = 0;
    // Lays the items anchored to the window's data out for the chart's current layout and draws
    // them onto painter, as an export does.
    virtual void renderAnchoredItems(QPainter* painter) = 0;
    // Lays the item and its anchored items out again from their fractions.
    virtual void smartResize() = 0;

protected:
    ~GraphWindowItem() = default;
};
