// The line edit with a backup text and the zoom-factor validator. Not used by the dialogs.
#include "io/inputhelpers.h"

#include <QFocusEvent>

namespace {

// An intermediate text whose decimal point stands later than this, or that is longer without
// one, is refused: a zoom factor has at most four digits before its point.
constexpr int MAX_INTEGER_DIGITS = 4;

} // namespace

QLocale inputNumberLocale() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    return c;
}

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QLineEdit::returnPressed, this, &LineEdit::handleReturnPressed);
}

void LineEdit::handleReturnPressed() { backup_ = text(); }

void LineEdit::focusInEvent(QFocusEvent* event) {
    backup_ = text();
    QLineEdit::focusInEvent(event);
}

void LineEdit::focusOutEvent(QFocusEvent* event) {
    if (isModified() && validator()) {
        QString t = text();
        int pos = cursorPosition();
        if (validator()->validate(t, pos) != QValidator::Acceptable) setText(backup_);
    }
    QLineEdit::focusOutEvent(event);
}

ZoomFactorValidator::ZoomFactorValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent) {
    setLocale(inputNumberLocale());
}

ZoomFactorValidator::ZoomFactorValidator(QObject* parent) : QDoubleValidator(parent) { setLocale(inputNumberLocale()); }

QValidator::State ZoomFactorValidator::validate(QString& input, int& pos) const {
    State state;
    if (input.endsWith(QLatin1Char('%'))) {
        QString number = input.left(input.size() - 1);
        state = QDoubleValidator::validate(number, pos);
        input = number + QLatin1Char('%');
    } else {
        state = QDoubleValidator::validate(input, pos);
    }
    if (state != Intermediate) return state;
    const int point = input.indexOf(locale().decimalPoint());
    if (point > MAX_INTEGER_DIGITS || (point < 0 && input.size() > MAX_INTEGER_DIGITS)) return Invalid;
    return Intermediate;
}
