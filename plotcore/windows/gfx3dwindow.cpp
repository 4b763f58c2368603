// The 3-D window: title strip, surface loading and range write-back, off-screen rendering.
// Not the surface series (charts/ov3dsurface.cpp).
#include "windows/gfx3dwindow.h"

#include "model/graphicsutil.h"
#include "properties/graphpreferences.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/QValue3DAxis>

#include <cstring>

using namespace QtDataVisualization;

namespace {

constexpr int RENDER_SAMPLES = 8; // multisampling of the off-screen image

// Copies the two limits only; the other fields of the record's axis keep their values.
void axisTakeRange(plotAxis& axis, const QValue3DAxis* from) {
    axis.rangeMin = from->min();
    axis.rangeMax = from->max();
}

} // namespace

// The label has stretch 0 and the surface 1, so the title keeps its own height and the surface
// takes the rest. The title is refreshed whenever the surface emits renderTitle, not by loadGraph
// itself.
Gfx3DWindow::Gfx3DWindow(QWidget* parent) : GfxWindow(Gfx3DWin, parent) {
    titleLabel_ = new QLabel;
    titleLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    surfaceGraph_ = new OV3DSurface;
    container_ = QWidget::createWindowContainer(surfaceGraph_);
    container_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    container_->setFocusPolicy(Qt::StrongFocus);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleLabel_, 0);
    layout->addWidget(container_, 1);
    setCentralWidget(central);
    connect(surfaceGraph_, &OV3DSurface::renderTitle, this, &Gfx3DWindow::updateTitle);
}

// The container owns the surface window and deletes it with itself.
Gfx3DWindow::~Gfx3DWindow() {
    // Deleting a child widget takes it out of its parent, so the base destructor does not delete
    // it again. Both go before ~GfxWindow frees the graph record.
    delete container_;
    delete titleLabel_;
}

// Replaces the base version without calling it, so a 3-D window places no scene item and requests
// no collision check here.
void Gfx3DWindow::loadGraph() {
    if (graph()) surfaceGraph_->loadGraph(graph());
}

// GfxWindow::addCurves calls this after the merge: newGraph holds only the added curves, while
// graph() is the window's merged record, which takes the ranges the surface now shows.
void Gfx3DWindow::addCurvesExec(const qwtGraph* newGraph) {
    surfaceGraph_->loadCurve(newGraph);
    qwtGraph* g = graph();
    axisTakeRange(g->xAxis[0], surfaceGraph_->axisX());
    // The surface's Y axis is the vertical one, so the record's y pairs with axisZ and its z with
    // axisY.
    axisTakeRange(g->yAxis[0], surfaceGraph_->axisZ());
    axisTakeRange(g->zAxis, surfaceGraph_->axisY());
}

// Left or right gives the record's y axis, top or bottom its x axis, and an alignment with none of
// these flags the vertical axis. Left and right win when flags are mixed.
Range Gfx3DWindow::axisRange(Qt::Alignment alignment) const {
    const QValue3DAxis* axis = surfaceGraph_->axisY();
    if (alignment & (Qt::AlignLeft | Qt::AlignRight)) axis = surfaceGraph_->axisZ();
    else if (alignment & (Qt::AlignTop | Qt::AlignBottom)) axis = surfaceGraph_->axisX();
    return Range(axis->min(), axis->max(), 0);
}

void Gfx3DWindow::updateTitle() {
    const qwtGraph* g = graph();
    if (!g) return;
    const QString text = GraphPreferencesData::fromEncoding(g->title.text);
    // Hiding the label for an empty title also makes sceneSize and renderGraph leave the strip
    // out.
    titleLabel_->setVisible(!text.isEmpty());
    titleLabel_->setText(text);
    titleLabel_->setFont(GraphicsUtil::recordFont(g->title));
    // The length is bounded by the array, so a colour that fills it without a terminating zero is
    // still read correctly.
    QString colour = QString::fromLocal8Bit(g->title.color, int(strnlen(g->title.color, sizeof g->title.color)));
    if (colour.isEmpty()) colour = QStringLiteral("#000000");
    const QString background = GraphPreferencesData::fromEncoding(g->bgColor);
    titleLabel_->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2 }").arg(colour, background));
}

QSizeF Gfx3DWindow::sceneSize() const {
    QSizeF size = surfaceGraph_->size();
    // isHidden tells whether the label itself was hidden; isVisible would also be false while the
    // window is not yet shown.
    if (!titleLabel_->isHidden()) size.rheight() += titleLabel_->height();
    return size;
}

void Gfx3DWindow::renderGraph(QPainter* painter, const QSize& size) {
    if (!painter || size.isEmpty()) return;
    const double r = devicePixelRatioF();
    int c = 0;
    if (!titleLabel_->isHidden()) {
        // The title width grows with the picture: a label and surface both 400 wide, drawn at 800,
        // give 800.
        const int f = surfaceGraph_->width() > 0 ? int(titleLabel_->width() * double(size.width()) / surfaceGraph_->width())
                                                 : size.width();
        c = titleLabel_->heightForWidth(f);
        if (c < 0) c = titleLabel_->sizeHint().height(); // a label without word wrap has no height for width
        const QSize former = titleLabel_->size();
        // The label is resized only for the drawing, so that its text is laid out for the target
        // width, and then gets its former size back.
        titleLabel_->resize(f, c);
        titleLabel_->render(painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        titleLabel_->resize(former);
    }
    Q3DScene* scene = surfaceGraph_->scene();
    const float formerRatio = scene->devicePixelRatio();
    // The image size below already contains r, so the scene's own ratio is 1 during rendering and
    // restored afterwards.
    scene->setDevicePixelRatio(1.0f);
    // For 800 x 600 at r = 2 with a title of 40, the image is 1600 x 1120 device pixels. With its
    // ratio set to 2 it covers 800 x 560 and, drawn at y = 40, ends at 600.
    QImage image = surfaceGraph_->renderToImage(RENDER_SAMPLES, QSize(int(size.width() * r), int(size.height() * r - r * c)));
    scene->setDevicePixelRatio(formerRatio);
    image.setDevicePixelRatio(r);
    painter->drawImage(QPointF(0, c), image);
}
