// The expanding line edit: its width follows the text, between its first width and the parent's edge.
// Not a layout: it resizes itself and leaves its siblings alone.
#include "common/expandinglineedit.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int kCursorRoom = 4; // pixels beside the text margins, as the line edit itself keeps

} // namespace

ExpandingLineEdit::ExpandingLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &ExpandingLineEdit::resizeToContents);
    updateMinimumWidth();
}

void ExpandingLineEdit::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        updateMinimumWidth();
        break;
    default:
        break;
    }
    QLineEdit::changeEvent(event);
}

void ExpandingLineEdit::updateMinimumWidth()
{
    const QMargins text = textMargins();
    const QMargins contents = contentsMargins();
    const int width = text.left() + text.right() + kCursorRoom + contents.left() + contents.right();
    QStyleOptionFrame option;
    initStyleOption(&option);
    m_minimumWidth = style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, 0), this)
                         .expandedTo(QApplication::globalStrut())
                         .width();
}

void ExpandingLineEdit::resizeToContents()
{
    const int oldWidth = width();
    if (m_initialWidth == -1)
        m_initialWidth = oldWidth;
    int newWidth = oldWidth;
    if (QWidget* parent = parentWidget()) {
        const int hint = m_minimumWidth + fontMetrics().horizontalAdvance(displayText());
        const int limit = isRightToLeft() ? x() + oldWidth : parent->width() - x();
        newWidth = qMax(m_initialWidth, qMin(hint, limit));
    }
    if (m_widgetOwnsGeometry)
        setMaximumWidth(newWidth);
    if (isRightToLeft())
        move(x() + oldWidth - newWidth, y());
    resize(newWidth, height());
}
