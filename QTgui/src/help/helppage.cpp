// The help page's engine set-up over the user's copy of the help files, its widgets and connections,
// find bar, keyword lookup, copy and print. Not the copy itself (helpfolder.cpp).
#include "help/helppage.h"

#include "codeedit/abstractqsciscintilla.h"
#include "common/guiutils.h"
#include "engine/orvexrelease.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "help/helpfolder.h"
#include "help/helpviewer.h"
#include "help/ovtooltip.h"
#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Must equal the namespace the help collection registers its pages under (QTgui/help).
const QString DOC_NAMESPACE = QStringLiteral("com.tarnex.orvex.%1.0").arg(ORVEX_RELEASE_MAJOR);
constexpr int FIND_BAR_HEIGHT = 30;
constexpr int CLOSE_BUTTON_WIDTH = 30;
constexpr int FIND_SPACER_WIDTH = 20;
constexpr int FIND_FIELD_WIDTH = 200;
constexpr int FIND_BUTTON_WIDTH = 25;

// The search engines that stopHelpEngines has to finish and delete, filled by
// reindexWithApplication. The QPointer entries turn null when an engine is deleted elsewhere
// first, so none is deleted twice.
QList<QPointer<QHelpSearchEngine>>& liveSearches()
{
    static QList<QPointer<QHelpSearchEngine>> searches;
    return searches;
}

constexpr int INDEXING_WAIT_MS = 10000; // how long the end of the application waits for the indexer
// A dynamic property on the search engine itself: true from the start of a reindexing until
// indexingFinished, and read by stopHelpEngines to decide whether to wait.
const char* const INDEXING_PROPERTY = "indexing";

// Runs while the application object still exists: the search engine's indexer thread reads the
// collection through it, so a running indexing is let finish (cancelling it midway crashes in Qt
// Help) and the search engine is deleted, which joins the thread, before the application goes.
void stopHelpEngines()
{
    for (const QPointer<QHelpSearchEngine>& search : liveSearches()) {
        if (!search)
            continue;
        if (search->property(INDEXING_PROPERTY).toBool()) {
            // A local event loop is needed because the application's own loop has ended by now,
            // and the finishing signal has to be delivered. It quits at the signal or at the time
            // limit, whichever comes first; both connections end with the loop object.
            QEventLoop wait;
            QObject::connect(search.data(), &QHelpSearchEngine::indexingFinished, &wait, &QEventLoop::quit);
            QTimer::singleShot(INDEXING_WAIT_MS, &wait, &QEventLoop::quit);
            wait.exec();
        }
        // Also reached when the time limit ran out with the indexing still going.
        delete search.data();
    }
    // An empty list makes a later reindexWithApplication register the routine again.
    liveSearches().clear();
}

// Indexes the documentation again and has the end of the application wait for it.
void reindexWithApplication(QHelpEngine* engine)
{
    QHelpSearchEngine* search = engine->searchEngine();
    // Tested before the append below, so the routine is registered with the first engine only;
    // qAddPostRoutine would run it once for each registration.
    if (liveSearches().isEmpty())
        qAddPostRoutine(stopHelpEngines);
    liveSearches().append(search);
    // Set before the indexing starts, so that a quick finish cannot be overwritten by a late true.
    search->setProperty(INDEXING_PROPERTY, true);
    // The search engine is also the context object, so the lambda is disconnected when it is
    // deleted and never touches a dead pointer.
    QObject::connect(search, &QHelpSearchEngine::indexingFinished, search,
                     [search] { search->setProperty(INDEXING_PROPERTY, false); });
    search->reindexDocumentation();
}

} // namespace

// The order matters: setUpEngine reads homeFolder and creates the engine and viewer, buildWidgets
// lays out widgets that belong to the engine, and connectWidgets needs all of them. Indexing
// starts last, when the page is complete.
HelpPage::HelpPage(QWidget* mainWindow) : OrvexPage(mainWindow)
{
    setPageName(QStringLiteral("Help Window"));
    homeFolder = QDir::cleanPath(CommandAction::instance()->homeDirectory());
    setUpEngine();
    buildWidgets();
    connectWidgets();
    reindexWithApplication(engine);
}

// A batch run goes on without the help files: a box would wait for a click that never comes.
void HelpPage::showCritical(const QString& text)
{
    if (unattendedRun()) {
        // Joins the two paragraphs of a message with a blank, so that each message takes one line
        // in the batch log. The copy is needed because replace changes the string in place.
        const QString line = QString(text).replace(QLatin1String("\n\n"), QLatin1String(" "));
        std::fprintf(stderr, "%s: %s\n", qPrintable(orvexTitle()), qPrintable(line));
        return;
    }
    QMessageBox::critical(this, orvexTitle(), text, QMessageBox::Ok);
}

void HelpPage::setUpEngine()
{
    const HelpFolders folders =
        helpFolders(homeFolder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    helpSyncUserFolder(folders);
    QString collection = helpResolvedCollection(folders);
    // An empty path and a file that cannot be written are treated alike, because the engine stores
    // its own data in the collection file, such as the home page set below. The message names
    // folders.collection, since the resolved path may be empty.
    if (collection.isEmpty() || !QFileInfo(collection).isWritable()) {
        showCritical(tr("Could not load help files from location: ") + folders.collection +
                     tr("\n\nThe file does not exist or is not writable."));
        collection.clear();
    }
    // Created even without a usable collection: the contents, index and search widgets come from
    // it, and the rest of the page uses it without a null test.
    engine = new QHelpEngine(collection); // no parent: it lives until the process ends
    bool ready = false;
    if (!collection.isEmpty()) {
        // Skipped for an empty collection, so the user gets one message about the missing file and
        // not a second one about the engine.
        ready = engine->setupData();
        if (!ready)
            showCritical(tr("Failed to setup help engine: ") + engine->error());
    }
    docView = new HelpViewer(engine, this);
    docView->setObjectName(QStringLiteral("docView"));
    docView->installEventFilter(this);
    registerObject(docView); // the Home, Back and Forward actions find it by its class
    if (ready) {
        // Written before home() is called, because HelpViewer::home reads this same value from the
        // engine. When the set-up failed, neither step runs and the viewer stays blank.
        engine->setCustomValue(QStringLiteral("HomePage"),
                               QStringLiteral("qthelp://%1/doc/welcome.html").arg(DOC_NAMESPACE));
        docView->home();
    }
    OVToolTip::instance()->attachViewer(engine);
}

// Puts the navigation tabs on the left and the viewer with its find bar on the right. The widgets
// are created without a parent and get one from the layout, tab widget or splitter they are added
// to, which then owns them.
void HelpPage::buildWidgets()
{
    auto* searchPanel = new QWidget;
    auto* searchLayout = new QVBoxLayout(searchPanel);
    searchLayout->addWidget(engine->searchEngine()->queryWidget());
    searchLayout->addWidget(engine->searchEngine()->resultWidget());
    navBar = new QTabWidget;
    navBar->setObjectName(QStringLiteral("navBar"));
    navBar->setTabShape(QTabWidget::Rounded);
    navBar->addTab(engine->contentWidget(), tr("&Overview"));
    navBar->addTab(searchPanel, tr("&Search"));
    navBar->addTab(buildIndexPanel(), tr("&Index"));
    auto* rightPanel = new QWidget;
    auto* rightLayout = new QVBoxLayout(rightPanel);
    // With stretch 2 against 0, extra height goes to the viewer and the find bar keeps its own.
    rightLayout->addWidget(docView, 2);
    rightLayout->addWidget(buildFindBar(), 0);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->addWidget(navBar);
    splitter->addWidget(rightPanel);
    // Only the right panel, at index 1, stretches, so widening the window leaves the navigation
    // tabs at their width.
    splitter->setStretchFactor(1, 1);
    winPage->setCentralWidget(splitter);
}

// The index under its field: typing narrows the index to the entries that begin with the text,
// Return opens the current one.
QWidget* HelpPage::buildIndexPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("&Look for:"));
    indexFilter = new QLineEdit;
    indexFilter->setClearButtonEnabled(true);
    label->setBuddy(indexFilter);
    layout->addWidget(label);
    layout->addWidget(indexFilter);
    layout->addWidget(engine->indexWidget(), 1);
    // Focus given to the panel as a whole lands in the field.
    panel->setFocusProxy(indexFilter);
    return panel;
}

QWidget* HelpPage::buildFindBar()
{
    findWidget = new QWidget;
    findWidget->setObjectName(QStringLiteral("helpFindWidget"));
    findWidget->setMaximumHeight(FIND_BAR_HEIGHT);
    auto* layout = new QGridLayout(findWidget);
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    closeButton = new QPushButton(IconFactory::icon(IconFactory::IconId(58)), QString());
    closeButton->setToolTip(tr("Hide search drawer"));
    closeButton->setMaximumWidth(CLOSE_BUTTON_WIDTH);
    auto* spacer = new QWidget;
    spacer->setFixedWidth(FIND_SPACER_WIDTH);
    auto* label = new QLabel(tr("Find:"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    findText = new QLineEdit;
    findText->setFixedWidth(FIND_FIELD_WIDTH);
    // Return, Shift+Return and Escape typed in the field are handled in eventFilter.
    findText->installEventFilter(this);
    previousButton = new QPushButton(IconFactory::icon(IconFactory::IconId(59)), QString());
    previousButton->setFixedWidth(FIND_BUTTON_WIDTH);
    previousButton->setToolTip(tr("Find previous instance"));
    nextButton = new QPushButton(IconFactory::icon(IconFactory::IconId(60)), QString());
    nextButton->setFixedWidth(FIND_BUTTON_WIDTH);
    nextButton->setToolTip(tr("Find next instance (F3)"));
    nextButton->setDefault(true);
    nextButton->setAutoDefault(true);
    int column = 0;
    // The casts give the list one element type, which a braced list in a range loop needs. The
    // items take columns 0 to 5 of row 0 in this order.
    for (QWidget* item : {static_cast<QWidget*>(closeButton), spacer, static_cast<QWidget*>(label),
                          static_cast<QWidget*>(findText), static_cast<QWidget*>(previousButton),
                          static_cast<QWidget*>(nextButton)})
        layout->addWidget(item, 0, column++);
    // Stays hidden until doFind shows it.
    findWidget->hide();
    return findWidget;
}

void HelpPage::connectWidgets()
{
    // The viewer's signals keep the page's state current: the first two enable or disable actions
    // 82 and 83, and the third sets canCopy, which F1 and Ctrl+F1 test before they read the
    // selection.
    connect(docView, &HelpViewer::backwardAvailable, this, &HelpPage::updateBackwardAvailable);
    connect(docView, &HelpViewer::forwardAvailable, this, &HelpPage::updateForwardAvailable);
    connect(docView, &HelpViewer::copyAvailable, this, &HelpPage::updateCopyAvailable);
    QHelpSearchEngine* search = engine->searchEngine();
    connect(search->queryWidget(), &QHelpSearchQueryWidget::search, this, &HelpPage::doSearch);
    connect(engine->contentWidget(), &QHelpContentWidget::linkActivated, this, &HelpPage::loadUrl);
    // The index widget is the context object, so the filter is not called after that widget is
    // gone.
    connect(indexFilter, &QLineEdit::textChanged, engine->indexWidget(),
            [this](const QString& text) { engine->indexWidget()->filterIndices(text); });
    connect(indexFilter, &QLineEdit::returnPressed, engine->indexWidget(), &QHelpIndexWidget::activateCurrentItem);
    connect(navBar, &QTabWidget::currentChanged, this, [this](int tab) {
        // The Index tab is recognised by holding the field and not by its number, so the tabs can
        // be reordered. The widget is null when no tab is current (-1).
        if (QWidget* shown = navBar->widget(tab); shown && shown->isAncestorOf(indexFilter))
            indexFilter->setFocus(Qt::TabFocusReason); // typed text goes to the field, never to a command
    });
    connect(engine->indexWidget(), &QHelpIndexWidget::documentActivated, this, &HelpPage::handleDocumentActivated);
    connect(engine->indexWidget(), &QHelpIndexWidget::documentsActivated, this, &HelpPage::handleDocumentsActivated);
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &HelpPage::loadUrl);
    connect(closeButton, &QPushButton::clicked, this, &HelpPage::hideFindAction);
    connect(nextButton, &QPushButton::clicked, this, &HelpPage::doFindNext);
    connect(previousButton, &QPushButton::clicked, this, &HelpPage::findPrevAction);
}

void HelpPage::handleDocumentActivated(const QHelpLink& document, const QString&) { loadUrl(document.url); }

void HelpPage::handleDocumentsActivated(const QList<QHelpLink>& documents, const QString&)
{
    // A keyword with several topics opens the last one without asking, the same choice as in
    // urlForKeyword. An empty list is ignored.
    if (!documents.isEmpty())
        loadUrl(documents.last().url);
}

void HelpPage::loadUrl(const QUrl& url)
{
    QHelpContentWidget* contents = engine->contentWidget();
    // Keeps the contents tree in step with the viewer, whichever way the page was reached. A URL
    // that is not in the contents gives an invalid index, which leaves no entry current.
    contents->setCurrentIndex(contents->indexOf(url));
    docView->load(url);
}

// Find bar.

void HelpPage::doFind()
{
    findWidget->show();
    // A selection in the page becomes the text to find; without one the previous text stays. It is
    // selected below, so typing replaces it.
    if (docView->hasSelection())
        findText->setText(docView->selectedText());
    findText->setFocus();
    findText->selectAll();
}

void HelpPage::findInPage(bool backwards)
{
    // Wrapping lets a search go on from the other end of the page after the last match.
    QWebPage::FindFlags flags = QWebPage::FindWrapsAroundDocument;
    if (backwards)
        flags |= QWebPage::FindBackward;
    docView->findText(findText->text(), flags);
}

void HelpPage::doFindNext() { findInPage(false); }
void HelpPage::findPrevAction() { findInPage(true); }
void HelpPage::findHighlightMatches() { docView->findText(findText->text(), QWebPage::HighlightAllOccurrences); }
void HelpPage::hideFindAction() { findWidget->hide(); }

void HelpPage::doSearch()
{
    QHelpSearchEngine* search = engine->searchEngine();
    search->search(search->queryWidget()->searchInput());
}

// Sees the keys of the viewer and of the find field, on both of which it is installed. True
// swallows the key; everything else goes to the base class.
bool HelpPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == docView || watched == findText) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            hideFindAction();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return searches forwards and Shift+Return backwards, from the find field only; in
            // the viewer the key is swallowed without effect.
            if (watched == findText)
                (key->modifiers() & Qt::ShiftModifier) ? findPrevAction() : doFindNext();
            return true;
        }
    }
    return OrvexPage::eventFilter(watched, event);
}

// Copy and print.

bool HelpPage::genericCopy()
{
    // The base class is asked first, and the viewer's selection is copied only when it returns
    // false.
    if (!OrvexPage::genericCopy())
        docView->triggerPageAction(QWebPage::Copy);
    return true;
}

bool HelpPage::genericPrint()
{
    if (OrvexPage::genericPrint())
        return true;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(tr("Print Help Resource"));
    // A cancelled dialog prints nothing, yet the result is still true.
    if (dialog.exec() == QDialog::Accepted)
        docView->print(&printer);
    return true;
}

// Keyword lookup.

QUrl HelpPage::urlForKeyword(const QString& keyword) const
{
    // The lookup is made in lower case without outer blanks, so " Sin " asks for "sin". The
    // identifiers in the collection must therefore be in lower case to be found.
    const QList<QHelpLink> documents = engine->documentsForIdentifier(keyword.trimmed().toLower());
    return documents.isEmpty() ? QUrl() : documents.last().url;
}

void HelpPage::showHelpForKeyword(const QString& word)
{
    if (word.isEmpty())
        return;
    const QUrl url = urlForKeyword(word.toLower());
    if (url.isEmpty()) {
        // Returns before activateMode, so a failed lookup leaves the user in the current mode.
        QMessageBox::warning(dialogParent(), orvexTitle(), tr("The selected intrinsic was not found."), QMessageBox::Ok);
        return;
    }
    loadUrl(url);
    activateMode();
}

void HelpPage::showInlineHelp(QWidget* widget)
{
    // The caller may pass any widget; one that is not an editor, or a null pointer, ends the call
    // without a message.
    auto* editor = qobject_cast<AbstractQsciScintilla*>(widget);
    if (!editor)
        return;
    const QString word = editor->wordAtCursor(false);
    if (word.isEmpty())
        return;
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    if (line < 0 || line >= editor->lines())
        return;
    const int caret = editor->positionFromLineIndex(line, index);
    const int nextLine = editor->positionFromLineIndex(line + 1, 0);
    if (caret > editor->length())
        return;
    // The x comes from the caret and the y from the start of the next line, so the preview opens
    // just below the word's line and does not cover it. With the caret at (120, 40) and the next
    // line at y 56, the point is (120, 56), which is then mapped from the viewport to the screen.
    const int x = int(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, long(caret)));
    const int y = int(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, long(nextLine)));
    showIntrinsicTooltip(urlForKeyword(word), editor->viewport()->mapToGlobal(QPoint(x, y)));
}

void HelpPage::showIntrinsicTooltip(const QUrl& url, const QPoint& globalPosition)
{
    // An unknown keyword arrives as an empty URL, whose path is empty, and so hides the tool tip
    // instead of showing a blank one.
    if (!url.path().isEmpty())
        OVToolTip::instance()->showUrl(url, globalPosition);
    else
        QToolTip::hideText();
}

void HelpPage::hideHelpPreview() { OVToolTip::instance()->hide(); }

bool HelpPage::handleF1()
{
    // The base class goes first; the viewer's selection is looked up only when it returns false
    // and the viewer has something to copy. The result is true on every path.
    if (OrvexPage::handleF1() || !canCopy)
        return true;
    const QString text = docView->selectedText();
    if (!text.isEmpty())
        showHelpForKeyword(text);
    return true;
}

bool HelpPage::handleCtrlF1()
{
    if (OrvexPage::handleCtrlF1() || !canCopy)
        return true;
    const QString text = docView->selectedText();
    // The editor page is reached through its interface in the registry, and nothing happens when
    // none is registered.
    if (!text.isEmpty())
        if (auto* editor = registeredInterface<EditorPageInterface>())
            editor->openLibrarySymbol(text);
    return true;
}
