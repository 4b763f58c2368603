// A style that centres the check boxes of table cells whose model asks for it.
// Not a delegate: the model opts in per cell through the role Qt::UserRole + 17.
#pragma once

#include <QProxyStyle>

class CenteredBoxProxyStyle : public QProxyStyle
{
public:
    // The role whose data, as an unsigned integer, may hold Qt::AlignHCenter.
    static constexpr int CheckAlignmentRole = Qt::UserRole + 17;

    CenteredBoxProxyStyle() = default;

    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
};
