// The export settings dialog of a graph container: output size, unit, resolution and aspect lock
// around a preview of the rendered graphs; the chosen values stay in its preview view. Not the
// export itself (graphicscontainerrender.cpp) nor the print preview (ovprintpreviewdialog.h).
#pragma once

#include "container/exportsizedialog.h"

class QPushButton;

class GraphExportDialog : public ExportSizeDialog {
    Q_OBJECT
public:
    explicit GraphExportDialog(GraphicsContainer* container);

    // Runs the dialog modally; print mode shows "Fit Printer Page" and names the button "&Next".
    int exec(bool printMode);
    // The next exec sizes the preview from the container again.
    void reset() { initialised_ = false; }

public slots:
    void accept() override;
    void reject() override;

private slots:
    void updateSceneInformation() override;
    void checkDPI() override;
    void toggleOptions(bool fit) override;

private:
    struct Backup {
        QString width, height, dpi;
        int unit = 0;
        bool keepRatio = true;
    };
    void restoreBackup();

    QPushButton* exportButton_;
    QPushButton* cancelButton_;
    Backup backup_;
    bool initialised_ = false;
};
