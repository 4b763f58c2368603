// The views that show a scene: the scene size in pixels, millimetres or inches at a dpi, free or
// fixed, with an aspect lock, the checkerboard and the disabled veil; the view owns its scene.
// Not the items' layout arithmetic (ovproxywidget.h).
#pragma once

#include "scene/ovproxywidget.h"
#include "windows/gfxwindow.h"

#include <QGraphicsView>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

// Two layers of view: the base keeps one size twice, in the current unit and in pixels, next to
// the dpi, and works with a plain QGraphicsScene; the derived view adds a typed scene pointer, a
// lookup of proxy items and a refresh call. The small inline setters only store their value, so
// the stored sizes stay as they were until something recomputes them. The derived setScene and
// applySetting hide the base ones instead of overriding them, so the static type of the caller's
// pointer decides which one runs.
class OVGraphicsScene;

class OVUnitGraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    enum Unit { Pixels = 0, Millimeters = 1, Inches = 2 };

    explicit OVUnitGraphicsView(QGraphicsScene* scene = nullptr, bool fixedScene = true, QWidget* parent = nullptr);
    ~OVUnitGraphicsView() override;

    // Virtual from here down; QGraphicsView's own setScene is not, so a call through a
    // QGraphicsView pointer bypasses this one.
    virtual void setScene(QGraphicsScene* scene);
    int unit() const { return unit_; }
    void setUnit(int unit) { unit_ = unit; }
    double dpi() const { return dpi_; }
    void setDpi(double dpi) { dpi_ = dpi; }
    bool fixedAspectRatio() const { return fixedAspectRatio_; }
    void setFixedAspectRatio(bool on) { fixedAspectRatio_ = on; }
    bool fixedScene() const { return fixedScene_; }
    void setFixedScene(bool on);
    double unitWidth() const { return unitWidth_; }
    double unitHeight() const { return unitHeight_; }
    double pixelWidth() const { return pixelWidth_; }
    double pixelHeight() const { return pixelHeight_; }
    double aspectRatio() const { return aspectRatio_; }
    void setSceneWidth(double width);
    void setSceneHeight(double height);
    QSizeF convertFromPixels(int unit) const;
    QSizeF convertFromPixels() const { return convertFromPixels(unit_); }
    static QStringList units();
    static const QMap<QString, int>& unitNames();

    void applySetting(GfxWindow::GraphSettingsField field, const QVariant& value);
    void readJson(const QJsonObject& scene, int version);
    void writeJson(QJsonObject& scene) const;

signals:
    void sceneSizeUpdated();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    void convertToPixels();
    void saveSceneSize();
    bool applySize(bool width, const QVariant& value);
    void setBackgroundColour(const QString& name);

    // No initial value here or for dpi_, so the constructor must set both.
    bool fixedScene_;
    int unit_ = Pixels;
    bool fixedAspectRatio_ = true;
    double dpi_;
    double aspectRatio_ = 0;
    double unitWidth_ = 0, unitHeight_ = 0;
    double pixelWidth_ = 0, pixelHeight_ = 0;
};

class OVGraphicsView : public OVUnitGraphicsView {
    Q_OBJECT
public:
    explicit OVGraphicsView(OVGraphicsScene* scene = nullptr, QWidget* parent = nullptr);
    ~OVGraphicsView() override;

    // Hides QGraphicsView::scene() and returns the typed pointer, so callers need no cast.
    OVGraphicsScene* scene() const { return scene_; }
    virtual void setScene(OVGraphicsScene* scene);
    void applySetting(GfxWindow::GraphSettingsField field, const QVariant& value);
    // Visible proxy items of the given types, topmost first.
    QList<OVProxyWidget*> proxyItems(OVProxyWidget::ItemTypes types) const;
    void updateGraphics();

signals:
    void receivingFocus(QWidget* view);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    using OVUnitGraphicsView::setScene;
    // Held beside the pointer that QGraphicsView keeps itself, so a change of scene has to reach
    // both.
    OVGraphicsScene* scene_ = nullptr;
};
