// The action manager: commands per id, the context walk, key sequences, descriptions and key texts.
// Not the mode manager's renumbering of shortcuts: that comes with the mode manager.
#include "framework/actionmanager/actionmanager.h"
#include "framework/actionmanager/keytext.h"
#include "framework/coreconstants.h"
#include "framework/icore.h"
#include "framework/utils/proxyaction.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPixmap>
#include <QSignalSpy>

#include <memory>

using namespace Core;

namespace {

// Registers actions under Ids, applies context lists and checks which action the command's proxy
// stands for. The fixture builds a main window, the core on it and one manager, and each test that
// uses it talks to the manager mostly through static calls; the manager pointer serves only to spy
// on its signals. A registration gives a command, setContext then picks its current action, and
// the tests read the result from the proxy. The key text test at the end needs no fixture.
class ActionManagerTest : public testing::Test
{
protected:
    // Members are built in declaration order, so the window exists before the core and the manager
    // receive its address. On teardown the core goes first, and the manager follows with the
    // window that owns it.
    ActionManagerTest() : core(&window), manager(new ActionManager(&window)) {}

    static QAction* target(Command* command)
    {
        // The cast is unchecked: it holds only while the command's action is a ProxyAction.
        return static_cast<Utils::ProxyAction*>(command->action())->targetAction();
    }

    static QIcon colouredIcon(Qt::GlobalColor colour)
    {
        QPixmap pixmap(8, 8);
        pixmap.fill(colour);
        return QIcon(pixmap);
    }

    QMainWindow window;
    ICore core;
    ActionManager* manager; // owned by the window
};

} // namespace

TEST_F(ActionManagerTest, EmptyContextFilesUnderGlobalContext)
{
    QAction action(QStringLiteral("Run"));
    Command* command = ActionManager::registerAction(&action, Id("Test.Global"), Context());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(target(command), nullptr); // no context applied yet
    EXPECT_FALSE(command->action()->isEnabled());
    // The global context stands second here, so the walk has to pass a context without an action
    // before it finds the one registered with an empty context.
    ActionManager::setContext(Context{Id("Some.Page"), Id(Constants::C_GLOBAL)});
    EXPECT_EQ(target(command), &action);
    EXPECT_TRUE(command->action()->isEnabled());
    EXPECT_TRUE(command->isActive());
}

TEST_F(ActionManagerTest, ProxyFollowsTheFirstContextWithAnAction)
{
    QAction forA, forB;
    const Id a("Test.A"), b("Test.B");
    Command* command = ActionManager::registerAction(&forA, Id("Test.Shared"), Context(a));
    // A second registration under the same Id returns the existing command, which then holds one
    // action per context.
    EXPECT_EQ(ActionManager::registerAction(&forB, Id("Test.Shared"), Context(b)), command);
    struct Case {
        Context context;
        QAction* expected;
    };
    // List order decides, not registration order: {b, a} gives forB although forA was registered
    // first, and {a, b} gives forA. The empty list in between leaves the proxy without a target
    // and disabled, and the last case shows that it recovers.
    const Case cases[] = {{Context{b, a}, &forB}, {Context{a}, &forA}, {Context{}, nullptr}, {Context{a, b}, &forA}};
    for (const Case& c : cases) {
        ActionManager::setContext(c.context);
        EXPECT_EQ(target(command), c.expected);
        EXPECT_EQ(command->context(), c.context);
        EXPECT_EQ(command->action()->isEnabled(), c.expected != nullptr);
    }
}

TEST_F(ActionManagerTest, DeletedActionIsSkipped)
{
    QAction forA;
    auto forB = std::make_unique<QAction>();
    Command* command = ActionManager::registerAction(&forA, Id("Test.Deleted"), Context(Id("Test.A")));
    ActionManager::registerAction(forB.get(), Id("Test.Deleted"), Context(Id("Test.B")));
    // The action dies while still registered. The context below names Test.B first, so the walk
    // meets the dead entry before it reaches forA.
    forB.reset();
    ActionManager::setContext(Context{Id("Test.B"), Id("Test.A")});
    EXPECT_EQ(target(command), &forA);
}

TEST_F(ActionManagerTest, OnlyTheFirstActionGivesThePresentationUnlessFollowed)
{
    QAction first(colouredIcon(Qt::red), QStringLiteral("First"));
    QAction second(colouredIcon(Qt::blue), QStringLiteral("Second"));
    Command* command = ActionManager::registerAction(&first, Id("Test.Look"), Context(Id("Test.A")));
    ActionManager::registerAction(&second, Id("Test.Look"), Context(Id("Test.B")));
    // Only the second action is current from here on, so whatever still reads as the first is the
    // command's own presentation.
    ActionManager::setContext(Context(Id("Test.B")));
    QAction* proxy = command->action();
    EXPECT_EQ(proxy->text(), QStringLiteral("First"));
    // Copies of a QIcon share one cache key, so equal keys mean the very same icon and not one
    // that looks alike.
    EXPECT_EQ(proxy->icon().cacheKey(), first.icon().cacheKey());
    // The attribute acts at once, without another setContext, and on the text alone: the icon
    // stays the first action's until FollowIcon is set.
    command->setAttribute(Command::FollowText);
    EXPECT_EQ(proxy->text(), QStringLiteral("Second"));
    EXPECT_EQ(proxy->icon().cacheKey(), first.icon().cacheKey());
    command->setAttribute(Command::FollowIcon);
    EXPECT_EQ(proxy->icon().cacheKey(), second.icon().cacheKey());
    EXPECT_TRUE(command->hasAttribute(Command::FollowIcon));
    command->removeAttribute(Command::FollowIcon);
    EXPECT_FALSE(command->hasAttribute(Command::FollowIcon));
}

TEST_F(ActionManagerTest, FirstDefaultKeySetsTheShortcutLaterOnesOnlyTheDefault)
{
    QAction action;
    Command* command = ActionManager::registerAction(&action, Id("Test.Keys"), Context());
    command->setDefaultKeySequence(QKeySequence(QStringLiteral("Ctrl+1")));
    EXPECT_EQ(command->keySequence(), QKeySequence(QStringLiteral("Ctrl+1")));
    // The key in use is already set, so only the stored default moves to Ctrl+2 and the shortcut
    // stays Ctrl+1.
    command->setDefaultKeySequence(QKeySequence(QStringLiteral("Ctrl+2")));
    EXPECT_EQ(command->defaultKeySequence(), QKeySequence(QStringLiteral("Ctrl+2")));
    EXPECT_EQ(command->keySequence(), QKeySequence(QStringLiteral("Ctrl+1")));
}

TEST_F(ActionManagerTest, SetKeySequenceAlwaysSignals)
{
    QAction action;
    Command* command = ActionManager::registerAction(&action, Id("Test.Signal"), Context());
    QSignalSpy spy(command, &Command::keySequenceChanged);
    command->setKeySequence(QKeySequence(QStringLiteral("F5")));
    // The same key again changes nothing, yet it counts as a second signal; listeners can't take
    // the signal as proof of a new key.
    command->setKeySequence(QKeySequence(QStringLiteral("F5")));
    EXPECT_EQ(spy.count(), 2);
    // The doubled ampersand is an escaped one and comes out single, and the key text follows in a
    // grey span.
    EXPECT_EQ(command->textWithShortcut(QStringLiteral("Run && go")),
              QStringLiteral("Run & go <span style=\"color: gray; font-size: small\">F5</span>"));
}

TEST_F(ActionManagerTest, DescriptionFromTheTextWithoutMnemonicsElseTheIdName)
{
    // A single ampersand marks a mnemonic and is dropped, a doubled one stands for a real one:
    // "&Save && Run" reads "Save & Run".
    QAction withText(QStringLiteral("&Save && Run"));
    QAction withoutText;
    Command* named = ActionManager::registerAction(&withText, Id("Test.Described"), Context());
    Command* unnamed = ActionManager::registerAction(&withoutText, Id("Test.Unnamed"), Context());
    EXPECT_EQ(named->description(), QStringLiteral("Save & Run"));
    EXPECT_EQ(unnamed->description(), QStringLiteral("Test.Unnamed"));
    // A description set by hand wins over the one derived from the action's text.
    named->setDescription(QStringLiteral("Saves, then runs"));
    EXPECT_EQ(named->description(), QStringLiteral("Saves, then runs"));
}

TEST_F(ActionManagerTest, EveryRegistrationSignalsAndTheProxySitsInTheMainWindow)
{
    QSignalSpy listChanged(manager, &ActionManager::commandListChanged);
    QSignalSpy added(manager, &ActionManager::commandAdded);
    QAction first, second;
    // Set to another role first, so that the NoRole read below can only come from the
    // registration.
    first.setMenuRole(QAction::TextHeuristicRole);
    Command* command = ActionManager::registerAction(&first, Id("Test.Twice"), Context(Id("Test.A")));
    ActionManager::registerAction(&second, Id("Test.Twice"), Context(Id("Test.B")));
    EXPECT_EQ(listChanged.count(), 2);
    // An assertion that ends the test, because at(1) below needs a second emission. The signal
    // carries the Id, even when the command already existed.
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).value<Id>(), Id("Test.Twice"));
    EXPECT_TRUE(window.actions().contains(command->action()));
    EXPECT_EQ(command->action()->objectName(), QStringLiteral("Test.Twice"));
    EXPECT_EQ(command->action()->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(first.menuRole(), QAction::NoRole);
    EXPECT_EQ(ActionManager::command(Id("Test.Twice")), command);
}

TEST_F(ActionManagerTest, TriggeringTheProxyReachesTheCurrentAction)
{
    QAction action;
    Command* command = ActionManager::registerAction(&action, Id("Test.Trigger"), Context(Id("Test.A")));
    // The proxy has no target until a context is applied, so this must come before the trigger.
    ActionManager::setContext(Context(Id("Test.A")));
    // The spy listens to the registered action, not the proxy, and so proves that the trigger was
    // passed on.
    QSignalSpy triggered(&action, &QAction::triggered);
    command->action()->trigger();
    EXPECT_EQ(triggered.count(), 1);
}

TEST(KeyText, NativeTextsRoundTrip)
{
    // The empty text is a case too: no key must give an empty text back.
    const char* texts[] = {"Ctrl+Shift+F5", "Ctrl+R", "Alt+Return", ""};
    for (const char* text : texts)
        EXPECT_EQ(keySequenceText(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
    // A key is one int with the modifiers or-ed in; 0 means no key and gives an empty string.
    EXPECT_EQ(keyText(int(Qt::CTRL) | Qt::Key_Return), QStringLiteral("Ctrl+Return"));
    EXPECT_EQ(keyText(0), QString());
    EXPECT_EQ(standardKeyText(QKeySequence::Copy), QStringLiteral("Ctrl+C"));
    EXPECT_EQ(standardKeyText(QKeySequence::UnknownKey), QString());
}
