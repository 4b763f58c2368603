// The split Apply button: presses in the menu part open the menu without a click, and its
// two-panel style over Fusion. Not the pane's apply actions.
#include "data/applymenubutton.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTimer>

namespace {

constexpr int BUTTON_OPTION_VERSION = 1; // the first version of QStyleOptionButton

const QStyleOptionButton* buttonOption(const QStyleOption* option)
{
    if (!option || option->type != QStyleOption::SO_Button || option->version < BUTTON_OPTION_VERSION) return nullptr;
    return static_cast<const QStyleOptionButton*>(option);
}

QStyleOptionButton withMenu(const QStyleOptionButton& option)
{
    QStyleOptionButton copy(option);
    copy.features |= QStyleOptionButton::HasMenu;
    return copy;
}

} // namespace

ApplyMenuButton::ApplyMenuButton(QWidget* parent) : QPushButton(parent)
{
    auto* style = new CustomApplyButtonStyle;
    style->setParent(this);
    setStyle(style);
    if (style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons)) {
        setText(tr("&Apply   "));
        setIcon(style->standardIcon(QStyle::SP_DialogApplyButton));
    } else {
        setText(tr("&Apply"));
    }
}

void ApplyMenuButton::setCustomMenu(QMenu* customMenu) { menu = customMenu; }

QRect ApplyMenuButton::menuPartRect()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    QRect r = rect();
    r.setLeft(r.right() - style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this)
              - style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this));
    return r;
}

void ApplyMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QRect r = menuPartRect();
        if (r.isValid() && r.contains(event->pos())) {
            pressed = MenuPart;
            QTimer::singleShot(0, this, &ApplyMenuButton::showCustomMenu);
            return;
        }
    }
    pressed = MainPart;
    QPushButton::mousePressEvent(event);
}

void ApplyMenuButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
    pressed = NothingPressed;
}

bool ApplyMenuButton::hitButton(const QPoint& pos) const
{
    return QPushButton::hitButton(pos) && pressed != MenuPart;
}

void ApplyMenuButton::showCustomMenu()
{
    if (menu) menu->exec(mapToGlobal(rect().bottomLeft()));
    pressed = NothingPressed;
    update();
}

CustomApplyButtonStyle::CustomApplyButtonStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int CustomApplyButtonStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (const QStyleOptionButton* b = buttonOption(option)) {
        const QStyleOptionButton menuOption = withMenu(*b);
        return QProxyStyle::pixelMetric(metric, &menuOption, widget);
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QRect CustomApplyButtonStyle::subElementRect(SubElement element, const QStyleOption* option,
                                             const QWidget* widget) const
{
    if (const QStyleOptionButton* b = buttonOption(option)) {
        const QStyleOptionButton menuOption = withMenu(*b);
        return QProxyStyle::subElementRect(element, &menuOption, widget);
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize CustomApplyButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                               const QWidget* widget) const
{
    if (const QStyleOptionButton* b = buttonOption(option)) {
        const QStyleOptionButton menuOption = withMenu(*b);
        const QSize wider = size + QSize(pixelMetric(PM_MenuButtonIndicator, &menuOption, widget), 0);
        return QProxyStyle::sizeFromContents(type, &menuOption, wider, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void CustomApplyButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const
{
    const QStyleOptionButton* b = buttonOption(option);
    if (b && (element == CE_PushButtonBevel || element == CE_PushButtonLabel)) {
        const QStyleOptionButton menuOption = withMenu(*b);
        QProxyStyle::drawControl(element, &menuOption, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CustomApplyButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                           const QWidget* widget) const
{
    if (element != PE_PanelButtonCommand) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QStyleOptionButton* b = buttonOption(option);
    QStyleOptionButton main = b ? withMenu(*b) : QStyleOptionButton();
    QStyleOptionButton part = main;
    constexpr QStyle::State pressedLook = State_Sunken | State_MouseOver;
    if (const auto* button = qobject_cast<const ApplyMenuButton*>(widget)) {
        if (button->pressedPart() == ApplyMenuButton::MenuPart) {
            main.state &= ~pressedLook;
            part.state |= pressedLook;
        } else if (button->pressedPart() == ApplyMenuButton::MainPart) {
            part.state &= ~pressedLook;
        }
    }
    const int m = pixelMetric(PM_ButtonMargin, option, widget);
    const int i = pixelMetric(PM_MenuButtonIndicator, option, widget);
    const int w = i + m / 2;
    const QRect r = option->rect;
    part.rect = QRect(r.right() - m / 2 - i, r.top(), w, r.height());
    QProxyStyle::drawPrimitive(PE_PanelButtonCommand, &part, painter, widget);
    main.rect = r.adjusted(0, 0, -w, 0);
    QProxyStyle::drawPrimitive(PE_PanelButtonCommand, &main, painter, widget);
}
