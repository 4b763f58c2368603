// The shared size controls of the export and print dialogs: building them, applying each change
// to the preview view, showing the view's values and checking the fields before acceptance.
// Not the previews themselves.
#include "container/exportsizedialog.h"

#include "container/graphicscontainer.h"
#include "engine/orvexrelease.h"
#include "io/inputhelpers.h"
#include "scene/ovgraphicsview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

#include <cmath>

namespace {

constexpr int FIELD_MAX_WIDTH = 60;     // the three number fields stay narrow beside their labels
constexpr double PREVIEW_START_SIDE = 500; // the preview's scene before the first sizing
const char* const DEFAULT_DPI_TEXT = "96";

QLineEdit* numberField(QWidget* parent, const QString& text) {
    auto* field = new QLineEdit(text, parent);
    field->setMaximumWidth(FIELD_MAX_WIDTH);
    return field;
}

void addLabelled(QHBoxLayout* row, const QString& label, QWidget* field) {
    auto* l = new QLabel(label, field->parentWidget());
    row->addWidget(l, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(field, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

// A whole part greater than 0: 0.5 is refused as is 0.
bool wholePartPositive(const QString& text) {
    double v = 0;
    return exportParseNumber(text, &v) && std::trunc(v) > 0;
}

bool wholeNumberPositive(const QString& text) {
    bool ok = false;
    // The text must be an integer as a whole: "96" passes, while "96.5", "0" and an empty field
    // are refused.
    const int v = inputNumberLocale().toInt(text.trimmed(), &ok);
    return ok && v > 0;
}

} // namespace

bool exportParseNumber(const QString& text, double* value) {
    // The target is written even when the text is no number, so callers may use it only after a
    // true result. The finite test keeps out texts such as "inf" and "nan".
    bool ok = false;
    *value = inputNumberLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(*value);
}

ExportSizeDialog::ExportSizeDialog(GraphicsContainer* container, Qt::WindowFlags flags)
    : QDialog(container, flags), container_(container), width_(numberField(this, QString())),
      height_(numberField(this, QString())), dpi_(numberField(this, DEFAULT_DPI_TEXT)), units_(new QComboBox(this)),
      keepRatio_(new QCheckBox(tr("Keep Aspect Ratio"), this)), fitPage_(new QCheckBox(tr("Fit Printer Page"), this)),
      view_(new OVUnitGraphicsView(new QGraphicsScene(0, 0, PREVIEW_START_SIDE, PREVIEW_START_SIDE), true, this)) {
    // The box is filled and the lock ticked before the signals are connected, so neither reaches
    // the view during construction.
    units_->addItems(OVUnitGraphicsView::units());
    keepRatio_->setChecked(true);
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    connect(view_, &OVUnitGraphicsView::sceneSizeUpdated, this, &ExportSizeDialog::updateSceneInformation);
    // The fields are applied when editing ends, by Return or loss of focus, so half-typed numbers
    // do not resize the preview.
    connect(width_, &QLineEdit::editingFinished, this, &ExportSizeDialog::checkWidth);
    connect(height_, &QLineEdit::editingFinished, this, &ExportSizeDialog::checkHeight);
    connect(dpi_, &QLineEdit::editingFinished, this, &ExportSizeDialog::checkDPI);
    connect(units_, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ExportSizeDialog::checkUnits);
    connect(keepRatio_, &QCheckBox::toggled, this, &ExportSizeDialog::checkDimensions);
    connect(fitPage_, &QCheckBox::toggled, this, &ExportSizeDialog::toggleOptions);
}

void ExportSizeDialog::addSizeControls(QHBoxLayout* row) {
    addLabelled(row, tr("Width: "), width_);
    addLabelled(row, tr("Height: "), height_);
    row->addWidget(units_);
    addLabelled(row, tr("DPI: "), dpi_);
    row->addWidget(keepRatio_);
    row->addWidget(fitPage_);
}

void ExportSizeDialog::sizeViewFromContainer() {
    // The lock is off while both sides are set, since with it on the second setting could change
    // the first; it goes on once the container's proportions are in place.
    view_->applySetting(GfxWindow::SceneFixedRatio, false);
    view_->applySetting(GfxWindow::SceneWidth, container_->width());
    view_->applySetting(GfxWindow::SceneHeight, container_->height());
    view_->applySetting(GfxWindow::SceneFixedRatio, true);
}

void ExportSizeDialog::showViewValues() {
    // Ticking the lock or changing the unit here would otherwise run checkDimensions or checkUnits
    // and write back to the view whose values are being shown. The blockers last until the method
    // returns.
    const QSignalBlocker w(width_), h(height_), d(dpi_), k(keepRatio_), u(units_);
    // The fields hold rounded copies: a width of 8.2677 shows as 8.27, and a later checkWidth
    // would apply 8.27.
    width_->setText(QString::number(view_->unitWidth(), 'f', 2));
    height_->setText(QString::number(view_->unitHeight(), 'f', 2));
    // This format adds no trailing zeros, so 96 appears as "96" and passes the whole-number check;
    // "96.00" would not.
    dpi_->setText(QString::number(view_->dpi(), 'g', 6));
    keepRatio_->setChecked(view_->fixedAspectRatio());
    // The unit doubles as the index in the box, so the list from units() must keep the order of
    // the unit values; checkUnits relies on the same match in the other direction.
    units_->setCurrentIndex(view_->unit());
}

bool ExportSizeDialog::validateFields(QWidget* boxParent) {
    // All three fields are tested while the table is built, but the loop stops at the first
    // failure, so the user sees one message at a time.
    const struct {
        bool valid;
        const char* message;
    } checks[] = {{wholePartPositive(width_->text()), "Width has invalid value"},
                  {wholePartPositive(height_->text()), "Height has invalid value"},
                  {wholeNumberPositive(dpi_->text()), "DPI has invalid value"}};
    for (const auto& c : checks) {
        if (c.valid) continue;
        QMessageBox::critical(boxParent, QStringLiteral("ORVEX %1").arg(ORVEX_RELEASE_MAJOR), tr(c.message),
                              QMessageBox::Ok);
        return false;
    }
    return true;
}

void ExportSizeDialog::enableSizeControls(bool fit) {
    // The fit-to-page box is left out of the list, as it must stay usable to switch the other
    // controls back on.
    for (QWidget* w : std::initializer_list<QWidget*>{width_, height_, dpi_, units_, keepRatio_, view_})
        w->setEnabled(!fit);
}

void ExportSizeDialog::checkDimensions(bool fixedAspectRatio) {
    view_->applySetting(GfxWindow::SceneFixedRatio, fixedAspectRatio);
}

void ExportSizeDialog::checkWidth() {
    double v = 0;
    // Text that is no number leaves the view at its last size and stays in the field, where
    // validateFields refuses it on acceptance. checkHeight does the same.
    if (exportParseNumber(width_->text(), &v)) view_->applySetting(GfxWindow::SceneWidth, v);
}

void ExportSizeDialog::checkHeight() {
    double v = 0;
    if (exportParseNumber(height_->text(), &v)) view_->applySetting(GfxWindow::SceneHeight, v);
}

void ExportSizeDialog::checkUnits(int unit) { view_->applySetting(GfxWindow::SceneUnits, unit); }
