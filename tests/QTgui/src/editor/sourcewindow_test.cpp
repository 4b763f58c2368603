// The source window: the function browser's button, labels, sorting and jumps, the caret reports, splits,
// and the encoding bar with reloads through the encoding selector.
#include "editor/sourcewindow.h"

#include "editor/document/sourcedocument.h"
#include "enginefixture.h"
#include "editor/codecselector.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Window : ::testing::Test {
    // Shown, so that the views paint: their caret reports come with painting.
    void SetUp() override
    {
        startedMainWorkspace();
        win.resize(600, 400);
        win.show();
    }

    SourceWindow win;
    // This is declared after the window because members are initialised in order and the spy needs
    // a finished object to connect to.
    QSignalSpy procs{&win, &SourceWindow::updateCurrentProc};

    // Emits the primary document's signal, as if it had found these functions. An entry has the
    // form name|line|arguments, where the line is zero-based and the arguments may be empty.
    void list(const QStringList& entries) { emit win.primaryDocument()->functionListUpdated(entries); }
    QStringList labels() const
    {
        QStringList out;
        for (QAction* a : win.functionBrowserMenu()->actions()) out << a->text();
        return out;
    }
    // Emits the menu's own signal with the chosen action, so a choice can be tested without
    // opening the menu. The index must be within the list given last.
    void choose(int i) { emit win.functionBrowserMenu()->triggered(win.functionBrowserMenu()->actions().at(i)); }
    void text(int lines)
    {
        QString t;
        for (int i = 0; i < lines; ++i) t += QStringLiteral("x%1 = %1;\n").arg(i);
        win.primaryDocument()->setText(t);
    }
};

TEST_F(Window, ButtonFollowsTheList)
{
    EXPECT_FALSE(win.functionBrowserButton()->isEnabled()) << "before the first list";
    list({QStringLiteral("foo|3| (a)")});
    EXPECT_TRUE(win.functionBrowserButton()->isEnabled());
    EXPECT_EQ(labels(), QStringList{QStringLiteral("foo (a)")});
    list({});
    EXPECT_FALSE(win.functionBrowserButton()->isEnabled());
    EXPECT_TRUE(labels().isEmpty());
}

TEST_F(Window, Labels)
{
    // These arguments are 123 characters long, 124 with the name "f". The label is cut after 100,
    // which leaves "f (" and 97 letters, and then "...)" closes the bracket again.
    const QString longArgs = QStringLiteral(" (") + QString(120, QLatin1Char('a')) + QStringLiteral(")");
    const struct {
        QString entry, label;
    } cases[] = {
        {QStringLiteral("foo|12| (a, b)"), QStringLiteral("foo (a, b)")},
        {QStringLiteral("foo|12|"), QStringLiteral("foo")},
        {QStringLiteral("struct point|3|"), QStringLiteral("struct point")},
        {QStringLiteral("sp|1| (a,    b)"), QStringLiteral("sp (a, b)")},
        {QStringLiteral("f|0|") + longArgs, (QStringLiteral("f") + longArgs).left(100) + QStringLiteral("...)")},
    };
    // The cases also show that a run of spaces in the arguments shrinks to one, and that an entry
    // without arguments gets no brackets.
    for (const auto& c : cases) {
        list({c.entry});
        EXPECT_EQ(labels(), QStringList{c.label}) << c.entry.toStdString();
    }
    list({QStringLiteral("struct point|3|"), QStringLiteral("foo|1|")});
    const QList<QAction*> actions = win.functionBrowserMenu()->actions();
    EXPECT_EQ(actions.at(0)->toolTip(), QStringLiteral("struct point"));
    // The action carries the three parts of its entry as strings. The empty arguments stay as a
    // third element, so the list has the same length for all entries.
    EXPECT_EQ(actions.at(0)->data().toStringList(), (QStringList{"struct point", "3", ""}));
}

TEST_F(Window, SortedLabelsEqualButForCaseAppearOnce)
{
    list({QStringLiteral("Beta|0|"), QStringLiteral("alpha|1|"), QStringLiteral("BETA|2|")});
    EXPECT_EQ(labels(), (QStringList{"Beta", "alpha", "BETA"}));
    QSignalSpy sorting(&win, &SourceWindow::functionBrowserSortingChanged);
    win.setFunctionBrowserSorted(true);
    EXPECT_EQ(labels(), (QStringList{"alpha", "BETA"})) << "the later one in the file";
    list({QStringLiteral("zed|0|"), QStringLiteral("Ant|1|")});
    EXPECT_EQ(labels(), (QStringList{"Ant", "zed"})) << "a new list keeps the sorting";
    // Switching the sorting off brings back the order of the last list, so the window has to keep
    // that list and not just the sorted labels.
    win.setFunctionBrowserSorted(false);
    EXPECT_EQ(labels(), (QStringList{"zed", "Ant"}));
    EXPECT_EQ(sorting.count(), 0) << "only the user's toggle reports";
}

TEST_F(Window, JumpMovesTheLastFocusedViewAndReportsOnce)
{
    text(40);
    list({QStringLiteral("foo|30| (a)"), QStringLiteral("bad|x|"), QStringLiteral("far|400|")});
    win.split(Qt::Vertical);
    SourceDocument* second = win.documents().at(1);
    // Events are handled once so that the split view is really shown and can take the focus, and
    // again after setFocus so that the window learns of the change.
    QCoreApplication::processEvents();
    second->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(win.document(), second);
    // Drops the reports caused by the set-up, so that the counts below belong to the jump alone.
    procs.clear();
    choose(0);
    QCoreApplication::processEvents(); // the caret report of the move comes from the editor's idle work
    EXPECT_EQ(second->currentLine(), 30);
    EXPECT_EQ(win.primaryDocument()->currentLine(), 0);
    // The jump reports the function and also moves the caret, which would report by itself. One
    // report and not two shows that the second is held back.
    ASSERT_EQ(procs.count(), 1);
    EXPECT_EQ(procs.at(0).at(0).toString(), QStringLiteral("foo"));
    choose(1);
    choose(2);
    EXPECT_EQ(procs.count(), 1) << "a line that is no number or lies past the text does nothing";
    EXPECT_EQ(second->currentLine(), 30);
    // Neither the jump nor the two choices without effect may swallow this later report: the count
    // goes from 1 to 2.
    second->setCursorPosition(2, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(procs.count(), 2) << "the next caret move reports again";
}

TEST_F(Window, SplitAndUnsplit)
{
    win.resize(600, 400);
    text(200);
    SourceDocument* primary = win.primaryDocument();
    // The second view exists before any split, so the list of documents has two members even while
    // only one is in use.
    SourceDocument* second = win.documents().at(1);
    EXPECT_EQ(win.documents(), (QList<SourceDocument*>{primary, second}));
    EXPECT_FALSE(win.isSplit());
    // Caret and scroll position are set before the split, since the second view has to take both
    // over when it appears.
    primary->setCursorPosition(120, 3);
    primary->verticalScrollBar()->setValue(100);
    win.split(Qt::Horizontal);
    EXPECT_TRUE(win.isSplit());
    int line = 0, index = 0;
    second->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 120);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(second->verticalScrollBar()->value(), primary->verticalScrollBar()->value());
    EXPECT_EQ(second->text(), primary->text()) << "one text";
    QSplitter* splitter = qobject_cast<QSplitter*>(second->parentWidget());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    // In a QSplitter, handle 1 lies between the first and the second widget. Handle 0 stands
    // before the first one and is never visible.
    EXPECT_TRUE(splitter->handle(1)->isEnabled());

    // The signal is emitted directly, so this part does not depend on the window system granting
    // the focus.
    emit second->receivingFocus();
    EXPECT_EQ(win.document(), second);
    win.removeSplit();
    EXPECT_FALSE(win.isSplit());
    EXPECT_FALSE(splitter->handle(1)->isEnabled());
    EXPECT_EQ(win.document(), second) << "stays until the primary has the focus";
    // A further report from the second view changes nothing. Only the primary's own report, on the
    // next line, makes it the current document again.
    emit second->receivingFocus();
    emit primary->receivingFocus();
    EXPECT_EQ(win.document(), primary);
}

// Runs the encoding selector that opens next: chooses the codec of that name and presses Reload.
void reloadInNextSelector(const QByteArray& codecName)
{
    // This must be called before the selector opens: the dialog runs its own event loop, and the
    // timer fires inside it. The name is captured by value because the function has returned by
    // then.
    QTimer::singleShot(0, [codecName] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<TextEditor::Internal::CodecSelector*>(w); dlg && dlg->isVisible()) {
                auto* list = dlg->list();
                // If no entry has that codec name, the row stays as it was and Reload is pressed
                // all the same, so the tests also check the outcome.
                for (int i = 0; i < list->count(); ++i)
                    if (TextEditor::Internal::codecNameFromEntry(list->item(i)->text()).toLatin1() == codecName)
                        list->setCurrentRow(i);
                dlg->reloadButton()->click();
                return;
            }
        // No selector is visible yet, so the search is queued again. It repeats until one appears,
        // and so the caller has to open one.
        reloadInNextSelector(codecName);
    });
}

// The title and text of the next message box, which is then closed.
void readNextMessageBox(QString* title, QString* text)
{
    // The strings are filled in later, from the event loop, so the caller's variables must live
    // until the box has been closed.
    QTimer::singleShot(0, [title, text] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                *title = box->windowTitle();
                *text = box->text();
                // Closing the box lets the code that is waiting for it carry on. The texts are
                // copied before that.
                box->accept();
                return;
            }
        readNextMessageBox(title, text);
    });
}

bool barShown(const SourceWindow& win)
{
    // The bar is recognised by its label's text and not by being visible, so it counts as gone
    // only when no label with that text is left in the window.
    for (const QLabel* l : win.findChildren<QLabel*>())
        if (l->text().contains(QLatin1String("Could not decode"))) return true;
    return false;
}

TEST_F(Window, UndecodableFileUnderTheEncodingBar)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("latin.src"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte e9 is a complete letter in ISO-8859-1. In UTF-8 it opens a sequence of three bytes,
    // and the quote after it cannot continue one, so decoding fails.
    f.write("s = \"caf\xe9\";\n");
    f.close();
    SourceDocument* doc = win.primaryDocument();
    // The codec is set before loading, because the bytes are decoded with it at that point.
    doc->setTextCodec(QTextCodec::codecForName("UTF-8"));
    // A decoding error does not make loadFile fail. The text is shown, but read-only and with the
    // error flag set, until a reload with a suitable codec clears both.
    ASSERT_TRUE(doc->loadFile(path));
    EXPECT_TRUE(doc->hasDecodingError());
    EXPECT_TRUE(doc->isReadOnly());
    EXPECT_TRUE(barShown(win));

    reloadInNextSelector("ISO-8859-1");
    win.selectEncoding();
    EXPECT_FALSE(doc->hasDecodingError());
    EXPECT_FALSE(doc->isReadOnly());
    EXPECT_FALSE(barShown(win));
    EXPECT_TRUE(doc->text().contains(QStringLiteral("caf\u00e9")));

    // With the file gone, Reload has nothing to read, and the failure must reach the user as a
    // message box.
    ASSERT_TRUE(QFile::remove(path));
    QString title, text;
    reloadInNextSelector("UTF-8");
    // Both helpers are queued before selectEncoding, which does not return until its dialogs are
    // closed. The first answers the selector; this one keeps looking until the error box appears.
    readNextMessageBox(&title, &text);
    win.selectEncoding();
    EXPECT_EQ(title, QStringLiteral("File Error"));
    EXPECT_FALSE(text.isEmpty());
}

TEST_F(Window, MarkerRequestsBreakpointsFirst)
{
    QStringList order;
    QObject::connect(&win, &SourceWindow::requestBreakpoints, [&](SourceWindow* w) {
        EXPECT_EQ(w, &win);
        order << QStringLiteral("breakpoints");
    });
    QObject::connect(&win, &SourceWindow::requestBookmarks, [&](SourceWindow*) { order << QStringLiteral("bookmarks"); });
    // The connected lambdas run directly within this emit, so the list is complete on the next
    // line. Comparing all of it also shows that each request comes exactly once.
    emit win.primaryDocument()->requestMarginMarkers();
    EXPECT_EQ(order, (QStringList{"breakpoints", "bookmarks"}));
}

} // namespace
