// ManhattanStyle: the desktop's panel look (gradient tool bars, status and menu bars, flat fading
// tool buttons, compact metrics) as a proxy over the platform style. Not for dialogs: left to the base.
#pragma once

#include <QFontMetrics>
#include <QProxyStyle>

#include <memory>

namespace Utils {

class StyleAnimator;
struct ManhattanStyleState;

class ManhattanStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit ManhattanStyle(const QString& baseStyleName);
    ~ManhattanStyle() override;

    // A menu item's text as drawn: the key column a menu adds ("\tF8") goes when the label already
    // names that key in parentheses ("Step In (F8)").
    static QString menuItemText(const QString& text);

    void polish(QPalette& palette) override;
    void polish(QApplication* app) override;
    void polish(QWidget* widget) override;
    void unpolish(QApplication* app) override;
    void unpolish(QWidget* widget) override;
    QPalette standardPalette() const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     const QPoint& pos, const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;

    const StyleAnimator& animator() const;

private:
    void drawPanelButtonTool(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawButtonToolFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void startTransition(const QStyleOption* option, int oldState, QWidget* widget) const;
    void drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawComboBoxLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawToolBar(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
    void drawMenuBarItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;

    std::unique_ptr<ManhattanStyleState> d;
};

bool isPanelWidget(const QWidget* widget);
bool isLightColored(const QWidget* widget);
bool isStyleEnabled(const QWidget* widget);
QPalette panelTextPalette(const QPalette& palette, bool light);

// The combo-box label's text in width: a trailing "*" stays visible when keepAsterisk is set.
QString elidedComboText(const QString& text, const QFontMetrics& metrics, int width, bool keepAsterisk);

// A 1-pixel separator at the edge of rect (the left edge when reverse) in the panel's look.
void drawToolButtonSeparator(QPainter* painter, const QRect& rect, bool reverse);

} // namespace Utils
