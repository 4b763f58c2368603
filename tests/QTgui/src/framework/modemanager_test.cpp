// The mode manager: order by priority, Ctrl+N shortcuts by position, switching, the mode signals,
// disabling the current mode, and a window switching its six modes by keyboard.
#include "framework/actionmanager/actionmanager.h"
#include "framework/coreconstants.h"
#include "framework/fancytabwidget.h"
#include "framework/icore.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "framework/utils/theme/theme.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace Core;

namespace {

// The main window side of ICore: records the additional contexts it is given.
class TestWindow : public QMainWindow, public ICoreHost
{
public:
    void registerContextObject(IContext* context) override { registered.append(context); }
    void changeAdditionalContexts(const Context& remove, const Context& add, ICore::ContextPriority) override
    {
        for (Id id : remove)
            additional.removeAll(id);
        for (Id id : add)
            additional.append(id);
    }

    QList<IContext*> registered;
    QList<Id> additional;
};

struct ModeRow
{
    const char* id;
    int priority;
};

// The system's six modes, in the table's order.
const ModeRow kSixModes[] = {{"Command", 100}, {"Edit", 90}, {"Data", 85},
                             {"Debug", 80},    {"Graphics", 75}, {"Help", 70}};

class ModeManagerTest : public testing::Test
{
protected:
    ModeManagerTest()
        : core(&window), actions(new ActionManager(&window)), selector(new Internal::FancyTabWidget),
          manager(&window, selector)
    {
        if (!Utils::currentTheme())
            Utils::setCurrentTheme(Utils::loadTheme(Id("default")));
        window.setCentralWidget(selector);
        ActionManager::setContext(Context(Id(Constants::C_GLOBAL)));
    }

    IMode* makeMode(const char* id, int priority)
    {
        auto* mode = new IMode(&window);
        mode->setId(Id(id));
        mode->setDisplayName(QLatin1String(id));
        mode->setPriority(priority);
        mode->setWidget(new QWidget);
        mode->setContext(Context(Id(QByteArray(id) + ".Context")));
        return mode;
    }

    IMode* addMode(const char* id, int priority)
    {
        IMode* mode = makeMode(id, priority);
        manager.addMode(mode);
        return mode;
    }

    void addSixModes(std::vector<int> order = {0, 1, 2, 3, 4, 5})
    {
        for (int i : order)
            addMode(kSixModes[i].id, kSixModes[i].priority);
    }

    static Command* commandOf(const char* id) { return ActionManager::command(Id(id).withPrefix("ORVEX.Mode.")); }

    TestWindow window;
    ICore core;
    ActionManager* actions;
    Internal::FancyTabWidget* selector; // owned by the window
    ModeManager manager;
};

} // namespace

TEST_F(ModeManagerTest, SixModesGetCtrlOneToSixInTheTablesOrderWhateverTheOrderOfAdding)
{
    addSixModes({4, 1, 5, 0, 3, 2});
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(kSixModes[i].id);
        EXPECT_EQ(ModeManager::indexOfMode(Id(kSixModes[i].id)), i);
        const QKeySequence expected(QStringLiteral("Ctrl+%1").arg(i + 1));
        EXPECT_EQ(commandOf(kSixModes[i].id)->defaultKeySequence(), expected);
        EXPECT_EQ(commandOf(kSixModes[i].id)->keySequence(), expected);
        EXPECT_EQ(commandOf(kSixModes[i].id)->action()->text(),
                  QStringLiteral("Switch to <b>%1</b> mode").arg(QLatin1String(kSixModes[i].id)));
    }
    EXPECT_EQ(window.registered.size(), 6);
}

TEST_F(ModeManagerTest, AHigherPriorityModeRenumbersDefaultsButNotUserShortcuts)
{
    addSixModes();
    commandOf("Data")->setKeySequence(QKeySequence(QStringLiteral("Ctrl+D")));
    addMode("Analyze", 95);
    EXPECT_EQ(ModeManager::indexOfMode(Id("Analyze")), 1);
    EXPECT_EQ(commandOf("Edit")->keySequence(), QKeySequence(QStringLiteral("Ctrl+3")));
    EXPECT_EQ(commandOf("Data")->keySequence(), QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(commandOf("Data")->defaultKeySequence(), QKeySequence(QStringLiteral("Ctrl+4")));
    EXPECT_EQ(commandOf("Help")->keySequence(), QKeySequence(QStringLiteral("Ctrl+7")));
}

TEST_F(ModeManagerTest, OfEqualPrioritiesTheLaterStandsFirst)
{
    addMode("First", 50);
    addMode("Second", 50);
    EXPECT_EQ(ModeManager::indexOfMode(Id("Second")), 0);
    EXPECT_EQ(ModeManager::indexOfMode(Id("First")), 1);
    manager.addMode(new QObject(&window)); // not a mode: ignored
    EXPECT_EQ(selector->tabBar()->count(), 2);
}

TEST_F(ModeManagerTest, NextAndPreviousWrapAndUnknownIdsGiveInvalid)
{
    addSixModes();
    EXPECT_EQ(ModeManager::nextModeId(Id("Help")), Id("Command"));
    EXPECT_EQ(ModeManager::previousModeId(Id("Command")), Id("Help"));
    EXPECT_EQ(ModeManager::nextModeId(Id("Edit")), Id("Data"));
    EXPECT_FALSE(ModeManager::nextModeId(Id("Nowhere")).isValid());
    EXPECT_FALSE(ModeManager::previousModeId(Id("Nowhere")).isValid());
    EXPECT_EQ(ModeManager::modeById(Id("Nowhere")), nullptr);
    ModeManager::switchToMode(Id("Debug"));
    EXPECT_EQ(ModeManager::nextModeId(Id()), Id("Graphics")); // invalid: from the current mode
}

TEST_F(ModeManagerTest, FirstChangeCarriesTheInvalidIdAndSwitchingToTheCurrentEmitsNothing)
{
    addSixModes();
    QSignalSpy aboutToChange(&manager, &ModeManager::currentModeAboutToChange);
    QSignalSpy changed(&manager, qOverload<Id, Id>(&ModeManager::currentModeChanged));
    ModeManager::switchToMode(Id("Edit"));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Id>(), Id("Edit"));
    EXPECT_FALSE(changed.at(0).at(1).value<Id>().isValid());
    EXPECT_EQ(window.additional, QList<Id>{Id("Edit.Context")});
    ModeManager::switchToMode(Id("Edit"));
    ModeManager::switchToMode(Id("Nowhere"));
    EXPECT_EQ(changed.count(), 1);
    ModeManager::switchToMode(Id("Data"));
    EXPECT_EQ(changed.at(1).at(1).value<Id>(), Id("Edit"));
    EXPECT_EQ(aboutToChange.count(), 2);
    EXPECT_EQ(window.additional, QList<Id>{Id("Data.Context")});
    ModeManager::switchToModeSilently(Id("Help"));
    EXPECT_EQ(ModeManager::currentModeId(), Id("Help"));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(ModeManagerTest, DisablingTheCurrentModeMovesToTheFirstOtherEnabledMode)
{
    addSixModes();
    ModeManager::switchToMode(Id("Debug"));
    ModeManager::modeById(Id("Command"))->setEnabled(false);
    EXPECT_EQ(ModeManager::currentModeId(), Id("Debug")); // not current: only its tab
    EXPECT_FALSE(selector->tabBar()->isTabEnabled(0));
    ModeManager::modeById(Id("Debug"))->setEnabled(false);
    EXPECT_EQ(ModeManager::currentModeId(), Id("Edit"));
    ModeManager::switchToMode(Id("Command"));
    EXPECT_EQ(ModeManager::currentModeId(), Id("Edit")); // a disabled mode is refused
}

TEST_F(ModeManagerTest, TheWindowSwitchesItsSixModesWithCtrlOneToSix)
{
    addSixModes({5, 4, 3, 2, 1, 0});
    window.resize(600, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int i : {3, 0, 5, 1, 4, 2}) {
        QTest::keyClick(&window, Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
        EXPECT_EQ(ModeManager::currentModeId(), Id(kSixModes[i].id)) << "Ctrl+" << i + 1;
        EXPECT_EQ(selector->currentPage(), ModeManager::modeById(Id(kSixModes[i].id))->widget());
    }
}

TEST_F(ModeManagerTest, ShortcutChangesBecomeTabToolTips)
{
    addSixModes();
    commandOf("Data")->setKeySequence(QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(selector->tabBar()->tab(2)->toolTip, commandOf("Data")->action()->toolTip());
}
