// Error output: the HTML block of each kind of report, escaping, the location links and line
// markers, the error view's links and keys, the docks, and the automatic show of the error dock.
// Not the page frame (orvexpage_test.cpp).
#include "pagefixture.h"

#include "base/errortable.h"
#include "base/fmterror.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "pages/errorhtml.h"
#include "pages/errorview.h"
#include "pages/ovdockwidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstring>

namespace {

formatted_error report(int kind, unsigned number, const char* message, const char* file = "", int line = 0,
                       const char* detail = "")
{
    // The braces zero the whole record and each copy stops one byte short of its array, so an
    // overlong text is cut but still ends with a null; strncpy alone would not add one.
    formatted_error r{};
    r.kind = kind;
    r.errnum = number;
    r.line = line;
    std::strncpy(r.message, message, sizeof r.message - 1);
    std::strncpy(r.name, file, sizeof r.name - 1);
    std::strncpy(r.detail, detail, sizeof r.detail - 1);
    return r;
}

// The block's markup up to the icon; TEXT_CELL then closes the icon cell and opens the one for the
// text. The test compares the full string, so a change of style in errorBlockHtml must be repeated
// here to the letter.
const QString TABLE_OPEN = QStringLiteral(
    "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\" style=\"margin-bottom:10px;\"><tr>"
    "<td width=\"24\" style=\"padding: 12px 12px 6px 12px; background-color:#eee; border:1px solid #ccc; "
    "text-align:center; vertical-align:middle; white-space:nowrap;\">");
const QString TEXT_CELL = QStringLiteral("</td><td style=\"padding: 12px 12px 6px 12px; background-color:#fff; "
                                         "border:1px solid #ccc; border-left:0; vertical-align:middle;\">");

TEST(ErrorHtml, AnErrorWithNumberGivesTheBoxedBlockAndARule)
{
    // The error number is written as V and four digits in front of the message, and the blanks
    // become non-breaking ones. A numbered error closes with a rule.
    const formatted_error r = report(ERR_KIND_ERROR, ERR_ARGUMENT_TOO_LARGE, "Argument too large");
    EXPECT_EQ(errorBlockHtml(r).html,
              TABLE_OPEN + "<img src=\"qrc:/images/statuserror.png\" style=\"vertical-align:middle;\"/>" + TEXT_CELL
                  + "<b>V0035</b>&nbsp;:&nbsp;Argument&nbsp;too&nbsp;large</td></tr></table><hr>");
}

TEST(ErrorHtml, AWarningWithoutNumberEndsWithALineBreak)
{
    // Number 0 stands for a report without a number. Such a block ends with a line break where the
    // numbered error has its rule, and the info kind takes the warning icon.
    const QString html = errorBlockHtml(report(ERR_KIND_INFO, 0, "check this")).html;
    EXPECT_TRUE(html.contains(QLatin1String("statuswarning.png")));
    EXPECT_TRUE(html.endsWith(QLatin1String("check&nbsp;this</td></tr></table><br/>")));
    EXPECT_FALSE(html.contains(QLatin1String("<hr>")));
}

struct TextCase {
    const char* name;
    const char* text;
    // True turns blanks into non-breaking ones, and a text of nothing but blanks then gives an
    // empty result. With false they stay plain blanks.
    bool blanks;
    const char* html;
};

// The backslash row is the text C:\data\n with a real backslash and the letter n, so it must not
// turn into a line break as the "two lines" row does. In the markup row the ampersand has to be
// escaped before the other characters or in the same pass, or the &lt; made from a less-than sign
// would become &amp;lt;.
const TextCase kTextCases[] = {
    {"less-than between blanks", "a < b", true, "a&nbsp;&lt;&nbsp;b"},
    {"two lines", "one\ntwo", false, "one<br/>two"},
    {"markup and attributes", "x & \"y\" 'z' <b>", false, "x &amp; &quot;y&quot; &#39;z&#39; &lt;b&gt;"},
    {"backslashes as they are", "C:\\data\\n", false, "C:\\data\\n"},
    {"a link", "see http://example.org/a now", false,
     "see <a href=\"http://example.org/a\">http://example.org/a</a> now"},
    {"blanks only", "   ", true, ""},
};

TEST(ErrorHtml, TextBecomesEscapedHtml)
{
    for (const TextCase& c : kTextCases)
        EXPECT_EQ(errorTextToHtml(QString::fromLatin1(c.text), c.blanks), QString::fromLatin1(c.html)) << c.name;
}

TEST(ErrorHtml, BackslashesOfAMessageAndItsDetailStandOnce)
{
    // The detail follows the message in single quotes. Its path has single backslashes at run
    // time, and they must come out neither doubled nor read as escapes.
    const QString html = errorBlockHtml(report(ERR_KIND_ERROR, 0, "cannot open", "", 0, "C:\\data\\x.csv")).html;
    EXPECT_TRUE(html.contains(QLatin1String("cannot&nbsp;open&nbsp;'C:\\data\\x.csv'"))) << html.toStdString();
}

// A detail that goes on with the message is not quoted, as the console prints it.
TEST(ErrorHtml, ADetailGoingOnWithTheMessageStandsUnquoted)
{
    // This detail begins with a colon, which marks it as a continuation: message and detail are
    // joined by one blank, giving "Invalid argument : plotsave :".
    const QString html = errorBlockHtml(report(ERR_KIND_ERROR, ERR_INVALID_ARG, "Invalid argument", "", 0,
                                               ": plotsave : 2nd input : more than 20000 pixels a side")).html;
    EXPECT_TRUE(html.contains(QLatin1String("Invalid&nbsp;argument&nbsp;:&nbsp;plotsave&nbsp;:"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QLatin1String("&#39;"))) << html.toStdString();
}

TEST(ErrorHtml, ATracebackLineShowsItsSourceLine)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("prog.src"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("first line\n   y = a < b;  \nthird\n");
    // QFile buffers its writes; closing puts the text on disk before errorBlockHtml opens the file
    // by name.
    file.close();
    const QByteArray name = path.toLocal8Bit();
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // The blanks around the procedure name are dropped too: " myproc " appears as myproc. The link
    // carries the line number as its fragment, here #2, the form the error view takes apart again
    // on a click.
    const ErrorBlock block = errorBlockHtml(report(ERR_KIND_TRACEBACK, 0, " myproc ", name.constData(), 2));
    EXPECT_EQ(block.html, "&nbsp;&nbsp;&nbsp;&nbsp;File prog.src, <a style=\"cursor: pointer;\" href=\"" + url
                              + "#2\">line 2</a>, in <code>myproc</code><br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                                "&nbsp;&nbsp;<code>y&nbsp;=&nbsp;a&nbsp;&lt;&nbsp;b;</code><br/>");
    EXPECT_FALSE(block.marker.wanted);

    const ErrorBlock beyond = errorBlockHtml(report(ERR_KIND_TRACEBACK, 0, "myproc", name.constData(), 9));
    EXPECT_TRUE(beyond.html.endsWith(QLatin1String("in <code>myproc</code><br/>")));
}

class PageErrorTest : public testing::Test
{
protected:
    PageErrorTest() : page(&host, "Edit") { page.setPageName(QStringLiteral("Source Editor")); }

    // The host is declared before the page, which gets its address in the constructor; members are
    // destroyed in reverse order, so the page goes while its host still exists.
    MainWindow host;
    TestPage page;
};

TEST_F(PageErrorTest, ALocatedReportLinksTheFileAndMarksLinesFromOne)
{
    QSignalSpy markers(&page, &OrvexPage::requestLineMarker);
    formatted_error atZero = report(ERR_KIND_ERROR, ERR_INVALID_DRIVE_SPECIFIER, "bad", "/work/a.src", 0);
    page.appendError(&atZero);
    EXPECT_TRUE(page.pendingErrorHtml().contains(QLatin1String(" [<a style=\"cursor: pointer;\" "
                                                               "href=\"file:///work/a.src#0\"><i>a.src</i></a>]")));
    EXPECT_EQ(markers.size(), 0);

    formatted_error atFive = report(ERR_KIND_ERROR, ERR_INVALID_DRIVE_SPECIFIER, "bad", "/work/a.src", 5);
    page.appendError(&atFive);
    ASSERT_EQ(markers.size(), 1);
    EXPECT_EQ(markers.first().at(0).toString(), QStringLiteral("/work/a.src"));
    EXPECT_EQ(markers.first().at(1).toString(), QStringLiteral("<html>bad"));
    EXPECT_EQ(markers.first().at(2).toInt(), 4);
    EXPECT_TRUE(page.pendingErrorHtml().contains(
        QLatin1String(" [<i>a.src</i>, <a style=\"cursor: pointer;\" href=\"file:///work/a.src#5\">line 5</a>]")));

    // appendError gathers the blocks as pending HTML, and the view is looked at after this call.
    // The flush hands the text over and empties the store, so a second flush would not repeat it.
    page.flushErrors();
    EXPECT_TRUE(page.pendingErrorHtml().isEmpty());
    EXPECT_TRUE(page.errorOutputView()->toPlainText().contains(QLatin1String("V0012")));
}

// The executor's output, for its mode changes only.
struct SilentOutput : ProgramOutputInterface {
    void writeText(const QString&) override {}
    void handleEscapeSequence(const QString&) override {}
    void appendText(const QString&) override {}
    void moveOutputPositionToEnd() override {}
    int caretColumn() const override { return 0; }
    void setUndoCollection(bool) override {}
    void addMarker(int) override {}
    void trimText(bool) override {}
    void finishRun() override {}
    void setEndStyled() override {}
    int outputLine() const override { return 0; }
    int outputIndex() const override { return 0; }
    void beginInputRequest() override {}
    void insertAtPrompt(const QString&, bool) override {}
    void endInputLine() override {}
    void endInputRequest() override {}
    void takeFocus() override {}
};

TEST_F(PageErrorTest, AnAutomaticShowWhileWaitingForAStringLeavesTheDockHidden)
{
    SilentOutput output;
    // The action object is shared by the whole process and keeps just a pointer to this local
    // output, which therefore has to live through both mode changes.
    CommandAction::instance()->output = &output;
    // A widget counts as visible only while its window is shown, so without this the last
    // visibility check could not succeed.
    page.show();
    page.errorBtnToggled(false);
    CommandAction::instance()->setMode(OrvexWaitString);
    // The false second argument makes this the automatic show. While a string is awaited the
    // button is still checked, as a sign that there are errors, but the dock stays hidden and is
    // not remembered as visible.
    page.errorBtnToggled(true, false);
    EXPECT_TRUE(page.errorOutputButton()->isChecked());
    EXPECT_FALSE(page.errorOutputDock()->isVisible());
    EXPECT_FALSE(page.errorOutputDock()->rememberedVisible);

    // The same call with the same arguments now shows the dock, so the mode alone made the
    // difference.
    CommandAction::instance()->setMode(OrvexIdle);
    page.errorBtnToggled(true, false);
    EXPECT_TRUE(page.errorOutputDock()->isVisible());
    // The pointer is cleared before the output goes out of scope, or the shared action object
    // would keep an address of a dead object for the tests that follow.
    CommandAction::instance()->output = nullptr;
}

// Records the links that reach the desktop.
class UrlSink : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices finds this by the name "open" through the meta-object, so it must stay a
    // slot taking a QUrl. A rename would still compile and fail at run time.
    void open(const QUrl& url) { opened << url; }
};

TEST(ErrorViewLinks, FileLinksOpenTheEditorAndOnlyWebLinksLeave)
{
    ErrorView view;
    UrlSink sink;
    // Handlers are set for the refused schemes as well: a link let through by mistake then lands
    // in the sink, where the comparison sees it, and does not start a program on the desktop.
    for (const char* scheme : {"http", "javascript", "smb"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &sink, "open");
    QSignalSpy files(&view, &ErrorView::openFile);
    emit view.anchorClicked(QUrl(QStringLiteral("file:///C:/work/a.src#12")));
    emit view.anchorClicked(QUrl(QStringLiteral("file:///home/u/b.src#x")));
    ASSERT_EQ(files.size(), 2);
    // The path loses the slash in front of a drive letter, while /home/u/b.src keeps its own. The
    // fragment is the line, and one that is not a number, such as x, gives 0.
    EXPECT_EQ(files.at(0).at(0).toString(), QStringLiteral("C:/work/a.src"));
    EXPECT_EQ(files.at(0).at(1).toInt(), 12);
    EXPECT_EQ(files.at(1).at(0).toString(), QStringLiteral("/home/u/b.src"));
    EXPECT_EQ(files.at(1).at(1).toInt(), 0);

    for (const char* link : {"http://example.org/", "javascript:alert(1)", "smb://host/share"})
        emit view.anchorClicked(QUrl(QString::fromLatin1(link)));
    EXPECT_EQ(sink.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/"))});
    // URL handlers are global and the sink is local, so they are taken out before the test ends.
    for (const char* scheme : {"http", "javascript", "smb"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST(ErrorViewKeys, CopyZoomAndEscape)
{
    ErrorView view;
    view.appendHtml(QStringLiteral("<b>first</b>"));
    EXPECT_TRUE(view.toHtml().contains(QLatin1String("first")));
    // Appended HTML goes on in the same line; no paragraph is put between the two pieces, hence
    // "firstsecond".
    view.appendHtml(QStringLiteral("second"));
    EXPECT_TRUE(view.toPlainText().contains(QLatin1String("firstsecond")));
    view.show();
    // The clipboard gets a known text first, so that a copy without a selection can be seen to
    // leave it alone rather than empty it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    view.selectAll();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("firstsecond"));

    const double base = view.font().pointSizeF();
    QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(view.font().pointSizeF(), base);
    // The size is compared for equality, so the reset has to bring back the starting size itself
    // and not one that is merely close.
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view.font().pointSizeF(), base);

    QSignalSpy escapes(&view, &ErrorView::escapePressed);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(escapes.size(), 1);
    view.clearHtml();
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST(Docks, TheCloseButtonForgetsTheDockAndTheProgramDockAsksWhenShown)
{
    QMainWindow window;
    // The docks are created with new because addDockWidget makes them children of the window,
    // which deletes them.
    auto* dock = new OVDockWidget(QStringLiteral("Error Output"));
    auto* program = new OVPGMDockWidget(QStringLiteral("Command Window"));
    window.addDockWidget(Qt::BottomDockWidgetArea, dock);
    window.addDockWidget(Qt::TopDockWidgetArea, program);
    QSignalSpy toggles(dock, &OVDockWidget::toggleView);
    QSignalSpy requests(program, &OVPGMDockWidget::requestPGM);
    window.show();
    // Showing the window shows the program dock, and that raises the request. How often it comes
    // is left open, so the later check compares with a count taken just before hiding.
    EXPECT_GE(requests.size(), 1);
    // Set by hand so that the reset on closing can be seen. A plain hide() must not emit
    // toggleView, since the program hides docks as well; close() takes the path of the title bar
    // button, which reports false and clears the flag.
    dock->rememberedVisible = true;
    dock->hide();
    EXPECT_EQ(toggles.size(), 0);
    dock->show();
    dock->close();
    EXPECT_EQ(toggles.size(), 1);
    EXPECT_FALSE(toggles.first().at(0).toBool());
    EXPECT_FALSE(dock->rememberedVisible);
    const int asked = requests.size();
    program->hide();
    EXPECT_EQ(requests.size(), asked);
    // A dock normally derives its size hint from its contents; here the size that was set must
    // come back unchanged.
    dock->setSizeHint(QSize(300, 80));
    EXPECT_EQ(dock->sizeHint(), QSize(300, 80));
}

} // namespace

#include "errorview_test.moc"
