// The export settings dialog: layout, first sizing from the container, the rendered preview, the
// backup that Cancel restores and the checks of Export. Not the shared size controls
// (exportsizedialog.cpp).
#include "container/graphexportdialog.h"

#include "container/graphicscontainer.h"
#include "scene/ovgraphicsview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QSize DIALOG_SIZE(900, 600); // the first opening's size, room for the preview
constexpr double DPI_ZERO = 1e-12; // a typed DPI this close to 0 is not applied

} // namespace

GraphExportDialog::GraphExportDialog(GraphicsContainer* container)
    : ExportSizeDialog(container, Qt::WindowFlags()), exportButton_(new QPushButton(tr("&Export"), this)),
      cancelButton_(new QPushButton(tr("&Cancel"), this)) {
    setWindowTitle(tr("Export Settings"));
    exportButton_->setDefault(true);
    auto* row = new QHBoxLayout;
    addSizeControls(row);
    row->addStretch(1);
    row->addWidget(cancelButton_, 0, Qt::AlignRight);
    row->addWidget(exportButton_, 0, Qt::AlignRight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(view_, 1);
    connect(exportButton_, &QPushButton::clicked, this, &GraphExportDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &GraphExportDialog::reject);
}

int GraphExportDialog::exec(bool printMode) {
    fitPage_->setVisible(printMode);
    exportButton_->setText(printMode ? tr("&Next") : tr("&Export"));
    if (!initialised_) {
        sizeViewFromContainer();
        resize(DIALOG_SIZE);
        initialised_ = true;
    } else {
        updateSceneInformation();
    }
    backup_ = {width_->text(), height_->text(), dpi_->text(), units_->currentIndex(), keepRatio_->isChecked()};
    return QDialog::exec();
}

void GraphExportDialog::accept() {
    if (validateFields(this)) QDialog::accept();
}

void GraphExportDialog::reject() {
    restoreBackup();
    QDialog::reject();
}

// The controls get their backed-up texts, and the view the values they stand for, so that the
// next opening does not show the cancelled size again.
void GraphExportDialog::restoreBackup() {
    {
        const QSignalBlocker k(keepRatio_), w(width_), h(height_), u(units_), d(dpi_);
        keepRatio_->setChecked(backup_.keepRatio);
        width_->setText(backup_.width);
        height_->setText(backup_.height);
        units_->setCurrentIndex(backup_.unit);
        dpi_->setText(backup_.dpi);
    }
    {
        const QSignalBlocker quiet(view_);
        view_->applySetting(GfxWindow::SceneFixedRatio, false);
        view_->applySetting(GfxWindow::SceneUnits, backup_.unit);
        checkDPI();
        checkWidth();
        checkHeight();
        view_->applySetting(GfxWindow::SceneFixedRatio, backup_.keepRatio);
    }
    updateSceneInformation();
}

void GraphExportDialog::updateSceneInformation() {
    const QImage image = container_->renderImage(view_->sceneRect().size());
    QGraphicsScene* scene = view_->scene();
    scene->clear();
    scene->addPixmap(QPixmap::fromImage(image))->setPos(0, 0);
    showViewValues();
    dpi_->setEnabled(view_->unit() != OVUnitGraphicsView::Pixels);
}

void GraphExportDialog::checkDPI() {
    double v = 0;
    if (exportParseNumber(dpi_->text(), &v) && std::abs(v) > DPI_ZERO) view_->applySetting(GfxWindow::SceneDPI, v);
}

void GraphExportDialog::toggleOptions(bool fit) {
    enableSizeControls(fit);
    const QSignalBlocker quiet(view_);
    view_->setFixedScene(!fit); // fitting the page means the scene follows the page, not a fixed size
}
