// The symbol tree over values of the main workspace: value texts, structure arrays and their
// member paths, lookups ignoring case, the expansion memory, quiet selection and the last leaf.
#include "datapagefixture.h"

#include <QSignalSpy>

#include <memory>

#include "data/symboltreewidget.h"

namespace {

// Each test starts from the same symbols, made in SetUp, and an empty tree. Tests put symbols in
// with add and then look items up by path, since item pointers do not outlive a rebuild.
class SymbolTree : public DataPageTest
{
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        // selif keeps one of two strings, which leaves a 1x1 string array. s becomes a 2x1
        // structure array with 7 in its second element, while t stays a single structure.
        ASSERT_TRUE(run("a = 5; m = ones(3, 4); sa = selif(\"only\" $| \"b\", 1|0);"
                        "declare sparse matrix sp; d = zeros(100, 100); d[1:25, 1:10] = ones(25, 10);"
                        "sp = densetosp(d, 0);"
                        "struct E { scalar a; matrix b; }; struct E s, t; s = s | s; s[2,1].a = 7; t.a = 3;"));
    }

    QTreeWidgetItem* add(const char* path)
    {
        // createSymbolItem gives null for an unknown symbol, and add passes that on. An item it
        // does give belongs to the tree only once it is added at the top level.
        QTreeWidgetItem* item = tree.createSymbolItem(path, false);
        if (item) tree.addTopLevelItem(item);
        return item;
    }

    SymbolTreeWidget tree;
};

} // namespace

TEST_F(SymbolTree, ValueColumnShowsScalarsAndShapesInItalicsAndSparseDensity)
{
    const struct {
        const char* path;
        const char* value;
        bool italic;
    } cases[] = {
        {"a", "5", false},
        {"m", "3x4", true},
        {"sa", "1x1", true},              // a 1x1 string array shows its shape, not its element
        {"sp", "100x100 [2% dense]", true}, // 250 of 10000 stored: 2.5 truncated
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* item = add(c.path);
        ASSERT_NE(item, nullptr) << c.path;
        EXPECT_EQ(item->text(1), c.value) << c.path;
        EXPECT_EQ(item->font(1).italic(), c.italic) << c.path;
        EXPECT_EQ(SymbolTreeWidget::itemPath(item), c.path);
    }
    EXPECT_EQ(add("nosuchsymbol"), nullptr);
}

TEST_F(SymbolTree, StructureArrayListsElementsWithMemberPaths)
{
    QTreeWidgetItem* s = add("s");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->childCount(), 2);
    // Elements are labelled by row and column counted from 1, and the label becomes part of the
    // member paths below it.
    EXPECT_EQ(s->child(0)->text(0), "[1,1]");
    EXPECT_EQ(s->child(1)->text(0), "[2,1]");
    EXPECT_EQ(SymbolTreeWidget::itemPath(s->child(1)), "s[2,1]");
    // The lookup ignores case, but the path read back from the item has the symbol's own spelling.
    QTreeWidgetItem* member = tree.findItem("S[2,1].A");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(SymbolTreeWidget::itemPath(member), "s[2,1].a");
    EXPECT_EQ(member->parent(), s->child(1));
    EXPECT_EQ(member->text(0), "a");
    EXPECT_EQ(member->text(1), "7");
    add("t");
    QTreeWidgetItem* ta = tree.findItem("T.A");
    ASSERT_NE(ta, nullptr);
    EXPECT_EQ(SymbolTreeWidget::itemPath(ta), "t.a");
    EXPECT_EQ(tree.findItem("t.zz"), nullptr);
}

TEST_F(SymbolTree, ExpansionIsKeptAcrossARebuildUntilCollapsed)
{
    add("s");
    tree.findItem("s[2,1]")->setExpanded(true);
    // Clearing destroys the items and must not count as collapsing them. The expansion is
    // remembered by path and is put back only after the symbol has been added again.
    tree.clearItems();
    add("s");
    tree.restoreExpansion();
    EXPECT_TRUE(tree.findItem("s[2,1]")->isExpanded());
    EXPECT_FALSE(tree.findItem("s[1,1]")->isExpanded());
    // A collapse on a live item does clear the memory, so the next rebuild leaves the element
    // closed.
    tree.findItem("s[2,1]")->setExpanded(false);
    tree.clearItems();
    add("s");
    tree.restoreExpansion();
    EXPECT_FALSE(tree.findItem("s[2,1]")->isExpanded());
}

TEST_F(SymbolTree, SelectItemIsQuietAndOpensTheAncestors)
{
    add("m");
    add("s");
    // Both signals are watched, since setting a current item could emit either one, and a listener
    // would take it for a choice by the user.
    QSignalSpy selection(&tree, &QTreeWidget::itemSelectionChanged);
    int currentChanges = 0;
    QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&currentChanges] { ++currentChanges; });
    ASSERT_TRUE(tree.selectItem("s[2,1].a"));
    EXPECT_EQ(selection.count(), 0);
    EXPECT_EQ(currentChanges, 0);
    QTreeWidgetItem* item = tree.findItem("s[2,1].a");
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->parent()->isExpanded());
    EXPECT_TRUE(item->parent()->parent()->isExpanded());
    // s has two elements, so the path leads to no item and selectItem reports false.
    EXPECT_FALSE(tree.selectItem("s[3,1]"));
}

TEST_F(SymbolTree, LastLeafIsTheFirstLeafUntilTheCurrentItemMovesOnFromALeaf)
{
    add("s");
    add("m");
    // Nothing has been current yet, so the answer is the first leaf in tree order, inside s
    // because s was added first.
    EXPECT_EQ(SymbolTreeWidget::itemPath(tree.lastLeafItem()), "s[1,1].a");
    tree.setCurrentItem(tree.findItem("m"));
    tree.setCurrentItem(tree.findItem("s")); // a structure is not remembered
    tree.setCurrentItem(tree.findItem("s[2,1].a")); // members without data (b) are left out
    // Moving from m to s remembers m; moving on from s changes nothing, as s is no leaf. The
    // current leaf itself is not the answer.
    EXPECT_EQ(SymbolTreeWidget::itemPath(tree.lastLeafItem()), "m");
    // With the remembered item removed, the answer falls back to the first leaf and does not point
    // at a deleted item.
    tree.removeItem(tree.findItem("m"));
    EXPECT_EQ(SymbolTreeWidget::itemPath(tree.lastLeafItem()), "s[1,1].a");
    tree.setCurrentItem(tree.findItem("s[1,1].a"));
    tree.setCurrentItem(tree.findItem("s[2,1].a"));
    tree.removeItem(tree.currentItem()); // the current item goes: it is not remembered as it leaves
    EXPECT_EQ(SymbolTreeWidget::itemPath(tree.lastLeafItem()), "s[1,1].a");
    tree.clearItems();
    EXPECT_EQ(tree.lastLeafItem(), nullptr);
}
