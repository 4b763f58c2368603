// Title and size of the conversion dialog. Not the frame's chooser logic.
#include "data/numericsettingsdialog.h"

namespace {
constexpr int DIALOG_WIDTH = 440; // room for the chooser's two rows and the buttons
constexpr int DIALOG_HEIGHT = 100;
} // namespace

NumericSettingsDialog::NumericSettingsDialog(QWidget* parent) : AbstractMetadataSettingsDialog(parent)
{
    setupUi();
    adjustSize();
    setWindowTitle(QStringLiteral("Convert Type"));
    resize(DIALOG_WIDTH, DIALOG_HEIGHT);
}
