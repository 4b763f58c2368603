// A print preview of a graph container on a given printer with the size, unit, resolution,
// aspect and fit-to-page controls of the export dialog below it. Not the container's own printing,
// which goes through Qt's print preview dialog (graphicscontainerrender.cpp).
#pragma once

#include "container/exportsizedialog.h"

class QPrinter;
class QPrintPreviewWidget;

class OVPrintPreviewDialog : public ExportSizeDialog {
    Q_OBJECT
public:
    OVPrintPreviewDialog(GraphicsContainer* container, QPrinter* printer, Qt::WindowFlags flags = Qt::WindowFlags());

    QPrintPreviewWidget* previewWidget() const { return preview_; }

public slots:
    int exec() override;
    void accept() override;

signals:
    void paintRequested(QPrinter* printer);

private slots:
    void updateSceneInformation() override;
    void checkDPI() override;
    void toggleOptions(bool fit) override;

private:
    QPrintPreviewWidget* preview_;
};
