// Context objects, modes and the core facade.
// Not the main window's context composition: it comes with the main window.
#include "framework/icore.h"
#include "framework/imode.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace Core;

// Checks what contexts and modes hold, own and signal, and that the static calls of ICore reach
// the main window. Contexts and modes are tested alone, without a core. For the core, a recording
// window plays both the main window and the host and keeps the arguments of the calls, which the
// test then compares. Lifetimes matter throughout: blocks end early so that the effect of a
// destructor can be read.
TEST(IContext, DeletedWidgetReadsNull)
{
    IContext context;
    auto* widget = new QWidget;
    context.setWidget(widget);
    EXPECT_EQ(context.widget(), widget);
    delete widget;
    EXPECT_EQ(context.widget(), nullptr);
}

TEST(IContext, ContextHelpCallsBackWithTheId)
{
    IContext context;
    context.setContextHelp(QStringLiteral("help.topic"));
    context.setContext(Context{Id("A"), Id("B")});
    QString seen;
    // The callback has to run before contextHelp returns, since seen is read right after and is
    // captured by reference.
    context.contextHelp([&seen](const QString& id) { seen = id; });
    EXPECT_EQ(seen, QStringLiteral("help.topic"));
    EXPECT_EQ(context.context(), (Context{Id("A"), Id("B")}));
}

TEST(IMode, EnabledSignalsOnlyOnAChange)
{
    IMode mode;
    QSignalSpy spy(&mode, &IMode::enabledStateChanged);
    // A mode starts enabled, so this is no change and must stay silent.
    mode.setEnabled(true);
    EXPECT_EQ(spy.count(), 0);
    // Goes through the property system, so it also proves that the property is tied to the setter
    // that signals.
    mode.setProperty("enabled", false);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(mode.property("enabled").toBool());
}

TEST(IMode, StartsWithoutIdAndDeletesItsMenu)
{
    // The QPointer turns null when the menu is destroyed, which shows the deletion without
    // touching freed memory.
    QPointer<QMenu> menu = new QMenu;
    {
        IMode mode;
        EXPECT_FALSE(mode.id().isValid());
        EXPECT_EQ(mode.priority(), -1);
        mode.setMenu(menu);
    }
    EXPECT_TRUE(menu.isNull());
}

namespace {

// Keeps the latest context change and the list of registered contexts. The pointers are not owned
// and are good only while the caller's contexts live.
class RecordingWindow : public QMainWindow, public ICoreHost
{
public:
    void registerContextObject(IContext* context) override { registered.append(context); }
    void changeAdditionalContexts(const Context& remove, const Context& add, ICore::ContextPriority priority) override
    {
        removed = remove;
        added = add;
        lastPriority = priority;
    }

    QList<IContext*> registered;
    Context removed, added;
    // Starts as Low, so the High expected in the test can only come from the forwarded call.
    ICore::ContextPriority lastPriority = ICore::Low;
};

} // namespace

TEST(ICore, ForwardsToTheMainWindowAndForgetsItWhenDestroyed)
{
    RecordingWindow window;
    {
        ICore core(&window);
        EXPECT_EQ(ICore::mainWindow(), &window);
        EXPECT_EQ(ICore::instance(), &core);
        IContext context;
        ICore::registerContextObject(&context);
        ICore::changeAdditionalContexts(Context(Id("Old")), Context(Id("New")), ICore::High);
        ASSERT_EQ(window.registered.size(), 1);
        EXPECT_EQ(window.registered.first(), &context);
        EXPECT_EQ(window.removed, Context(Id("Old")));
        EXPECT_EQ(window.added, Context(Id("New")));
        EXPECT_EQ(window.lastPriority, ICore::High);
    }
    // The window is still alive here; the null comes from the core's end alone.
    EXPECT_EQ(ICore::mainWindow(), nullptr);
    EXPECT_EQ(ICore::instance(), nullptr);
}
