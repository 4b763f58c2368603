// The styled bar's panel properties and paint, the click label's size and click detection.
// Not styled here: ManhattanStyle draws the bar from its properties.
#include "framework/utils/styledbar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolBar>

namespace Utils {

// Provides a bar that leaves its painting to the current style, and a label whose size hint
// depends on a reserved text instead of the shown one. The label reports a click when a left press
// is followed by a left release inside it.
StyledBar::StyledBar(QWidget* parent) : QWidget(parent)
{
    setProperty("panelwidget", true);
    setProperty("panelwidget_singlerow", true);
    setProperty("lightColored", false);
}

void StyledBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionToolBar option;
    option.rect = rect();
    option.state = QStyle::State_Horizontal;
    // Passing the widget lets the style read the properties set in the constructor; the option
    // carries only the rectangle and orientation.
    style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);
}

FixedSizeClickLabel::FixedSizeClickLabel(QWidget* parent) : QLabel(parent) {}

void FixedSizeClickLabel::setText(const QString& text, const QString& maxText)
{
    QLabel::setText(text);
    m_maxText = maxText;
}

QSize FixedSizeClickLabel::sizeHint() const { return fontMetrics().boundingRect(m_maxText).size(); }

void FixedSizeClickLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

void FixedSizeClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing another button leaves a pending left press as it is.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_pressed && rect().contains(event->pos()))
        emit clicked();
    m_pressed = false;
}

} // namespace Utils
