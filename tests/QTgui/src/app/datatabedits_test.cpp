// A data tab of the desktop program's main window on a virtual X display, built as orvex builds it
// over the build tree's home folder, edited while the program writes the same values from the
// command window: undo and redo after the program's writes, pastes that do not fit, the status bar
// of the current cell, String cells, a filter after a write in place, the headers after an error,
// a date typed in the Filter tab; and a quit that would lose a stream's rest.
#include "app/mainwindow.h"

#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "data/filterdatamodel.h"
#include "data/filterdatavaluewidget.h"
#include "data/filterdataview.h"
#include "data/matrixeditor.h"
#include "data/orvexsymbolwindow.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symbolfilterview.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "pages/ovtabwidget.h"
#include "symbols/filtercondition.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "passingrows.h"
#include "windowtestmain.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QPalette>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int WAIT_MS = 60000; // a run on a loaded machine

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

OVProgramOutput* output() { return registeredObject<CommandPage>()->programOutput(); }

bool waitIdle() { return QTest::qWaitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }, WAIT_MS); }

// Types the line into the command window, presses Return and waits for the run's end.
bool command(const QString& line)
{
    Core::ModeManager::switchToMode(Core::Id("Command"));
    output()->setFocus();
    QTest::keyClicks(output(), line);
    QTest::keyClick(output(), Qt::Key_Return);
    const bool done = waitIdle();
    QCoreApplication::processEvents();
    Core::ModeManager::switchToMode(Core::Id("Data"));
    return done;
}

// The tab of the symbol name the command makes, opened in the Data page; nullptr when none opened.
OrvexSymbolWindow* madeAndOpened(const QString& line, const QString& name)
{
    if (!command(line)) return nullptr;
    auto* data = registeredObject<MatrixEditor>();
    data->openSymbol(name, false);
    const TabbedPage::TabPosition tab = data->findTabByLabel(name);
    return tab.first ? qobject_cast<OrvexSymbolWindow*>(tab.first->widget(tab.second)) : nullptr;
}

double cell(OrvexSymbolWindow* shown, int row, int column)
{
    OrvexTableModel* table = shown->tableModel();
    return table->data(table->index(row, column), Qt::EditRole).toDouble();
}

QString status(OrvexSymbolWindow* shown) { return shown->statusBar()->currentMessage(); }

// The key of the tab's table, as a user presses it there.
void press(OrvexSymbolWindow* shown, char key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    shown->tableView()->setFocus();
    QTest::keyClick(shown->tableView(), key, modifiers);
}

void paste(OrvexSymbolWindow* shown, int row, int column, const QString& text)
{
    OrvexTableView* view = shown->tableView();
    view->setCurrentIndex(view->model()->index(row, column));
    QApplication::clipboard()->setText(text);
    press(shown, 'v');
}

class DataTabEdits : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = openMainWindow(WAIT_MS); // lives to the end: the executor keeps its pages
        ASSERT_TRUE(window);
    }
    void SetUp() override { QApplication::setActiveWindow(window); }
    void TearDown() override
    {
        registeredObject<MatrixEditor>()->closeAllWindows();
        Core::ModeManager::switchToMode(Core::Id("Command"));
    }
};

// Row 2 of m typed over with 77, then a command: one that writes m or gives it another value
// drops the tab's undo and redo steps (and says so), so that Ctrl+Z and Ctrl+Y leave the program's
// values; one that leaves m alone keeps them.
TEST_F(DataTabEdits, TheProgramsWritesDropTheTabsUndoSteps)
{
    const struct {
        const char* name;
        const char* make;
        const char* command;
        bool undoFirst; // Ctrl+Z before the command, Ctrl+Y after it
        double expected; // row 2 after the keys
    } cases[] = {
        {"um", "um = seqa(1, 1, 10);", "um[2] = 500;", false, 500},
        {"um", "um = seqa(1, 1, 10);", "um = seqa(101, 1, 10);", false, 102},
        {"um", "um = seqa(1, 1, 10);", "um = seqa(101, 1, 10);", true, 102},
        {"uf", "uf = asdf(seqa(1, 1, 6) ~ seqa(0.5, 1, 6), \"id\" $| \"x1\");",
         "uf = asdf(seqa(11, 1, 6) ~ seqa(-2.5, 1, 6), \"id\" $| \"x1\");", false, 12},
        {"um", "um = seqa(1, 1, 10);", "unrelated = 1;", false, 2},
        {"um", "um = seqa(1, 1, 10);", "unrelated = 1;", true, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.undoFirst ? " after an undo" : ""));
        OrvexSymbolWindow* shown = madeAndOpened(QString::fromLatin1(c.make), QString::fromLatin1(c.name));
        ASSERT_TRUE(shown);
        OrvexTableView* view = shown->tableView();
        view->recordEdit(view->model()->index(1, 0), QStringLiteral("77")); // as the cell's editor writes it
        ASSERT_EQ(cell(shown, 1, 0), 77);
        if (c.undoFirst) press(shown, 'z');
        ASSERT_TRUE(command(QString::fromLatin1(c.command)));
        const bool written = QString::fromLatin1(c.command).startsWith(QLatin1String(c.name));
        press(shown, c.undoFirst ? 'y' : 'z');
        EXPECT_EQ(cell(shown, 1, 0), c.expected);
        EXPECT_EQ(status(shown).contains(QLatin1String("the program wrote ") + c.name), written)
            << status(shown).toStdString();
        registeredObject<MatrixEditor>()->closeAllWindows();
    }
}

// The status bar shows the current cell as the cell shows it: the missing value's text, +DEN for a
// subnormal, a NaN's text; and the cell again when the program writes it in place.
TEST_F(DataTabEdits, TheStatusBarShowsTheCellAsShownAndFollowsTheProgramsWrites)
{
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("sb = 1 | miss(0, 0) | 3 | 0.4181;"), QStringLiteral("sb"));
    ASSERT_TRUE(shown);
    OrvexTableView* view = shown->tableView();
    const auto shownText = [&](int row) { return QStringLiteral("[%1]").arg(view->model()->index(row, 0).data().toString()); };
    view->setCurrentIndex(view->model()->index(1, 0));
    EXPECT_EQ(status(shown), QStringLiteral("[.]"));
    for (const char* typed : {"4.9e-324", "nan"}) {
        view->recordEdit(view->model()->index(2, 0), QString::fromLatin1(typed));
        view->setCurrentIndex(view->model()->index(2, 0));
        EXPECT_NE(status(shown), QStringLiteral("[0]")) << typed;
        EXPECT_EQ(status(shown), shownText(2)) << typed;
    }
    view->setCurrentIndex(view->model()->index(3, 0));
    EXPECT_EQ(status(shown), QStringLiteral("[0.4181]"));
    ASSERT_TRUE(command(QStringLiteral("sb[4] = 999;")));
    EXPECT_TRUE(status(shown).startsWith(QLatin1String("[999]  the program wrote sb"))) << status(shown).toStdString();
    view->undoStack()->clear(); // without steps to drop
    ASSERT_TRUE(command(QStringLiteral("sb[4] = 5e-324;")));
    EXPECT_EQ(status(shown), QStringLiteral("[+DEN]"));
}

// A paste that reaches past the table's last row or column writes nothing and says so; one that
// fits writes every cell as one undo step; one whose every cell is refused leaves no undo step.
TEST_F(DataTabEdits, APasteThatDoesNotFitWritesNothingAndSaysSo)
{
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("pm = seqa(1, 1, 10) ~ seqa(1, 1, 10);"), QStringLiteral("pm"));
    ASSERT_TRUE(shown);
    QUndoStack* steps = shown->tableView()->undoStack();
    paste(shown, 7, 0, QStringLiteral("51\n52\n53\n54\n55"));
    for (int r = 7; r < 10; ++r) EXPECT_EQ(cell(shown, r, 0), r + 1);
    EXPECT_EQ(status(shown), QStringLiteral("Nothing pasted: 5 rows from row 8 need 12, the table has 10"));
    EXPECT_EQ(steps->count(), 0);
    paste(shown, 0, 1, QStringLiteral("61\t62"));
    EXPECT_EQ(cell(shown, 0, 1), 1);
    EXPECT_EQ(status(shown), QStringLiteral("Nothing pasted: 2 columns from column 2 need 3, the table has 2"));
    paste(shown, 5, 0, QStringLiteral("51\n52\n53\n54\n55"));
    for (int r = 5; r < 10; ++r) EXPECT_EQ(cell(shown, r, 0), 46 + r);
    EXPECT_EQ(steps->count(), 1);
    paste(shown, 0, 0, QStringLiteral("word\tother"));
    EXPECT_EQ(cell(shown, 0, 0), 1);
    EXPECT_TRUE(status(shown).contains(QLatin1String("is not a number"))) << status(shown).toStdString();
    EXPECT_EQ(steps->count(), 1); // no empty step: the next Ctrl+Z undoes the paste that wrote
    press(shown, 'z');
    EXPECT_EQ(cell(shown, 9, 0), 10);

    OrvexSymbolWindow* frame = madeAndOpened(QStringLiteral("pf = asdf(seqa(1, 1, 6), \"x\");"), QStringLiteral("pf"));
    ASSERT_TRUE(frame);
    paste(frame, 4, 0, QStringLiteral("7\n8\n9"));
    EXPECT_EQ(cell(frame, 4, 0), 5);
    EXPECT_EQ(cell(frame, 5, 0), 6);
    EXPECT_TRUE(status(frame).contains(QLatin1String("Nothing pasted"))) << status(frame).toStdString();
}

// A String column takes any text, typed or pasted, as the value of its cell; undo gives the old
// text back. The category column beside it still refuses a text that is none of its labels.
TEST_F(DataTabEdits, AStringColumnTakesAnyTextTypedOrPasted)
{
    QByteArray csv = "id,note,region\n";
    const char* regions[] = {"North", "South"};
    for (int r = 1; r <= 40; ++r) csv += QByteArray::number(r) + ",note number " + QByteArray::number(r) + "," + regions[r % 2] + "\n";
    const QString path = writeFileIn(*scratch, QStringLiteral("notes.csv"), csv);
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("nt = loadd(\"%1\");").arg(path), QStringLiteral("nt"));
    ASSERT_TRUE(shown);
    OrvexTableModel* table = shown->tableModel();
    ASSERT_EQ(table->columnType(1), COLTYPE_STRING);
    ASSERT_EQ(table->columnType(2), COLTYPE_CATEGORY);
    OrvexTableView* view = shown->tableView();
    const auto text = [&](int row, int column) { return view->model()->index(row, column).data().toString(); };
    // Typed as a user types over a cell: the first key opens the cell's editor and goes into it.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 1));
    QTest::keyClick(view, 't');
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ypedtext"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(0, 1), QStringLiteral("typedtext")) << status(shown).toStdString();
    paste(shown, 1, 1, QStringLiteral("pasted one\nnote number 7"));
    EXPECT_EQ(text(1, 1), QStringLiteral("pasted one")) << status(shown).toStdString();
    EXPECT_EQ(text(2, 1), QStringLiteral("note number 7"));
    EXPECT_EQ(text(3, 1), QStringLiteral("note number 4"));
    ASSERT_TRUE(command(QStringLiteral("print nt[1:3, \"note\"];")));
    EXPECT_TRUE(output()->text().contains(QLatin1String("typedtext")));
    EXPECT_TRUE(output()->text().contains(QLatin1String("pasted one")));
    press(shown, 'z');
    EXPECT_EQ(text(1, 1), QStringLiteral("note number 2"));
    press(shown, 'z');
    EXPECT_EQ(text(0, 1), QStringLiteral("note number 1"));
    paste(shown, 0, 2, QStringLiteral("Central"));
    EXPECT_EQ(text(0, 2), QStringLiteral("South"));
    EXPECT_TRUE(status(shown).contains(QLatin1String("is not a label of the column"))) << status(shown).toStdString();
}


// With "region Equals North" on, the program's writes in place of one cell or a whole column are
// filtered again: the rows that now read East leave, those that now read North come in.
TEST_F(DataTabEdits, AFilteredTabEvaluatesItsFilterAgainAfterAWriteInPlace)
{
    const QString path = writeFileIn(*scratch, QStringLiteral("regions6.csv"),
                                     "id,region,x1\n1,North,0.5\n2,South,1.5\n3,North,2.5\n4,North,3.5\n"
                                     "5,South,4.5\n6,East,5.5\n");
    const struct {
        const char* command;
        QList<int> passing;
    } cases[] = {
        {"rw[4, \"region\"] = \"East\";", {1, 3}},
        {"rw[5, \"region\"] = \"North\";", {1, 3, 5}},
        {"rw[., \"region\"] = \"East\" $| \"North\" $| \"East\" $| \"East\" $| \"East\" $| \"North\";", {2, 6}},
        {"rw[2, \"x1\"] = 9;", {2, 6}},
    };
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "greyed");
        OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("rw = loadd(\"%1\");").arg(path), QStringLiteral("rw"));
        ASSERT_TRUE(shown);
        SymbolFilterEngine* engine = shown->symbolFilterEngine();
        SymbolFilterDataFilter* filter = engine->dataFilterWidget();
        FilterDataModel* conditions = filter->filterModel();
        conditions->refreshHeaders();
        conditions->setData(conditions->index(0, FilterDataModel::VariableCell), 1);
        conditions->setData(conditions->index(0, FilterDataModel::OperationCell), FilterOpEquals);
        conditions->setData(conditions->index(0, FilterDataModel::ValueCell), QStringLiteral("North"));
        conditions->addFilter();
        filter->hideFilteredBox()->setChecked(hide);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown) == QList<int>{1, 3, 4}; }, WAIT_MS));
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            ASSERT_TRUE(command(QString::fromLatin1(c.command)));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown) == c.passing; }, WAIT_MS))
                << passingIds(shown).size();
        }
        registeredObject<MatrixEditor>()->closeAllWindows();
    }
}

// The pixels the display shows of the widget, and those the widget paints now: the same once
// what the display shows is up to date.
bool shownAsPainted(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), widget->width(), widget->height()).toImage();
    return shown.convertToFormat(QImage::Format_RGB32) == widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// An error that opens the Error Output dock during a run leaves the tab's column headers and its
// Variables tab drawn once the run has ended, and after the commands that follow.
TEST_F(DataTabEdits, TheHeadersStayDrawnWhenTheErrorDockOpens)
{
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("hd = asdf(ones(4, 3), \"alpha\" $| \"beta\" $| \"gamma\");"),
                                             QStringLiteral("hd"));
    ASSERT_TRUE(shown);
    shown->manageToggle()->setChecked(true);
    QHeaderView* header = shown->tableView()->horizontalHeader();
    auto* names = shown->symbolFilterEngine()->filterWidget()->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->isVisible() && names->isVisible(); }, WAIT_MS));
    for (const char* line : {"print zzundefined;", "z2 = 1;"}) {
        SCOPED_TRACE(line);
        CommandAction::instance()->execute(QString::fromLatin1(line)); // run with the tab in view
        ASSERT_TRUE(waitIdle());
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownAsPainted(header->viewport()); }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownAsPainted(names->viewport()); }, 5000));
    }
}

// A date typed into the Value box of the Filter tab's entry row is kept whole: with Return the
// condition is added and the rows of that day pass.
TEST_F(DataTabEdits, ADateTypedInTheFilterTabIsKeptWhole)
{
    const QString path = writeFileIn(*scratch, QStringLiteral("days.csv"),
                                     "id,day,x\n1,2024-03-01,1.5\n2,2024-03-03,2.5\n3,2000-03-03,3.5\n4,2024-03-03,4.5\n");
    OrvexSymbolWindow* shown = madeAndOpened(QStringLiteral("dd = loadd(\"%1\");").arg(path), QStringLiteral("dd"));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->tableModel()->columnType(1), COLTYPE_DATE);
    shown->manageToggle()->setChecked(true);
    auto* rows = shown->findChild<FilterDataView*>();
    ASSERT_TRUE(rows);
    for (QWidget* up = rows; up; up = up->parentWidget()) // the Filter tab in front
        if (auto* tabs = qobject_cast<QTabWidget*>(up))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(rows)) tabs->setCurrentIndex(i);
    FilterDataModel* conditions = shown->symbolFilterEngine()->dataFilterWidget()->filterModel();
    conditions->refreshHeaders();
    conditions->setData(conditions->index(0, FilterDataModel::VariableCell), 1);
    conditions->setData(conditions->index(0, FilterDataModel::OperationCell), FilterOpEqual);
    const QModelIndex valueCell = rows->model()->index(0, FilterDataModel::ValueCell);
    rows->setCurrentIndex(valueCell);
    rows->edit(valueCell);
    FilterDataValueWidget* box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = rows->findChild<FilterDataValueWidget*>()) && box->isVisible(); }, WAIT_MS));
    QLineEdit* line = box->lineEdit;
    ASSERT_TRUE(line->isVisible());
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("2024-03-03"));
    QTest::keyClick(line, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return conditions->filterClauses().size() == 1; }, WAIT_MS));
    EXPECT_EQ(conditions->condition(1).value().toDateTime(), QDateTime(QDate(2024, 3, 3), QTime(0, 0), Qt::UTC));
    SymbolFilterEngine* engine = shown->symbolFilterEngine();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !engine->isComputing() && passingIds(shown) == QList<int>{2, 4}; }, WAIT_MS))
        << passingIds(shown).size();
}

// Quitting with a stream whose buffered rest cannot be written (a full disk, here /dev/full) names
// the file and the reason, and lets the user stay; staying leaves the window open.
TEST_F(DataTabEdits, AQuitNamesAStreamsLostRestAndOffersToStay)
{
    ASSERT_TRUE(command(QStringLiteral("fh = fopen(\"/dev/full\", \"w\"); n = fputs(fh, \"results 1.5 2.5\");")));
    QString text;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QLatin1String("&Stay")) button->click();
    });
    answer.start(10);
    window->close();
    answer.stop();
    EXPECT_TRUE(text.contains(QLatin1String("could not write file '/dev/full': it is a device, not a file"))) << text.toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(command(QStringLiteral("print \"still here\";")));
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "data tab edits", scratch); }
