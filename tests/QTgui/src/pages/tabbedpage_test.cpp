// Tab groups and the tabbed page: the tab list, dragging, the placeholder, where documents go, the
// context menu, merging, cycling, the modified mark and closing with a refusing document.
// Not the base page (orvexpage_test.cpp).
#include "pagefixture.h"

#include "pages/ovtabwidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QDataStream>
#include <QMimeData>

namespace {

QWidget* document(const char* name)
{
    auto* w = new QLabel(QString::fromLatin1(name));
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return out;
}

QStringList labels(const OVTabWidget* group)
{
    QStringList out;
    for (int i = 0; i < group->count(); ++i)
        out << group->widget(i)->objectName();
    return out;
}

TEST(TabGroup, TheListCountsLabelsOnceIgnoringCaseAndTheMark)
{
    OVTabWidget group;
    for (const char* label : {"a.src", "B.src*", "A.SRC"})
        group.addTab(new QWidget, QString::fromLatin1(label));
    EXPECT_EQ(group.listButton()->text(), QStringLiteral("2"));
    EXPECT_EQ(texts(group.listMenu()->actions()), (QStringList{"A.SRC", "B.src"}));
    group.listMenu()->actions().at(1)->trigger();
    EXPECT_EQ(group.currentIndex(), 1);

    QSignalSpy deleted(&group, &OVTabWidget::tabDeleted);
    for (int i = 2; i >= 0; --i)
        group.removeTab(i);
    EXPECT_EQ(deleted.size(), 3);
    EXPECT_EQ(deleted.first().at(0).toInt(), 2);
    EXPECT_EQ(group.listButton()->text(), QStringLiteral("1")); // the last removal keeps the text
}

TEST(TabGroup, APressBelowTheDragDistanceStartsNoDrag)
{
    OVTabWidget group;
    group.addTab(new QWidget, QStringLiteral("one.src"));
    group.show();
    QSignalSpy drags(group.ovTabBar(), &OVTabBar::requestDrag);
    const QPoint start = group.ovTabBar()->tabRect(0).center();
    QTest::mousePress(group.ovTabBar(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(QApplication::startDragDistance() - 1, 0), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(group.ovTabBar(), &move);
    EXPECT_EQ(drags.size(), 0);
    QTest::mouseRelease(group.ovTabBar(), Qt::LeftButton, {}, start);
}

class TabbedPageTest : public testing::Test
{
protected:
    TabbedPageTest() : page(&host)
    {
        page.setPageName(QStringLiteral("Source Editor"));
        page.resize(800, 600);
    }

    OVTabWidget* group(int i) { return page.groups().at(i); }

    MainWindow host;
    TestTabbedPage page;
};

// The offscreen platform runs no drag loop: the drop is delivered as the drag would deliver it,
// without a source group (as from another application), and the page's move is checked by itself.
TEST_F(TabbedPageTest, ADropOntoAnotherGroupReportsTheIndexesAndThePageMovesTheDocument)
{
    for (const char* name : {"a", "b", "c"})
        page.addDocument(document(name));
    page.splitDocumentVertical();
    ASSERT_EQ(page.groups().size(), 2);
    OVTabWidget* from = group(0);
    OVTabWidget* to = group(1);
    page.addDocument(document("d"), to);
    page.show();

    QMimeData data;
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(1);
    data.setData(QString::fromLatin1(OVTabWidget::TabMimeType), bytes);
    const QPoint onFirst = to->ovTabBar()->mapTo(to, to->ovTabBar()->tabRect(0).center());
    QDragEnterEvent enter(onFirst, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(to, &enter);
    EXPECT_EQ(to->hoveredTab(), 0);
    EXPECT_EQ(to->ovTabBar()->tabTextColor(0), QColor(Qt::darkGreen));
    QSignalSpy ends(to, &OVTabWidget::tabDragEnd);
    QDropEvent drop(onFirst, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(to, &drop);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().at(1).toInt(), 1);
    EXPECT_EQ(ends.first().at(2).value<OVTabWidget*>(), to);
    EXPECT_EQ(ends.first().at(3).toInt(), 0);
    EXPECT_EQ(to->ovTabBar()->tabTextColor(0), QPalette().color(QPalette::WindowText));

    page.tabHandleDragEnd(nullptr, 1, to, 0); // no source group: nothing moves
    EXPECT_EQ(labels(to), (QStringList{"c", "d"}));
    page.tabHandleDragEnd(from, 1, to, 0);
    EXPECT_EQ(labels(from), QStringList{"a"});
    EXPECT_EQ(labels(to), (QStringList{"b", "c", "d"}));
    EXPECT_EQ(page.activeDocument()->objectName(), QStringLiteral("b"));
}

TEST_F(TabbedPageTest, ThePlaceholderStandsWhileNoDocumentIsOpen)
{
    auto* placeholder = new QLabel(QStringLiteral("nothing open"));
    page.setPlaceholderWidget(placeholder);
    EXPECT_EQ(page.pageWindow()->centralWidget(), placeholder);
    QWidget* only = document("only");
    page.addDocument(only);
    EXPECT_EQ(page.pageWindow()->centralWidget(), page.groupSplitter());

    // Moving the only document into another group never shows the placeholder over it.
    OVTabWidget* second = page.tabAddGroup();
    page.setContext(group(0), 0);
    page.tabMoveNextGroup();
    EXPECT_EQ(page.pageWindow()->centralWidget(), page.groupSplitter());
    EXPECT_EQ(page.groups(), QList<OVTabWidget*>{second});
    EXPECT_EQ(second->widget(0), only);

    page.closeSpecificWindow(only);
    EXPECT_EQ(page.pageWindow()->centralWidget(), placeholder);
}

TEST_F(TabbedPageTest, ANewDocumentGoesAfterTheActiveOne)
{
    QWidget* b = nullptr;
    for (const char* name : {"a", "b", "c"}) {
        QWidget* w = document(name);
        page.addDocument(w);
        if (name[0] == 'b')
            b = w;
    }
    EXPECT_EQ(labels(group(0)), (QStringList{"a", "b", "c"}));
    group(0)->setCurrentWidget(b);
    page.addDocument(document("new"));
    EXPECT_EQ(labels(group(0)), (QStringList{"a", "b", "new", "c"}));
    EXPECT_EQ(page.previousActiveDocument(), b);
    EXPECT_EQ(group(0)->tabText(page.addDocument(document("x"), group(0), 3)), QStringLiteral("Tab 3"));
}

TEST_F(TabbedPageTest, TheContextMenuOffersWhatTheGroupsAllow)
{
    page.addDocument(document("a"));
    page.showTabContextMenu(group(0), 0, QPoint(5, 5));
    EXPECT_TRUE(texts(page.lastTabMenu()->actions()).isEmpty());

    page.addDocument(document("b"));
    page.showTabContextMenu(group(0), 0, QPoint(5, 5));
    EXPECT_EQ(texts(page.lastTabMenu()->actions()),
              (QStringList{"New Horizontal Tab Group", "New Vertical Tab Group", "--", "Close Group Except Current"}));

    page.addDocument(document("c"));
    page.setContext(group(0), 0);
    page.tabCreateVerticalGroup(); // side by side: a moves right
    page.setContext(group(0), 0);
    page.tabMoveNextGroup(); // b joins it
    page.showTabContextMenu(group(1), 0, QPoint(5, 5));
    EXPECT_EQ(texts(page.lastTabMenu()->actions()),
              (QStringList{"Move To Previous Group", "--", "New Vertical Tab Group", "--", "Close Group Except Current"}));
    page.lastTabMenu()->close();
}

TEST_F(TabbedPageTest, RemovingTheSplitOfThreeGroupsGathersEverything)
{
    for (const char* name : {"a", "b", "c", "d"})
        page.addDocument(document(name));
    page.setContext(group(0), 0);
    page.tabCreateHorizontalGroup();
    page.setContext(group(1), 0);
    page.tabInsertGroup();
    page.setContext(group(0), 0);
    page.tabInsertGroup();
    ASSERT_EQ(page.groups().size(), 3);
    QWidget* active = page.activeDocument();
    page.removeSplit();
    ASSERT_EQ(page.groups().size(), 1);
    EXPECT_EQ(group(0)->count(), 4);
    EXPECT_EQ(group(0)->currentWidget(), active);
}

TEST_F(TabbedPageTest, CyclingWrapsInBothDirections)
{
    for (const char* name : {"a", "b", "c"})
        page.addDocument(document(name));
    group(0)->setCurrentIndex(2);
    page.cycleActiveDocStack();
    EXPECT_EQ(group(0)->currentIndex(), 0);
    page.reverseCycleActiveDocStack();
    EXPECT_EQ(group(0)->currentIndex(), 2);
}

TEST_F(TabbedPageTest, TheModifiedMarkStandsOnce)
{
    QWidget* w = document("a");
    page.addDocument(w);
    page.setTabLabel(w, QStringLiteral("a.src"));
    page.setTabModified(w, true);
    page.setTabModified(w, true);
    EXPECT_EQ(group(0)->tabText(0), QStringLiteral("a.src*"));
    page.setTabModified(w, false);
    page.setTabModified(w, false);
    EXPECT_EQ(group(0)->tabText(0), QStringLiteral("a.src"));
    EXPECT_EQ(page.findTabByLabel(QStringLiteral("A.SRC")), TabbedPage::TabPosition(group(0), 0));
}

TEST_F(TabbedPageTest, CloseAllLeavesTheRefusingDocumentActive)
{
    page.addDocument(document("a"));
    QWidget* keep = document("keep");
    page.addDocument(keep);
    page.addDocument(document("c"));
    page.setContext(group(0), 2);
    page.tabCreateVerticalGroup();
    page.addDocument(document("d"), group(1));
    page.closeAllWindows();
    EXPECT_EQ(page.allDocuments(), QList<QWidget*>{keep});
    EXPECT_EQ(page.activeDocument(), keep);
    EXPECT_FALSE(page.tabRemoveTab(group(0), 0));
}

} // namespace
