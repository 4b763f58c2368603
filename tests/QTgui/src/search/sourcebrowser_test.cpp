// The source browser: its histories, special folders and tool tips, the results tree's check boxes, the
// opening of a match, Escape, the settings, and the search flow with its expressions, status texts and
// usage search; on the editor page's test host, offscreen.
// Not the worker's matching (sourcesearchthread_test.cpp) nor the replace (sourcebrowserreplace_test.cpp).
#include "../editor/page/editorpagefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "codeedit/abstractqsciscintilla.h"
#include "pages/ovfindwindow.h"
#include "search/sourcebrowser.h"
#include "search/sourcesearchthread.h"
#include "searchfixture.h"

namespace {

// Works the source browser through its own buttons, combo boxes and keys, then reads back the
// status texts and the results tree. search fills in the form and clicks Search; waitForSearch
// turns the event loop until the Stop button is disabled, which marks the end. The browser's
// window sits in dock, a bare widget whose visibility shows whether Escape has hidden the browser.
// Tests that open a match build an editor page first, and the settings written by one browser are
// read by the next one made.
class Browser : public EditorPageTest
{
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        FakeEditorPage::instance().documents.clear();
        browser = std::make_unique<SourceBrowser>();
        dock = std::make_unique<QWidget>();
        browser->window()->setParent(dock.get());
    }
    void TearDown() override
    {
        // A QWidget deletes its children, so the window leaves dock before dock is destroyed.
        browser->window()->setParent(nullptr);
        browser.reset();
        dock.reset();
        EditorPageTest::TearDown();
    }
    // Runs the form's search and waits for its end; the final status text.
    QString search(const QString& term, const QString& folder)
    {
        browser->searchCombo()->setCurrentText(term);
        browser->directoryCombo()->setEditText(folder);
        return waitForSearch([this] { browser->button("&Search")->click(); });
    }
    QString waitForSearch(const std::function<void()>& start)
    {
        // Attached before start runs, so texts sent during the click itself are caught too.
        QSignalSpy status(browser.get(), &SourceBrowser::statusChanged);
        start();
        // This relies on Stop being enabled by the time start returns; otherwise the wait would be
        // over before the search was.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !browser->button("S&top")->isEnabled(); }));
        // The last text is the summary of the search; an empty string means that no status was
        // sent.
        return status.isEmpty() ? QString() : status.last().at(0).toString();
    }
    QStringList comboTexts(QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i) texts << combo->itemText(i);
        return texts;
    }
    std::unique_ptr<SourceBrowser> browser;
    std::unique_ptr<QWidget> dock;
};

TEST_F(Browser, TermHistoryKeepsTenNewestFirst)
{
    // Nothing can be found in an empty folder, so the eleven searches are quick and leave just
    // their terms behind.
    QTemporaryDir empty;
    for (int i = 0; i < 11; ++i) search(QStringLiteral("t%1").arg(i), empty.path());
    QStringList newest;
    // The terms t0 to t10 are eleven, one more than the history holds, so t0 drops out and t10
    // stands first.
    for (int i = 10; i > 0; --i) newest << QStringLiteral("t%1").arg(i);
    EXPECT_EQ(comboTexts(browser->searchCombo()), newest);
    search("t5", empty.path());
    EXPECT_EQ(comboTexts(browser->searchCombo()), newest) << "an older term is not moved";
}

TEST_F(Browser, SpecialFoldersStayAndShowTheirFoldersAsToolTips)
{
    QComboBox* dirs = browser->directoryCombo();
    for (int i = 0; i < 6; ++i) browser->addDirectoryToHistory(QStringLiteral("/d%1").arg(i));
    // The seventh folder pushes out the oldest, /d0. Unlike the terms, the folders run from oldest
    // to newest, after the four special entries.
    browser->addDirectoryToHistory("/d6");
    const QStringList specials{"ORVEX Search Paths", "Current Working Directory", "Project View Locations", "Current File"};
    EXPECT_EQ(comboTexts(dirs), (specials + QStringList{"/d1", "/d2", "/d3", "/d4", "/d5", "/d6"}));
    // The name of a special entry is not taken into the history as a folder, and the current text
    // stays as it was.
    browser->addDirectoryToHistory("Current File");
    EXPECT_EQ(dirs->currentText(), "/d6");

    browser->setSpecialDirectory(SourceBrowser::ProjectViewEntry, "/p/a;/p/b");
    dirs->setCurrentIndex(SourceBrowser::ProjectViewEntry);
    EXPECT_EQ(dirs->toolTip(), "/p/a\n/p/b");
    // The entry is already the current one, so the tool tip has to follow the new folders without
    // a change of index.
    browser->setSpecialDirectory(SourceBrowser::ProjectViewEntry, "/p/c");
    EXPECT_EQ(dirs->toolTip(), "/p/c");
    dirs->setEditText("/x;/y");
    EXPECT_EQ(dirs->toolTip(), "/x\n/y");
}

TEST_F(Browser, FileRowsSetTheirMatchesAndSettingsRoundTrip)
{
    const QString a = writeFile("a.txt", "x\nx\n");
    search("x", folder.path());
    QTreeWidget* tree = browser->results();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* file = tree->topLevelItem(0);
    EXPECT_EQ(SourceBrowser::filePathOfItem(file->child(1)), nativeFilePath(a));
    // Setting the state in code is not a click, so the signal the browser reacts to is sent by
    // hand. The row stays checked because its second match still is.
    file->child(0)->setCheckState(0, Qt::Unchecked);
    emit tree->itemClicked(file->child(0), 0);
    EXPECT_EQ(file->checkState(0), Qt::Checked);
    EXPECT_EQ(file->child(1)->checkState(0), Qt::Checked);
    emit tree->itemClicked(file, 0);
    EXPECT_EQ(file->child(0)->checkState(0), Qt::Checked) << "a click on the row's text checks its matches again";
    // A changed box on the file row is carried down to its matches, the reverse of the step above.
    file->setCheckState(0, Qt::Unchecked);
    emit tree->itemClicked(file, 0);
    EXPECT_EQ(file->child(1)->checkState(0), Qt::Unchecked);

    browser->patternCombo()->setCurrentText("*.q");
    // The search finds nothing, but it puts "*.q", "y" and the folder into the histories that are
    // saved below.
    search("y", folder.path());
    const QStringList terms = comboTexts(browser->searchCombo());
    const QStringList dirs = comboTexts(browser->directoryCombo());
    // The old browser has to be gone before the new one is made, because the new one reads what
    // the old one's destructor writes.
    browser->window()->setParent(nullptr);
    browser.reset(); // writes the settings
    browser = std::make_unique<SourceBrowser>();
    browser->window()->setParent(dock.get());
    EXPECT_EQ(comboTexts(browser->searchCombo()), terms);
    // The two leading entries are skipped, as they are there without any search; a pattern of the
    // user's comes after them.
    EXPECT_EQ(comboTexts(browser->patternCombo()).mid(2), QStringList{"*.q"});
    EXPECT_EQ(comboTexts(browser->patternCombo()).first(), "*.*");
    EXPECT_EQ(comboTexts(browser->directoryCombo()), dirs);
    EXPECT_EQ(browser->directoryCombo()->currentText(), nativeFilePath(folder.path()));
}

TEST_F(Browser, ReturnOpensExactlyTheMatchAndEscapeHides)
{
    // A file row's text ends with its match count, as in "w.src (2)", so a parenthesis in the name
    // itself must not be cut off as one.
    const QString paren = writeFile("b (1).src", "abc = 1;\nq = abc;\n");
    ASSERT_TRUE(buildPage());
    dock->show();
    search("abc", folder.path());
    QTreeWidget* tree = browser->results();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    QTest::keyClick(tree, Qt::Key_Return);
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->path(), paren);
    EXPECT_EQ(view()->selectedText(), "abc");
    int line = 0, index = 0;
    view()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);

    dropPage();
    QTest::keyClick(browser->window()->findChild<QWidget*>("input"), Qt::Key_Escape);
    EXPECT_FALSE(dock->isVisible());
}

// The browser registers itself as the search in files that a find bar's Escape hides once the bar's
// drawer is hidden.
TEST_F(Browser, EscapeInAFindBarWithItsDrawerHiddenHidesTheBrowser)
{
    // A dock that was not shown would count as hidden from the start, and the last check would
    // prove nothing.
    dock->show();
    auto* editor = new AbstractQsciScintilla;
    OVFindWindow bar(editor, false); // its drawer starts hidden
    ASSERT_TRUE(dock->isVisible());
    QTest::keyClick(&bar, Qt::Key_Escape);
    EXPECT_FALSE(dock->isVisible());
}

TEST_F(Browser, AFileListedWithAParenthesisOpensThatFile)
{
    const QString paren = writeFile("c (2).src", "z\n");
    ASSERT_TRUE(buildPage());
    search("", folder.path()); // a listing
    QTreeWidget* tree = browser->results();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    // A listed file has no match below it, so the row itself is opened, and here the "(2)" belongs
    // to the name.
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->path(), paren);
}

TEST_F(Browser, EmptyFolderTextSearchesTheWorkingFolderEntry)
{
    // Only the first 26 characters are compared, up to "0 mat"; the rest depends on the folder and
    // the time taken.
    EXPECT_EQ(search("x", "").left(26), "Search for 'x' found 0 mat");
    writeFile("w.txt", "x\n");
    // The entry now points to the test's folder, so a match there proves that an empty field falls
    // back to it.
    browser->setSpecialDirectory(SourceBrowser::WorkingDirectoryEntry, folder.path());
    EXPECT_TRUE(search("x", "").startsWith("Search for 'x' found 1 matches in "));
}

TEST_F(Browser, WholeWordAndUsageExpressions)
{
    // In a plain whole-word search the dot keeps its meaning in an expression, so a.b also fits
    // axb. An assignment search looks for a name and escapes it to a\.b.
    struct Case {
        bool assignments;
        QString pattern;
    } cases[] = {{false, "(\\ba.b\\b)"}, {true, "(\\ba\\.b\\b)"}};
    for (const Case& c : cases) {
        SearchRequest r;
        r.term = "a.b";
        r.wholeWord = true;
        r.usageKinds = c.assignments ? SearchRequest::UsageAssignments : 0;
        browser->prepareRequest(r);
        ASSERT_FALSE(browser->lastRequest().expressions.isEmpty());
        // The start is enough here, as an assignment expression can go on after the name.
        EXPECT_TRUE(browser->lastRequest().expressions.first().pattern().startsWith(c.pattern));
        EXPECT_EQ(browser->searchTermLabel()->text(), "a.b");
    }

    const QString src = writeFile("u.src", "x = 1\ny = x + 1\nload x = data\n{ x, y } = f()\n");
    struct Kind {
        int kinds;
        QStringList rows;
    } kinds[] = {{SearchRequest::UsageReferences, {"1,4,1"}},
                 {SearchRequest::UsageAssignments, {"0,0,1", "2,5,1", "3,2,1"}}};
    for (const Kind& k : kinds) {
        SearchRequest r;
        r.term = "x";
        // The directories may name a single file as well as a folder.
        r.directories = src;
        r.usageKinds = k.kinds;
        waitForSearch([&] { browser->searchUsages(r); });
        ASSERT_EQ(browser->results()->topLevelItemCount(), 1) << k.kinds;
        QStringList rows = matchRows(browser->results()->topLevelItem(0));
        // Matches come in the order of the expressions that found them, so they are sorted before
        // the comparison.
        rows.sort();
        EXPECT_EQ(rows, k.rows) << k.kinds;
    }
}

TEST_F(Browser, StatusTimesAndFileCounts)
{
    EXPECT_EQ(SourceBrowser::searchTimeText(90), "1.500 m");
    // Exactly 60 seconds is still given in seconds; minutes start above that, so 90 becomes 1.500
    // m.
    EXPECT_EQ(SourceBrowser::searchTimeText(60), "60.000 s");
    EXPECT_EQ(SourceBrowser::searchTimeText(0.5321), "0.532 s");

    for (int i = 0; i < 23; ++i) writeFile(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), "x\n");
    QSignalSpy files(browser.get(), &SourceBrowser::statusLabelTwoChanged);
    search("x", folder.path());
    QStringList shown;
    for (const QList<QVariant>& s : files) shown << s.at(0).toString();
    // The count is sent at the start, after every tenth file and at the end: 23 files give 0, 10,
    // 20 and 23.
    EXPECT_EQ(shown, (QStringList{"Files: 0", "Files: 10", "Files: 20", "Files: 23"}));
    EXPECT_TRUE(browser->button("&Replace")->isEnabled());
}

TEST_F(Browser, FindUsagesOutsideANameSearchesTheWord)
{
    const QString src = writeFile("v.src", "// note here\nnote = 1\n");
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(src));
    // In "// note here" the word starts at column 3, so column 5 is in the middle of "note".
    view()->setCursorPosition(0, 5); // inside the comment
    // A comment holds no scanned name, so showUsages reports false and leaves the results alone;
    // the caller can then fall back to a word search.
    EXPECT_FALSE(browser->showUsages(view()));
    EXPECT_EQ(browser->results()->topLevelItemCount(), 0);

    // The document's Find Usages then searches its file for the word at the caret.
    waitForSearch([&] { ASSERT_TRUE(QMetaObject::invokeMethod(view(), "findUsages")); });
    EXPECT_EQ(browser->searchTermLabel()->text(), "note");
    ASSERT_EQ(browser->results()->topLevelItemCount(), 1);
    EXPECT_EQ(matchRows(browser->results()->topLevelItem(0)), QStringList{"1,0,4"}) << "the comment is blanked";
    EXPECT_TRUE(browser->results()->topLevelItem(0)->isExpanded());
}

TEST_F(Browser, FindUsagesOnANameListsTheScannedUsages)
{
    const QString src = writeFile("w.src", "total = 1;\ny = total + 2;\n");
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(src));
    view()->setCursorPosition(1, 6);
    // The scan of the document may still be under way, so showUsages is asked again until it has
    // an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->showUsages(view()); })); // once the scan is there
    ASSERT_EQ(browser->results()->topLevelItemCount(), 1);
    QTreeWidgetItem* file = browser->results()->topLevelItem(0);
    EXPECT_EQ(matchRows(file), (QStringList{"0,0,5", "1,4,5"}));
    EXPECT_EQ(file->text(0), nativeFilePath(src) + " (2)");
    EXPECT_TRUE(file->isExpanded());
    // This list comes from the scan and not from a search, and a replace needs a search.
    EXPECT_FALSE(browser->button("&Replace")->isEnabled());
}

TEST_F(Browser, ClosingDuringASearchEnds)
{
    for (int i = 0; i < 50; ++i) writeFile(QStringLiteral("s%1.txt").arg(i), "x\nx\n");
    browser->searchCombo()->setCurrentText("x");
    browser->directoryCombo()->setEditText(folder.path());
    // No events are handled between this click and the reset below, so results of the worker
    // cannot have been taken in yet.
    browser->button("&Search")->click();
    browser->window()->setParent(nullptr);
    browser.reset(); // the worker may be waiting on this thread for its first result
    // TearDown uses the browser, so it must not be left null.
    browser = std::make_unique<SourceBrowser>();
    browser->window()->setParent(dock.get());
}

} // namespace
