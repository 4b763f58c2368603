// The base of every window that shows one graph: its own deep copy of the graph record, the
// store of curve attribute templates that added curves continue, and the routing of settings.
// Not the drawing (the 2-D and 3-D subclasses) nor the scene that places 2-D windows.
#pragma once

#include "charts/range.h"
#include "graphrecords.h"
#include "model/graphsettings.h"

#include <QHash>
#include <QJsonObject>
#include <QMainWindow>
#include <QMap>
#include <QMetaType>
#include <QVariant>
#include <QVector>

#include <memory>

class GraphWindowItem;
class GraphicsPropertyManager;
class OVProxyWidget; // the scene's item that wraps a 2-D window

class GfxWindow : public QMainWindow {
    Q_OBJECT
public:
    enum GfxWindowType { Gfx2DWin = 0, Gfx3DWin = 1 };
    Q_ENUM(GfxWindowType)

    // The settings a window routes, named in its scope as well (GfxWindow::TitleCaption).
    using GraphSettingsField = GraphSettings::GraphSettingsField;
    using enum GraphSettings::GraphSettingsField;

    // Alignment names of text boxes; the desktop's graphics page fills it.
    static QMap<QString, Qt::Alignment> ALIGN_MAP;

    GfxWindow(GfxWindowType type, QWidget* parent);
    ~GfxWindow() override;

    qwtGraph* graph() { return graph_; }
    const qwtGraph* graph() const { return graph_; }
    GfxWindowType windowType() const { return windowType_; }
    int attributeOffset() const { return attributeOffset_; }

    // Takes graph (the caller's) as the window's graph; a record without curves is refused.
    void processGraph(const qwtGraph* graph);

    virtual void applySetting(GraphSettingsField field, const QVariant& value, int index);
    virtual void loadGraph();
    // Merges the curves of graph, the caller's record, which is adjusted before they are copied.
    virtual void addCurves(qwtGraph* graph);
    virtual int graphCount(int n) const;
    virtual Range axisRange(Qt::Alignment alignment) const = 0;
    virtual Range realAxisRange(Qt::Alignment alignment) const { return axisRange(alignment); }

    // Adds the graph keys of the window's graph to a .plot graph object.
    void writeJson(QJsonObject& object) const;

    void applySingleGraphSetting(GraphSettingsField field, int index, const qwtGraph* source);
    int similarGraphCount(int type) const;
    static QString graphSettingString(GraphSettingsField field);

signals:
    void requestDelete(QWidget* window);
    void receivingFocus(QWidget* window);
    void updateTitle(const QString& title);
    void requestCollisionCheck(OVProxyWidget* proxy, int subPlotType);
    void requestAddLegendItem(QWidget* legendView, OVProxyWidget* proxy);
    void requestUpdateLegendPosition(OVProxyWidget* proxy, const QRectF& plotArea);

protected:
    virtual void addCurvesExec(const qwtGraph* graph) = 0;
    // The scene item that wraps this window; none until the window is added to a scene.
    GraphWindowItem* sceneItem() const;
    OVProxyWidget* ovProxy() const;
    GraphicsPropertyManager& propertyManager() { return *propertyManager_; }
    static void processPendingEvents();

private:
    void checkStoreCurveAttributes(const qwtGraph* graph);
    void storeCurveAttributes(const qwtGraph* graph, bool base);
    bool growCurves(int extra);
    void continueStyles(qwtGraph* graph, int offset);
    void takeWindowLegend(qwtGraph* graph) const;
    void takeBaseAttributes(qwtGraph* graph) const;
    // The graph's caption, or the window's own "Graph N" when it has none.
    QString shownTitle();

    qwtGraph* graph_ = nullptr; // owned
    QString untitledTitle_; // "Graph N", given once, for a graph without a caption
    GfxWindowType windowType_;
    QHash<int, QVector<qwtCurve>> curveAttributes_; // by category; key 0 the base list
    int attributeOffset_ = 0;
    std::unique_ptr<GraphicsPropertyManager> propertyManager_;
};

Q_DECLARE_OPAQUE_POINTER(OVProxyWidget*)
Q_DECLARE_METATYPE(OVProxyWidget*)
