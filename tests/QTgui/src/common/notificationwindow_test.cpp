// Notification pop-ups: stacking, size, escaping, click-away and deletion.
// Not the fade's look: the blur and opacity steps are not measured.
#include "common/notificationwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimeLine>
#include <QTimer>

namespace {

// The rest timer is recognised by this interval, so the value must match the one the window uses.
constexpr int kRestMs = 5000;

// The window deletes itself, so the caller gets a QPointer that turns null instead of a pointer to
// manage.
QPointer<NotificationWindow> showNotification(const QString& message)
{
    auto* window = new NotificationWindow;
    window->showMessage(message);
    return window;
}

// Runs the window's fade to its end, as the time line would after the five seconds; its last
// frame's repaint retires and hides it.
void fadeOut(QPointer<NotificationWindow> window)
{
    window->startTimeline();
    QTimeLine* timeLine = window->findChild<QTimeLine*>();
    ASSERT_NE(timeLine, nullptr);
    // Jumping to the full duration produces the last frame without waiting for the fade. The wait
    // below also accepts a null pointer, as the window may be deleted while events run.
    timeLine->setCurrentTime(timeLine->duration());
    ASSERT_TRUE(QTest::qWaitFor([window] { return window.isNull() || window->isHidden(); }, 5000));
}

// deleteLater takes effect only when its event is delivered. The tests call this to choose that
// moment, and the null receiver covers all objects of the thread.
void deleteScheduled() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

int bottomY()
{
    // The height is a double so that fractions survive until the final cut. For 768, h / 20 is
    // 38.4 and the result 691.2 becomes 691; integer division would give 692.
    const double h = QGuiApplication::primaryScreen()->geometry().height();
    return int(h - 2 * (h / 20.0));
}

void click(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

} // namespace

TEST(NotificationWindow, QuickMessagesStackAndTheNextAfterTheFadeStandsAtTheBottom)
{
    // A braced list is evaluated from left to right, so Message 1 is shown first and stands
    // lowest.
    QPointer<NotificationWindow> windows[] = {showNotification(QStringLiteral("Message 1")),
                                              showNotification(QStringLiteral("Message 2")),
                                              showNotification(QStringLiteral("Message 3"))};
    const int height = windows[0]->height();
    const double w = QGuiApplication::primaryScreen()->geometry().width();
    // The right edge lies one percent of the screen's width from the border. With a width of 1920
    // and a window 200 wide, 1900.8 - 200 is cut to 1700.
    EXPECT_EQ(windows[0]->x(), int(w * 0.99 - windows[0]->width()));
    EXPECT_EQ(windows[0]->y(), bottomY());
    // y grows downwards, so each later window has a smaller y, by one window height plus a gap of
    // 10.
    EXPECT_EQ(windows[0]->y() - windows[1]->y(), height + 10);
    EXPECT_EQ(windows[1]->y() - windows[2]->y(), height + 10);
    for (auto& window : windows)
        fadeOut(window);
    deleteScheduled();
    for (auto& window : windows)
        EXPECT_TRUE(window.isNull());
    QPointer<NotificationWindow> next = showNotification(QStringLiteral("Message 4"));
    EXPECT_EQ(next->y(), bottomY());
    // Places in the stack are shared by all windows of the process. Each test retires its windows
    // so that the next one starts at the bottom again.
    fadeOut(next);
    deleteScheduled();
}

TEST(NotificationWindow, TwoLineMessageIsItsFirstLinePlus80WideAndFourLinesHigh)
{
    QPointer<NotificationWindow> window = showNotification(QStringLiteral("Program finished\nsee the output"));
    const QFontMetrics metrics(window->font());
    // Only the text before the line break counts for the width; the second line is not measured.
    EXPECT_EQ(window->width(), metrics.horizontalAdvance(QStringLiteral("Program finished")) + 80);
    EXPECT_EQ(window->height(), 4 * metrics.height());
    EXPECT_TRUE(window->text().contains(QStringLiteral("Program finished<br>see the output")));
    fadeOut(window);
    deleteScheduled();
}

// A file name or program text in the message is shown as text, never read as markup.
TEST(NotificationWindow, MessageIsEscapedOnlyTheIconIsMarkup)
{
    // The message contains angle brackets, an ampersand and quotes, and each must come out as an
    // entity, while the icon's own tag in front stays intact.
    QPointer<NotificationWindow> window = showNotification(QStringLiteral("<b>x</b> & <img src=\"evil.png\">"));
    EXPECT_EQ(window->text(), QStringLiteral("<img src=\":images/orvex11_appicon.png\" width=16 height=16>"
                                             "&nbsp;&nbsp;&nbsp;&nbsp;"
                                             "&lt;b&gt;x&lt;/b&gt; &amp; &lt;img src=&quot;evil.png&quot;&gt;"));
    fadeOut(window);
    deleteScheduled();
}

TEST(NotificationWindow, ClickHidesAtOnceDeletionWaitsForTheFiveSeconds)
{
    QPointer<NotificationWindow> window = showNotification(QStringLiteral("Waiting for input"));
    const int bottom = window->y();
    click(window);
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(window->windowOpacity(), 0.0);
    deleteScheduled();
    ASSERT_FALSE(window.isNull()); // still there until the five-second mark
    QTimer* rest = nullptr;
    // The window may own other timers, so the rest timer is picked by its interval, not by its
    // position in the list.
    for (QTimer* timer : window->findChildren<QTimer*>())
        if (timer->interval() == kRestMs)
            rest = timer;
    ASSERT_NE(rest, nullptr);
    EXPECT_TRUE(rest->isActive());
    EXPECT_TRUE(rest->isSingleShot());
    // Calling the step directly saves the wait. On a window already hidden by a click it must lead
    // to deletion without a fade.
    window->startTimeline(); // the five-second mark
    deleteScheduled();
    EXPECT_TRUE(window.isNull());
    QPointer<NotificationWindow> next = showNotification(QStringLiteral("Waiting for input"));
    EXPECT_EQ(next->y(), bottom); // its place was given back
    fadeOut(next);
    deleteScheduled();
}

// A click during the fade hides the window before the fade's end could retire it.
TEST(NotificationWindow, ClickDuringTheFadeStillRetiresAndDeletes)
{
    QPointer<NotificationWindow> window = showNotification(QStringLiteral("Program failed"));
    const int bottom = window->y();
    window->startTimeline();
    // The fade has started but no frame is forced, so the click itself has to retire the window
    // and schedule its deletion.
    click(window);
    deleteScheduled();
    EXPECT_TRUE(window.isNull());
    QPointer<NotificationWindow> next = showNotification(QStringLiteral("Program failed"));
    // If the place had not been given back, this window would stand higher, above the gap left by
    // the first.
    EXPECT_EQ(next->y(), bottom);
    fadeOut(next);
    deleteScheduled();
}
