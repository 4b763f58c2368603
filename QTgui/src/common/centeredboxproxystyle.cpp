// The centred check box of item views: the indicator and the focus rect of opted-in cells.
// Not for other elements: they keep the base style's rectangles.
#include "common/centeredboxproxystyle.h"

#include <QStyleOptionViewItem>

namespace {

constexpr int kViewItemVersion = 4; // the view-item option that carries the index

bool asksForCentring(const QStyleOption* option)
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    if (!item || item->version < kViewItemVersion)
        return false;
    const QVariant alignment = item->index.data(CenteredBoxProxyStyle::CheckAlignmentRole);
    return alignment.isValid() && (alignment.toUInt() & Qt::AlignHCenter);
}

} // namespace

QRect CenteredBoxProxyStyle::subElementRect(SubElement element, const QStyleOption* option,
                                            const QWidget* widget) const
{
    QRect r = QProxyStyle::subElementRect(element, option, widget);
    if (!asksForCentring(option))
        return r;
    if (element == SE_ItemViewItemCheckIndicator)
        r.moveLeft(option->rect.x() + option->rect.width() / 2 - r.width() / 2);
    else if (element == SE_ItemViewItemFocusRect)
        r = QRect(0, r.y(), r.x() + r.width(), r.height());
    return r;
}
