// The editor page: opening and finding documents, the open dialog, status texts and labels, saving,
// running and debugging the active file, the line dialog, closing the last tab, and the page and mode
// built through the page registry.
#include "editorpagefixture.h"

#include "editor/page/editmode.h"
#include "framework/utils/styledbar.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTextCodec>

namespace {

using Page = EditorPageTest;

TEST_F(Page, OpeningAFileTwiceGivesOneWindowAndActivatesIt)
{
    const QString a = file("a.src", lines(3)), b = file("b.src", lines(3)), upper = file("A.src", "y = 2;\n");
    ASSERT_TRUE(buildPage());
    SourceWindow* first = page->open(a);
    ASSERT_TRUE(first);
    SourceWindow* second = page->open(b);
    EXPECT_EQ(page->activeSourceWindow(), second);
    // The names are open already, so no window is added. The list starts and ends with a, whose
    // window is returned and made active although b was active before.
    EXPECT_EQ(page->open(QStringList{a, b, a}), first);
    EXPECT_EQ(page->activeSourceWindow(), first);
    EXPECT_EQ(page->sourceWindows().size(), 2);
    // Names compare as the file system does: A.src is another file with its own text.
    SourceWindow* other = page->open(upper);
    ASSERT_TRUE(other);
    EXPECT_NE(other, first);
    EXPECT_EQ(page->sourceWindows().size(), 3);
    // The text tells the two files apart: a lookup that ignored case could return the document of
    // a.src, which does not hold this line.
    EXPECT_EQ(page->findSourceDocument(upper)->text(), QStringLiteral("y = 2;\n"));
    EXPECT_EQ(page->findDocument(a), first);
    EXPECT_EQ(page->open(folder.filePath("missing.src")), nullptr);
    EXPECT_EQ(page->open(folder.path()), nullptr) << "a folder is not a regular file";
}

TEST_F(Page, TheOpenDialogAsksForFilesAndCancelOpensNothing)
{
    // A folder apart from the fixture's, so that the second case can be told from the place where
    // the other test files lie.
    QTemporaryDir other;
    const QString elsewhere = other.filePath("c.src");
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file has to exist, since open() gives null for a missing one.
    QFile(elsewhere).open(QIODevice::WriteOnly);
    ASSERT_TRUE(buildPage());
    // Makes other.path() the last open folder, which the second case expects as the dialog's
    // start.
    ASSERT_TRUE(page->open(elsewhere));
    const struct {
        int behavior;
        QString folder;
    } cases[] = {
        {PreferencesData::OpenCurrentWorkingDir, QDir::currentPath()},
        {PreferencesData::OpenCurrentFileDir, other.path()}, // the last open folder
    };
    for (const auto& c : cases) {
        PreferencesData::instance().setValue(PreferencesData::SrcFileOpenBehavior, c.behavior);
        QString title, start;
        // Has to exist before open() is called: the call returns once the dialog is closed, so
        // nothing after it could answer.
        ModalAnswer<QFileDialog> cancel([&](QFileDialog* d) {
            title = d->windowTitle();
            start = d->directory().absolutePath();
            d->reject();
        });
        // An empty name is the request for the dialog. Cancelling gives null, the same result as a
        // file that cannot be opened.
        EXPECT_EQ(page->open(QString()), nullptr);
        EXPECT_EQ(cancel.count, 1);
        EXPECT_EQ(title, QStringLiteral("Open File(s)"));
        EXPECT_EQ(start, QDir(c.folder).absolutePath()) << c.behavior;
    }
    // The preferences object is shared beyond this test, so the value set by the loop is put back
    // to 0.
    PreferencesData::instance().setValue(PreferencesData::SrcFileOpenBehavior, 0);
    // Still the one window of c.src: neither of the two cancelled dialogs added another.
    EXPECT_EQ(page->sourceWindows().size(), 1);
}

TEST_F(Page, LoadingAndSavingShowTheirStatusTexts)
{
    const QString a = file("a.src", lines(2));
    ASSERT_TRUE(buildPage());
    QStatusBar* bar = page->pageWindow()->statusBar();
    ASSERT_TRUE(page->open(a));
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("File Loaded"));
    view()->insertAt(QStringLiteral("z = 1;\n"), 0, 0);
    ASSERT_TRUE(page->saveActiveFile());
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("Saved file ") + a);
    // Reads the file itself, because the status text alone would not prove that the edit reached
    // the disk.
    QFile saved(a);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().startsWith("z = 1;"));
}

TEST_F(Page, RunningANeverSavedDocumentAsksForANameFirst)
{
    ASSERT_TRUE(buildPage());
    call("runActiveFile"); // no window: a notification, nothing run
    // Gives the document a path with no file behind it, so it has a name but has never been saved.
    page->newFile(folder.filePath("fresh.src"));
    view()->setText(QStringLiteral("print \"fresh run\";\n"));
    {
        // The block limits this answer to the first run; it is gone before the file with blanks is
        // run.
        ModalAnswer<QFileDialog> cancel([](QFileDialog* d) { d->reject(); });
        call("runActiveFile");
        EXPECT_EQ(cancel.count, 1);
    }
    // Waits before looking at the output. A run started in spite of the cancel would otherwise
    // still be under way, and the missing text would prove nothing.
    EXPECT_TRUE(waitIdle());
    EXPECT_FALSE(output().contains(QLatin1String("fresh run")));
    EXPECT_FALSE(QFile::exists(folder.filePath("fresh.src")));

    // Blanks in the folder and the name: the file is run by its path, never as command text.
    const QString odd = file("odd name.ovs", "print \"odd file\";\n");
    ASSERT_TRUE(page->open(odd));
    call("runActiveFile");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(output().contains(QLatin1String("odd file"))) << output().toStdString();

    call("debugActiveFile");
    // The host window records what it was asked to debug: one entry, the path unchanged with its
    // blanks and without quotes.
    EXPECT_EQ(host().window.debugged, QStringList{odd});
}

TEST_F(Page, GotoLineIgnoresZeroNegativeAndCancel)
{
    const QString a = file("a.src", lines(40));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    const struct {
        int answer; // 0x7fffffff: cancel
        int line;   // 0-based caret line afterwards
    } cases[] = {{0, 0}, {-3, 0}, {0x7fffffff, 0}, {12, 11}, {-1, 11}};
    for (const auto& c : cases) {
        QString title;
        ModalAnswer<QInputDialog> answer([&](QInputDialog* d) {
            title = d->windowTitle();
            // The marker value is never typed into the dialog; it selects the reject path.
            if (c.answer == 0x7fffffff) {
                d->reject();
                return;
            }
            d->setIntValue(c.answer);
            d->accept();
        });
        call("gotoLineActiveDocument");
        // title starts empty in each pass, so this also proves that the dialog came up.
        EXPECT_EQ(title, QStringLiteral("Goto Line"));
        EXPECT_EQ(view()->currentLine(), c.line) << c.answer;
    }
}

TEST_F(Page, StatusLabelsShowPositionProcedureAndEncoding)
{
    const QString a = file("a.src", "x = 1;\nproc (1) = scaled(x);\n    retp(x * 2);\nendp;\ny = 2;\n");
    const QString b = file("b.src", lines(2));
    ASSERT_TRUE(buildPage());
    ASSERT_TRUE(page->open(a));
    // The views report caret moves when they update their display.
    const auto caretAt = [&](int line, int index, QLabel* label, const QString& text) {
        view()->setCursorPosition(line, index);
        // Runs the event loop until the label shows the text or the wait times out. A check right
        // after the move could still see the old label.
        return QTest::qWaitFor([&] { return label->text() == text; });
    };
    // Positions count from 0 and the label from 1: (4, 2) reads Ln 5, Col 3.
    EXPECT_TRUE(caretAt(4, 2, page->cursorLabel(), QStringLiteral("Ln 5, Col 3")));
    EXPECT_TRUE(caretAt(4, 0, page->procedureLabel(), QStringLiteral("Proc: None")))
        << page->procedureLabel()->text().toStdString();
    EXPECT_TRUE(caretAt(2, 1, page->procedureLabel(), QStringLiteral("Proc: scaled")))
        << page->procedureLabel()->text().toStdString();
    EXPECT_TRUE(caretAt(4, 1, page->procedureLabel(), QStringLiteral("Proc: None")));

    QTextCodec* locale = QTextCodec::codecForLocale();
    QTextCodec* latin1 = QTextCodec::codecForName("ISO-8859-1");
    // Picks a codec that differs from the system's, so the two cases have different labels even
    // where the system codec is Latin-1.
    QTextCodec* other = locale == latin1 ? QTextCodec::codecForName("UTF-16LE") : latin1;
    // The system codec's label carries a suffix, for instance UTF-8 (System), unless the codec is
    // itself named System; any other codec shows its bare name.
    const struct {
        QTextCodec* codec;
        QString label;
    } cases[] = {
        {locale, QString::fromLatin1(locale->name()) +
                     (locale->name() == "System" ? QString() : QStringLiteral(" (System)"))},
        {other, QString::fromLatin1(other->name())},
    };
    for (const auto& c : cases) {
        page->activeDocument(true)->setTextCodec(c.codec);
        // The label is refreshed by this call after the codec has been set on the document.
        page->updateTextCodecLabel();
        EXPECT_EQ(page->encodingLabel()->text(), c.label);
    }
    // Another window than the active one changes nothing.
    SourceWindow* active = page->activeSourceWindow();
    SourceWindow* second = page->open(b, false);
    // Makes the first window active again whatever opening b did, so that second is surely the
    // inactive one below.
    page->setActiveWidget(active);
    // Takes whichever codec is not the one on show. If the label followed the inactive window, its
    // text would have to change, and the last check would fail.
    second->primaryDocument()->setTextCodec(other == latin1 ? locale : latin1);
    page->updateTextCodecLabel(second);
    EXPECT_EQ(page->encodingLabel()->text(), cases[1].label);
}

TEST_F(Page, ClosingTheLastTabShowsDashes)
{
    const QString a = file("a.src", lines(2)), b = file("b.src", lines(2));
    ASSERT_TRUE(buildPage());
    SourceWindow* first = page->open(a);
    SourceWindow* second = page->open(b);
    // Sets the label by hand, from 0-based 3 and 4, as a mark: it must outlast the first close and
    // give way to dashes when no tab is left.
    page->setCursorPositionLabel(3, 4);
    page->closeSpecificWindow(second);
    EXPECT_EQ(page->cursorLabel()->text(), QStringLiteral("Ln 4, Col 5")) << "one tab left";
    page->closeSpecificWindow(first);
    EXPECT_TRUE(page->sourceWindows().isEmpty());
    EXPECT_EQ(page->cursorLabel()->text(), QStringLiteral("---"));
    EXPECT_EQ(page->encodingLabel()->text(), QStringLiteral("---"));
    // With no window left the active document is null, so callers have to check it.
    EXPECT_EQ(page->activeDocument(true), nullptr);
}

TEST_F(Page, AModifiedDocumentAsksBeforeClosingAndCancelKeepsIt)
{
    const QString a = file("a.src", lines(2));
    ASSERT_TRUE(buildPage());
    SourceWindow* window = page->open(a);
    // The edit makes the document modified; without it there would be nothing to ask about.
    view()->insertAt(QStringLiteral("w = 0;\n"), 0, 0);
    {
        ModalAnswer<QMessageBox> cancel([](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); });
        page->closeSpecificWindow(window);
        // Counted before maybeSaveAll() runs, which can raise the question again and be answered
        // by the same helper.
        EXPECT_EQ(cancel.count, 1);
        EXPECT_FALSE(page->maybeSaveAll());
    }
    EXPECT_EQ(page->sourceWindows().size(), 1);
    // Created after the cancelling helper has gone out of scope, so the two never compete for one
    // box.
    ModalAnswer<QMessageBox> discard([](QMessageBox* box) { box->button(QMessageBox::Discard)->click(); });
    EXPECT_TRUE(page->maybeSaveAll());
}

TEST_F(Page, ThePageAndItsModeComeFromTheRegistry)
{
    ASSERT_TRUE(buildPage());
    EXPECT_EQ(registeredObject<EditorWindow>(), page);
    EXPECT_EQ(page->id(), Core::Id("Edit"));
    // The comparison includes the order of the action numbers, not just which ones are present.
    EXPECT_EQ(page->toolbarActions(), (QVector<int>{27, 28, 29, 32, 22, 1, 2, 3, 4, 5, 7}));
    EXPECT_EQ(page->pageWindow()->windowTitle(), QStringLiteral("Source Editor"));
    EXPECT_EQ(page->bookmarkDock()->objectName(), QStringLiteral("srcBookmarkDock"));
    // The page's window holds the status labels at positions 0, 1, 2, before the base page's buttons.
    QStatusBar* bar = page->pageWindow()->statusBar();
    // Both labels are children of the status bar, so their x values share one origin and can be
    // compared.
    EXPECT_LT(page->procedureLabel()->x(), page->cursorLabel()->x());
    EXPECT_LT(page->cursorLabel()->x(), page->encodingLabel()->x());
    EXPECT_EQ(page->procedureLabel()->parentWidget(), bar);

    bool debugRegistered = false;
    Core::IMode* mode = nullptr;
    for (const RegisteredMode& entry : registeredModes()) {
        if (entry.slot == ModeSlot::Debug)
            debugRegistered = true;
        // create() is called for the edit slot alone. The mode gets no parent, so this test owns
        // it and deletes it below.
        if (entry.slot == ModeSlot::Edit)
            mode = entry.create(nullptr);
    }
    EXPECT_FALSE(debugRegistered);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->id(), Core::Id("Edit"));
    EXPECT_EQ(mode->priority(), 90);
    EXPECT_EQ(mode->displayName(), QStringLiteral("Edit"));
    EXPECT_TRUE(mode->context().contains(Core::Id("Core.EditMode")));
    auto* placeholder = qobject_cast<EditorManagerPlaceHolder*>(mode->widget());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->focusProxy(), page);
    // Showing the placeholder is what brings the page in as its child; until then it is merely the
    // focus proxy.
    placeholder->show();
    EXPECT_EQ(page->parentWidget(), placeholder);
    EXPECT_TRUE(page->isVisible());
    delete mode; // with its placeholder: the page survives without a parent
    EXPECT_EQ(page->parentWidget(), nullptr);
    // Puts the page back under the fixture's main window. Without a parent it would be a top-level
    // widget that no other widget deletes.
    page->setParent(mainHost.get());
}

} // namespace
