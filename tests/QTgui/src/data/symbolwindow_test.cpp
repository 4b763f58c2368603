// The symbol window over values of the main workspace: plane selectors and step buttons, the
// navigator of docked and floating structures, the dimensions label, a debugger local's caption,
// Escape, the Manage and Filter pane's state and refusal, and the split Apply button.
#include "datapagefixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QMenu>
#include <QSignalSpy>
#include <QStyleFactory>

#include "data/applymenubutton.h"
#include "data/datacontext.h"
#include "data/filterdatamodel.h"
#include "data/orvexsymbolwindow.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "data/symboltreewidget.h"
#include "pages/ovdockwidget.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "symbols/symbolfiltermodel.h"

namespace {

// The tests open windows on symbols made in SetUp, docked by default or floating on request. Most
// windows are never shown, so the checks ask isHidden, which tells a widget's own state, where
// isVisible would be false for every child of an unshown window.
class SymbolWindow : public DataPageTest
{
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        // The symbols cover the cases: three dimensions, two, ten (ten times 2 makes 1024
        // elements), a structure with a nested one, and a dataframe of two columns.
        ASSERT_TRUE(run("arr = areshape(seqa(1, 1, 24), 2|3|4); m = ones(3, 4);"
                        "wide = areshape(zeros(1024, 1), 2|2|2|2|2|2|2|2|2|2);"
                        "struct Inner { matrix v; }; struct Rec { string name; struct Inner in; matrix w; };"
                        "struct Rec st; st.name = \"n\"; st.in.v = 1|2; st.w = 3;"
                        "x = asdf(ones(3, 2), \"p\" $| \"q\");"));
    }

    static OrvexSymbolWindow* open(const char* name, bool floating = false)
    {
        auto* w = new OrvexSymbolWindow(openSymbolByName(desktopSymbolContext(), name));
        if (floating) {
            // A window counts as floating by its flags, which change only after construction.
            // reloadSymbol follows so that the symbol is loaded again with the window already
            // floating.
            w->setWindowFlags(Qt::Tool);
            w->reloadSymbol();
        }
        return w;
    }

    // Puts the selector row into comparable text: a combo box as its current entry and its number
    // of entries, a label as its text. For 2x3x4 that is [1/2], x, 3, x, 4: a choice of two planes
    // of 3 by 4.
    static QStringList selectorTexts(OrvexSymbolWindow* w)
    {
        QStringList texts;
        QHBoxLayout* layout = w->planeSelectorLayout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* item = layout->itemAt(i)->widget();
            if (auto* combo = qobject_cast<QComboBox*>(item))
                texts << QString("[%1/%2]").arg(combo->currentText()).arg(combo->count());
            else if (auto* label = qobject_cast<QLabel*>(item))
                texts << label->text();
        }
        return texts;
    }
};

} // namespace

TEST_F(SymbolWindow, PlaneSelectorsOfAThreeDimensionalArrayAndTheirStepButtons)
{
    std::unique_ptr<OrvexSymbolWindow> w(open("arr"));
    EXPECT_EQ(selectorTexts(w.get()), (QStringList{"[1/2]", "x", "3", "x", "4"}));
    EXPECT_FALSE(w->planeIncrementButton()->isHidden());
    EXPECT_FALSE(w->planeDecrementButton()->isHidden());
    auto* selector = qobject_cast<QComboBox*>(w->planeSelectorLayout()->itemAt(0)->widget());
    // Combo index 1 is the second plane, and plane indexes count from 1, so the model must report
    // 2.
    selector->setCurrentIndex(1);
    EXPECT_EQ(w->tableModel()->planeIndexes(), QList<int>{2});
    EXPECT_EQ(w->planeSelectorLayout()->itemAt(0)->widget(), selector); // not rebuilt while the user chooses
    // Unlike a choice in the combo box, a step button rebuilds the selectors, so the old selector
    // pointer is not used after this click.
    w->planeDecrementButton()->click();
    EXPECT_EQ(w->tableModel()->planeIndexes(), QList<int>{1});
    EXPECT_EQ(selectorTexts(w.get()).first(), "[1/2]"); // rebuilt with the new plane

    std::unique_ptr<OrvexSymbolWindow> flat(open("m"));
    // A matrix has a single plane and therefore neither selectors nor step buttons.
    EXPECT_EQ(flat->planeSelectorLayout()->count(), 0);
    EXPECT_TRUE(flat->planeIncrementButton()->isHidden());
    EXPECT_TRUE(flat->planeDecrementButton()->isHidden());
}

TEST_F(SymbolWindow, DockedStructureHasNoNavigatorAndFloatingOneOpensItsFirstPlainMember)
{
    std::unique_ptr<OrvexSymbolWindow> docked(open("st"));
    EXPECT_TRUE(docked->isStructure());
    EXPECT_TRUE(docked->navigatorDockWidget()->isHidden());
    EXPECT_EQ(docked->navigatorTree()->topLevelItemCount(), 1);
    // The signal is emitted directly, as a right click would cause it, to see that a docked window
    // opens no popup for it.
    emit docked->navigatorTree()->customContextMenuRequested(QPoint(1, 1));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr); // docked: no menu

    std::unique_ptr<OrvexSymbolWindow> floating(open("st", true));
    EXPECT_FALSE(floating->navigatorDockWidget()->isHidden());
    // The first member, name, is a plain string and is opened straight away. For st.in below, a
    // structure, the window goes on to its member v.
    EXPECT_EQ(floating->tableModel()->symbolName(), "st.name");
    floating->showSymbol("st.in");
    EXPECT_EQ(floating->tableModel()->symbolName(), "st.in.v"); // a bare structure is not shown

    QString box;
    // The closer has to be set up before showSymbol, because the message box would hold up the
    // call until it is closed.
    closeNextBox(&box);
    floating->showSymbol("gone.v");
    EXPECT_EQ(box, "Could not open symbol gone.v");
    // A path that cannot be opened leaves the window on the symbol it had.
    EXPECT_EQ(floating->tableModel()->symbolName(), "st.in.v");
}

TEST_F(SymbolWindow, DimensionsLabelWidensForLongTextsAndHidesWithoutOne)
{
    std::unique_ptr<OrvexSymbolWindow> m(open("m"));
    EXPECT_EQ(m->dimensionsText()->text(), "3x4");
    EXPECT_EQ(m->dimensionsText()->width(), 100);
    EXPECT_FALSE(m->dimensionsText()->isHidden());
    std::unique_ptr<OrvexSymbolWindow> wide(open("wide"));
    QLabel* label = wide->dimensionsText();
    EXPECT_EQ(label->text(), "2x2x2x2x2x2x2x2x2x2");
    // The width is that of the text plus 20, but at least 100, so "3x4" keeps 100 while the ten
    // dimensions go beyond it.
    EXPECT_EQ(label->width(), qMax(100, label->fontMetrics().boundingRect(label->text()).width() + 20));
    EXPECT_GT(label->width(), 100);
    std::unique_ptr<OrvexSymbolWindow> st(open("st"));
    EXPECT_TRUE(st->dimensionsText()->isHidden());
}

TEST_F(SymbolWindow, DebuggerLocalsNameTheirFileAndProcedure)
{
    SymbolData* local = openSymbolByName(desktopSymbolContext(), "m");
    // The three fields are set before the window is constructed, as the caption is checked without
    // a reload.
    local->local = true;
    local->frameFile = "/some/folder/prog.ovs";
    local->frameProcedure = "fit";
    OrvexSymbolWindow w(local);
    // Of the file's path only the last part appears. [*] is Qt's place for the modified mark, and
    // windowTitle returns it unreplaced.
    EXPECT_EQ(w.windowTitle(), "m [prog.ovs::fit][*]");
    std::unique_ptr<OrvexSymbolWindow> global(open("m"));
    EXPECT_EQ(global->windowTitle(), "m[*]");
}

TEST_F(SymbolWindow, EscapeClosesOnlyAFloatingWindow)
{
    // A QPointer turns null when its object is deleted, which shows here which window Escape has
    // closed.
    QPointer<OrvexSymbolWindow> docked(open("m"));
    QPointer<OrvexSymbolWindow> floating(open("m", true));
    for (OrvexSymbolWindow* w : {docked.data(), floating.data()}) {
        // With no cells selected, Escape has no selection to deal with in the view.
        w->tableView()->clearSelection();
        QTest::keyClick(w->tableView(), Qt::Key_Escape);
    }
    QTest::qWait(0);
    // A deletion asked for with deleteLater is a posted event of its own kind; sending it
    // explicitly makes sure it has happened before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(docked.isNull());
    EXPECT_TRUE(floating.isNull());
    delete docked;
}

TEST_F(SymbolWindow, ManagePaneTracksPendingEditsAndRefusesTypeChanges)
{
    std::unique_ptr<OrvexSymbolWindow> w(open("x"));
    EXPECT_TRUE(w->isDataframe());
    EXPECT_TRUE(w->manageToggle()->isEnabled());
    EXPECT_FALSE(w->applyMenuButton()->isEnabled());
    w->setManageVisible(true);
    EXPECT_TRUE(w->manageToggle()->isChecked());
    EXPECT_FALSE(w->manageWidget()->isHidden());
    // The pane's own button hides the pane but leaves the toggle ticked, so the two states differ
    // from here on.
    w->manageButtonBox()->button(QDialogButtonBox::Close)->click(); // "&Hide"
    EXPECT_TRUE(w->manageWidget()->isHidden());
    EXPECT_TRUE(w->manageToggle()->isChecked());

    QSignalSpy modified(w.get(), &OrvexSymbolWindow::symbolModified);
    ASSERT_TRUE(w->tableModel()->setColumnName(0, "a"));
    // The slot is called by name through the meta-object; invokeMethod gives false if it finds
    // none, so renaming the slot fails here.
    EXPECT_TRUE(QMetaObject::invokeMethod(w.get(), "onSymbolFilterStateChanged"));
    EXPECT_TRUE(w->isWindowModified());
    EXPECT_TRUE(w->applyMenuButton()->isEnabled());
    ASSERT_GE(modified.count(), 1);
    EXPECT_TRUE(modified.last().first().toBool());
    // In the generated call the new name comes before the old one: column "p" becomes "a".
    EXPECT_EQ(w->generateApplyCode(QString()), "x = dfname(move(x), \"a\", \"p\");\n");

    QString box;
    closeNextBox(&box);
    SymbolFilterModel* columns = w->symbolFilterEngine()->symbolFilterModel();
    // The rename above is still pending, so a type change is refused with the message about
    // unsaved changes.
    w->onUserChangedType(columns->index(1, 2), 2);
    EXPECT_EQ(box, OrvexSymbolWindow::UnsavedChangesText);

    std::unique_ptr<OrvexSymbolWindow> matrix(open("m"));
    EXPECT_FALSE(matrix->manageToggle()->isEnabled());
    // A matrix has nothing to manage: asking for the pane must leave the toggle unticked.
    matrix->setManageVisible(true);
    EXPECT_FALSE(matrix->manageToggle()->isChecked());
}

TEST(ApplyButton, APressInTheMenuPartOpensTheMenuWithoutAClick)
{
    ApplyMenuButton button;
    QMenu menu;
    menu.addAction("Overwrite &Existing");
    button.setCustomMenu(&menu);
    // The press positions below are worked out from the button's size, so it is set first.
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    bool menuShown = false;
    QTimer closer;
    // The timer polls for the popup, so it can close the menu even if opening it keeps mousePress
    // from returning.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() == &menu) {
            menuShown = true;
            EXPECT_EQ(button.pressedPart(), ApplyMenuButton::MenuPart);
            menu.close();
        }
    });
    closer.start(10);
    // Two pixels from the right edge lies in the menu part. The press alone must open the menu,
    // and the release must not turn it into a click.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(button.width() - 2, button.height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuShown; }, 5000));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(button.width() - 2, button.height() / 2));
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(button.pressedPart(), ApplyMenuButton::NothingPressed);

    // Four pixels from the left edge is the button proper, where press and release give one
    // ordinary click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, button.height() / 2));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ApplyButton, SizeHintIsWiderThanAPlainButtonsByTheMenuIndicator)
{
    ApplyMenuButton button;
    button.setText("&Apply to the frame"); // longer than the style's minimum button width
    QPushButton plain(button.text());
    // Text and icon are the same on both buttons, so that the difference in width is due to the
    // menu indicator.
    plain.setIcon(button.icon());
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    plain.setStyle(fusion.get());
    const int indicator = button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator);
    EXPECT_GE(button.sizeHint().width() - plain.sizeHint().width(), indicator);
    ApplyMenuButton fresh;
    // With an icon the default text ends in three spaces, without one in none; the test follows
    // whichever icon the platform gives.
    EXPECT_EQ(fresh.text(), fresh.icon().isNull() ? "&Apply" : "&Apply   ");
}

// Filter rows of long labels widen the filter pane no further than its first row did: the table
// keeps its share of a 1200 pixel window, and the rows' columns scroll in the pane.
TEST_F(SymbolWindow, FilterRowsLeaveTheTableItsWidth)
{
    // Six rows with six labels that differ only in the last digit, long enough to widen a pane
    // that followed its contents.
    ASSERT_TRUE(run("lab = setcollabels(asdf(seqa(0, 1, 6) ~ seqa(0, 1, 6), \"kind\" $| \"y\"),"
                    "\"a_label_of_some_considerable_length_\" $+ (\"0\"|\"1\"|\"2\"|\"3\"|\"4\"|\"5\"), seqa(0, 1, 6), \"kind\");"));
    std::unique_ptr<OrvexSymbolWindow> w(open("lab"));
    w->resize(1200, 700);
    w->show();
    w->setManageVisible(true);
    w->grab(); // painting the filter rows opens their editors
    QApplication::processEvents();
    // The widths to keep are taken once the pane is laid out with its entry row, before a filter
    // exists.
    const int paneWidth = w->manageWidget()->width();
    const int tableWidth = w->tableView()->width();
    FilterDataModel* rows = w->symbolFilterEngine()->dataFilterWidget()->filterModel();
    for (int n = 0; n < 5; ++n) {
        if (rows->rowCount() == 0) rows->refreshHeaders();
        rows->setData(rows->index(0, FilterDataModel::VariableCell), 0);
        rows->setData(rows->index(0, FilterDataModel::OperationCell), FilterOpEquals);
        rows->setData(rows->index(0, FilterDataModel::ValueCell), QString("a_label_of_some_considerable_length_%1").arg(n));
        rows->addFilter();
        // Painting after each addition opens the editors of the new row, so their size has its
        // effect on the layout before the widths are compared.
        w->grab();
        QApplication::processEvents();
    }
    // Five filters and the entry row.
    ASSERT_EQ(rows->rowCount(), 6);
    EXPECT_EQ(w->manageWidget()->width(), paneWidth);
    EXPECT_EQ(w->tableView()->width(), tableWidth);
    EXPECT_GT(tableWidth, 1200 / 2);
}

// Unticking the first two columns with hidden columns taken out leaves the view at the start of
// what is shown, its header where its scroll bar is, and a column that comes into view sized to
// its values.
TEST_F(SymbolWindow, UntickedColumnsLeaveTheViewAtItsScrollBar)
{
    ASSERT_TRUE(run("rndseed 7; wf = asdf(seqa(1, 1, 50) ~ ones(50, 7) ~ rndn(50, 1) ~ ones(50, 3),"
                    "\"id\" $| \"x1\" $| \"region\" $| \"x2\" $| \"y\" $| \"a\" $| \"b\" $| \"c\" $| \"rndn\" $| \"d\" $| \"e\" $| \"f\");"));
    std::unique_ptr<OrvexSymbolWindow> w(open("wf"));
    w->resize(700, 500);
    w->show();
    w->grab();
    QApplication::processEvents();
    OrvexTableView* view = w->tableView();
    QHeaderView* header = view->horizontalHeader();
    // The scroll bar counts columns, not pixels: at 1 the first column is out of view and the
    // header's offset is that column's width.
    view->horizontalScrollBar()->setValue(1);
    QApplication::processEvents();
    ASSERT_GT(header->offset(), 0);
    SymbolFilterEngine* engine = w->symbolFilterEngine();
    // Hiding is switched on before the columns are unticked, so that they leave the view and are
    // not merely dimmed: 12 columns become 10.
    engine->proxyModel()->setHideFiltered(true);
    SymbolFilterModel* columns = engine->symbolFilterModel();
    columns->setData(columns->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    columns->setData(columns->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    w->grab();
    QApplication::processEvents();
    ASSERT_EQ(view->model()->columnCount(), 10);
    const int value = view->horizontalScrollBar()->value();
    // The header's offset must be the start of the column the scroll bar names; an offset kept
    // from before the change would shift the header against the cells.
    EXPECT_EQ(header->offset(), header->sectionPosition(value));
    // rndn is the ninth of the twelve columns, index 8, and moves to 6 once the first two are
    // gone.
    const int rndn = 6; // shown column of rndn
    // Scrolling to the end brings rndn into view, and the paint that follows gives its column the
    // chance to be sized.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    w->grab();
    QApplication::processEvents();
    int widest = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        widest = std::max(widest, view->fontMetrics().horizontalAdvance(view->model()->index(r, rndn).data().toString()));
    // The column must be wider than its longest text, not just equal to it, or the cell's margins
    // would cut the text off.
    EXPECT_GT(header->sectionSize(rndn), widest);
}
