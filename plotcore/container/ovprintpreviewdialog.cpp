// The print preview dialog: the preview widget over the shared size controls, sized from the
// container at every opening, its preview painted by the container. Not the export dialog.
#include "container/ovprintpreviewdialog.h"

#include "container/graphicscontainer.h"
#include "scene/ovgraphicsview.h"

#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QVBoxLayout>

namespace {

const QSize DIALOG_SIZE(900, 600); // every opening's size

} // namespace

OVPrintPreviewDialog::OVPrintPreviewDialog(GraphicsContainer* container, QPrinter* printer, Qt::WindowFlags flags)
    : ExportSizeDialog(container, flags), preview_(new QPrintPreviewWidget(printer, this)) {
    setWindowTitle(tr("Print Preview"));
    view_->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    auto* row = new QHBoxLayout;
    addSizeControls(row);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addLayout(row);
    layout->addWidget(view_);
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &OVPrintPreviewDialog::paintRequested);
}

int OVPrintPreviewDialog::exec() {
    sizeViewFromContainer();
    resize(DIALOG_SIZE);
    return QDialog::exec();
}

void OVPrintPreviewDialog::accept() {
    if (validateFields(nullptr)) QDialog::accept();
}

void OVPrintPreviewDialog::updateSceneInformation() {
    QPixmap pixmap(view_->sceneRect().size().toSize());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        container_->renderGraph(&painter, pixmap.size());
    }
    QGraphicsScene* scene = view_->scene();
    scene->clear();
    scene->addPixmap(pixmap)->setPos(0, 0);
    showViewValues();
    preview_->updatePreview();
}

void OVPrintPreviewDialog::checkDPI() {
    double v = 0;
    if (exportParseNumber(dpi_->text(), &v) && !qFuzzyCompare(1 + v, 1.0)) view_->applySetting(GfxWindow::SceneDPI, v);
}

void OVPrintPreviewDialog::toggleOptions(bool fit) {
    enableSizeControls(fit);
    view_->applySetting(GfxWindow::SceneFixedSize, !fit); // fitting the page: the scene is not fixed
}
