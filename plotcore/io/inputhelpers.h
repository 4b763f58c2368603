// Two small input helpers that the library exports: a line edit that puts its last accepted text
// back when the user leaves it with an unacceptable one, and a validator of zoom factors written
// with or without a percent sign. Not the export dialogs' fields (container/exportsizedialog.h).
#pragma once

#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>

// The locale in which the library's fields read numbers: C, without group separators.
QLocale inputNumberLocale();

class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void handleReturnPressed();

private:
    QString backup_;
};

// Numbers in the C locale: "150%" and "150" validate alike, "1,5" does not.
class ZoomFactorValidator : public QDoubleValidator {
    Q_OBJECT
public:
    ZoomFactorValidator(double bottom, double top, int decimals, QObject* parent);
    explicit ZoomFactorValidator(QObject* parent);

    State validate(QString& input, int& pos) const override;
};
