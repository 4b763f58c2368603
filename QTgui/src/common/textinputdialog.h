// The shell's text-input dialog of a given size. Not a validator: the caller judges the answer.
#pragma once

#include <QInputMethod>
#include <QLineEdit>
#include <QString>

class QWidget;

// Sizes used when the caller gives none.
constexpr int kTextInputWidth = 500;
constexpr int kTextInputHeight = 100;

// Runs a modal input dialog of width by height (the defaults when either is not positive); the entered
// text, or "" when cancelled; ok, when given, tells whether OK was pressed.
QString getTextInput(QWidget* parent, const QString& title, const QString& label, int width, int height,
                     QLineEdit::EchoMode echo = QLineEdit::Normal, const QString& text = QString(), bool* ok = nullptr,
                     Qt::WindowFlags flags = Qt::WindowFlags(), Qt::InputMethodHints hints = Qt::ImhNone);
