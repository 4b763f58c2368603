// The routing of a settings-tree change to the surface window, the scene item or the canvas,
// and the redraw after it. Not the tree's rows (graphsettingsrows.cpp).
#include "gfx/graphsettingsapply.h"

#include "container/graphicscontainer.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/ovproxywidget.h"
#include "windows/gfx3dwindow.h"
#include "windows/gfxwindow2d.h"

#include <QCoreApplication>

namespace {

using Field = GfxWindow::GraphSettingsField;

bool isCanvasSetting(int property) {
    return property >= GfxWindow::SceneFirstSetting && property <= GfxWindow::SceneLastSetting;
}

void applyToItem(OVGraphicsView* view, OVProxyWidget* proxy, int property, const QVariant& value, int index) {
    QWidget* widget = proxy->widget();
    const auto field = Field(property);
    switch (proxy->itemType()) {
    case OVProxyWidget::GraphItem:
        if (auto* w = qobject_cast<GfxWindow2D*>(widget)) w->applySetting(field, value, index);
        break;
    case OVProxyWidget::ShapeItem:
        if (auto* s = qobject_cast<OVGraphShape*>(widget)) s->applySetting(field, value);
        break;
    case OVProxyWidget::TextItem:
        if (auto* t = qobject_cast<OVGraphTextItem*>(widget)) t->applySetting(field, value);
        break;
    default: return;
    }
    proxy->update();
    view->scene()->update(proxy->sceneBoundingRect());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    view->updateGraphics();
}

} // namespace

QString graphSettingApply(GraphicsContainer* active, OVProxyWidget* proxy, int property, const QVariant& value,
                          int index) {
    if (!active || active->isEmpty())
        return QCoreApplication::translate("GfxPage", "No active graph to apply settings to.");
    if (active->is3D()) {
        Gfx3DWindow* surface = active->surface();
        surface->applySetting(Field(property), value, index);
        surface->loadGraph();
        return QString();
    }
    OVGraphicsView* view = active->view();
    if (isCanvasSetting(property)) {
        view->applySetting(Field(property), value);
        return QString();
    }
    if (proxy && proxy->widget()) applyToItem(view, proxy, property, value, index);
    return QString();
}
