// The mode selector's tabs: geometry, mouse handling, hover fades, painting in two looks, and the
// selector around them. Not thread-safe: GUI thread only.
#include "framework/fancytabwidget.h"

#include "framework/utils/softassert.h"
#include "framework/utils/styledbar.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStackedLayout>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

using Utils::StyleHelper;
using Utils::Theme;

namespace {

// Draws a column of mode tabs and switches a stack of pages to match. A press on a tab or a call
// to setCurrentIndex changes the bar's current index, and the bar's currentChanged signal leads to
// showWidget, which switches the stack between two signals of its own. Mouse movement starts fades
// on the tabs; each fade step stores a fader value and requests a repaint, where paintTab turns it
// into opacity. Painting and hit testing share the geometry of tabRect. Tabs and pages are matched
// by index alone, so both lists must be filled in step.
constexpr int kTabTextPadding = 16;     // below and above the text line
constexpr int kTabIconSpace = 32;       // added to the full tab height for the icon
constexpr int kDisabledOpacityPercent = 70;

// Without a current theme every flag reads as false, so flatLook() chooses the classic painting
// and themeColor() gives an invalid colour.
bool themeFlag(Theme::Flag f) { return Utils::currentTheme() && Utils::currentTheme()->flag(f); }
QColor themeColor(Theme::Color c) { return Utils::currentTheme() ? Utils::currentTheme()->color(c) : QColor(); }
bool flatLook() { return themeFlag(Theme::FlatToolBars); }

// tabSizeHint() measures labels with this font and paintTab() draws them with it; the two must
// agree or labels would no longer fit their tabs.
QFont sideBarFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(StyleHelper::sideBarFontPointSize());
    font.setWeight(QFont::Bold);
    return font;
}

// A pixmap of size at the painter's ratio, from the cache or rendered by render into it.
QPixmap cachedPixmap(QPainter* painter, const QString& key, const QSize& size,
                     const std::function<void(QPainter*)>& render)
{
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The size is in logical pixels: 78x62 at ratio 2 gives a pixmap of 156x124 device pixels, and
    // setting the ratio on it lets render keep drawing in 78x62 coordinates.
    const qreal ratio = painter->device()->devicePixelRatioF();
    pixmap = QPixmap((QSizeF(size) * ratio).toSize());
    // A new pixmap has undefined content, and the renderers here leave parts translucent or
    // untouched, so it has to start out transparent.
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    QPainter p(&pixmap);
    render(&p);
    // No painter may still be active on the pixmap when it is copied into the cache and returned.
    p.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

} // namespace

namespace Core::Internal {

FancyTab::FancyTab(QWidget* tabBar) : m_tabBar(tabBar)
{
    // The name must match the Q_PROPERTY, because the animation reaches setFader() only through
    // the property system.
    animator.setPropertyName("fader");
    animator.setTargetObject(this);
}

void FancyTab::setFader(float value)
{
    m_fader = value;
    // Repaints the whole bar, as the tab does not know its own index or rectangle.
    m_tabBar->update();
}

void FancyTab::fadeIn()
{
    // No start value is set, so the animation begins at the fader's present value: a tab left at
    // 0.4 fades in from 0.4 without a jump. Stopping first makes start() pick up that value again;
    // on a running animation start() would do nothing.
    animator.stop();
    animator.setDuration(kFadeInMs);
    animator.setEndValue(1);
    animator.start();
}

void FancyTab::fadeOut()
{
    animator.stop();
    animator.setDuration(kFadeOutMs);
    animator.setEndValue(0);
    animator.start();
}

FancyTabBar::FancyTabBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setMinimumWidth(kMinimumWidth);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events arrive only while a button is held, and neither the hover
    // fades nor the tool tips would follow the mouse.
    setMouseTracking(true);
}

// The tabs are created without a QObject parent, so the bar has to delete them itself.
FancyTabBar::~FancyTabBar() { qDeleteAll(m_tabs); }

// The new tab starts disabled: presses and setCurrentIndex() ignore it until setTabEnabled() is
// called.
void FancyTabBar::insertTab(int index, const QIcon& icon, const QString& label, bool hasMenu)
{
    auto* tab = new FancyTab(this);
    tab->icon = icon;
    tab->text = label;
    tab->hasMenu = hasMenu;
    m_tabs.insert(index, tab);
    // Keeps the same tab selected when one is inserted at or before it: with current index 2, an
    // insertion at 1 makes it 3. With nothing selected, -1 stays -1. No signal is sent, as the
    // selection itself has not changed.
    if (m_currentIndex >= index)
        ++m_currentIndex;
    updateGeometry();
}

void FancyTabBar::setTabEnabled(int index, bool enabled)
{
    if (index < 0 || index >= m_tabs.size())
        return;
    // Disabling the current tab does not move the selection; paintTab() has its own text colour
    // for a tab that is both selected and disabled.
    m_tabs.at(index)->enabled = enabled;
    update(tabRect(index));
}

bool FancyTabBar::isTabEnabled(int index) const
{
    return index >= 0 && index < m_tabs.size() && m_tabs.at(index)->enabled;
}

void FancyTabBar::setTabToolTip(int index, const QString& toolTip)
{
    QTC_ASSERT(index >= 0 && index < m_tabs.size(), return);
    m_tabs.at(index)->toolTip = toolTip;
}

void FancyTabBar::setCurrentIndex(int index)
{
    // An index out of range counts as disabled, so this one test also covers the bounds. Returning
    // early for the current index spares listeners a change signal that changes nothing.
    if (!isTabEnabled(index) || index == m_currentIndex)
        return;
    m_currentIndex = index;
    update();
    // Sent at once, unlike after a mouse press, so the page has already been switched when this
    // call returns.
    emit currentChanged(m_currentIndex);
}

QSize FancyTabBar::tabSizeHint(bool minimum) const
{
    const QFontMetrics fm(sideBarFont(font()));
    int width = kMinimumTabWidth;
    // All tabs share the width of the widest label plus 4 pixels, but at least kMinimumTabWidth.
    for (const FancyTab* tab : m_tabs)
        width = std::max(width, fm.horizontalAdvance(tab->text) + 4);
    // With a font height of 14 a full tab is 32 + 14 + 16 = 62 pixels high, and a minimum one,
    // which has no room for an icon, is 30.
    return QSize(width, (minimum ? 0 : kTabIconSpace) + fm.height() + kTabTextPadding);
}

QRect FancyTabBar::tabRect(int index) const
{
    // Tabs keep their full height while they all fit; otherwise they share the bar's height
    // equally. Six tabs of 62 need 372 pixels, so in a bar of 300 each gets 50 and keeps its icon,
    // while ten tabs get 30 each and show text only. The max() guards the division against an
    // empty bar.
    QSize sh = tabSizeHint();
    if (sh.height() * m_tabs.size() > height())
        sh.setHeight(height() / std::max(1, int(m_tabs.size())));
    return QRect(0, index * sh.height(), sh.width(), sh.height());
}

QSize FancyTabBar::sizeHint() const
{
    const QSize sh = tabSizeHint();
    return QSize(sh.width(), sh.height() * m_tabs.size());
}

// Built from text-only tabs, which lets a layout squeeze the bar until tabRect() shrinks the tabs
// and the icons disappear.
QSize FancyTabBar::minimumSizeHint() const
{
    const QSize sh = tabSizeHint(true);
    return QSize(sh.width(), sh.height() * m_tabs.size());
}

int FancyTabBar::tabAt(const QPoint& pos) const
{
    for (int i = 0; i < m_tabs.size(); ++i)
        if (tabRect(i).contains(pos))
            return i;
    return -1;
}

// Reads the index at delivery time, so after two quick presses both queued calls report the tab
// pressed last.
void FancyTabBar::emitCurrentIndex() { emit currentChanged(m_currentIndex); }

void FancyTabBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    const int index = tabAt(event->pos());
    if (index < 0 || !m_tabs.at(index)->enabled)
        return;
    // In a tab 78 wide right() is 77, so presses from x = 61 onwards open the menu. Such a press
    // leaves the current tab as it is. The event belongs to the caller of this handler, so a
    // receiver of menuTriggered must use it during the emission and not keep it.
    if (m_tabs.at(index)->hasMenu && tabRect(index).right() - event->pos().x() <= kMenuArrowZone) {
        emit menuTriggered(index, event);
        return;
    }
    // Set directly instead of through setCurrentIndex(), which would emit at once. A press on the
    // tab that is already current therefore emits currentChanged again.
    m_currentIndex = index;
    update();
    QTimer::singleShot(0, this, &FancyTabBar::emitCurrentIndex); // repaint before the page changes
}

void FancyTabBar::mouseMoveEvent(QMouseEvent* event)
{
    const int index = tabAt(event->pos());
    // Moves within one tab must not restart its fade.
    if (index == m_hoverIndex)
        return;
    if (m_hoverIndex >= 0 && m_hoverIndex < m_tabs.size())
        m_tabs.at(m_hoverIndex)->fadeOut();
    m_hoverIndex = index;
    if (m_hoverIndex >= 0)
        m_tabs.at(m_hoverIndex)->fadeIn();
}

// Forgetting the old index makes the first move inside the bar count as a change, so the tab under
// the mouse fades in even if it was the last one hovered.
void FancyTabBar::enterEvent(QEvent*) { m_hoverIndex = -1; }

void FancyTabBar::leaveEvent(QEvent*)
{
    m_hoverIndex = -1;
    // Fades out every tab, since an earlier one may still be partly lit when the mouse leaves.
    for (FancyTab* tab : m_tabs)
        tab->fadeOut();
}

bool FancyTabBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_hoverIndex >= 0 && m_hoverIndex < m_tabs.size()) {
        // Relies on the index kept by mouseMoveEvent() instead of hit testing again; a tab with no
        // tip falls through to the default handling.
        const QString tip = m_tabs.at(m_hoverIndex)->toolTip;
        if (!tip.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, this);
            return true;
        }
    }
    return QWidget::event(event);
}

void FancyTabBar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (flatLook())
        p.fillRect(event->rect(), StyleHelper::panelBaseColor());
    for (int i = 0; i < m_tabs.size(); ++i)
        if (i != m_currentIndex)
            paintTab(&p, i);
    if (m_currentIndex >= 0) // the selected tab's overlapping background lies on top
        paintTab(&p, m_currentIndex);
}

void FancyTabBar::paintSelectedTabBackground(QPainter* painter, const QRect& spanRect) const
{
    constexpr int kOverlap = 2;
    const int ratio = int(painter->device()->devicePixelRatioF());
    const QString key = QStringLiteral("fancytabbar-selected %1x%2@%3").arg(spanRect.width())
                            .arg(spanRect.height()).arg(ratio);
    // The pixmap is 2 pixels taller than the tab at each end, because the highlight lines lie
    // outside the tab's rectangle. Drawing is shifted down by that overlap and the finished pixmap
    // is placed the same distance higher, so the two cancel out.
    const QSize size(spanRect.width(), spanRect.height() + 2 * kOverlap);
    const QPixmap pixmap = cachedPixmap(painter, key, size, [&](QPainter* p) {
        p->translate(0, kOverlap);
        const QRect rect(0, 0, spanRect.width(), spanRect.height());
        // The half-pixel inset puts one-pixel lines on pixel centres.
        const QRectF border = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient grad(rect.topLeft(), rect.topRight());
        grad.setColorAt(0, QColor(255, 255, 255, 140));
        grad.setColorAt(1, QColor(255, 255, 255, 210));
        p->fillRect(rect, grad);
        p->setPen(QColor(0, 0, 0, 110));
        p->drawLine(border.topLeft() + QPointF(1, -1), border.topRight() + QPointF(0, -1));
        p->drawLine(border.bottomLeft(), border.bottomRight());
        p->setPen(QColor(0, 0, 0, 40));
        p->drawLine(border.topLeft(), border.bottomLeft());
        p->setPen(QColor(255, 255, 255, 50));
        p->drawLine(border.topLeft() + QPointF(0, -2), border.topRight() + QPointF(0, -2));
        p->drawLine(border.bottomLeft() + QPointF(0, 1), border.bottomRight() + QPointF(0, 1));
        p->setPen(QColor(255, 255, 255, 40));
        p->drawLine(border.topLeft(), border.topRight());
        p->drawLine(border.topRight() + QPointF(0, 1), border.bottomRight() + QPointF(0, -1));
        p->drawLine(border.bottomLeft() + QPointF(0, -1), border.bottomRight() + QPointF(0, -1));
    });
    painter->drawPixmap(spanRect.topLeft() + QPoint(0, -kOverlap), pixmap);
}

void FancyTabBar::paintHoverOverlay(QPainter* painter, const QRect& spanRect) const
{
    const QString key = QStringLiteral("fancytabbar-hover %1x%2").arg(spanRect.width()).arg(spanRect.height());
    const QPixmap pixmap = cachedPixmap(painter, key, spanRect.size(), [&](QPainter* p) {
        const QRect rect(QPoint(0, 0), spanRect.size());
        const QRectF border = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient grad(rect.topLeft(), rect.topRight());
        grad.setColorAt(0, Qt::transparent);
        grad.setColorAt(0.5, themeColor(Theme::FancyToolButtonHoverColor));
        grad.setColorAt(1, Qt::transparent);
        p->fillRect(rect, grad);
        // Drawing the lines with the gradient itself makes them fade out at both sides like the
        // fill.
        p->setPen(QPen(grad, 1.0));
        p->drawLine(border.topLeft(), border.topRight());
        p->drawLine(border.bottomLeft(), border.bottomRight());
    });
    painter->drawPixmap(spanRect.topLeft(), pixmap);
}

void FancyTabBar::paintTab(QPainter* painter, int tabIndex) const
{
    if (tabIndex < 0 || tabIndex >= m_tabs.size())
        return;
    painter->save();
    const FancyTab* tab = m_tabs.at(tabIndex);
    const QRect rect = tabRect(tabIndex);
    const bool selected = tabIndex == m_currentIndex;
    const bool enabled = tab->enabled;
    if (selected) {
        if (flatLook())
            painter->fillRect(rect, themeColor(Theme::FancyToolButtonSelectedColor));
        else
            paintSelectedTabBackground(painter, rect);
    }
    // The exact opposite of iconVisible(): at 36 pixels the label is centred alone, at 37 it moves
    // to the bottom to make room for the icon.
    const bool small = rect.height() < 37;
    const QRect tabTextRect = rect.translated(0, small ? 1 : -2);
    painter->setFont(sideBarFont(font()));
    // The fader serves as opacity, so a value of 0.5 shows the hover colour half strength. The
    // inner save and restore keep that opacity from reaching the icon.
    if (tab->fader() > 0 && !selected && enabled) {
        painter->save();
        painter->setOpacity(tab->fader());
        if (flatLook())
            painter->fillRect(rect, themeColor(Theme::FancyToolButtonHoverColor));
        else
            paintHoverOverlay(painter, rect);
        painter->restore();
    } else if (!enabled && !flatLook()) {
        // Dims only the icon, as the opacity is set back to 1 before the label is drawn.
        painter->setOpacity(kDisabledOpacityPercent / 100.0);
    }
    if (iconVisible(rect)) {
        const int textHeight = painter->fontMetrics().boundingRect(QRect(0, 0, width(), height()),
                                                                   Qt::TextWordWrap, tab->text).height();
        // A tab 62 high with a text height of 14 leaves 44 pixels, enough for the 34-pixel box. At
        // 37 only 19 remain, and the intersection cuts the box to that height so that the icon
        // stays clear of the label.
        const QRect iconArea = rect.adjusted(0, 4, 0, -textHeight);
        QRect iconRect(0, 0, kIconBox, kIconBox);
        iconRect.moveCenter(iconArea.center());
        iconRect = iconRect.intersected(iconArea);
        const QIcon::Mode mode = enabled ? (selected ? QIcon::Active : QIcon::Normal) : QIcon::Disabled;
        StyleHelper::drawIconWithDropShadow(tab->icon, iconRect, painter, mode, 3, QColor(0, 0, 0, 130), QPoint(1, -2));
    }
    painter->setOpacity(1.0);
    const Theme::Color textRole = enabled ? (selected ? Theme::FancyTabWidgetEnabledSelectedTextColor
                                                      : Theme::FancyTabWidgetEnabledUnselectedTextColor)
                                          : (selected ? Theme::FancyTabWidgetDisabledSelectedTextColor
                                                      : Theme::FancyTabWidgetDisabledUnselectedTextColor);
    painter->setPen(themeColor(textRole));
    painter->translate(0, -1);
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap | (small ? Qt::AlignVCenter : Qt::AlignBottom);
    painter->drawText(tabTextRect, flags, tab->text);
    if (tab->hasMenu) {
        QStyleOption option;
        option.initFrom(this);
        // In a tab 78 wide the arrow covers x = 62 to 69, inside the zone that mousePressEvent()
        // tests; change both together.
        option.rect = rect.adjusted(rect.width() - kMenuArrowZone, 0, -8, 0);
        StyleHelper::drawArrow(QStyle::PE_IndicatorArrowDown, painter, &option);
    }
    painter->restore();
}

FancyActionBar::FancyActionBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("actionbar"));
    m_actionsLayout = new QVBoxLayout;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(m_actionsLayout);
    outer->addSpacing(8);
    // The top margin keeps the layout clear of the separator lines, which take up at most the
    // first two pixel rows.
    setContentsMargins(0, 2, 0, 0);
}

void FancyActionBar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRectF border = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (flatLook()) {
        p.fillRect(event->rect(), StyleHelper::panelBaseColor());
        p.setPen(themeColor(Theme::FancyToolBarSeparatorColor));
        p.drawLine(border.topLeft(), border.topRight());
        return;
    }
    p.setPen(QColor(0, 0, 0, 40));
    p.drawLine(border.topLeft(), border.topRight());
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(border.topLeft() + QPointF(1, 1), border.topRight() + QPointF(0, 1));
}

FancyTabWidget::FancyTabWidget(QWidget* parent) : QWidget(parent)
{
    m_tabBar = new FancyTabBar(this);
    m_selectionWidget = new QWidget(this);
    auto* selectionLayout = new QVBoxLayout(m_selectionWidget);
    selectionLayout->setSpacing(0);
    selectionLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new Utils::StyledBar;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    auto* colorButton = new FancyColorButton;
    colorButton->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    barLayout->addWidget(colorButton);
    selectionLayout->addWidget(bar);
    // Only the tab bar stretches, so it takes the height left between the top strip and the corner
    // widgets. Adding it here also makes m_selectionWidget its parent, so hiding that widget hides
    // the tabs too.
    selectionLayout->addWidget(m_tabBar, 1);
    m_cornerWidgetContainer = new QWidget(this);
    m_cornerWidgetContainer->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_cornerWidgetContainer->setAutoFillBackground(false);
    auto* cornerLayout = new QVBoxLayout(m_cornerWidgetContainer);
    cornerLayout->setSpacing(0);
    cornerLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so widgets added later gather at the bottom.
    cornerLayout->addStretch();
    selectionLayout->addWidget(m_cornerWidgetContainer, 0);
    m_selectionWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    connect(colorButton, &FancyColorButton::clicked, this, &FancyTabWidget::topAreaClicked);

    m_modesStack = new QStackedLayout;
    auto* stackLayout = new QVBoxLayout;
    stackLayout->setContentsMargins(0, 0, 0, 0);
    stackLayout->setSpacing(0);
    stackLayout->addLayout(m_modesStack);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    // This one-pixel gap is where paintEvent() draws the line between selector and pages.
    main->setSpacing(1);
    main->addWidget(m_selectionWidget);
    main->addLayout(stackLayout);
    connect(m_tabBar, &FancyTabBar::currentChanged, this, &FancyTabWidget::showWidget);
    connect(m_tabBar, &FancyTabBar::menuTriggered, this, &FancyTabWidget::menuTriggered);
}

void FancyTabWidget::insertTab(int index, QWidget* page, const QIcon& icon, const QString& label, bool hasMenu)
{
    // Both insertions need the same index, within 0 to the current count, or tabs and pages drift
    // apart. The stack shows its first page as soon as it is inserted, while the bar has no
    // current tab until one is chosen.
    m_modesStack->insertWidget(index, page);
    m_tabBar->insertTab(index, icon, label, hasMenu);
}

void FancyTabWidget::setTabEnabled(int index, bool enabled) { m_tabBar->setTabEnabled(index, enabled); }
void FancyTabWidget::setTabToolTip(int index, const QString& toolTip) { m_tabBar->setTabToolTip(index, toolTip); }
int FancyTabWidget::currentIndex() const { return m_tabBar->currentIndex(); }
QWidget* FancyTabWidget::currentPage() const { return m_modesStack->currentWidget(); }
void FancyTabWidget::setCurrentIndex(int index) { m_tabBar->setCurrentIndex(index); }
void FancyTabWidget::setSelectionWidgetVisible(bool visible) { m_selectionWidget->setVisible(visible); }

void FancyTabWidget::addCornerWidget(QWidget* widget) { m_cornerWidgetContainer->layout()->addWidget(widget); }

void FancyTabWidget::showWidget(int index)
{
    // At this point currentIndex() already gives the new tab while currentPage() still returns the
    // old page; the two agree again by the time currentChanged is sent.
    emit currentAboutToShow(index);
    m_modesStack->setCurrentIndex(index);
    emit currentChanged(index);
}

void FancyTabWidget::paintEvent(QPaintEvent*)
{
    if (!m_selectionWidget->isVisible())
        return;
    QPainter p(this);
    // Widened by one pixel to take in the layout gap: beside a selector 78 wide the line falls on
    // column 78, just outside the child widget, which would otherwise cover it.
    QRect rect = m_selectionWidget->rect().adjusted(0, 0, 1, 0);
    rect = QStyle::visualRect(layoutDirection(), geometry(), rect);
    const QRectF border = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (flatLook()) {
        p.setPen(StyleHelper::toolBarLineColor());
        p.drawLine(border.topRight(), border.bottomRight());
        return;
    }
    StyleHelper::paintVerticalPanelGradient(&p, rect, rect);
    p.setPen(StyleHelper::panelBorderColor());
    p.drawLine(border.topRight(), border.bottomRight());
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(border.bottomLeft(), border.bottomRight());
}

} // namespace Core::Internal

FancyColorButton::FancyColorButton(QWidget* parent) : QWidget(parent) {}

// Reacts to the press, not the release, and to any button; the receiver sorts them out.
void FancyColorButton::mousePressEvent(QMouseEvent* event) { emit clicked(event->button(), event->modifiers()); }

void FancyColorButton::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The line is drawn only when the theme asks for neither highlights nor borders, which
    // includes having no theme at all.
    if (themeFlag(Theme::DrawToolBarHighlights) || themeFlag(Theme::DrawToolBarBorders))
        return;
    QPainter p(this);
    const QRectF border = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(StyleHelper::toolBarLineColor());
    p.drawLine(border.bottomLeft(), border.bottomRight());
}
