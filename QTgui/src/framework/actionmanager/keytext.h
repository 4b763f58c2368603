// Key sequences as the texts shown in menus, tool tips and context menus.
// Not shortcut handling: these functions only format, and keep no state.
#pragma once

#include <QKeySequence>
#include <QString>

namespace Core {

// text parsed as a native key sequence, given back in format ("" for "").
QString keySequenceText(const QString& text, QKeySequence::SequenceFormat format = QKeySequence::NativeText);
// The one-key sequence of key (a key code with modifier bits) in format.
QString keyText(int key, QKeySequence::SequenceFormat format = QKeySequence::NativeText);
// The platform's sequence for a standard key in format.
QString standardKeyText(QKeySequence::StandardKey key, QKeySequence::SequenceFormat format = QKeySequence::NativeText);

} // namespace Core
