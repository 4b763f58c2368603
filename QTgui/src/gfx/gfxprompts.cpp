// Qt's standard dialogs behind the graphics page's prompts. Not the page.
#include "gfx/gfxprompts.h"

#include "common/guiutils.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>

GfxPrompts GfxPrompts::standard() {
    GfxPrompts p;
    p.critical = [](QWidget* parent, const QString& text) { QMessageBox::critical(parent, orvexTitle(), text); };
    p.warning = [](QWidget* parent, const QString& text) { QMessageBox::warning(parent, orvexTitle(), text); };
    p.saveFileName = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        QString* selected) {
        const QString name = QFileDialog::getSaveFileName(parent, caption, dir, filter, selected);
        rememberFileDialogChoice(name);
        return name;
    };
    p.openFileNames = [](QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
        const QStringList names = QFileDialog::getOpenFileNames(parent, caption, dir, filter);
        if (!names.isEmpty()) rememberFileDialogChoice(names.first());
        return names;
    };
    p.color = [](QWidget* parent, const QColor& initial) {
        return QColorDialog::getColor(initial, parent, QObject::tr("Select Color"), QColorDialog::ShowAlphaChannel);
    };
    p.font = [](bool* ok, const QFont& initial) { return QFontDialog::getFont(ok, fontWithFaceStyle(initial), dialogParent(), QString()); };
    return p;
}
