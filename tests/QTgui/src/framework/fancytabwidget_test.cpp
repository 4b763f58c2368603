// The mode selector: tab heights and icons in a short bar, clicks on current and menu tabs,
// setCurrentIndex, hover fades. Not the mode manager's use of it: modemanager_test.
#include "framework/fancytabwidget.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

#include "testtheme.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Core::Internal;

namespace {

// Drives a selector of six tabs with mouse events sent straight to its bar, and reads back
// signals, indexes, animation targets and rendered pixels. Nothing is shown on screen: sizes are
// set by hand and painting goes into images. setCurrentIndex signals before it returns, whereas a
// press signals later from the event loop, so tests that count signals after a click have to wait,
// at most for the time below. The theme is shared by the whole process, so the test that swaps it
// puts the default back.
constexpr int kSignalWaitMs = 30000; // generous: a signal from the event loop, on a loaded machine

QIcon redIcon()
{
    QPixmap pixmap(34, 34);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

class SelectorTest : public testing::Test
{
protected:
    SelectorTest()
    {
        // The theme outlives a single test, so it is loaded only when none is set yet.
        if (!Utils::currentTheme())
            Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
        Utils::StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
        for (int i = 0; i < 6; ++i) {
            // Tab 2 is the only one with a menu; the menu test and the painting test rely on that
            // index.
            selector.insertTab(i, new QWidget, redIcon(), QStringLiteral("Mode %1").arg(i), i == 2);
            // Tabs start disabled and would refuse clicks and setCurrentIndex.
            selector.setTabEnabled(i, true);
        }
        selector.resize(400, 600);
        // The bar gets its size directly, because tabRect, and with it each click position,
        // depends on its height.
        bar()->resize(bar()->sizeHint().width(), 600);
    }

    FancyTabBar* bar() { return selector.tabBar(); }

    void send(QEvent::Type type, const QPoint& pos)
    {
        // The fourth argument is the set of buttons held down: none for a move, so that it reads
        // as hovering and not as a drag.
        QMouseEvent event(type, pos, Qt::LeftButton, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent returns after the handler has run, so a test can check direct effects on the
        // next line.
        QCoreApplication::sendEvent(bar(), &event);
    }

    QPoint centreOf(int index) { return bar()->tabRect(index).center(); }

    static bool paintsRed(FancyTabBar* bar)
    {
        QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
        // White ground, so that a red pixel can only come from the bar's painting.
        image.fill(Qt::white);
        bar->render(&image);
        // One pixel of pure red is enough: the icon is a solid square, so its colour survives
        // scaling.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    return true;
        return false;
    }

    FancyTabWidget selector;
};

} // namespace

TEST_F(SelectorTest, SixTabsInAShortBarShareItsHeightAndLoseIconsAtThirtySix)
{
    FancyTabBar bar; // outside the selector's layout, so its height is the test's
    for (int i = 0; i < 6; ++i) {
        bar.insertTab(i, redIcon(), QStringLiteral("Mode %1").arg(i), false);
        bar.setTabEnabled(i, true);
    }
    // The height a tab wants when there is room; the last case below must not exceed it.
    const int full = bar.tabSizeHint().height();
    // The bar height is divided by six and rounded down: 216 gives 36 without icons, 221 still
    // gives 36 with 5 pixels left over, 222 gives 37 and the icons return. With room to spare a
    // tab stops at its full height and the extra 40 pixels stay empty.
    struct Case { int barHeight; int tabHeight; bool icons; } cases[] = {
        {6 * 36, 36, false}, {6 * 36 + 5, 36, false}, {6 * 37, 37, true}, {6 * full + 40, full, true}};
    for (const Case& c : cases) {
        bar.resize(bar.sizeHint().width(), c.barHeight);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(bar.tabRect(i), QRect(0, i * c.tabHeight, bar.tabSizeHint().width(), c.tabHeight));
        }
        EXPECT_EQ(FancyTabBar::iconVisible(bar.tabRect(0)), c.icons) << c.barHeight;
        // iconVisible only states the decision; rendering the bar checks that the painting follows
        // it.
        EXPECT_EQ(paintsRed(&bar), c.icons) << c.barHeight;
    }
    EXPECT_GE(bar.tabSizeHint().width(), FancyTabBar::kMinimumTabWidth);
}

TEST_F(SelectorTest, ClickingTheCurrentTabEmitsAgainSetCurrentIndexDoesNot)
{
    QSignalSpy aboutToShow(&selector, &FancyTabWidget::currentAboutToShow);
    QSignalSpy changed(&selector, &FancyTabWidget::currentChanged);
    selector.setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 1); // at once
    selector.setCurrentIndex(1);
    EXPECT_EQ(changed.count(), 1);
    send(QEvent::MouseButtonPress, centreOf(1));
    EXPECT_EQ(changed.count(), 1); // after the repaint, from the event loop
    // Processes events until the queued signal arrives, and ends the test on a timeout, since the
    // counts below would mean nothing.
    ASSERT_TRUE(changed.wait(kSignalWaitMs));
    EXPECT_EQ(changed.count(), 2);
    // One for the first setCurrentIndex and one for the click; the repeated setCurrentIndex adds
    // none.
    EXPECT_EQ(aboutToShow.count(), 2);
    EXPECT_EQ(changed.last().first().toInt(), 1);
}

TEST_F(SelectorTest, DisabledTabsAndOutOfRangeIndexesAreRefused)
{
    selector.setTabEnabled(4, false);
    // An index with no tab must be ignored, not used to reach into the tab list.
    selector.setTabEnabled(99, false);
    QSignalSpy changed(&selector, &FancyTabWidget::currentChanged);
    selector.setCurrentIndex(4);
    selector.setCurrentIndex(-1);
    // The tabs run from 0 to 5, so 6 is the first index past the end, as -1 is the first before
    // the start.
    selector.setCurrentIndex(6);
    send(QEvent::MouseButtonPress, centreOf(4));
    EXPECT_EQ(selector.currentIndex(), -1);
    // A click on an enabled tab signals from the event loop after anything the refused click queued.
    send(QEvent::MouseButtonPress, centreOf(3));
    ASSERT_TRUE(changed.wait(kSignalWaitMs));
    // Exactly one signal, for tab 3, shows that neither the refused calls nor the refused click
    // left one behind.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().toInt(), 3);
}

TEST_F(SelectorTest, ClickNearAMenuTabsRightEdgeOpensItsMenu)
{
    selector.setCurrentIndex(0);
    QSignalSpy menu(&selector, &FancyTabWidget::menuTriggered);
    const QRect menuTab = bar()->tabRect(2);
    // The boundary lies between these two presses: 16 pixels left of the right edge opens the
    // menu, 17 selects the tab.
    send(QEvent::MouseButtonPress, QPoint(menuTab.right() - 16, menuTab.center().y()));
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(menu.first().first().toInt(), 2);
    send(QEvent::MouseButtonPress, QPoint(menuTab.right() - 17, menuTab.center().y()));
    EXPECT_EQ(menu.count(), 1);
    // The index changes within the press itself; only the signal waits for the event loop.
    EXPECT_EQ(selector.currentIndex(), 2);
    const QRect plainTab = bar()->tabRect(3);
    // The same zone on a tab without a menu is an ordinary click.
    send(QEvent::MouseButtonPress, QPoint(plainTab.right() - 2, plainTab.center().y()));
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(selector.currentIndex(), 3);
}

TEST_F(SelectorTest, HoverFadesInOverEightyAndOutOverOneHundredSixty)
{
    send(QEvent::MouseMove, centreOf(1));
    // Moving on to tab 3 turns tab 1 from fading in to fading out. The checks read each
    // animation's duration and target, so no time has to pass.
    send(QEvent::MouseMove, centreOf(3));
    EXPECT_EQ(bar()->hoverIndex(), 3);
    EXPECT_EQ(bar()->tab(1)->animator.duration(), 160);
    EXPECT_EQ(bar()->tab(1)->animator.endValue().toFloat(), 0.0f);
    EXPECT_EQ(bar()->tab(3)->animator.duration(), 80);
    EXPECT_EQ(bar()->tab(3)->animator.endValue().toFloat(), 1.0f);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar(), &leave);
    EXPECT_EQ(bar()->hoverIndex(), -1);
    // Leaving the bar must send every tab towards 0, also those the mouse was not over.
    for (int i = 0; i < bar()->count(); ++i)
        EXPECT_EQ(bar()->tab(i)->animator.endValue().toFloat(), 0.0f) << i;
    EXPECT_EQ(bar()->tab(3)->animator.duration(), 160);
}

TEST_F(SelectorTest, InsertingBeforeTheCurrentTabShiftsIt)
{
    // Tab 2 becomes tab 3 when one is inserted at 0, and the current index has to move with it to
    // keep the same page.
    selector.setCurrentIndex(2);
    selector.insertTab(0, new QWidget, QIcon(), QStringLiteral("New"), false);
    EXPECT_EQ(selector.currentIndex(), 3);
    EXPECT_FALSE(bar()->isTabEnabled(0)); // tabs start disabled
}

namespace {

// The flat or the classic look with the colours the bar uses.
void useLook(bool flat)
{
    const QByteArray colours = "FancyToolButtonSelectedColor=ff00ff00\nFancyToolButtonHoverColor=40ffffff\n"
                               "FancyTabWidgetEnabledSelectedTextColor=ffffffff\nIconsBaseColor=ffd0d0d0\n"
                               "PanelStatusBarBackgroundColor=ff404040\n";
    // Both themes share the colours and differ only in the flag, so a difference in painting comes
    // from the look.
    if (flat)
        useTestTheme(colours, {Utils::Theme::FlatToolBars});
    else
        useTestTheme(colours, {});
}

} // namespace

TEST_F(SelectorTest, BothLooksPaintTheSelectedTabApart)
{
    for (bool flat : {true, false}) {
        useLook(flat);
        selector.setCurrentIndex(2); // a tab with a menu arrow
        selector.setTabEnabled(4, false);
        QImage image(selector.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        selector.render(&image);
        // Three pixels in from the tab's corner hits the background, not icon or text. The
        // rectangle is in the bar's coordinates and the image in the selector's, hence mapTo.
        const QPoint inSelected = bar()->mapTo(&selector, bar()->tabRect(2).topLeft() + QPoint(3, 3));
        const QPoint inOther = bar()->mapTo(&selector, bar()->tabRect(0).topLeft() + QPoint(3, 3));
        EXPECT_NE(image.pixel(inSelected), image.pixel(inOther)) << (flat ? "flat" : "classic");
        // Only the flat look fills the tab with the plain selected colour, the opaque green set in
        // useLook; for the classic look a difference between the tabs is all that is asked.
        if (flat) {
            EXPECT_EQ(image.pixel(inSelected), qRgb(0, 255, 0));
        }
    }
    // The fixture keeps a theme that is already set, so without this line later tests would run
    // with the test colours.
    Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
}
