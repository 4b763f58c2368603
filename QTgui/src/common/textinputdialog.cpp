// The sized text-input dialog. Not the dialogs that ask through it.
#include "common/textinputdialog.h"

#include <QInputDialog>

// Sets up a QInputDialog on the stack, blocks in exec until the user answers, and hands back the
// text.
QString getTextInput(QWidget* parent, const QString& title, const QString& label, int width, int height,
                     QLineEdit::EchoMode echo, const QString& text, bool* ok, Qt::WindowFlags flags,
                     Qt::InputMethodHints hints)
{
    QInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(text);
    dialog.setInputMethodHints(hints);
    // Both sizes must be positive, or both defaults apply: 300 by 0 opens at 500 by 100.
    dialog.resize(width > 0 && height > 0 ? QSize(width, height) : QSize(kTextInputWidth, kTextInputHeight));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    // An accepted empty answer also reads as empty; ok tells it from a cancel.
    return accepted ? dialog.textValue() : QString();
}
