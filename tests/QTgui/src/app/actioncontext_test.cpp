// The main window's composed context: the two priority lists, removal, null ids, the active
// context objects, "Global Context", the action manager and the announcement.
// Not the mode manager that drives it.
#include "app/actioncontext.h"

#include "framework/actionmanager/actionmanager.h"
#include "framework/coreconstants.h"
#include "framework/icore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>

namespace {

QStringList names(const Core::Context& context)
{
    QStringList out;
    for (Core::Id id : context)
        out << id.toString();
    return out;
}

QStringList names(const QList<Core::Id>& ids)
{
    QStringList out;
    for (Core::Id id : ids)
        out << id.toString();
    return out;
}

Core::Context ctx(std::initializer_list<Core::Id> ids) { return Core::Context(ids); }

class ActionContextTest : public testing::Test
{
protected:
    // The window is declared first because core and manager take its address; members are
    // destroyed in reverse order, so it also outlives them.
    ActionContextTest() : core(&window), manager(&window) {}

    QMainWindow window;
    Core::ICore core;
    Core::ActionManager manager;
    MainActionContext context;
};

} // namespace

TEST_F(ActionContextTest, AnIdInBothListsStandsOnceAtItsHighPlace)
{
    context.updateExtraContexts({}, ctx({"M.A", "M.B"}), MainActionContext::Low);
    // Each added id goes to the front, so adding M.A and then M.B gives M.B, M.A.
    EXPECT_EQ(names(context.lowPriorityContext()), (QStringList{"M.B", "M.A"})); // newest first
    const Core::Context composed = context.updateExtraContexts({}, ctx({"M.A"}), MainActionContext::High);
    // M.A is still in the low list, but the composed context takes it from the high list and skips
    // the second occurrence. The global context comes last.
    EXPECT_EQ(names(composed), (QStringList{"M.A", "M.B", Core::Constants::C_GLOBAL}));
}

TEST_F(ActionContextTest, RemovalTakesOneOccurrencePerListAndNullIdsAreSkipped)
{
    context.updateExtraContexts({}, ctx({"M.A", "M.B"}), MainActionContext::Low);
    context.updateExtraContexts({}, ctx({"M.A", Core::Id()}), MainActionContext::High);
    EXPECT_EQ(names(context.highPriorityContext()), QStringList{"M.A"});
    // The priority applies to added ids only. M.A stands in both lists here, and this one call
    // removes it from each.
    context.updateExtraContexts(ctx({Core::Id(), "M.A"}), {}, 5); // any value but 0 is low
    EXPECT_TRUE(context.highPriorityContext().isEmpty());
    EXPECT_EQ(names(context.lowPriorityContext()), QStringList{"M.B"});
    context.updateExtraContexts(ctx({"M.Absent"}), {}, MainActionContext::Low);
    EXPECT_EQ(names(context.lowPriorityContext()), QStringList{"M.B"});
}

TEST_F(ActionContextTest, ARepeatedAddChangesNothingButIsAnnouncedAgain)
{
    QSignalSpy announced(&core, &Core::ICore::contextChanged);
    context.updateExtraContexts({}, ctx({"M.A"}), MainActionContext::Low);
    context.updateExtraContexts({}, ctx({"M.A"}), MainActionContext::Low);
    EXPECT_EQ(names(context.lowPriorityContext()), QStringList{"M.A"});
    // Announcements follow the calls, not changes: two calls give two signals, though the list
    // holds M.A once.
    ASSERT_EQ(announced.size(), 2);
    EXPECT_EQ(names(announced.at(1).at(0).value<Core::Context>()), (QStringList{"M.A", Core::Constants::C_GLOBAL}));
}

TEST_F(ActionContextTest, ActiveObjectsStandBetweenTheListsAndGlobalCommandsBecomeActive)
{
    Core::IContext object;
    // M.Mode is also added to the low list below, so the result shows that the object's place wins
    // over the low one.
    object.setContext(ctx({"O.Page", "M.Mode"}));
    context.setActiveContextObjects({&object});
    context.updateExtraContexts({}, ctx({"M.High"}), MainActionContext::High);
    const Core::Context composed = context.updateExtraContexts({}, ctx({"M.Mode"}), MainActionContext::Low);
    EXPECT_EQ(names(composed), (QStringList{"M.High", "O.Page", "M.Mode", Core::Constants::C_GLOBAL}));

    QAction global(QStringLiteral("Switch"));
    Core::Command* command = Core::ActionManager::registerAction(&global, "Test.Switch");
    // The command was registered after the last composition, so the context is composed again
    // before its state is checked.
    context.updateContext();
    EXPECT_TRUE(command->isActive());
}

TEST_F(ActionContextTest, TheFirstContextObjectOfAWidgetStaysUntilTheWidgetGoes)
{
    // Has no parent, so the test owns it and can delete it below.
    auto* widget = new QWidget;
    Core::IContext first, second;
    first.setWidget(widget);
    second.setWidget(widget);
    // A null object must be accepted and ignored.
    context.rememberContextObject(nullptr);
    context.rememberContextObject(&first);
    context.rememberContextObject(&second);
    EXPECT_EQ(context.contextObject(widget), &first);
    delete widget;
    second.setWidget(nullptr);
    // The widget is gone, so the pointer serves only as a lookup key here and must not be
    // dereferenced.
    EXPECT_EQ(context.contextObject(widget), nullptr);
}
