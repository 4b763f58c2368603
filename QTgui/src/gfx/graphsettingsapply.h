// Applying one change of the graph settings tree to the plotcore object it belongs to: the
// 3-D surface, a scene item of a 2-D scene, or the scene's canvas. Not the tree (graphsettingswidget.h).
#pragma once

#include <QString>
#include <QVariant>

class GraphicsContainer;
class OVProxyWidget;

// active: the container of the current tab (may be null); proxy: the scene item whose settings
// the tree shows. An error text when there is no graph to take the change, else empty.
QString graphSettingApply(GraphicsContainer* active, OVProxyWidget* proxy, int property, const QVariant& value,
                          int index);
