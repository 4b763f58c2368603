// The symbol table view under the offscreen platform: clipboard, paste limits, deletion as one
// undo step, Escape, editors that make no command for unchanged values, clipped-text tool tips.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "symbols/qtooltipper.h"
#include "symbols/symbolfiltersortfilterproxymodel.h"
#include "datafixture.h"

namespace {

// Drives the table view through copy, paste, delete, undo, Escape, cell editors and tool tips on
// variables of a live workspace. A test creates a variable with run(), opens it with show(), acts
// on the view or its delegate, and often prints the variable afterwards, so that the engine's own
// value is checked and not just what the model displays. The count of the view's undo stack tells
// whether an action became a step. View, proxy and table are built on one another and have to be
// released in that order.
struct TableView : DataWorkspace {
    std::unique_ptr<OrvexTableModel> table;
    std::unique_ptr<SymbolFilterSortFilterProxyModel> proxy;
    std::unique_ptr<OrvexTableView> view;

    void show(const char* name) {
        // A test may call show() twice, so the old view and proxy go before the table they point
        // to is replaced.
        view.reset();
        proxy.reset();
        table = std::make_unique<OrvexTableModel>(openSymbolByName(context(), name));
        proxy = std::make_unique<SymbolFilterSortFilterProxyModel>(table.get());
        // The list may name more columns than the variable has; the same four serve a matrix of
        // two columns.
        proxy->setEnabledColumns({0, 1, 2, 3});
        view = std::make_unique<OrvexTableView>(table.get(), proxy.get());
        view->resize(600, 300);
        view->show();
    }
    void select(int top, int left, int bottom, int right) {
        // This replaces the selection without moving the current cell.
        view->selectionModel()->select(QItemSelection(proxy->index(top, left), proxy->index(bottom, right)),
                                       QItemSelectionModel::ClearAndSelect);
    }
    void TearDown() override {
        view.reset();
        proxy.reset();
        table.reset();
        DataWorkspace::TearDown();
    }
};

TEST_F(TableView, CopiesASelectionAsTabSeparatedLines) {
    run("m = reshape(seqa(1,1,12), 3, 4);");
    show("m");
    // The marker text shows that copying with nothing selected leaves the clipboard as it was.
    QApplication::clipboard()->setText("untouched");
    view->copySelectionToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    select(1, 1, 2, 3);
    view->copySelectionToClipboard();
    // The selected rows are 5 6 7 8 and 9 10 11 12 without their first column. Neither a line nor
    // the whole text ends in a separator.
    EXPECT_EQ(QApplication::clipboard()->text(), "6\t7\t8\n10\t11\t12");
}

TEST_F(TableView, PasteBeyondTheTableEdgeWritesNothingAndEmptyLinesAreSkipped) {
    run("m = zeros(3, 2);");
    show("m");
    // Pasting starts at the last of three rows, but the text has three lines that are not blank
    // and would need rows 2 to 4. The paste is refused as a whole instead of being cut to the line
    // that fits.
    select(2, 0, 2, 0);
    QApplication::clipboard()->setText("1\t2\n\n3\t4\n5\t6");
    view->pasteClipboard();
    EXPECT_EQ(run("print m';"), "\n       0.0000000        0.0000000        0.0000000 \n"
                                "       0.0000000        0.0000000        0.0000000 \n");
    EXPECT_EQ(view->undoStack()->count(), 0);
    select(0, 0, 0, 0);
    // The blank line uses up no row, so 8 lands directly below 7.
    QApplication::clipboard()->setText("7\n\n8\t");
    view->pasteClipboard();
    EXPECT_EQ(run("print m[1:2,.];"), "\n       7.0000000        0.0000000 \n       8.0000000        0.0000000 \n");
    view->undo(); // the whole paste in one step
    EXPECT_EQ(run("print m[1:2,.];"), "\n       0.0000000        0.0000000 \n       0.0000000        0.0000000 \n");

    run("sa = \"a\" $| \"b\";");
    show("sa");
    select(0, 0, 0, 0);
    QApplication::clipboard()->setText("zz");
    view->pasteClipboard();
    // A string array takes no pasted text, and the refusal leaves no step behind.
    EXPECT_EQ(view->undoStack()->count(), 0);
    EXPECT_EQ(run("print sa;"), "\n               a \n               b \n");
}

TEST_F(TableView, DeleteIsOneMacroThatOneUndoRestores) {
    run("m = 1.5 ~ 2.5 ~ 3.5;");
    show("m");
    // The scientific format is set beforehand so that the test can see deletion put the column
    // back to decimal.
    table->setColumnFormat(0, FormatScientific);
    select(0, 0, 0, 1);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(view->undoStack()->count(), 1);
    // Two cells are cleared by two child commands inside one macro, which is why a single undo
    // brings both values back.
    EXPECT_EQ(view->undoStack()->command(0)->childCount(), 2);
    EXPECT_EQ(view->undoStack()->text(0), OrvexTableView::MacroText);
    EXPECT_EQ(table->data(table->index(0, 0)).toString().toDouble(), 0.0);
    EXPECT_FALSE(table->data(table->index(0, 0)).toString().contains('e')); // decimal now
    EXPECT_EQ(run("print m;"), "       0.0000000        0.0000000        3.5000000 \n");
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(run("print m;"), "       1.5000000        2.5000000        3.5000000 \n");
    QTest::keyClick(view.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(run("print m;"), "       0.0000000        0.0000000        3.5000000 \n");
    QSignalSpy status(view.get(), &OrvexTableView::showStatusMessage);
    // The Ctrl+Y above already used up the one step there was to redo, so this call changes
    // nothing and reports through the status signal.
    view->redo();
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.first().at(0).toString(), "Can not redo");
}

TEST_F(TableView, UndoOfPastedTextRestoresTheTextAndAReshapeDropsTheStack) {
    run("m = 4 ~ 5;");
    show("m");
    select(0, 1, 0, 1);
    // A single dot is the text of a missing value. The redo further down has to produce the
    // missing value again and not a number.
    QApplication::clipboard()->setText(".");
    view->pasteClipboard();
    EXPECT_EQ(run("print ismiss(m[1,2]);"), "       1.0000000 \n");
    view->undo();
    view->redo();
    EXPECT_EQ(run("print ismiss(m[1,2]);"), "       1.0000000 \n");
    run("m = m ~ 6;");
    // The code above widened the variable from two columns to three without going through the
    // view. The model learns of the new shape at this refresh, and the undo steps recorded for the
    // old shape are dropped.
    table->refreshSymbol();
    EXPECT_EQ(view->undoStack()->count(), 0);
}

TEST_F(TableView, EscapeClearsTheSelectionThenAsksToClose) {
    run("m = ones(2, 2);");
    show("m");
    select(0, 0, 1, 1);
    QSignalSpy close(view.get(), &OrvexTableView::requestClose);
    // The first Escape is spent on clearing the selection; with nothing selected, the next one
    // asks to close.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
    EXPECT_EQ(close.count(), 0);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(close.count(), 1);
    QTest::keyClick(view.get(), Qt::Key_Up, Qt::ControlModifier); // a matrix has one plane
    EXPECT_EQ(table->currentPlaneOffset(), 0);
}

TEST_F(TableView, UnchangedDatesAndLabelsMakeNoCommand) {
    // The label "one" stands for code 1 and "two" for code 2. Dates are held as seconds since
    // 1970-01-01, so 86400 is one day later, 1970-01-02.
    run("c = setcollabels(asdf(1|2, \"c\"), \"one\" $| \"two\", 1|2);\n"
        "d = setcoltypes(asdf(86400|0, \"d\"), \"date\"); f = c ~ d;");
    show("f");
    QAbstractItemDelegate* delegate = view->itemDelegate();
    QStyleOptionViewItem option;
    const QModelIndex label = proxy->index(0, 0), date = proxy->index(0, 1);
    // The editor is a child of the viewport but is owned here; it is destroyed at the end of the
    // test, before TearDown deletes the view.
    std::unique_ptr<QWidget> box(delegate->createEditor(view->viewport(), option, label));
    ASSERT_TRUE(qobject_cast<QComboBox*>(box.get()));
    delegate->setEditorData(box.get(), label);
    EXPECT_EQ(qobject_cast<QComboBox*>(box.get())->currentText(), "one");
    delegate->setModelData(box.get(), proxy.get(), label);
    std::unique_ptr<QWidget> edit(delegate->createEditor(view->viewport(), option, date));
    ASSERT_TRUE(qobject_cast<QLineEdit*>(edit.get()));
    delegate->setEditorData(edit.get(), date);
    EXPECT_EQ(qobject_cast<QLineEdit*>(edit.get())->text(), "1970-01-02"); // as the column shows it
    delegate->setModelData(edit.get(), proxy.get(), date);
    // Both editors wrote back what they had been loaded with, and neither write became a step.
    EXPECT_EQ(view->undoStack()->count(), 0);

    qobject_cast<QComboBox*>(box.get())->setCurrentIndex(qobject_cast<QComboBox*>(box.get())->findText("two"));
    delegate->setModelData(box.get(), proxy.get(), label);
    EXPECT_EQ(view->undoStack()->count(), 1);
    // Choosing the label stores its code 2. Engine indices start at one, so f[1,1] is the proxy's
    // cell (0, 0).
    EXPECT_EQ(run("print (f[1,1] == 2);"), "       1.0000000 \n");
}

// A text the column refuses, typed into its cell's editor, leaves no step to undo.
TEST_F(TableView, RefusedTextsMakeNoCommand) {
    run("c = setcollabels(asdf(1|2, \"c\"), \"one\" $| \"two\", 1|2);\n"
        "d = setcoltypes(asdf(86400|0, \"d\"), \"date\"); f = c ~ d ~ (3|4);");
    show("f");
    QAbstractItemDelegate* delegate = view->itemDelegate();
    QStyleOptionViewItem option;
    // The refused texts are a label the column lacks, a word and an impossible day in a date
    // column, and a decimal comma in a number column.
    const struct {
        int column;
        const char* text;
    } cases[] = {{0, "three"}, {1, "hello"}, {1, "1970-02-30"}, {2, "1,5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QModelIndex cell = proxy->index(0, c.column);
        std::unique_ptr<QWidget> editor(delegate->createEditor(view->viewport(), option, cell));
        delegate->setEditorData(editor.get(), cell);
        // setEditText has an effect only on an editable combo box, so the category editor has to
        // accept free text for "three" to reach the column at all.
        if (auto* box = qobject_cast<QComboBox*>(editor.get())) box->setEditText(c.text);
        else if (auto* line = qobject_cast<QLineEdit*>(editor.get())) line->setText(c.text);
        else FAIL() << "no text editor";
        delegate->setModelData(editor.get(), proxy.get(), cell);
        EXPECT_EQ(view->undoStack()->count(), 0);
    }
}

TEST_F(TableView, StatusShowsADateCellAsTheColumnShowsIt) {
    // 1704412800 seconds is midnight UTC on 2024-01-05.
    run("f = setcoltypes(asdf(1704412800 ~ 2.5, \"d\" $| \"x\"), \"date\" $| \"number\");");
    show("f");
    QSignalSpy status(view.get(), &OrvexTableView::showStatusMessage);
    view->setCurrentIndex(proxy->index(0, 0));
    view->setCurrentIndex(proxy->index(0, 1));
    // Each change of the current cell sends one message, holding the cell's copy text in square
    // brackets.
    ASSERT_EQ(status.count(), 2);
    const QString shown = proxy->index(0, 0).data(OrvexTableModel::CopyTextRole).toString();
    EXPECT_TRUE(shown.startsWith("2024-01-05")) << shown.toStdString();
    EXPECT_EQ(status.at(0).at(0).toString(), "[" + shown + "]");
    EXPECT_EQ(status.at(1).at(0).toString(), "[2.5]");
}

TEST_F(TableView, ToolTipsShowOnlyForClippedCells) {
    run("s = 1 ~ 123456789.123456;");
    show("s");
    // Fifteen digits cannot fit a column 20 pixels wide, while the 1 in a column of 200 pixels
    // does, so one cell is clipped and the other is not.
    table->setColumnPrecision(1, 15);
    table->setColumnFormat(1, FormatDecimal);
    view->setColumnWidth(0, 200);
    view->setColumnWidth(1, 20);
    auto tipAt = [&](int column) {
        QToolTip::hideText();
        const QPoint at = view->visualRect(proxy->index(0, column)).center();
        // The event goes to the viewport because visualRect gives viewport coordinates. It counts
        // as handled over a cell even when no tip appears.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        EXPECT_TRUE(QApplication::sendEvent(view->viewport(), &help));
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(0), "");
    EXPECT_TRUE(tipAt(1).startsWith("123456789.123456"));
    struct Filter : QToolTipper {
        using QToolTipper::eventFilter;
    } filter;
    // The two columns take 220 pixels and there is a single row, so this point near the corner of
    // the 600 by 300 view lies over no cell.
    const QPoint outside(590, 290);
    QHelpEvent nowhere(QEvent::ToolTip, outside, view->viewport()->mapToGlobal(outside));
    EXPECT_FALSE(filter.eventFilter(view->viewport(), &nowhere)); // over no cell
    QWidget lone;
    EXPECT_FALSE(filter.eventFilter(&lone, &nowhere)); // no item view around it
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(filter.eventFilter(view->viewport(), &other));
}

} // namespace
