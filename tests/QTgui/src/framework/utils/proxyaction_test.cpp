// The proxy action: target changes, mirroring through the event loop, forwarding and the tool tip.
// Not the action manager's context walk: that has its own tests.
#include "framework/utils/proxyaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using Utils::ProxyAction;

namespace {

// Each test builds plain QAction targets and a ProxyAction on its own, links them with setAction
// or initializeFrom, and reads the proxy's state. A change made on the target afterwards is read
// only once the event loop has run, while a change made on the proxy itself is read at once. The
// tool tip tests build the expected text through withGreyShortcut, so they share one span format.
const char kGreySpan[] = " <span style=\"color: gray; font-size: small\">%1</span>";

QString withGreyShortcut(const QString& tip, const QString& key) { return tip + QString::fromLatin1(kGreySpan).arg(key); }

} // namespace

TEST(ProxyAction, NewProxyIsDisabled)
{
    ProxyAction proxy;
    EXPECT_FALSE(proxy.isEnabled());
    EXPECT_EQ(proxy.targetAction(), nullptr);
}

TEST(ProxyAction, SameTargetTwiceSignalsOnce)
{
    ProxyAction proxy;
    QAction target;
    QSignalSpy spy(&proxy, &ProxyAction::currentActionChanged);
    proxy.setAction(&target);
    proxy.setAction(&target);
    ASSERT_EQ(spy.count(), 1);
    // The first argument of the first emission carries the new target.
    EXPECT_EQ(spy.at(0).at(0).value<QAction*>(), &target);
    proxy.setAction(nullptr);
    EXPECT_EQ(spy.count(), 2); // none is announced too
}

TEST(ProxyAction, FollowsTargetStateThroughTheEventLoopAndForwardsTriggering)
{
    ProxyAction proxy;
    QAction target;
    // Made checkable before setAction, so the proxy's checkable state comes from the initial copy
    // and not from a later change.
    target.setCheckable(true);
    proxy.setAction(&target);
    EXPECT_TRUE(proxy.isEnabled());
    EXPECT_TRUE(proxy.isCheckable());
    target.setEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(proxy.isEnabled());
    target.setEnabled(true);
    QCoreApplication::processEvents();
    QSignalSpy triggered(&target, &QAction::triggered);
    proxy.trigger();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(target.isChecked()); // the proxy's toggle reached the target
}

TEST(ProxyAction, DestroyedTargetDisablesItAtTheNextRefresh)
{
    ProxyAction proxy;
    auto* target = new QAction;
    proxy.setAction(target);
    ASSERT_TRUE(proxy.isEnabled());
    delete target;
    // The target reads as null right after the delete, without a refresh; only the enabled state
    // has to wait for one.
    EXPECT_EQ(proxy.targetAction(), nullptr);
    proxy.removeAttribute(ProxyAction::FollowText); // refreshes the state
    EXPECT_FALSE(proxy.isEnabled());
    proxy.trigger(); // reaches nothing
}

TEST(ProxyAction, HiddenWithoutTargetOnlyWhenAsked)
{
    QAction target;
    ProxyAction proxy;
    proxy.setAction(&target);
    proxy.setAction(nullptr);
    EXPECT_TRUE(proxy.isVisible());
    // Takes effect on a proxy that has already lost its target; no further setAction is needed.
    proxy.setAttribute(ProxyAction::HideWithoutAction);
    EXPECT_FALSE(proxy.isVisible());
    EXPECT_FALSE(proxy.isEnabled());
}

TEST(ProxyAction, ToolTipShowsTheShortcutInAGreySpan)
{
    QAction target;
    target.setToolTip(QStringLiteral("Run the file"));
    ProxyAction proxy;
    proxy.initializeFrom(&target);
    proxy.setShowShortcutInToolTip(true);
    EXPECT_EQ(proxy.toolTip(), QStringLiteral("Run the file")); // no shortcut yet
    // The shortcut arrives after its display was switched on, so a shortcut change must rebuild
    // the tip as well.
    proxy.setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    EXPECT_EQ(proxy.toolTip(), withGreyShortcut(QStringLiteral("Run the file"), QStringLiteral("Ctrl+R")));
    // Getting the bare text back shows that the decorated tip has not replaced the stored one.
    proxy.setShowShortcutInToolTip(false);
    EXPECT_EQ(proxy.toolTip(), QStringLiteral("Run the file"));
}

TEST(ProxyAction, DoubledAmpersandInATipShowsOne)
{
    // In action texts a single ampersand marks a mnemonic and a doubled one stands for a literal
    // ampersand, which a tool tip has to show once.
    EXPECT_EQ(ProxyAction::toolTipWithShortcut(QStringLiteral("Save && Run"), QKeySequence(QStringLiteral("Ctrl+S"))),
              withGreyShortcut(QStringLiteral("Save & Run"), QStringLiteral("Ctrl+S")));
}

TEST(ProxyAction, TextFollowsTheTargetOnlyWithFollowText)
{
    QAction first(QStringLiteral("First"));
    QAction second(QStringLiteral("Second"));
    ProxyAction proxy;
    proxy.initializeFrom(&first);
    proxy.setAction(&second);
    EXPECT_EQ(proxy.text(), QStringLiteral("First"));
    // Setting the attribute pulls the text from the current target at once, without another
    // setAction.
    proxy.setAttribute(ProxyAction::FollowText);
    EXPECT_EQ(proxy.text(), QStringLiteral("Second"));
}
