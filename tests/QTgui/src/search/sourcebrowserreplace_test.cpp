// The replace in files: backups, shifted matches on one line, unchecked files, open documents with undo,
// unreadable files with suppressed warnings, a failed backup, an empty replacement, and files changed
// since the search; on real files in a temporary folder.
// Not the search (sourcebrowser_test.cpp).
#include "../editor/page/editorpagefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include <unistd.h>

#include "search/sourcebrowser.h"
#include "searchfixture.h"

namespace {

// Searches real files, replaces what was found, and compares the files or the editor's text
// afterwards. search fills the results tree; replace sets the new text, runs performReplace to its
// end, answers the message boxes on the way and returns the status texts. A replace works on the
// results of the search before it, so a second replace needs a new search. The texts of the boxes
// pile up in boxes, and a test that counts them after a second replace clears the list first.
class Replace : public EditorPageTest
{
protected:
    void SetUp() override
    {
        EditorPageTest::SetUp();
        FakeEditorPage::instance().documents.clear();
        browser = std::make_unique<SourceBrowser>();
    }
    void TearDown() override
    {
        browser.reset();
        EditorPageTest::TearDown();
    }
    void search(const QString& term)
    {
        browser->searchCombo()->setCurrentText(term);
        browser->directoryCombo()->setEditText(folder.path());
        browser->button("&Search")->click();
        // A failed assertion leaves just this helper, and the test body goes on after the call.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->button("S&top")->isEnabled(); }));
    }
    // Runs the replace answering the message boxes in turn (Yes after the list); the status texts.
    QStringList replace(const QString& text, QList<QMessageBox::StandardButton> answers = {})
    {
        browser->replaceEdit()->setText(text);
        // Set up before the replace, which stays inside a modal box until someone answers it. Once
        // the list of answers is used up, every box gets Yes.
        ModalAnswer<QMessageBox> answer([&](QMessageBox* box) {
            boxes << box->text();
            box->done(answers.isEmpty() ? QMessageBox::Yes : answers.takeFirst());
        });
        QSignalSpy status(browser.get(), &SourceBrowser::statusChanged);
        // Called by name on the same thread, this returns when the replace is done, so the spy
        // then holds all its texts. It yields false if there is no such method.
        EXPECT_TRUE(QMetaObject::invokeMethod(browser.get(), "performReplace"));
        QStringList texts;
        for (const QList<QVariant>& s : status) texts << s.at(0).toString();
        return texts;
    }
    // Compares the end of the path, so test files need names that are not the ending of one
    // another; null if no row fits.
    QTreeWidgetItem* fileItem(const QString& name)
    {
        for (int i = 0; i < browser->results()->topLevelItemCount(); ++i)
            if (SourceBrowser::filePathOfItem(browser->results()->topLevelItem(i)).endsWith(name))
                return browser->results()->topLevelItem(i);
        return nullptr;
    }
    QString path(const QString& name) { return folder.filePath(name); }
    std::unique_ptr<SourceBrowser> browser;
    QStringList boxes;
};

TEST_F(Replace, BackupsTakeTheNextFreeSuffixOrOverwrite)
{
    writeFile("a.src", "abc\n");
    writeFile("a.src.bak", "old\n");
    writeFile("a.src.bak (1)", "old\n");
    search("abc");
    browser->checkBox("backup")->setChecked(true);
    replace("z");
    // Both ".bak" and ".bak (1)" are taken, so the copy goes to the next free number and the old
    // backups stay.
    EXPECT_EQ(readSearchFile(path("a.src.bak (2)")), "abc\n");
    EXPECT_EQ(readSearchFile(path("a.src")), "z\n");

    search("z");
    // The backup box is still checked from the first replace; now the plain ".bak" is written
    // again instead of a new number being taken.
    browser->checkBox("overwriteBackup")->setChecked(true);
    replace("y");
    EXPECT_EQ(readSearchFile(path("a.src.bak")), "z\n");
    EXPECT_FALSE(QFileInfo::exists(path("a.src.bak (3)")));
}

TEST_F(Replace, LinesShiftUncheckedFilesStayAndFormatsAreKept)
{
    writeFile("crlf.src", "abc abc\r\nq abc\r\n");
    writeFile("keep.src", "abc\n");
    search("abc");
    fileItem("keep.src")->setCheckState(0, Qt::Unchecked);
    // The signal stands in for the click that carries the row's state down to its matches.
    emit browser->results()->itemClicked(fileItem("keep.src"), 0);
    const QStringList status = replace("12345");
    EXPECT_EQ(readSearchFile(path("crlf.src")), "12345 12345\r\nq 12345\r\n");
    EXPECT_EQ(readSearchFile(path("keep.src")), "abc\n");
    EXPECT_EQ(status.last(), "Replaced 3 matches in 1 files.");
    EXPECT_TRUE(boxes.first().startsWith("You are about to replace 3 instances in 1 file(s)."));
    // A replace uses up the results, whose positions no longer fit the files; the next search
    // enables the button again.
    EXPECT_FALSE(browser->button("&Replace")->isEnabled());

    search("12345");
    replace(""); // deletes the matched text
    EXPECT_EQ(readSearchFile(path("crlf.src")), " \r\nq \r\n");
}

TEST_F(Replace, OpenDocumentsChangeInTheEditorOnly)
{
    const QString a = writeFile("open.src", "abc = 1;\n");
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    view()->append("abc = 2;\n"); // unsaved
    search("abc");
    // The file on disk holds one match, so the second one shows that the editor's text was
    // searched.
    ASSERT_EQ(fileItem("open.src")->childCount(), 2);
    replace("xy");
    EXPECT_EQ(view()->text(), "xy = 1;\nxy = 2;\n");
    EXPECT_EQ(readSearchFile(a), "abc = 1;\n");
    EXPECT_TRUE(view()->isModified());
    // A single undo takes back both replacements, so they form one step, and the unsaved line
    // added before them stays.
    view()->undo();
    EXPECT_EQ(view()->text(), "abc = 1;\nabc = 2;\n");
}

TEST_F(Replace, UnreadableFilesWarnOnce)
{
    writeFile("g1.src", "abc\n");
    writeFile("g2.src", "abc\n");
    writeFile("ok.src", "abc\n");
    search("abc");
    // Removed after the search, so the results still name files that can no longer be read.
    QFile::remove(path("g1.src"));
    QFile::remove(path("g2.src"));
    const QStringList status = replace("q");
    // Going on after the first warning silences the one for the second missing file.
    ASSERT_EQ(boxes.size(), 2) << "the question and one warning";
    EXPECT_TRUE(boxes[1].endsWith("could not be read. All further warnings will be suppressed. Would you like to "
                                  "continue the replace operation with the remaining files?"));
    EXPECT_EQ(readSearchFile(path("ok.src")), "q\n");
    // The file count takes in the two unreadable files, while the match count covers what was
    // really replaced.
    EXPECT_EQ(status.last(), "Replaced 1 matches in 3 files.");

    if (geteuid() != 0) { // permissions bind everyone but root
        writeFile("ro.src", "abc\n");
        search("abc");
        // The file can still be read and searched, so it is the writing that fails and brings the
        // second box.
        QFile::setPermissions(path("ro.src"), QFileDevice::ReadOwner);
        boxes.clear();
        replace("q");
        EXPECT_EQ(boxes.size(), 2);
        EXPECT_EQ(readSearchFile(path("ro.src")), "abc\n");
    }
}

TEST_F(Replace, NoToAFailedBackupAbortsWithoutSummary)
{
    writeFile("b.src", "abc\n");
    QDir(folder.path()).mkdir("b.src.bak"); // neither removable as a file nor a copy target
    search("abc");
    browser->checkBox("backup")->setChecked(true);
    browser->checkBox("overwriteBackup")->setChecked(true);
    // Yes agrees to the replace itself; No then declines to go on after the failed backup.
    const QStringList status = replace("q", {QMessageBox::Yes, QMessageBox::No});
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].startsWith("Backing up file "));
    // An abort sends no status at all, not even a count of zero.
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(readSearchFile(path("b.src")), "abc\n");
    // The form has to be usable again after an abort, while the results can no longer be replaced.
    EXPECT_TRUE(browser->button("&Search")->isEnabled());
    EXPECT_TRUE(browser->checkBox("overwriteBackup")->isEnabled());
    EXPECT_FALSE(browser->button("&Replace")->isEnabled());
}

TEST_F(Replace, FilesChangedSinceTheSearchAreLeftAlone)
{
    writeFile("moved.src", "abc abc\n");
    writeFile("edited.src", "abc\n");
    search("abc");
    // The matches were found at columns 0 and 4, where the new text has "xab" and " ab". Writing
    // there would damage the line, so the whole file is left out.
    writeFile("moved.src", "xabc abc\n"); // on disk, after the search
    const QStringList status = replace("q");
    EXPECT_EQ(readSearchFile(path("moved.src")), "xabc abc\n");
    EXPECT_EQ(readSearchFile(path("edited.src")), "q\n");
    EXPECT_EQ(status.last(), "Replaced 1 matches in 2 files. 1 files had changed on disk since the search and "
                             "were not written.");

    // In the editor, each match's text is checked at its position.
    writeFile("edited.src", "none\n");
    // With "none" in both files, the next search finds matches in the open document alone.
    writeFile("moved.src", "none\n");
    const QString open = writeFile("doc.src", "abc abc\n");
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(open));
    search("abc");
    // The match at column 0 now reads "abX" and is skipped, while the one at column 4 is still
    // "abc" and is replaced. A changed file on disk, by contrast, is skipped as a whole.
    view()->setText("abX abc\n");
    const QStringList edited = replace("q");
    EXPECT_EQ(view()->text(), "abX q\n");
    EXPECT_EQ(edited.last(), "Replaced 1 matches in 1 files. 1 matches were skipped: their text had changed since "
                             "the search.");
}

TEST_F(Replace, NeedsASearchAndACheckedMatch)
{
    // This browser has not searched yet and its term label is empty, so the replace stops before
    // it asks anything.
    browser->searchTermLabel()->clear();
    replace("q");
    EXPECT_EQ(boxes, QStringList{"A recent search is required for a Replace to occur."});
    writeFile("n.src", "abc\n");
    search("abc");
    // No click is sent here: the state of the match itself has to be enough for the replace to
    // find nothing selected.
    browser->results()->topLevelItem(0)->child(0)->setCheckState(0, Qt::Unchecked);
    boxes.clear();
    replace("q");
    EXPECT_EQ(boxes, QStringList{"At least one file selection is required for a Replace to occur."});
}

} // namespace
