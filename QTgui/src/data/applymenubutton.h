// The Apply button of the Manage and Filter pane: a push button whose narrow right part opens a
// menu of alternatives, and the style that draws it as two panels with the menu arrow.
// Not the actions of the menu, which the pane gives it.
#pragma once

#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>

class QMenu;

class ApplyMenuButton : public QPushButton
{
    Q_OBJECT
public:
    enum PressedPart { NothingPressed = 0, MenuPart = 1, MainPart = 2 };

    explicit ApplyMenuButton(QWidget* parent = nullptr);

    void setCustomMenu(QMenu* menu);
    int pressedPart() const { return pressed; }

public slots:
    void showCustomMenu();

protected:
    bool hitButton(const QPoint& pos) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect menuPartRect();

    int pressed = NothingPressed;
    QPointer<QMenu> menu; // not owned
};

class CustomApplyButtonStyle : public QProxyStyle
{
    Q_OBJECT
public:
    CustomApplyButtonStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};
