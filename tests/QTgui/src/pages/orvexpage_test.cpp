// The base page: undocking and docking back, the page settings, generic copy and paste, find-next,
// and the action and menu table by id. Not the error output (errorview_test.cpp).
#include "pagefixture.h"

#include "codeedit/abstractqsciscintilla.h"
#include "common/appsettings.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/fancytabwidget.h"
#include "framework/icore.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "framework/utils/theme/theme.h"
#include "pages/actionslots.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QTreeWidget>

#include <memory>

namespace {

QString notificationText()
{
    QString text;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("NotificationWindow"))
            text += static_cast<QLabel*>(w)->text();
    return text;
}

// Deleted, not only closed: a hidden window stays among the top-level widgets.
void closeNotifications()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("NotificationWindow"))
            delete w;
}

class PageTest : public testing::Test
{
protected:
    PageTest() : first(&host, "Command"), second(&host, "Edit")
    {
        first.setPageName(QStringLiteral("Command Window"));
        second.setPageName(QStringLiteral("Source Editor"));
    }
    ~PageTest() override { closeNotifications(); }

    MainWindow host;
    TestPage first;
    TestPage second;
};

TEST_F(PageTest, TheLastDockedPageCannotBeUndocked)
{
    first.dockPageButton()->click();
    EXPECT_FALSE(first.isDocked());
    EXPECT_TRUE(first.pageWindow()->isWindow());
    EXPECT_EQ(host.menuBarsBuilt, QList<QWidget*>{first.pageWindow()});
    EXPECT_TRUE(first.pageWindow()->findChild<QToolBar*>(QStringLiteral("actionToolbar")));

    second.dockPageButton()->click();
    EXPECT_TRUE(second.isDocked());
    EXPECT_FALSE(second.dockPageButton()->isChecked());
    EXPECT_EQ(second.centralWidget(), second.pageWindow());
    EXPECT_TRUE(notificationText().endsWith(QLatin1String("Cannot un-dock the last page"))) << notificationText().toStdString();
}

// The page's mode becomes current when its undocked window is closed.
class ModeHost : public QMainWindow, public Core::ICoreHost
{
public:
    void registerContextObject(Core::IContext*) override {}
    void changeAdditionalContexts(const Core::Context&, const Core::Context&, Core::ICore::ContextPriority) override {}
};

TEST_F(PageTest, ClosingAnUndockedWindowDocksItAndSelectsItsMode)
{
    ModeHost window;
    Core::ICore core(&window);
    new Core::ActionManager(&window);
    auto* selector = new Core::Internal::FancyTabWidget;
    if (!Utils::currentTheme())
        Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
    window.setCentralWidget(selector);
    Core::ModeManager manager(&window, selector);
    for (const char* id : {"Command", "Edit"}) {
        auto* mode = new Core::IMode(&window);
        mode->setId(id);
        mode->setWidget(new QWidget);
        mode->setPriority(id[0] == 'C' ? 100 : 90);
        manager.addMode(mode);
    }
    Core::ModeManager::switchToMode("Command");

    second.dockBtnToggled(true);
    ASSERT_FALSE(second.isDocked());
    second.pageWindow()->close();
    EXPECT_TRUE(second.isDocked());
    EXPECT_EQ(second.centralWidget(), second.pageWindow());
    EXPECT_FALSE(second.pageWindow()->isWindow());
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    objectRegistry().remove(QStringLiteral("QWidget")); // the mode widgets filed by addMode go with the window
}

TEST_F(PageTest, TheFloatGeometrySurvivesDockingAndUndocking)
{
    second.dockBtnToggled(true);
    const QRect moved(140, 120, 420, 300);
    second.pageWindow()->setGeometry(moved);
    second.dockBtnToggled(false);
    EXPECT_FALSE(second.floatingGeometry().isEmpty());
    second.dockBtnToggled(true);
    EXPECT_EQ(second.pageWindow()->geometry(), moved);
    second.dockBtnToggled(false);
}

TEST_F(PageTest, SettingsKeysStandUnderThePageWindowName)
{
    first.writeSettings();
    second.writeSettings();
    SettingsHandle settings = createSettings();
    for (const char* page : {"commandwindow", "sourceeditor"})
        for (const char* key : {"/page-size", "/page-pos", "/page-isdocked", "/page-state", "/WindowState",
                                "/PageState", "/PageGeometry", "/FloatGeometry"})
            EXPECT_TRUE(settings->contains(settingsKey(QLatin1String(page) + QLatin1String(key)))) << page << key;
}

TEST_F(PageTest, APageSavedUndockedAndMaximizedComesBackSo)
{
    {
        SettingsHandle settings = createSettings();
        settings->setValue(second.pageKey(QStringLiteral("/page-isdocked")), false);
        settings->setValue(second.pageKey(QStringLiteral("/page-pos")), QPoint(30, 40));
        settings->setValue(second.pageKey(QStringLiteral("/page-size")), QSize(500, 350));
        settings->setValue(second.pageKey(QStringLiteral("/WindowState")), true);
    }
    second.restoreDockState();
    EXPECT_FALSE(second.isDocked());
    EXPECT_TRUE(second.pageWindow()->isWindow());
    EXPECT_TRUE(second.pageWindow()->isMaximized());
    EXPECT_TRUE(first.isDocked());
    second.dockBtnToggled(false);
    SettingsHandle settings = createSettings();
    settings->remove(second.pageKey(QStringLiteral("/page-isdocked")));
}

TEST_F(PageTest, CopyOfTwoTreeItemsOfTwoColumns)
{
    auto* tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    second.pageWindow()->setCentralWidget(tree);
    auto* a = new QTreeWidgetItem(tree, {QStringLiteral("x"), QStringLiteral("1")});
    auto* b = new QTreeWidgetItem(tree, {QStringLiteral("y"), QStringLiteral("2")});
    a->setSelected(true);
    b->setSelected(true);
    second.show();
    QApplication::setActiveWindow(&second);
    tree->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), tree);
    EXPECT_TRUE(second.genericCopy());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("x 1 \r\ny 2 "));
}

TEST_F(PageTest, PasteIntoAReadOnlyEditorChangesNothingAndIsHandled)
{
    auto* editor = new AbstractQsciScintilla;
    editor->setText(QStringLiteral("kept"));
    editor->setReadOnly(true);
    second.pageWindow()->setCentralWidget(editor);
    second.show();
    QApplication::setActiveWindow(&second);
    editor->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    EXPECT_TRUE(second.genericPaste());
    EXPECT_EQ(editor->text(), QStringLiteral("kept"));

    auto* label = new QLabel; // a widget of no supported kind
    label->setFocusPolicy(Qt::StrongFocus);
    second.pageWindow()->setCentralWidget(label);
    label->setFocus();
    EXPECT_FALSE(second.genericPaste());
}

TEST_F(PageTest, FindNextWithAnEmptyFieldOpensTheBar)
{
    auto* editor = new AbstractQsciScintilla;
    editor->setText(QStringLiteral("alpha beta"));
    auto* bar = new OVFindWindow(editor, false);
    second.pageWindow()->setCentralWidget(bar);
    second.show();
    QApplication::setActiveWindow(&second);
    editor->setFocus();
    QWidget* drawer = bar->findChild<QWidget*>(QStringLiteral("findDrawer"));
    ASSERT_TRUE(drawer);
    EXPECT_FALSE(drawer->isVisible());
    second.doFindNext();
    EXPECT_TRUE(drawer->isVisible());
}

// Actions and menus.

TEST_F(PageTest, AnActionIsBuiltOncePerPage)
{
    PageActionSlots receivers; // the host takes the main window's place for Paste
    receivers.actions.insert(5, actionConnector<MainWindow>(MainWindowReceiver, &MainWindow::genericPaste));
    addPageActionSlots(receivers);
    QPointer<QAction> paste = first.action(5);
    EXPECT_EQ(first.action(5), paste);
    QPointer<QAction> other = second.action(5);
    EXPECT_NE(other, paste);
    paste->trigger();
    other->trigger();
    EXPECT_EQ(host.pastes, 2);
    EXPECT_EQ(paste->text(), QStringLiteral("&Paste"));
    EXPECT_EQ(paste->shortcut(), QKeySequence(QKeySequence::Paste));
}

TEST_F(PageTest, SeparatorsAreNewAndDeletedActionsAreRebuilt)
{
    QPointer<QAction> separator = first.action(22);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_NE(first.action(22), separator);

    QPointer<QAction> copy = first.action(4);
    delete copy.data();
    QPointer<QAction> rebuilt = first.action(4);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->text(), QStringLiteral("&Copy"));
}

TEST_F(PageTest, ASecondMenuOfAnIdDeletesTheFirst)
{
    QPointer<QAction> recent = first.action(10);
    QPointer<QMenu> old = recent->menu();
    ASSERT_TRUE(old);
    EXPECT_EQ(old->title(), QStringLiteral("&Recent Files"));
    QPointer<QMenu> fresh = first.menu(3);
    EXPECT_FALSE(old);
    EXPECT_TRUE(fresh);
    EXPECT_EQ(recent->menu(), nullptr);
    EXPECT_EQ(first.menu(9)->property("pageId").toString(), QStringLiteral("Command"));
    EXPECT_EQ(first.menu(42)->title(), QString());
}

TEST_F(PageTest, StartStatesDataAndShortcutsFollowTheTable)
{
    for (int id : {26, 57, 59, 61, 62, 63, 64, 82, 83})
        EXPECT_FALSE(first.action(id)->isEnabled()) << id;
    EXPECT_TRUE(first.action(58)->isEnabled());

    QPointer<QAction> line = first.action(75);
    QPointer<QAction> shape = first.action(77);
    EXPECT_EQ(shape->data().toInt(), 2);
    EXPECT_EQ(shape->property("type").toInt(), 2);
    EXPECT_EQ(shape->menu()->actions(), (QList<QAction*>{line, first.action(76)}));

    for (int id : {39, 40, 41, 42, 55, 56, 60}) {
        EXPECT_TRUE(first.action(id)->shortcut().isEmpty()) << id;
        EXPECT_TRUE(first.action(id)->text().contains(QLatin1Char('\t'))) << id;
    }
    EXPECT_EQ(first.action(61)->shortcut(), QKeySequence(QStringLiteral("F8")));
    EXPECT_EQ(first.action(999)->text(), QString());
    EXPECT_EQ(first.action(999)->data().toInt(), 999);
}

// The table: 86 action ids (86 itself has none) and 9 menu ids, each once, in order.
TEST(PageActionTable, HoldsEachIdOnceInOrder)
{
    const std::vector<int> actions = {
#define ORVEX_ACTION(id, ...) id,
#include "pages/orvexactions.def"
#undef ORVEX_ACTION
    };
    const std::vector<int> menus = {
#define ORVEX_MENU(id, ...) id,
#include "pages/orvexmenus.def"
#undef ORVEX_MENU
    };
    EXPECT_EQ(actions.size(), 86u);
    EXPECT_TRUE(std::is_sorted(actions.begin(), actions.end()));
    EXPECT_EQ(std::adjacent_find(actions.begin(), actions.end()), actions.end());
    EXPECT_EQ(std::count(actions.begin(), actions.end(), 86), 0);
    EXPECT_EQ(menus, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A receiving page present when the action is built gets its triggers; an absent one leaves it unconnected.
class EditorWindow : public QObject
{
    Q_OBJECT

public:
    int created = 0;

public slots:
    void newFile() { ++created; }
};

TEST_F(PageTest, ReceiversAreTheRegisteredPagesAtBuildTime)
{
    PageActionSlots receivers; // this editor page takes the real one's place for New
    receivers.actions.insert(27, actionConnector<EditorWindow>(EditorPageReceiver, &EditorWindow::newFile));
    addPageActionSlots(receivers);
    objectRegistry().remove(QStringLiteral("EditorWindow"));
    first.action(27)->trigger(); // built with no editor page
    EditorWindow editor;
    registerObject(&editor);
    first.action(27)->trigger();
    EXPECT_EQ(editor.created, 0);
    second.action(27)->trigger();
    EXPECT_EQ(editor.created, 1);
    objectRegistry().remove(QStringLiteral("EditorWindow"));
}

} // namespace

#include "orvexpage_test.moc"
