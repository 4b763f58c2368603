// The top-level holder of graphs: a main window that is empty, shows one 3-D window, or one 2-D
// view of an interactive scene; adds graph records as windows, saves and loads .plot files.
// Not the drawing of the graphs (windows/) nor the scene's own behaviour (scene/).
#pragma once

#include "graphrecords.h"
#include "io/scenesettings.h"

#include <QImage>
#include <QJsonObject>
#include <QMainWindow>
#include <QSizeF>
#include <QString>

class Gfx3DWindow;
class GfxWindow;
class GfxWindow2D;
class GraphExportDialog;
class OVGraphicsScene;
class OVGraphicsView;
class QPainter;
class QPrinter;

class GraphicsContainer : public QMainWindow {
    Q_OBJECT
public:
    explicit GraphicsContainer(QWidget* parent = nullptr);
    ~GraphicsContainer() override;

    bool is3D() const;
    bool isEmpty() const;
    Gfx3DWindow* surface() const;
    OVGraphicsView* view() const;
    GfxWindow* lastWindow() const;
    GfxWindow2D* last2DWindow() const;
    GraphExportDialog* exportDialog() const { return exportDialog_; }
    bool canAdd(const qwtGraph* graph) const;
    int similarGraphCount(const qwtGraph* graph) const;
    int existingCurveCount(const qwtGraph* graph) const;

    // The new window for graph (the caller's record, copied), or null when its type has none.
    GfxWindow* addGraph(const qwtGraph* graph, const SceneSettings* settings = nullptr);
    void renderNow();
    // A .plot suffix (any case) saves the graph file, any other exports; an error text or empty.
    QString saveToFile(const QString& fileName, double width, double height, int unit, int dpi);
    QString saveToPlot(const QString& fileName);
    void readJson(const QJsonObject& object);

    // Paints the content into painter scaled to size (the painter's logical units).
    void renderGraph(QPainter* painter, const QSizeF& size);
    // The content as an image of size, drawn scale times its size; an empty size is the content's
    // own size.
    QImage renderImage(const QSizeF& size = QSizeF(), double scale = 1);

public slots:
    void copyToClipboard();
    void print();

signals:
    void titleChanged(const QString& title);
    void receivingFocus(QWidget* container);
    void sceneChanged(OVGraphicsScene* scene);
    void sceneSizeUpdated();
    void graphAdded();

protected:
    void focusInEvent(QFocusEvent* event) override;

private slots:
    void doPrint(QPrinter* printer);

private:
    QString exportToFile(const QString& fileName, double width, double height, int unit, int dpi);
    void writeJson(QJsonObject& object) const;
    GfxWindow* createGraph(int type);
    void create2DView();
    void applyCanvasUnits(OVGraphicsView* view, const qwtGraph& graph) const;
    void placeIn2DScene(GfxWindow2D* window, const qwtGraph& graph, const SceneSettings* settings);
    // The export dialog's life with the container (rendering side).
    void createExportDialog();
    void resetExportDialog();

    GraphExportDialog* exportDialog_ = nullptr; // child of the container
    QSizeF printSceneSize_;                     // captured by print, invalid until then
    bool printFixedScene_ = false;
};
