// The panel look: polishing, metrics, hints, primitives, controls, tool buttons and combo boxes,
// and the cross-fade of tool-button panels. Not thread-safe: GUI thread only.
#include "framework/utils/manhattanstyle.h"

#include "framework/utils/styleanimator.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "framework/utils/utilsicons.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <array>

namespace Utils {

namespace {

constexpr auto kStateAnimating = QStyle::StateFlag(0x40); // painted into an animation image
constexpr int kPanelMaxHeight = 22;    // tool buttons, line edits and combo boxes in panels
constexpr int kSingleRowHeight = 24;   // "panelwidget_singlerow"
constexpr int kStatusBarHeight = 26;
constexpr int kFadeInMs = 75;          // entering hover or pressed
constexpr int kFadeOutMs = 150;        // leaving hover
constexpr int kComboExtraWidth = 14;

// These three helpers allow for currentTheme() being null: flags then read as false and colours
// come back invalid. Code that must not write an invalid colour into a palette has to test
// isValid() first, as the menu item branch of drawControl() does.
Theme* theme() { return currentTheme(); }
bool themeFlag(Theme::Flag f) { return theme() && theme()->flag(f); }
QColor themeColor(Theme::Color c) { return theme() ? theme()->color(c) : QColor(); }

// Dereferences the widget, so callers must rule out null first.
bool inDialog(const QWidget* widget) { return widget->window()->windowType() == Qt::Dialog; }

// The walk starts at the widget itself and follows parentWidget() to the top, also across window
// borders. One true value on the way is enough, so a child that sets the property to false cannot
// cancel a true value on a parent.
bool anyAncestorHas(const QWidget* widget, const char* property)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(property).toBool())
            return true;
    return false;
}

// Looks at this one widget and not at its parents, and treats a null widget or an unset property
// as false. That is why drawing code can pass on its widget argument without a check.
bool propertyOf(const QWidget* widget, const char* property)
{
    return widget && widget->property(property).toBool();
}

} // namespace

// A null widget counts as enabled, and setting the property on a container switches the style off
// for all that lies below it.
bool isStyleEnabled(const QWidget* widget) { return !widget || !anyAncestorHas(widget, "_q_custom_style_disabled"); }

// Decides whether a widget gets the panel look. polish(), the metrics, the hints and the drawing
// entry points all ask this, so a change here moves widgets in or out of the look everywhere at
// once. The answer depends on the current parents, so reparenting a widget can change it.
bool isPanelWidget(const QWidget* widget)
{
    if (!widget || inDialog(widget))
        return false;
    // The main window is accepted before the disabling property is looked at, so that property has
    // no effect on the window's own result.
    if (qobject_cast<const QMainWindow*>(widget))
        return true;
    // A tab bar qualifies wherever it sits and needs no tool bar or "panelwidget" parent.
    if (qobject_cast<const QTabBar*>(widget))
        return isStyleEnabled(widget);
    // The nearest bar or marked container ends the search, but the enabled test then starts again
    // from the original widget, so a disabling property anywhere on its parent chain still counts.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QToolBar*>(w) || qobject_cast<const QStatusBar*>(w)
            || qobject_cast<const QMenuBar*>(w) || w->property("panelwidget").toBool())
            return isStyleEnabled(widget);
    }
    return false;
}

bool isLightColored(const QWidget* widget)
{
    return widget && !inDialog(widget) && anyAncestorHas(widget, "lightColored");
}

// Returns a changed copy of the palette. Here light describes the background, so light panels get
// the dark text colour and dark panels the light one.
QPalette panelTextPalette(const QPalette& palette, bool light)
{
    QPalette pal = palette;
    const QColor text = themeColor(light ? Theme::PanelTextColorDark : Theme::PanelTextColorLight);
    // The All group includes Disabled, so these two calls must come before the Disabled brushes
    // below or they would overwrite them.
    pal.setBrush(QPalette::All, QPalette::WindowText, text);
    pal.setBrush(QPalette::All, QPalette::ButtonText, text);
    // On a light panel, disabled text is the normal colour at alpha 100 of 255. On a dark panel it
    // is a separate theme colour.
    QColor disabled = text;
    if (light)
        disabled.setAlpha(100);
    else
        disabled = themeColor(Theme::IconsDisabledColor);
    pal.setBrush(QPalette::Disabled, QPalette::WindowText, disabled);
    pal.setBrush(QPalette::Disabled, QPalette::ButtonText, disabled);
    return pal;
}

// Shortens text to width in pixels. With keepAsterisk, a trailing "*" survives the cut, so a
// marked entry can still be told from an unmarked one.
QString elidedComboText(const QString& text, const QFontMetrics& metrics, int width, bool keepAsterisk)
{
    const QString asterisk = QStringLiteral("*");
    // The star's width is taken off first and the star put back afterwards. With a width of 100
    // and a star 6 wide, the text is elided to 94. As the text was wider than 100, the elision is
    // certain to cut its own star, so the result ends in one star and not two.
    if (keepAsterisk && text.endsWith(asterisk) && metrics.horizontalAdvance(text) > width)
        return metrics.elidedText(text, Qt::ElideRight, width - metrics.horizontalAdvance(asterisk)) + asterisk;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

namespace {

// A vertical gradient of colour along rect's right edge, with alphas at 0, 0.4, 0.7 and 1.
QLinearGradient separatorGradient(const QRectF& rect, const QColor& colour, const std::array<int, 4>& alphas)
{
    // Stop i is paired with alphas[i], so this table, the loop bound and the array type must keep
    // the same length.
    constexpr qreal kStops[] = {0, 0.4, 0.7, 1};
    QLinearGradient gradient(rect.topRight(), rect.bottomRight());
    for (int i = 0; i < 4; ++i) {
        QColor c = colour;
        c.setAlpha(alphas[i]);
        gradient.setColorAt(kStops[i], c);
    }
    return gradient;
}

} // namespace

// Paints a separator along the right edge of rect. The flat look is a single theme-coloured line;
// otherwise a white and a black line side by side give an engraved look. It changes the painter's
// pen without restoring it, so callers that care must save the painter.
void drawToolButtonSeparator(QPainter* painter, const QRect& rect, bool reverse)
{
    // The half-pixel inset puts one-pixel lines on pixel centres. For a rect of 10 by 20 at the
    // origin the right edge becomes x = 9.5, the middle of the last column, and the flat line
    // below runs from y = 3.5 to 16.5.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (themeFlag(Theme::FlatToolBars)) {
        painter->setPen(themeColor(Theme::FancyToolBarSeparatorColor));
        painter->drawLine(r.topRight() + QPointF(0, 3), r.bottomRight() - QPointF(0, 3));
        return;
    }
    painter->setPen(QPen(separatorGradient(r, Qt::white, {20, 60, 50, 40}), 1));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->setPen(QPen(separatorGradient(r, Qt::black, {30, 70, 70, 40}), 1));
    // With reverse the dark line goes to the left edge of rect, otherwise one pixel left of the
    // white line. The same pen serves both places because the gradient varies only with y.
    if (reverse)
        painter->drawLine(r.topLeft(), r.bottomLeft());
    else
        painter->drawLine(r.topRight() - QPointF(1, 0), r.bottomRight() - QPointF(1, 0));
}

// State kept behind the style's d pointer. As it is reached through a pointer, the const drawing
// methods can still start and stop animations in it.
struct ManhattanStyleState
{
    // Both pixmaps are made once in the constructor and handed out by standardPixmap().
    QPixmap extensionButton;
    QPixmap closeButton;
    // Holds the running cross-fades, looked up by widget. startTransition() adds them and
    // drawPanelButtonTool() paints or stops them.
    StyleAnimator animator;
};

// QStyleFactory::create() returns null for an unknown name, and QProxyStyle then falls back to the
// native default style. The proxy takes ownership of the style it is given.
ManhattanStyle::ManhattanStyle(const QString& baseStyleName)
    : QProxyStyle(QStyleFactory::create(baseStyleName)), d(new ManhattanStyleState)
{
    d->extensionButton = Icons::EXTENSION_TOOLBAR.pixmap(QIcon::Normal);
    d->closeButton = Icons::CLOSE_PANEL_DARK.pixmap(QIcon::Normal);
}

ManhattanStyle::~ManhattanStyle() = default;

const StyleAnimator& ManhattanStyle::animator() const { return d->animator; }

void ManhattanStyle::polish(QPalette& palette) { QProxyStyle::polish(palette); }
void ManhattanStyle::polish(QApplication* app) { QProxyStyle::polish(app); }
void ManhattanStyle::unpolish(QApplication* app) { QProxyStyle::unpolish(app); }
QPalette ManhattanStyle::standardPalette() const { return QProxyStyle::standardPalette(); }

QRect ManhattanStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return QProxyStyle::subElementRect(element, option, widget);
}

QStyle::SubControl ManhattanStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                                         const QPoint& pos, const QWidget* widget) const
{
    return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
}

QRect ManhattanStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                     SubControl subControl, const QWidget* widget) const
{
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QPixmap ManhattanStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    return QProxyStyle::generatedIconPixmap(mode, pixmap, option);
}

namespace {

// Applies sizes, palette and hover tracking to one panel widget. The tests after the first form an
// else-if chain, so one branch at most applies: a tool button that also carries
// "panelwidget_singlerow" gets the maximum height of 22, not the fixed height of 24.
void polishPanelWidget(QWidget* widget)
{
    if (qobject_cast<QDockWidget*>(widget))
        widget->setContentsMargins(0, 0, 0, 0);
    // Makes layouts place the widget by its real rectangle and not by a layout rectangle reported
    // by the style, so panel items sit edge to edge.
    widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, true);
    if (qobject_cast<QToolButton*>(widget) || qobject_cast<QLineEdit*>(widget)) {
        // Without WA_Hover, Qt would not repaint the widget when the mouse enters or leaves, and
        // the hover look and its fades would not show.
        widget->setAttribute(Qt::WA_Hover);
        widget->setMaximumHeight(kPanelMaxHeight);
    } else if (qobject_cast<QLabel*>(widget)) {
        widget->setPalette(panelTextPalette(widget->palette(), isLightColored(widget)));
    } else if (widget->property("panelwidget_singlerow").toBool()) {
        widget->setFixedHeight(kSingleRowHeight);
    } else if (qobject_cast<QStatusBar*>(widget)) {
        widget->setFixedHeight(kStatusBarHeight);
    } else if (qobject_cast<QComboBox*>(widget)) {
        const bool light = isLightColored(widget);
        QPalette pal = panelTextPalette(widget->palette(), light);
        // This replaces WindowText in every colour group, the disabled one included.
        // drawComboBoxLabel() therefore takes the colour for disabled text from the theme and not
        // from this palette.
        if (!light)
            pal.setBrush(QPalette::All, QPalette::WindowText, themeColor(Theme::ComboBoxTextColor));
        widget->setPalette(pal);
        widget->setMaximumHeight(kPanelMaxHeight);
        widget->setAttribute(Qt::WA_Hover);
    }
}

} // namespace

// The base style goes first, so the settings made here win over its own. Whether the widget is in
// a panel is judged by the parents it has at this moment.
void ManhattanStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Class names are compared as strings, so no Oxygen header or library is needed. The filter
    // can be removed only after the base polish() above, which is where a style installs it.
    if (baseStyle()->inherits("OxygenStyle") || baseStyle()->inherits("Oxygen::Style")) {
        if (qobject_cast<QToolBar*>(widget) || qobject_cast<QDockWidget*>(widget)) {
            widget->removeEventFilter(baseStyle());
            widget->setContentsMargins(0, 0, 0, 0);
        }
    }
    if (isPanelWidget(widget))
        polishPanelWidget(widget);
}

void ManhattanStyle::unpolish(QWidget* widget)
{
    QProxyStyle::unpolish(widget);
    if (!isPanelWidget(widget))
        return;
    widget->setAttribute(Qt::WA_LayoutUsesWidgetRect, false);
    if (qobject_cast<QTabBar*>(widget) || qobject_cast<QToolBar*>(widget) || qobject_cast<QComboBox*>(widget))
        widget->setAttribute(Qt::WA_Hover, false);
}

// A case that ends in return overrides the base style; a break falls through to the base call at
// the end. With a null widget, panel is false and just the unconditional cases apply.
int ManhattanStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const bool panel = isPanelWidget(widget);
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_MenuBarPanelWidth:
    case PM_ToolBarItemSpacing:
    case PM_ToolBarItemMargin:
        if (panel)
            return 0;
        break;
    // Within panels only line edits get the one-pixel frame. Other panel widgets, such as the tool
    // buttons whose label drawToolButton() insets by this metric, keep the base style's value.
    case PM_DefaultFrameWidth:
        if (panel && qobject_cast<const QLineEdit*>(widget))
            return 1;
        break;
    // These two apply to all widgets, in panels or not, which gives one-pixel dock separators
    // throughout the application.
    case PM_DockWidgetSeparatorExtent:
    case PM_DockWidgetHandleExtent:
        return 1;
    case PM_SplitterWidth:
        if (propertyOf(widget, "minisplitter"))
            return 1;
        break;
    case PM_MenuPanelWidth:
    case PM_MenuBarVMargin:
    case PM_MenuBarHMargin:
    case PM_ToolBarFrameWidth:
        if (panel)
            return 1;
        break;
    case PM_ToolBarIconSize:
    case PM_ButtonIconSize:
        if (panel)
            return 16;
        break;
    case PM_SmallIconSize:
        return 16;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize ManhattanStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const
{
    // Goes together with PM_SplitterWidth, which also returns 1 for "minisplitter": both must
    // agree for the handle to be one pixel thick.
    if (type == CT_Splitter && propertyOf(widget, "minisplitter"))
        return QSize(1, 1);
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The extra width is added to the base style's result, so a box measured at 80 pixels becomes
    // 94. The height is left alone, as polish() limits it.
    if (type == CT_ComboBox && isPanelWidget(widget))
        result += QSize(kComboExtraWidth, 0);
    return result;
}

int ManhattanStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_EtchDisabledText:
        // Menus are named separately because a QMenu is usually not a panel widget. Returning 0
        // turns off the etched copy behind disabled text.
        if (isPanelWidget(widget) || qobject_cast<const QMenu*>(widget))
            return 0;
        break;
    case SH_ItemView_ActivateItemOnSingleClick:
        if (widget) {
            // A view can choose its own activation through this property. An unset property gives
            // an invalid QVariant, which must be told apart from false: unset leaves the choice to
            // the base style, false forces single-click activation off.
            const QVariant mode = widget->property("ActivationMode");
            if (mode.isValid())
                return mode.toBool();
        }
        break;
    case SH_ItemView_ArrowKeysNavigateIntoChildren:
        return 1;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QPixmap ManhattanStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    // A request without a widget gets the panel pixmaps too, since nothing shows that it comes
    // from outside a panel.
    if (!widget || isPanelWidget(widget)) {
        if (pixmap == SP_TitleBarCloseButton)
            return d->closeButton;
        if (pixmap == SP_ToolBarHorizontalExtensionButton)
            return d->extensionButton;
    }
    return QProxyStyle::standardPixmap(pixmap, option, widget);
}

QIcon ManhattanStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    constexpr int kLargeIcon = 32; // below this the computer icon looks blurred; use our own
    QIcon result = QProxyStyle::standardIcon(icon, option, widget);
    if (icon == SP_ComputerIcon) {
        // An icon that reports no sizes gives an empty list. std::any_of is then false, so our own
        // picture is used in that case as well.
        const QList<QSize> sizes = result.availableSizes(QIcon::Normal, QIcon::Off);
        const bool large = std::any_of(sizes.begin(), sizes.end(), [](const QSize& s) { return s.width() >= kLargeIcon; });
        if (!large) {
            // Must run before the icon is built, as the ":/" path can be found only once its
            // resources are registered.
            utilsInitResources();
            result = QIcon(QStringLiteral(":/utils/images/Desktop.png"));
        }
    }
    return result;
}

// ---- primitives ----

void ManhattanStyle::startTransition(const QStyleOption* option, int oldState, QWidget* widget) const
{
    // Prepares a cross-fade from the look in oldState to the look in option->state by painting
    // both into images. A new QImage holds undefined pixels, so both are cleared first; the fill
    // must be transparent because the tool bar shows through the button.
    QImage startImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
    QImage endImage(option->rect.size(), QImage::Format_ARGB32_Premultiplied);
    startImage.fill(Qt::transparent);
    endImage.fill(Qt::transparent);
    QStyleOption opt = *option;
    // The images cover just the button, so the rectangle moves to the origin. Painting at the
    // original position could fall outside the image.
    opt.rect = QRect(QPoint(0, 0), option->rect.size());
    opt.state = QStyle::State(oldState) | kStateAnimating;
    {
        // The braces end the painter's life before the image is passed on; an image should not be
        // copied while a painter is still active on it.
        QPainter p(&startImage);
        // When a fade is already running, its present blend becomes the new start image. If the
        // mouse leaves halfway through a fade-in, the fade-out thus begins at the half-lit look
        // and does not jump.
        if (Animation* running = d->animator.animationOf(widget)) {
            running->paint(&p, &opt);
            running->stop();
        } else {
            drawPrimitive(PE_PanelButtonTool, &opt, &p, widget);
        }
    }
    auto* t = new Transition;
    t->setWidget(widget);
    t->setStartImage(startImage);
    d->animator.start(t);
    opt.state = option->state | kStateAnimating;
    {
        QPainter p(&endImage);
        drawPrimitive(PE_PanelButtonTool, &opt, &p, widget);
    }
    t->setEndImage(endImage);
    // The choice rests on the old state alone. Moving onto a button fades in 75 ms, while checking
    // a button that is already hovered has State_MouseOver in oldState and so takes 150 ms.
    t->setDuration(oldState & State_MouseOver ? kFadeOutMs : kFadeInMs);
    t->setStartTime(QTime::currentTime());
}

// Paints one fixed state of a button with no animation. It serves both for direct drawing and for
// the two images of a transition, so it must depend on option and widget alone.
void ManhattanStyle::drawButtonToolFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setPen(QColor(0, 0, 0, 40));
    // The order sets the priority: pressed or checked wins over hover, and hover over
    // "highlightWidget". A disabled button shows no hover fill, even with the mouse on it.
    if (option->state & (State_Sunken | State_On)) {
        painter->fillRect(option->rect, themeColor(Theme::FancyToolButtonSelectedColor));
        if (!themeFlag(Theme::FlatToolBars)) {
            painter->drawLine(r.topLeft() + QPointF(1, 0), r.topRight() - QPointF(1, 0));
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->drawLine(r.topRight(), r.bottomRight());
        }
    } else if ((option->state & State_Enabled) && (option->state & State_MouseOver)) {
        painter->fillRect(option->rect, themeColor(Theme::FancyToolButtonHoverColor));
    } else if (propertyOf(widget, "highlightWidget")) {
        painter->fillRect(option->rect, QColor(0, 0, 0, 128));
    }
    // The focus frame needs both flags, so it appears when focus moved by keyboard and not after a
    // mouse click.
    if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) {
        QColor highlight = option->palette.highlight().color();
        // The pen copies the colour at alpha 0.4 before the alpha drops to 0.3 for the fill, which
        // leaves the outline a little stronger than the inside.
        highlight.setAlphaF(0.4f);
        painter->setPen(QPen(highlight.lighter(150), 1));
        highlight.setAlphaF(0.3f);
        painter->setBrush(highlight);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(2.5, 2.5, -2.5, -2.5), 2, 2);
    }
    painter->restore();
}

// Compares the state being painted with the one painted last time and starts a fade when hover or
// checked has changed. The last state and size live in dynamic properties on the widget, so there
// is one record per widget and a widget should have one part drawn this way.
void ManhattanStyle::drawPanelButtonTool(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    auto* w = const_cast<QWidget*>(widget);
    // The cast is needed because the style interface passes a const widget while setProperty()
    // changes it. Painting into an animation image skips this block, so it neither overwrites the
    // record nor starts a nested fade.
    if (w && !(option->state & kStateAnimating)) {
        const int oldState = w->property("_q_stylestate").toInt();
        const QRect oldRect = w->property("_q_stylerect").toRect();
        w->setProperty("_q_stylestate", int(option->state));
        w->setProperty("_q_stylerect", w->rect());
        // Only these two bits count. Pressing a button sets State_Sunken, which changes its look
        // at once, without a fade.
        const bool changed = (oldState & State_On) != (option->state & State_On)
                             || (oldState & State_MouseOver) != (option->state & State_MouseOver);
        // After a resize the images of a running fade no longer fit, so it is stopped. On the
        // first paint the stored rectangle is null and differs from the real one, so a new button
        // appears without fading in.
        if (oldRect != w->rect())
            d->animator.stop(w);
        else if (changed)
            startTransition(option, oldState, w);
    }
    // Looked up after the block above, so a fade that has just been started is already used for
    // this paint, and a stopped one is not.
    Animation* animation = d->animator.animationOf(w);
    if ((option->state & kStateAnimating) || !animation)
        drawButtonToolFrame(option, painter, widget);
    else
        animation->paint(painter, option);
}

namespace {

// Paints the background of a line edit: a plain fill in the flat look, otherwise a fill with a
// stretched border picture on top and a tinted frame for focus or hover.
void drawLineEditPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    const bool enabled = option->state & QStyle::State_Enabled;
    if (themeFlag(Theme::FlatToolBars)) {
        painter->save();
        if (!enabled)
            painter->setOpacity(0.75);
        painter->fillRect(option->rect, option->palette.base());
        painter->restore();
        return;
    }
    // The fill stays one pixel inside the rectangle and leaves the outermost pixels to the border
    // picture. Setting the brush origin makes a textured base brush start at the field's own
    // corner.
    const QRect background = option->rect.adjusted(1, 1, -1, -1);
    painter->save();
    painter->setBrushOrigin(background.topLeft());
    painter->fillRect(background, option->palette.base());
    // Function-level statics are loaded at the first paint that gets here and then reused. A
    // QPixmap needs a running QGuiApplication, so these could not be file-level objects built
    // before main().
    static const QPixmap field(StyleHelper::imageFileForScreen(QStringLiteral(":/utils/images/qtc/inputfield.png")));
    static const QPixmap fieldDisabled(
        StyleHelper::imageFileForScreen(QStringLiteral(":/utils/images/qtc/inputfield_disabled.png")));
    StyleHelper::drawNinePatch(enabled ? field : fieldDisabled, painter, option->rect, 5, 5, 5, 5);
    const bool focused = option->state & QStyle::State_HasFocus;
    const bool hovered = option->state & QStyle::State_MouseOver;
    if (enabled && (focused || hovered)) {
        QColor frame = StyleHelper::panelBaseColor();
        // Focus takes precedence: a field that is both focused and hovered gets alpha 100, not 50.
        frame.setAlpha(focused ? 100 : 50);
        painter->setPen(QPen(frame, 1));
        painter->drawRect(QRectF(background).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    painter->restore();
    (void)widget;
}

// Paints the drag handle of a tool bar. A horizontal bar gets a column of dots, a vertical one a
// row.
void drawGripDots(const QStyleOption* option, QPainter* painter)
{
    constexpr int kDot = 2, kGap = 6;
    const QRect r = option->rect;
    QVector<QRect> dots;
    if (option->state & QStyle::State_Horizontal) {
        // With a rect of 10 by 24 at the origin the loop runs while y is below 16, giving dots at
        // y = 6 and y = 12, both at x = 2.
        for (int y = r.top() + kGap; y < r.height() - 8; y += kGap)
            dots.append(QRect(r.left() + 2, y, kDot, kDot));
    } else {
        for (int x = r.left() + kGap; x < r.width() - 8; x += kGap)
            dots.append(QRect(x, r.top() + 2, kDot, kDot));
    }
    QColor base = StyleHelper::panelBaseColor();
    base.setAlphaF(0.4f);
    QColor border = StyleHelper::panelBorderColor();
    border.setAlphaF(0.4f);
    painter->save();
    painter->setPen(Qt::NoPen);
    for (const QRect& dot : dots) {
        // Each grip is four overlapping 2-pixel squares, painted in this order so that later ones
        // cover earlier ones. The last is shifted by 4, so a grip spans 6 pixels, the same as
        // kGap: neighbours touch but do not overlap.
        painter->fillRect(dot, base);
        painter->fillRect(dot.translated(1, 1), border);
        painter->fillRect(dot.translated(3, 3), option->palette.light());
        painter->fillRect(dot.translated(4, 4), option->palette.dark());
    }
    painter->restore();
}

void drawStatusBarPanel(const QStyleOption* option, QPainter* painter)
{
    const QRect r = option->rect;
    painter->save();
    if (themeFlag(Theme::FlatToolBars)) {
        painter->fillRect(r, StyleHelper::panelBaseColor());
    } else {
        painter->fillRect(r, StyleHelper::statusBarFill(r));
        const QRectF b = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QColor(255, 255, 255, 60));
        painter->drawLine(b.topLeft() + QPointF(0, 1), b.topRight() + QPointF(0, 1));
        // The dark line takes the top pixel row, with the pale line from above directly beneath
        // it. The two together form a bevel.
        painter->setPen(StyleHelper::panelBorderColor().darker(110));
        painter->drawLine(b.topLeft(), b.topRight());
    }
    if (themeFlag(Theme::DrawToolBarBorders)) {
        painter->setPen(StyleHelper::toolBarLineColor());
        painter->drawLine(QRectF(r).topLeft(), QRectF(r).topRight());
    }
    painter->restore();
}

} // namespace

void ManhattanStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // Anything outside a panel goes to the base style untouched, so the cases below may rely on a
    // non-null panel widget.
    if (!isPanelWidget(widget)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    switch (element) {
    case PE_FrameDockWidget:
        // Calls the common implementation directly and bypasses the base style, which therefore
        // has no say in the dock frame.
        QCommonStyle::drawPrimitive(element, option, painter, widget);
        break;
    // Nothing is drawn here on purpose of the case itself: status bar items in a panel have no
    // frame, and falling to default would let the base style add one.
    case PE_FrameStatusBarItem:
        break;
    case PE_PanelButtonTool:
        drawPanelButtonTool(option, painter, widget);
        break;
    case PE_PanelLineEdit:
        drawLineEditPanel(option, painter, widget);
        break;
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorArrowUp:
        StyleHelper::drawArrow(element, painter, option);
        break;
    case PE_IndicatorDockWidgetResizeHandle:
        painter->fillRect(option->rect, themeColor(Theme::DockWidgetResizeHandleColor));
        break;
    case PE_IndicatorToolBarHandle:
        drawGripDots(option, painter);
        break;
    case PE_IndicatorToolBarSeparator:
        drawToolButtonSeparator(painter, QRect(option->rect.width() / 2, option->rect.top(), 1,
                                               option->rect.height()), false);
        break;
    case PE_PanelStatusBar:
        drawStatusBarPanel(option, painter);
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        break;
    }
}

// ---- controls ----

namespace {

void drawMenuBarBackground(QPainter* painter, const QRect& rect)
{
    if (themeFlag(Theme::FlatMenuBar))
        painter->fillRect(rect, StyleHelper::panelBaseColor());
    else
        StyleHelper::paintMenuBarGradient(painter, rect, rect);
}

// Draws four parallel diagonals in the bottom corner where the window is resized: bottom right
// normally, bottom left for right-to-left layouts.
void drawSizeGrip(const QStyleOption* option, QPainter* painter)
{
    constexpr int kLineGap = 4;
    const QRect r = option->rect;
    // The shorter side gives a square, which keeps the lines at 45 degrees in an oblong rect.
    const int side = std::min(r.width(), r.height());
    const bool rtl = option->direction == Qt::RightToLeft;
    QRect square(rtl ? r.left() : r.right() - side + 1, r.bottom() - side + 1, side, side);
    painter->save();
    painter->setPen(QColor(255, 255, 255, 25)); // alpha 0.1
    // Each step moves both ends 4 pixels towards the corner, so the lines get shorter. In a 16 by
    // 16 rect at the origin the first runs from (0, 15) to (15, 0) and the last from (12, 15) to
    // (15, 12).
    for (int i = 0; i < 4; ++i) {
        const int k = i * kLineGap;
        if (rtl)
            painter->drawLine(square.topLeft() + QPoint(0, k), square.bottomRight() - QPoint(k, 0));
        else
            painter->drawLine(square.bottomLeft() + QPoint(k, 0), square.topRight() + QPoint(0, k));
    }
    painter->restore();
}

} // namespace

void ManhattanStyle::drawMenuBarItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* mbi = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (!mbi)
        return;
    const bool enabled = option->state & State_Enabled;
    drawMenuBarBackground(painter, option->rect);
    // The option is const, so the text colour is changed in a copy, and the item is drawn from
    // that copy.
    QStyleOptionMenuItem item = *mbi;
    item.palette.setBrush(QPalette::ButtonText,
                          themeColor(enabled ? Theme::MenuBarItemTextColorNormal : Theme::MenuBarItemTextColorDisabled));
    QCommonStyle::drawControl(CE_MenuBarItem, &item, painter, widget);
    // The highlight is filled over the label that was just drawn, so the text has to be drawn a
    // second time on top of it.
    if (option->state & (State_Sunken | State_Selected)) {
        painter->fillRect(option->rect, StyleHelper::blendOver(StyleHelper::panelBaseColor(),
                                                               themeColor(Theme::FancyToolButtonHoverColor)));
        int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip;
        // One of the two mnemonic flags must be set, or the "&" in the text would be drawn as a
        // plain character. The style hint decides whether the shortcut letter is underlined.
        flags |= styleHint(SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
        painter->save();
        painter->setPen(themeColor(enabled ? Theme::PanelTextColorLight : Theme::IconsDisabledColor));
        painter->drawText(option->rect, flags, mbi->text);
        painter->restore();
    }
}

// Draws the icon and the current text of a combo box; frame and arrow come from drawComboBox(). An
// option of another type draws nothing.
void ManhattanStyle::drawComboBoxLabel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!cb)
        return;
    painter->save();
    QRect editRect = subControlRect(CC_ComboBox, cb, SC_ComboBoxEditField, widget);
    const bool enabled = option->state & State_Enabled;
    const bool rtl = option->direction == Qt::RightToLeft;
    if (!propertyOf(widget, "hideicon") && !cb->currentIcon.isNull()) {
        const QPixmap pixmap = cb->currentIcon.pixmap(cb->iconSize, enabled ? QIcon::Normal : QIcon::Disabled);
        QRect iconRect(editRect.topLeft(), QSize(cb->iconSize.width() + 4, editRect.height()));
        // The icon cell is laid out for left-to-right and then mirrored within the edit field if
        // needed. It is 4 pixels wider than the icon, so a 16-pixel icon takes 20, and the text
        // moves by the same amount.
        iconRect = visualRect(option->direction, editRect, iconRect);
        // In an editable box the text area has the base colour, so the icon cell is filled to
        // match it.
        if (cb->editable)
            painter->fillRect(iconRect, option->palette.brush(QPalette::Base));
        drawItemPixmap(painter, iconRect, Qt::AlignLeft | Qt::AlignVCenter, pixmap);
        const int shift = cb->iconSize.width() + 4;
        editRect.translate(rtl ? -shift : shift, 0);
        editRect.setRight(editRect.right() - 13);
    }
    const QString text = elidedComboText(cb->currentText, option->fontMetrics, editRect.width(),
                                         propertyOf(widget, "notelideasterisk"));
    const QRect textRect = editRect.adjusted(1, 0, -1, 0);
    // The shadow is drawn first and one pixel lower, so that the real text lies over it. Disabled
    // text gets none.
    if (themeFlag(Theme::ComboBoxDrawTextShadow) && enabled) {
        painter->setPen(QColor(0, 0, 0, 70));
        painter->drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->setPen(enabled ? option->palette.color(QPalette::WindowText) : themeColor(Theme::IconsDisabledColor));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

// Paints a tool bar's background and edge lines. Flat themes use one colour; otherwise the
// gradient follows the whole window, and the orientation chooses the direction.
void ManhattanStyle::drawToolBar(const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    QRect rect = option->rect;
    const bool horizontal = option->state & State_Horizontal;
    QRect span;
    if (widget) { // gradients continue across the window's tool bars
        span = widget->window()->rect();
        // Expresses the window's rectangle in the widget's own coordinates. For a bar at (0, 40)
        // in a window of 800 by 600, span becomes (0, -40, 800, 600), so neighbouring bars show
        // adjoining parts of one gradient.
        span.translate(-(widget->mapTo(widget->window(), rect.topLeft()) - rect.topLeft()));
    }
    const bool light = isLightColored(widget);
    const bool flat = themeFlag(Theme::FlatToolBars);
    if (flat)
        painter->fillRect(rect, StyleHelper::panelBaseColor(light));
    else if (horizontal)
        StyleHelper::paintHorizontalPanelGradient(painter, span, rect, light);
    else
        StyleHelper::paintVerticalPanelGradient(painter, span, rect, light);
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Normally the border is the bottom row and the highlight the top row. With "topBorder" the
    // border moves to the top and the highlight goes one pixel below it, so that they do not cover
    // each other.
    const bool topBorder = propertyOf(widget, "topBorder");
    painter->save();
    if (themeFlag(Theme::DrawToolBarHighlights)) {
        const QColor border = light ? QColor(136, 136, 136) : StyleHelper::toolBarLineColor();
        const QColor highlight = light ? QColor(255, 255, 255, 180)
                                       : flat ? themeColor(Theme::FancyToolBarSeparatorColor) : QColor(255, 255, 255, 40);
        if (horizontal) {
            painter->setPen(border);
            painter->drawLine(topBorder ? QLineF(r.topLeft(), r.topRight()) : QLineF(r.bottomLeft(), r.bottomRight()));
            painter->setPen(highlight);
            painter->drawLine(topBorder ? QLineF(r.topLeft() + QPointF(0, 1), r.topRight() + QPointF(0, 1))
                                        : QLineF(r.topLeft(), r.topRight()));
        } else {
            painter->setPen(border);
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->drawLine(r.topRight(), r.bottomRight());
        }
    }
    // Independent of the highlights above. When both flags are set, this line is drawn last and
    // covers the border of a horizontal bar at the same place.
    if (themeFlag(Theme::DrawToolBarBorders)) {
        painter->setPen(StyleHelper::toolBarLineColor());
        painter->drawLine(topBorder ? QLineF(r.topLeft(), r.topRight()) : QLineF(r.bottomLeft(), r.bottomRight()));
    }
    painter->restore();
}

// Drops the shortcut column when the label already ends in the same key in brackets:
// "Copy(Ctrl+C)", a tab and "Ctrl+C" become "Copy(Ctrl+C)". Text without a tab, with a different
// key or with nothing after the tab is returned as it is.
QString ManhattanStyle::menuItemText(const QString& text)
{
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        return text;
    const QString label = text.left(tab);
    const QString key = text.mid(tab + 1);
    return !key.isEmpty() && label.endsWith(QLatin1Char('(') + key + QLatin1Char(')')) ? label : text;
}

void ManhattanStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    // Menus are let through along with panel widgets so that their items get the theme's text
    // colours. Elements without a case of their own still reach the base style through default.
    const bool menu = qobject_cast<const QMenu*>(widget);
    if (!isPanelWidget(widget) && !menu) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    switch (element) {
    case CE_MenuItem:
        if (const auto* mi = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem item = *mi;
            item.text = menuItemText(item.text);
            const QColor text = themeColor(option->state & State_Enabled ? Theme::MenuItemTextColorNormal
                                                                         : Theme::MenuItemTextColorDisabled);
            // An invalid colour means there is no theme colour to use, and the palette's own text
            // colour then stays.
            if (text.isValid())
                item.palette.setBrush(QPalette::Text, text);
            QProxyStyle::drawControl(element, &item, painter, widget);
        }
        break;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter, widget);
        break;
    case CE_MenuBarEmptyArea:
        drawMenuBarBackground(painter, option->rect);
        painter->save();
        painter->setPen(StyleHelper::toolBarLineColor());
        painter->drawLine(QRectF(option->rect).bottomLeft() + QPointF(0.5, 0.5),
                          QRectF(option->rect).bottomRight() + QPointF(0.5, 0.5));
        painter->restore();
        break;
    case CE_SizeGrip:
        drawSizeGrip(option, painter);
        break;
    case CE_ComboBoxLabel:
        // A menu can get this far without being a panel widget, so it is sent to the base style
        // here and does not get the panel label.
        if (menu || !isPanelWidget(widget))
            QProxyStyle::drawControl(element, option, painter, widget);
        else
            drawComboBoxLabel(option, painter, widget);
        break;
    case CE_ToolBar:
        drawToolBar(option, painter, widget);
        break;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
        break;
    }
}

// ---- complex controls ----

void ManhattanStyle::drawToolButton(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    // Draws a tool button in layers: separator, panel, label, then the menu part or a small menu
    // arrow. The layers must keep this order because each is painted over the one before.
    const auto* tb = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (!tb)
        return;
    const bool reverse = option->direction == Qt::RightToLeft;
    if (propertyOf(widget, "showborder"))
        drawToolButtonSeparator(painter, option->rect, reverse);
    const QRect button = subControlRect(CC_ToolButton, tb, SC_ToolButton, widget);
    QRect menuArea = subControlRect(CC_ToolButton, tb, SC_ToolButtonMenu, widget);
    // The flags are split so that the button and its menu part can look different. An auto-raise
    // button without the mouse on it loses State_Raised, which also keeps the menu divider hidden
    // while idle.
    State bflags = tb->state;
    if ((bflags & State_AutoRaise) && !(bflags & State_MouseOver))
        bflags &= ~State_Raised;
    State mflags = bflags;
    // State_Sunken describes the whole control, and activeSubControls says which part is held
    // down. If just the menu part is pressed, bflags loses the flag and mflags keeps it.
    if (tb->state & State_Sunken) {
        if (!(tb->activeSubControls & SC_ToolButton))
            bflags &= ~State_Sunken;
        if (!(tb->activeSubControls & SC_ToolButtonMenu))
            mflags &= ~State_Sunken;
    }
    QStyleOption tool(0);
    tool.palette = tb->palette;
    if (tb->subControls & SC_ToolButton) {
        tool.rect = button;
        tool.state = bflags;
        // The button part takes the animated route through drawPanelButtonTool(). The menu part
        // below is painted directly, since a widget has room for a single stored state and a
        // second user would upset the fades.
        drawPrimitive(PE_PanelButtonTool, &tool, painter, widget);
    }
    QStyleOptionToolButton label = *tb;
    label.palette = panelTextPalette(option->palette, isLightColored(widget));
    if (propertyOf(widget, "highlightWidget"))
        label.palette.setColor(QPalette::ButtonText, Qt::red);
    const int fw = pixelMetric(PM_DefaultFrameWidth, option, widget);
    label.rect = button.adjusted(fw, fw, -fw, -fw);
    drawControl(CE_ToolButtonLabel, &label, painter, widget);
    if (tb->subControls & SC_ToolButtonMenu) {
        tool.state = mflags;
        tool.rect = menuArea.adjusted(1, 1, -1, -1);
        if (mflags & (State_Sunken | State_On | State_Raised)) {
            painter->setPen(Qt::gray);
            const QRectF m(tool.rect);
            painter->drawLine(QPointF(m.left() - 0.5, m.top() + 2.5), QPointF(m.left() - 0.5, m.bottom() - 2.5));
            if (mflags & State_Sunken)
                painter->fillRect(tool.rect.adjusted(0, -1, 1, 1), QColor(0, 0, 0, 50));
            else if (mflags & State_MouseOver)
                painter->fillRect(tool.rect.adjusted(0, -1, 1, 1), QColor(255, 255, 255, 50));
        }
        tool.rect = tool.rect.adjusted(2, 2, -2, -2);
        // The arrow is drawn after the pressed or hover tint, so it stays visible on top of it.
        drawPrimitive(PE_IndicatorArrowDown, &tool, painter, widget);
    } else if ((tb->features & QStyleOptionToolButton::HasMenu) && widget && !propertyOf(widget, "noArrow")) {
        const QRect inner = tb->rect.adjusted(1, 1, -1, -1);
        QStyleOptionToolButton arrow = *tb;
        arrow.palette = panelTextPalette(option->palette, false);
        arrow.rect = QRect(inner.right() - 7, inner.height() - 8, 6, 6);
        drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }
}

// Draws the separators, the panel and the arrow of a combo box. The text is not drawn here but in
// drawComboBoxLabel().
void ManhattanStyle::drawComboBox(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* cb = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (!cb)
        return;
    painter->save();
    const bool empty = cb->currentText.isEmpty() && cb->currentIcon.isNull();
    const bool reverse = option->direction == Qt::RightToLeft;
    const bool drawLeft = propertyOf(widget, "drawleftborder");
    const bool drawBorder = !propertyOf(widget, "hideborder");
    QStyleOptionComboBox opt = *cb;
    // A box with neither text nor icon looks disabled and cannot look pressed. The change is made
    // in the copy, so the panel and the arrow both follow it.
    if (empty)
        opt.state &= ~(State_Enabled | State_Sunken);
    if (drawBorder) {
        drawToolButtonSeparator(painter, opt.rect, reverse);
        if (drawLeft)
            drawToolButtonSeparator(painter, QRect(opt.rect.left(), opt.rect.top(), 2, opt.rect.height()), true);
    }
    QStyleOption panel = opt;
    // The separators are already painted, and the panel's fill would cover them. The clip keeps 2
    // pixels free on the right, and 2 on the left when there is a left border.
    if (drawBorder)
        painter->setClipRect(opt.rect.adjusted(drawLeft ? 2 : 0, 0, -2, 0));
    drawPrimitive(PE_PanelButtonTool, &panel, painter, widget);
    painter->setClipping(false);
    // The arrow is placed around the middle of a 12-pixel strip at the trailing end. For a box 100
    // wide at x = 0 the strip runs from 87 to 99, its middle is 93 and the arrow starts at 87;
    // reversed, the strip is 0 to 12 and the arrow starts at 12.
    const int menuButtonWidth = 12;
    const int left = !reverse ? opt.rect.right() - menuButtonWidth : opt.rect.left();
    const int right = !reverse ? opt.rect.right() : opt.rect.left() + menuButtonWidth;
    const int middle = (left + right) / 2;
    QRect arrow(reverse ? middle + 6 : middle - 6, opt.rect.center().y() - 3, 9, 9);
    if (propertyOf(widget, "alignarrow")) {
        const int textWidth = opt.fontMetrics.horizontalAdvance(opt.currentText);
        // Puts the arrow just behind the text but keeps it inside the box. In a box 100 wide, a
        // 40-pixel text gives 50, while a 90-pixel text is held at 84. Reversed, the 40-pixel text
        // gives 46, and 4 is the lower limit.
        const int leftEdge = reverse ? std::max(4, opt.rect.width() - textWidth - 14)
                                     : std::min(textWidth + 10, opt.rect.width() - 16);
        arrow.moveLeft(leftEdge);
    }
    if (opt.state & State_On)
        arrow.translate(pixelMetric(PM_ButtonShiftHorizontal, &opt, widget),
                        pixelMetric(PM_ButtonShiftVertical, &opt, widget));
    QStyleOption arrowOpt = opt;
    arrowOpt.rect = arrow;
    // Styles whose list pops up over the box get two arrows. The up arrow is 3 pixels above the
    // usual place, and moving down by 6 from there puts the other 3 pixels below it.
    if (styleHint(SH_ComboBox_Popup, &opt, widget)) {
        arrowOpt.rect.translate(0, -3);
        drawPrimitive(PE_IndicatorArrowUp, &arrowOpt, painter, widget);
        arrowOpt.rect.translate(0, 6);
    }
    drawPrimitive(PE_IndicatorArrowDown, &arrowOpt, painter, widget);
    painter->restore();
}

void ManhattanStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const
{
    if (!isPanelWidget(widget)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The option's type is tested along with the control, so a caller that passes a plain option
    // gets the base style's drawing and not an empty control.
    if (control == CC_ToolButton && qstyleoption_cast<const QStyleOptionToolButton*>(option))
        drawToolButton(option, painter, widget);
    else if (control == CC_ComboBox && qstyleoption_cast<const QStyleOptionComboBox*>(option))
        drawComboBox(option, painter, widget);
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace Utils
