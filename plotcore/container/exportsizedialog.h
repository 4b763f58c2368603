// The size controls that the export settings and print preview dialogs share: width, height and
// DPI fields, the unit box, the aspect lock and the fit-to-page box, applied at once to a preview
// unit view that holds the result. Not the dialogs' layouts or previews (graphexportdialog.h,
// ovprintpreviewdialog.h).
#pragma once

#include <QDialog>

class GraphicsContainer;
class OVUnitGraphicsView;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLineEdit;

class ExportSizeDialog : public QDialog {
    Q_OBJECT
public:
    OVUnitGraphicsView* view() const { return view_; }

protected:
    ExportSizeDialog(GraphicsContainer* container, Qt::WindowFlags flags);

    // Appends the labelled width, height, unit, DPI and the two check boxes to row.
    void addSizeControls(QHBoxLayout* row);
    // Gives the view the container's size in pixels with the aspect lock on.
    void sizeViewFromContainer();
    // Shows the view's size, unit, resolution and lock in the controls without their signals.
    void showViewValues();
    // Width, height and DPI in this order; the first invalid one gets a critical box over boxParent.
    bool validateFields(QWidget* boxParent);
    // The size controls and the view are enabled exactly when fit is false.
    void enableSizeControls(bool fit);

    GraphicsContainer* container_;
    QLineEdit* width_;
    QLineEdit* height_;
    QLineEdit* dpi_;
    QComboBox* units_;
    QCheckBox* keepRatio_;
    QCheckBox* fitPage_;
    OVUnitGraphicsView* view_;

protected slots:
    virtual void updateSceneInformation() = 0;
    void checkDimensions(bool fixedAspectRatio);
    void checkWidth();
    void checkHeight();
    virtual void checkDPI() = 0;
    void checkUnits(int unit);
    virtual void toggleOptions(bool fit) = 0;
};

// A number written in the C locale ("0,5" is not one); false for anything else, NaN and infinities.
bool exportParseNumber(const QString& text, double* value);
