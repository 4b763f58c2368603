// The help page built through its registered factory over a fixture collection in temporary home and
// data folders: the user's copy, the home page, keyword lookup, F1, Shift+F1 and the preview window,
// the find bar's keys, links, F4's code selection, and the page over a missing collection.
// Not the URL scheme's answers (helpnetwork_test.cpp) nor the copy rules (helpfolder_test.cpp).
#include "helptestfixture.h"

#include "codeedit/abstractqsciscintilla.h"
#include "engine/orvex.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "framework/utils/theme/theme.h"
#include "help/helpmode.h"
#include "help/helppage.h"
#include "help/helppagearea.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"
#include "pages/pageregistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebFrame>

#include <memory>

namespace {

constexpr int BOX_POLL_MS = 10;
constexpr int SIGNAL_TIMEOUT_MS = 5000;

// Message boxes shown by the page, closed with OK as soon as they appear: "title|text".
QStringList& shownBoxes()
{
    static QStringList texts;
    return texts;
}

void closeMessageBoxesAsTheyOpen()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                shownBoxes() << box->windowTitle() + QLatin1Char('|') + box->text();
                box->done(QMessageBox::Ok);
            }
    });
    timer->start(BOX_POLL_MS);
}

} // namespace

// Records the URLs handed to the user's browser.
class BrowserRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl& url) { opened << url; }
};

// The editor page as Ctrl+F1 finds it in the object registry.
class EditorWindow : public QObject, public EditorPageInterface
{
    Q_OBJECT
    Q_INTERFACES(EditorPageInterface)

public:
    QStringList looked;
    void newFile(const QString&) override {}
    bool saveOnRun() override { return true; }
    void populateSourceTree(bool) override {}
    bool documentText(const QString&, QByteArray&) override { return false; }
    void openLibrarySymbol(const QString& name) override { looked << name; }
};

namespace {

class HelpPageTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (page)
            return; // one page for the binary: the registry and the preview window keep it
        home = std::make_unique<QTemporaryDir>();
        data = std::make_unique<QTemporaryDir>();
        copyHelpFixture(home->path() + QStringLiteral("/help"));
        qputenv("XDG_DATA_HOME", data->path().toLocal8Bit());
        ORVEX_SetHome(home->path().toLocal8Bit().constData());
        if (!Utils::currentTheme())
            Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
        closeMessageBoxesAsTheyOpen();
        registerHelpPageArea();
        mainWindow = new QWidget;
        for (const RegisteredPage& registered : registeredPages())
            if (registered.slot == PageSlot::Help)
                page = qobject_cast<HelpPage*>(registered.create(mainWindow));
        ASSERT_NE(page, nullptr);
        page->resize(900, 600);
        page->show();
    }

    void SetUp() override
    {
        shownBoxes().clear();
        ASSERT_TRUE(loadAndWait(page->viewer(), helpFixtureUrl(QStringLiteral("welcome.html"))));
    }

    static QString userFolder() { return data->path() + QStringLiteral("/Tarnex/orvex25/help"); }

    static void selectElement(const char* id)
    {
        page->viewer()->page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("var r = document.createRange(); r.selectNodeContents(document.getElementById('%1'));"
                           "var s = window.getSelection(); s.removeAllRanges(); s.addRange(r);")
                .arg(QLatin1String(id)));
    }

    static void clickLink(const char* id)
    {
        page->viewer()->page()->mainFrame()->evaluateJavaScript(
            QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)));
    }

    static QString currentPage() { return page->viewer()->url().fileName(); }

    // Removed at exit; the page, which the program keeps to its end, is never deleted.
    static inline std::unique_ptr<QTemporaryDir> home;
    static inline std::unique_ptr<QTemporaryDir> data;
    static inline QWidget* mainWindow = nullptr;
    static inline HelpPage* page = nullptr;
};

TEST_F(HelpPageTest, TheFactoryBuildsTheRegisteredPageAndItsMode)
{
    EXPECT_EQ(registeredObject<HelpPage>(), page);
    EXPECT_EQ(page->id(), Core::Id("Help"));
    EXPECT_EQ(page->toolbarActions(), QVector<int>({81, 82, 83}));
    EXPECT_EQ(page->viewer()->objectName(), QStringLiteral("docView"));
    EXPECT_EQ(registeredObject<HelpViewer>(), page->viewer());
    EXPECT_FALSE(page->findBar()->isVisible());
    for (const RegisteredMode& registered : registeredModes()) {
        if (registered.slot != ModeSlot::Help)
            continue;
        std::unique_ptr<Core::IMode> mode(registered.create(nullptr));
        EXPECT_EQ(mode->widget(), page);
        EXPECT_EQ(mode->id(), Core::Id("Help"));
        EXPECT_EQ(mode->priority(), 70);
        EXPECT_EQ(mode->objectName(), QStringLiteral("HelpMode"));
    }
}

TEST_F(HelpPageTest, TheUserCopyIsStampedAndHoldsTheHomePage)
{
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("/orvex.qhc")));
    EXPECT_TRUE(QFile::exists(userFolder() + QStringLiteral("/orvex.qch")));
    QFile stamp(userFolder() + QStringLiteral("/orvex.ver"));
    ASSERT_TRUE(stamp.open(QIODevice::ReadOnly));
    EXPECT_EQ(stamp.readAll(), "5386");
    EXPECT_FALSE(QFile::exists(home->path() + QStringLiteral("/help/orvex.ver")));
    EXPECT_EQ(page->helpEngine()->customValue(QStringLiteral("HomePage")).toUrl(),
              helpFixtureUrl(QStringLiteral("welcome.html")));
    EXPECT_TRUE(QTest::qWaitFor([] { return page->helpEngine()->contentModel()->rowCount() > 0; })); // built in a thread
    QSignalSpy loaded(page->viewer(), &QWebView::loadFinished);
    page->viewer()->home();
    ASSERT_TRUE(loaded.wait(SIGNAL_TIMEOUT_MS));
    EXPECT_EQ(currentPage(), QStringLiteral("welcome.html"));
    EXPECT_TRUE(page->viewer()->page()->mainFrame()->toPlainText().contains(QStringLiteral("Fixture Help")));
}

TEST_F(HelpPageTest, KeywordsAreFoundTrimmedInAnyCaseAndTheLastDocumentWins)
{
    EXPECT_EQ(page->urlForKeyword(QStringLiteral(" SumC ")), helpFixtureUrl(QStringLiteral("sumc.html")));
    const QList<QHelpLink> both = page->helpEngine()->documentsForIdentifier(QStringLiteral("meanc"));
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(page->urlForKeyword(QStringLiteral("MEANC")), both.last().url);
    EXPECT_TRUE(page->urlForKeyword(QStringLiteral("nosuchword")).isEmpty());
}

TEST_F(HelpPageTest, ShowingHelpLoadsThePageOrWarns)
{
    QSignalSpy loaded(page->viewer(), &QWebView::loadFinished);
    page->showHelpForKeyword(QStringLiteral("SumC"));
    ASSERT_TRUE(loaded.wait(SIGNAL_TIMEOUT_MS));
    EXPECT_EQ(currentPage(), QStringLiteral("sumc.html"));
    EXPECT_TRUE(shownBoxes().isEmpty());
    page->showHelpForKeyword(QStringLiteral("nosuchword"));
    EXPECT_EQ(shownBoxes(), QStringList{QStringLiteral("ORVEX 25|The selected intrinsic was not found.")});
    page->showHelpForKeyword(QString());
    EXPECT_EQ(shownBoxes().size(), 1);
}

TEST_F(HelpPageTest, F1LooksUpTheSelectionAndDoesNothingWithoutOne)
{
    page->viewer()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.getSelection().removeAllRanges();"));
    EXPECT_TRUE(QTest::qWaitFor([] { return !page->copyAvailable(); }));
    EXPECT_TRUE(page->handleF1());
    EXPECT_EQ(currentPage(), QStringLiteral("welcome.html"));
    EXPECT_TRUE(shownBoxes().isEmpty());
    QSignalSpy copy(page->viewer(), &HelpViewer::copyAvailable);
    selectElement("sumc");
    ASSERT_TRUE(copy.count() > 0 || copy.wait(SIGNAL_TIMEOUT_MS));
    EXPECT_TRUE(page->copyAvailable());
    QSignalSpy loaded(page->viewer(), &QWebView::loadFinished);
    EXPECT_TRUE(page->handleF1());
    ASSERT_TRUE(loaded.wait(SIGNAL_TIMEOUT_MS));
    EXPECT_EQ(currentPage(), QStringLiteral("sumc.html"));
}

TEST_F(HelpPageTest, CtrlF1OpensTheDefinitionOfTheSelectionOnly)
{
    static EditorWindow editorPage; // the registry keeps it to the end
    registerObject(&editorPage);
    page->viewer()->page()->mainFrame()->evaluateJavaScript(QStringLiteral("window.getSelection().removeAllRanges();"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !page->copyAvailable(); }));
    EXPECT_TRUE(page->handleCtrlF1());
    EXPECT_TRUE(editorPage.looked.isEmpty());
    selectElement("sumc");
    ASSERT_TRUE(QTest::qWaitFor([] { return page->copyAvailable(); }));
    EXPECT_TRUE(page->handleCtrlF1());
    EXPECT_EQ(editorPage.looked, QStringList{QStringLiteral("sumc")});
}

TEST_F(HelpPageTest, ShiftF1PreviewsBelowTheCaretAndKeepsThePlaceOfTheFirstRequest)
{
    AbstractQsciScintilla editor;
    editor.setText(QStringLiteral("x = sumc(y);\nz = meanc(y);\nnothing here;\n"));
    editor.resize(400, 300);
    editor.show();
    OVToolTip* preview = OVToolTip::instance();
    preview->hide();
    editor.setCursorPosition(0, 6);
    page->showInlineHelp(&editor);
    ASSERT_TRUE(preview->isVisible());
    const QPoint first = preview->pos();
    EXPECT_EQ(preview->size(), QSize(600, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->viewer()->url().fileName() == QLatin1String("sumc.html"); }));
    const int caret = editor.positionFromLineIndex(0, 6);
    const int nextLine = editor.positionFromLineIndex(1, 0);
    const QPoint below = editor.viewport()->mapToGlobal(
        QPoint(int(editor.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, long(caret))),
               int(editor.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, long(nextLine)))));
    EXPECT_EQ(first, below);
    editor.setCursorPosition(1, 6);
    page->showInlineHelp(&editor);
    EXPECT_EQ(preview->pos(), first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->viewer()->url().fileName().startsWith(QLatin1String("meanc")); }));
    editor.setCursorPosition(2, 3); // a word without help keeps the preview as it is
    page->showInlineHelp(&editor);
    EXPECT_TRUE(preview->isVisible());
    QTest::keyClick(preview, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_NE(preview->viewer(), page->viewer());
}

TEST_F(HelpPageTest, BackAndForwardFollowTheHistoryAndKeysSizeTheText)
{
    QPointer<QAction> back = page->action(82);
    ASSERT_TRUE(loadAndWait(page->viewer(), helpFixtureUrl(QStringLiteral("sumc.html"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return back->isEnabled(); }));
    QSignalSpy loaded(page->viewer(), &QWebView::loadFinished);
    back->trigger(); // reaches the viewer through the object registry
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentPage() == QLatin1String("welcome.html"); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->action(83)->isEnabled(); }));
    const struct {
        qreal from;
        Qt::Key key;
        qreal to;
    } sizes[] = {{1.95, Qt::Key_Equal, 2.0}, {0.55, Qt::Key_Minus, 0.5}, {1.5, Qt::Key_0, 1.0}};
    for (const auto& c : sizes) {
        page->viewer()->setTextSizeMultiplier(c.from);
        QTest::keyClick(page->viewer(), c.key, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(page->viewer()->textSizeMultiplier(), c.to) << c.from;
    }
}

TEST_F(HelpPageTest, EscapeHidesTheFindBarAndReturnFindsOnlyFromTheField)
{
    page->doFind();
    ASSERT_TRUE(page->findBar()->isVisible());
    QTest::keyClick(page->viewer(), Qt::Key_Return);
    EXPECT_TRUE(page->findBar()->isVisible());
    EXPECT_FALSE(page->viewer()->hasSelection());
    EXPECT_EQ(currentPage(), QStringLiteral("welcome.html"));
    page->findField()->setText(QStringLiteral("needle"));
    QTest::keyClick(page->findField(), Qt::Key_Return);
    EXPECT_EQ(page->viewer()->selectedText(), QStringLiteral("needle"));
    QTest::keyClick(page->findField(), Qt::Key_Escape);
    EXPECT_FALSE(page->findBar()->isVisible());
    page->doFind(); // the selection becomes the search text
    EXPECT_EQ(page->findField()->text(), QStringLiteral("needle"));
    QTest::keyClick(page->viewer(), Qt::Key_Escape);
    EXPECT_FALSE(page->findBar()->isVisible());
}

TEST_F(HelpPageTest, HelpLinksStayWebLinksGoToTheBrowserOthersAreRefused)
{
    BrowserRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "openUrl");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "openUrl");
    clickLink("file");
    clickLink("web"); // handled after the file link, so its arrival shows both were decided
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.opened.isEmpty(); }));
    EXPECT_EQ(currentPage(), QStringLiteral("welcome.html"));
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/orvex"))});
    QSignalSpy loaded(page->viewer(), &QWebView::loadFinished);
    clickLink("sumc");
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(SIGNAL_TIMEOUT_MS));
    EXPECT_EQ(currentPage(), QStringLiteral("sumc.html"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

TEST_F(HelpPageTest, F4RunsOnlyACodeExampleAndOnlyWhileIdle)
{
    selectElement("example");
    EXPECT_EQ(page->viewer()->runnableSelection(OrvexIdle), QStringLiteral("x = 3;\nprint x;"));
    EXPECT_EQ(page->viewer()->runnableSelection(OrvexRunning), QString());
    selectElement("prose");
    EXPECT_FALSE(page->viewer()->selectedText().isEmpty());
    EXPECT_EQ(page->viewer()->runnableSelection(OrvexIdle), QString());
}

TEST_F(HelpPageTest, AMissingCollectionWarnsAndLeavesEmptyContents)
{
    QTemporaryDir bareHome, bareData;
    qputenv("XDG_DATA_HOME", bareData.path().toLocal8Bit());
    ORVEX_SetHome(bareHome.path().toLocal8Bit().constData());
    auto* bare = new HelpPage(new QWidget); // kept to the end, as the program keeps its pages
    qputenv("XDG_DATA_HOME", data->path().toLocal8Bit());
    ORVEX_SetHome(home->path().toLocal8Bit().constData());
    ASSERT_EQ(shownBoxes().size(), 1);
    EXPECT_EQ(shownBoxes().first(), QStringLiteral("ORVEX 25|Could not load help files from location: ") +
                                        bareData.path() + QStringLiteral("/Tarnex/orvex25/help/orvex.qhc") +
                                        QStringLiteral("\n\nThe file does not exist or is not writable."));
    EXPECT_EQ(bare->helpEngine()->contentModel()->rowCount(), 0);
    EXPECT_EQ(bare->helpEngine()->indexModel()->rowCount(), 0);
    EXPECT_TRUE(bare->urlForKeyword(QStringLiteral("sumc")).isEmpty());
    EXPECT_TRUE(bare->helpEngine()->customValue(QStringLiteral("HomePage")).toString().isEmpty());
    EXPECT_EQ(registeredObject<HelpPage>(), page);
}

} // namespace

#include "helppage_test.moc"
