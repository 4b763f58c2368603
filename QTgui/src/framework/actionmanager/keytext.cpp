// Key-sequence texts for menus and tool tips.
// Not locale handling beyond what QKeySequence's native format does.
#include "framework/actionmanager/keytext.h"

namespace Core {

QString keySequenceText(const QString& text, QKeySequence::SequenceFormat format)
{
    return QKeySequence::fromString(text, QKeySequence::NativeText).toString(format);
}

QString keyText(int key, QKeySequence::SequenceFormat format) { return QKeySequence(key).toString(format); }

QString standardKeyText(QKeySequence::StandardKey key, QKeySequence::SequenceFormat format)
{
    return QKeySequence(key).toString(format);
}

} // namespace Core
