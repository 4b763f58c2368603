// The mode selector: a vertical bar of large tabs (one per mode) beside a stack of the modes' pages,
// in the theme's flat or classic look. Not the mode list: the mode manager fills and follows it.
#pragma once

#include <QIcon>
#include <QPropertyAnimation>
#include <QWidget>

// Declares a tab selector made of three cooperating layers: a tab that holds its data and fade
// state, a bar that lays out, paints and hit tests the tabs, and a widget that pairs the bar with
// a stack of pages. Calls go down from the widget to the bar, and selection comes back up as
// signals. The bar keeps the current index and the stack follows it. Two small widgets supply the
// painted strips of the selector's column.
class QMouseEvent;
class QPainter;
class QStackedLayout;
class QVBoxLayout;

namespace Core::Internal {

// One tab's content and hover state. It does no painting of its own: it animates a number and asks
// the bar to repaint.
class FancyTab : public QObject
{
    Q_OBJECT
    Q_PROPERTY(float fader READ fader WRITE setFader)

public:
    static constexpr int kFadeInMs = 80;
    static constexpr int kFadeOutMs = 160;

    explicit FancyTab(QWidget* tabBar);

    float fader() const { return m_fader; }
    void setFader(float value);
    void fadeIn();
    void fadeOut();

    QIcon icon;
    QString text;
    QString toolTip;
    bool enabled = false;
    bool hasMenu = false;
    // Targets the tab it is a member of, so it ends together with the tab.
    QPropertyAnimation animator;

private:
    QWidget* m_tabBar; // not owned, repainted on every fader change
    // Hover strength from 0 (not hovered) to 1; paintTab() ignores it for selected and disabled
    // tabs.
    float m_fader = 0;
};

class FancyTabBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 44;
    static constexpr int kMinimumTabWidth = 78;
    static constexpr int kIconBox = 34;
    static constexpr int kIconMinTabHeight = 36; // icons only in taller tabs
    static constexpr int kMenuArrowZone = 16;

    explicit FancyTabBar(QWidget* parent = nullptr);
    ~FancyTabBar() override;

    bool event(QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void insertTab(int index, const QIcon& icon, const QString& label, bool hasMenu);
    void setTabEnabled(int index, bool enabled);
    bool isTabEnabled(int index) const;
    void setTabToolTip(int index, const QString& toolTip);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    int hoverIndex() const { return m_hoverIndex; }
    int count() const { return m_tabs.size(); }
    // Does no range check, so the index must be from 0 to count() - 1. The bar keeps ownership of
    // the tab.
    FancyTab* tab(int index) const { return m_tabs.at(index); }
    QRect tabRect(int index) const;
    QSize tabSizeHint(bool minimum = false) const;
    // The test is strict: a tab exactly 36 high has no icon.
    static bool iconVisible(const QRect& tabRect) { return tabRect.height() > kIconMinTabHeight; }

signals:
    // Comes at once from setCurrentIndex(), but only after a return to the event loop following a
    // mouse press.
    void currentChanged(int index);
    void menuTriggered(int index, QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintTab(QPainter* painter, int tabIndex) const;
    void paintSelectedTabBackground(QPainter* painter, const QRect& spanRect) const;
    void paintHoverOverlay(QPainter* painter, const QRect& spanRect) const;
    int tabAt(const QPoint& pos) const;
    void emitCurrentIndex();

    // -1 while the mouse is over no tab.
    int m_hoverIndex = -1;
    // -1 until a tab is first selected; inserting tabs does not select one.
    int m_currentIndex = -1;
    QList<FancyTab*> m_tabs;
};

class FancyTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FancyTabWidget(QWidget* parent = nullptr);

    void insertTab(int index, QWidget* page, const QIcon& icon, const QString& label, bool hasMenu);
    void setTabEnabled(int index, bool enabled);
    void setTabToolTip(int index, const QString& toolTip);
    int currentIndex() const;
    void addCornerWidget(QWidget* widget);
    FancyTabBar* tabBar() const { return m_tabBar; }
    QWidget* currentPage() const;

signals:
    // Sent before the stack switches, so currentPage() is still the page being left.
    void currentAboutToShow(int index);
    void currentChanged(int index);
    void menuTriggered(int index, QMouseEvent* event);
    void topAreaClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

public slots:
    void setCurrentIndex(int index);
    void setSelectionWidgetVisible(bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showWidget(int index);

    // The widgets are owned through Qt's parent chain, so no destructor is needed.
    FancyTabBar* m_tabBar;
    QWidget* m_selectionWidget;
    QWidget* m_cornerWidgetContainer;
    QStackedLayout* m_modesStack;
};

// The strip at the foot of the selector's column: only its separator line and margins.
class FancyActionBar : public QWidget
{
    Q_OBJECT

public:
    explicit FancyActionBar(QWidget* parent = nullptr);
    // Equal to the size hint, so a layout does not squeeze the strip below its preferred size.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_actionsLayout;
};

} // namespace Core::Internal

// The area at the top of the selector's column, above the tabs.
class FancyColorButton : public QWidget
{
    Q_OBJECT

public:
    explicit FancyColorButton(QWidget* parent = nullptr);

signals:
    void clicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
