// SourceBrowser: the object and its window, the form and results tree, the combo histories and special
// folders, the settings, the results tree's actions and the opening of a match.
// Not the search flow (sourcebrowsersearch.cpp) nor the replace (sourcebrowserreplace.cpp).
#include "search/sourcebrowser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCursor>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopedPointer>
#include <QSettings>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <functional>

#include "codeedit/abstractqsciscintilla.h"
#include "common/appsettings.h"
#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "libtool/ovlibutil.h"
#include "pages/htmldelegate.h"
#include "preferences/preferencesdata.h"
#include "search/sourcesearchthread.h"

namespace {

// Builds the search form, its results tree and a worker on a thread of its own, and ties them
// together by signals. A request goes to the worker by a queued signal; matches and progress come
// back by blocking ones, so the worker pauses until the GUI thread has dealt with each. The check
// boxes and buttons are found again by object name, so those names are part of the contract
// between the methods. Rows of the combo boxes matter as well: fixed entries come first and
// history follows, and the settings code relies on that order. Destroying the window saves the
// settings.
constexpr int ComboWidth = 200;
constexpr int MaxSizeLength = 4;
constexpr int MaxSizeWidth = 35;
constexpr int ChooseButtonWidth = 30;
constexpr int ResultsFontSize = 10;
// How long the shutdown waits for the worker between two rounds of events it may be waiting for.
constexpr unsigned long ShutdownPollMs = 10;
const QStringList SourceExtensions{"src", "sdf", "dec", "ovs", "v", "prg", "ext", "e"};

// Each extension adds a wildcard and a semicolon, giving "*.src;*.sdf;" and so on, with a
// semicolon left at the end.
QString sourcePatternEntry()
{
    QString entry;
    for (const QString& extension : SourceExtensions) entry += QStringLiteral("*.%1;").arg(extension);
    return entry;
}

// A combo box that has reached its maximum count ignores further insertions, so the history
// methods have to remove a row before they add one.
QComboBox* newCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setFixedWidth(ComboWidth);
    combo->setMaxCount(SourceBrowser::MaxHistory);
    return combo;
}

// The object name is the handle by which checkBox() finds the box later; renaming one here means
// renaming it at its lookups too.
QCheckBox* newCheck(const QString& name, QWidget* parent, bool checked = false)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// The caption doubles as the object name, ampersand included, so the stop button is looked up as
// "S&top". Changing a caption breaks its lookups.
QPushButton* newButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(text);
    return button;
}

// The browser window writes the settings as it goes, while its combo boxes are still there.
class BrowserWindow : public QMainWindow
{
public:
    explicit BrowserWindow(std::function<void()> beforeDestruction) : atEnd(std::move(beforeDestruction)) {}
    // A derived destructor's body runs before QWidget's destructor deletes the children, so the
    // callback can still read the form.
    ~BrowserWindow() override { atEnd(); }

private:
    std::function<void()> atEnd;
};

QString key(const QString& name) { return settingsKey(QStringLiteral("SourceBrowser/") + name); }

} // namespace

SourceBrowser* SourceBrowser::instance()
{
    static SourceBrowser* browser = new SourceBrowser();
    return browser;
}

SourceBrowser::SourceBrowser()
{
    // The map iterates by ascending key and createSearchTab adds the labels in that order before
    // anything else. The keys therefore have to equal the row numbers, and specialFolders.size()
    // is the row of the first history entry.
    specialFolders = {{SearchPathsEntry, QStringLiteral("ORVEX Search Paths")},
                      {WorkingDirectoryEntry, QStringLiteral("Current Working Directory")},
                      {ProjectViewEntry, QStringLiteral("Project View Locations")},
                      {CurrentFileEntry, QStringLiteral("Current File")}};
    createWorker();
    browserWindow = new BrowserWindow([this] { writeSettings(); });
    browserWindow->setWindowTitle(QStringLiteral("Source Browser"));
    tabs = new QTabWidget(browserWindow);
    tabs->addTab(createSearchTab(), QStringLiteral("&Search"));
    tabs->addTab(createAdvancedTab(), QStringLiteral("&Advanced"));
    tabs->addTab(createReplaceTab(), QStringLiteral("&Replace"));
    // Measured only after all three tabs are in, so that the widest page sets the limit and extra
    // width goes to the results.
    tabs->setMaximumWidth(tabs->sizeHint().width());
    createResultsTree();
    auto* central = new QWidget(browserWindow);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 5, 0, 0);
    layout->addWidget(tabs);
    layout->addWidget(resultsTree, 2);
    browserWindow->setCentralWidget(central);
    connectSources();
    // Fetches the library folders once by hand, since the connection made just before reports only
    // later changes.
    updateLibraryDirectoryPaths();
    // Has to follow the creation of the tabs: the saved rows count the built-in entries, which
    // must already be in the combo boxes.
    readSettings();
    registerObject(this);
}

// A search still running may wait on this thread (a result, an open document's text): its results are
// dropped and the GUI thread keeps serving it until the worker's thread has ended.
SourceBrowser::~SourceBrowser()
{
    // Without this, matches emitted from now on would still be sent to handleMatches on an object
    // that is being destroyed.
    disconnect(worker_, nullptr, this, nullptr);
    // A match has no receiver any more to take it over, so it is deleted here. The direct
    // connection runs the deletion on the emitting thread, which then need not wait for this one.
    connect(worker_, &SourceSearchThread::addMatch, worker_, [](QTreeWidgetItem* item) { delete item; },
            Qt::DirectConnection);
    worker_->stopSearch();
    // The thread's event loop can end only once the slot it is running has returned, hence the
    // stop request first and the polling wait after.
    workerThread->quit();
    while (!workerThread->wait(ShutdownPollMs)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The worker has no parent and its thread has ended by now, so it can be deleted from this
    // thread.
    delete worker_;
    // This triggers writeSettings through the window's callback, which reads specialFolders and
    // the combo boxes. It must happen here, while the members of this object still exist.
    delete browserWindow;
    unregisterObject(this);
}

void SourceBrowser::createWorker()
{
    // Arguments of queued signals are stored by the meta-type system, which has to know both types
    // before the first such delivery.
    qRegisterMetaType<SearchRequest>("SearchRequest");
    qRegisterMetaType<QTreeWidgetItem*>("QTreeWidgetItem*");
    worker_ = new SourceSearchThread();
    workerThread = new QThread(this);
    worker_->moveToThread(workerThread);
    // Blocking delivery keeps the worker from running ahead of the tree. It would deadlock if the
    // signal were emitted on the GUI thread, so the search must run on the worker's thread only.
    connect(worker_, &SourceSearchThread::addMatch, this, &SourceBrowser::handleMatches, Qt::BlockingQueuedConnection);
    connect(worker_, &SourceSearchThread::searchingPath, this, &SourceBrowser::updateCurrentPath,
            Qt::BlockingQueuedConnection);
    connect(worker_, &SourceSearchThread::searchOver, this, &SourceBrowser::searchFinished);
    // The receiver lives in another thread, so the automatic connection is queued: startSearch
    // runs over there on its own copy of the request.
    connect(this, &SourceBrowser::requestSearch, worker_, &SourceSearchThread::startSearch);
    workerThread->start(QThread::InheritPriority);
}

QWidget* SourceBrowser::createSearchTab()
{
    input = new QWidget();
    input->setObjectName(QStringLiteral("input"));
    // Key presses that the form's fields leave unhandled travel up to this widget, where
    // eventFilter can act on Escape.
    input->installEventFilter(this);
    auto* form = new QFormLayout(input);
    searchCombo_ = newCombo(input);
    // Stops Return from appending the typed text by itself; addTermToHistory alone decides what
    // enters the list and where.
    searchCombo_->setInsertPolicy(QComboBox::NoInsert);
    // A combo box's completer ignores case by default, which would offer "Foo" to someone typing
    // "foo" although the history keeps the two apart.
    searchCombo_->completer()->setCaseSensitivity(Qt::CaseSensitive);
    searchCombo_->completer()->setCompletionMode(QCompleter::PopupCompletion);
    form->addRow(QStringLiteral("&Search for:"), searchCombo_);
    patternCombo_ = newCombo(input);
    // These two rows are what builtInPatternCount() counts. Adding or removing one requires
    // changing that number, or saving and trimming the history would start at the wrong row.
    patternCombo_->addItems({QStringLiteral("*.*"), sourcePatternEntry()});
    form->addRow(QStringLiteral("File &pattern:"), patternCombo_);
    directoryCombo_ = newCombo(input);
    // The item data will hold the folders behind each label; it stays empty until
    // setSpecialDirectory fills it.
    for (const QString& label : specialFolders) directoryCombo_->addItem(label, QString());
    auto* choose = newButton(QStringLiteral("..."), input);
    choose->setMaximumWidth(ChooseButtonWidth);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(directoryCombo_);
    row->addWidget(choose);
    form->addRow(QStringLiteral("Directory:"), row);
    auto* buttons = new QHBoxLayout();
    QPushButton* clear = newButton(QStringLiteral("&Clear"), input);
    QPushButton* stop = newButton(QStringLiteral("S&top"), input);
    QPushButton* search = newButton(QStringLiteral("&Search"), input);
    stop->setEnabled(false);
    for (QPushButton* b : {clear, stop, search}) buttons->addWidget(b);
    form->addRow(buttons);
    connect(searchCombo_->lineEdit(), &QLineEdit::returnPressed, this, &SourceBrowser::performSearch);
    connect(search, &QPushButton::clicked, this, &SourceBrowser::performSearch);
    connect(clear, &QPushButton::clicked, this, &SourceBrowser::clearSearch);
    connect(stop, &QPushButton::clicked, this, &SourceBrowser::stopSearch);
    connect(choose, &QPushButton::clicked, this, &SourceBrowser::chooseDirectory);
    // Fires for typing as well as for choosing a row, so the tooltip follows both.
    connect(directoryCombo_, &QComboBox::editTextChanged, this, &SourceBrowser::updateSearchDirLabels);
    connect(directoryCombo_, &QComboBox::textHighlighted, this,
            &SourceBrowser::showDirToolTip);
    return input;
}

QWidget* SourceBrowser::createAdvancedTab()
{
    auto* page = new QWidget();
    auto* row = new QHBoxLayout(page);
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("&Match Case:"), newCheck(QStringLiteral("matchCase"), page));
    form->addRow(QStringLiteral("&Whole Word:"), newCheck(QStringLiteral("wholeWord"), page));
    form->addRow(QStringLiteral("&RegEx:"), newCheck(QStringLiteral("regEx"), page));
    maxSizeEdit_ = new QLineEdit(QStringLiteral("1"), page);
    maxSizeEdit_->setMaxLength(MaxSizeLength);
    maxSizeEdit_->setMaximumWidth(MaxSizeWidth);
    form->addRow(QStringLiteral("Max &File Size (MB):"), maxSizeEdit_);
    form->addRow(QStringLiteral("Search &Subdirs:"), newCheck(QStringLiteral("subdirs"), page, true));
    form->addRow(QStringLiteral("&Ignore Binaries:"), newCheck(QStringLiteral("ignoreBinaries"), page, true));
    auto* occurrences = new QGroupBox(QStringLiteral("&Occurrences"), page);
    auto* kinds = new QVBoxLayout(occurrences);
    QCheckBox* references = newCheck(QStringLiteral("references"), occurrences);
    references->setText(QStringLiteral("R&eferences"));
    QCheckBox* assignments = newCheck(QStringLiteral("assignments"), occurrences);
    assignments->setText(QStringLiteral("Assi&gnments"));
    kinds->addWidget(references);
    kinds->addWidget(assignments);
    row->addLayout(form);
    row->addWidget(occurrences, 0, Qt::AlignTop);
    return page;
}

QWidget* SourceBrowser::createReplaceTab()
{
    auto* page = new QWidget();
    auto* form = new QFormLayout(page);
    searchTermLabel_ = new QLabel(QStringLiteral("N/A"), page);
    // Shows a term such as "<b>" literally instead of rendering it as rich text.
    searchTermLabel_->setTextFormat(Qt::PlainText);
    searchTermLabel_->setStyleSheet(QStringLiteral("background-color: #ccc"));
    form->addRow(QStringLiteral("Search Term:"), searchTermLabel_);
    replaceEdit_ = new QLineEdit(page);
    // Lets Return in this field start the replace, as eventFilter does for it.
    replaceEdit_->installEventFilter(this);
    form->addRow(QStringLiteral("Replace:"), replaceEdit_);
    QCheckBox* backup = newCheck(QStringLiteral("backup"), page);
    const QString tip = QStringLiteral("Saves original file to existing location with new suffix of .bak");
    backup->setToolTip(tip);
    backup->setStatusTip(tip);
    form->addRow(QStringLiteral("Backup Original:"), backup);
    QCheckBox* overwrite = newCheck(QStringLiteral("overwriteBackup"), page);
    // The toggled signal reports changes only, so the starting state is set by hand to agree with
    // the unchecked backup box.
    overwrite->setEnabled(false);
    form->addRow(QStringLiteral("Overwrite Backup:"), overwrite);
    connect(backup, &QCheckBox::toggled, overwrite, &QCheckBox::setEnabled);
    QPushButton* replace = newButton(QStringLiteral("&Replace"), page);
    replace->setEnabled(false);
    form->addRow(replace);
    connect(replace, &QPushButton::clicked, this, &SourceBrowser::performReplace);
    return page;
}

void SourceBrowser::createResultsTree()
{
    resultsTree = new QTreeWidget(browserWindow);
    resultsTree->setHeaderHidden(true);
    resultsTree->setAlternatingRowColors(true);
    resultsTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // A view does not take ownership of its delegate; the tree passed as parent is what frees it.
    resultsTree->setItemDelegate(
        new HtmlDelegate(PreferencesData::sourceCodeFont(ResultsFontSize).family(), resultsTree));
    resultsTree->installEventFilter(this);
    resultsMenu = new QMenu(QStringLiteral("Results"), resultsTree);
    const auto add = [this](const QString& icon, const QString& text, void (SourceBrowser::*slot)()) {
        connect(resultsMenu->addAction(QIcon(icon), text), &QAction::triggered, this, slot);
    };
    add(QStringLiteral(":/images/expandall.png"), QStringLiteral("&Expand All"), &SourceBrowser::expandResultItem);
    add(QStringLiteral(":/images/collapseall.png"), QStringLiteral("&Collapse All"), &SourceBrowser::collapseResultItem);
    resultsMenu->addSeparator();
    add(QStringLiteral(":/images/checkboxcheckall.png"), QStringLiteral("C&heck All"), &SourceBrowser::checkAllResults);
    add(QStringLiteral(":/images/checkboxclearall.png"), QStringLiteral("&Uncheck All"),
        &SourceBrowser::uncheckAllResults);
    connect(resultsTree, &QTreeWidget::itemClicked, this, &SourceBrowser::updateCheckState);
    connect(resultsTree, &QTreeWidget::itemDoubleClicked, this, &SourceBrowser::openMatch);
    connect(resultsTree, &QTreeWidget::customContextMenuRequested, this, &SourceBrowser::handleResultsContextMenu);
}

// The library tool and the main window report the folders of two special entries; both may be absent.
void SourceBrowser::connectSources()
{
    // Looked up just once, during construction, so a library tool registered later is not
    // connected by this method.
    if (OVLibUtil* library = registeredObject<OVLibUtil>())
        connect(library, &OVLibUtil::libraryPathsUpdated, this, &SourceBrowser::updateLibraryDirectoryPaths);
    if (auto* main = registeredInterface<MainWindowInterface>())
        main->onWorkingDirectoryUpdated(this, [this](const QString& path) { setWorkingDirectory(path); });
}

// The context object bounds the connections: they end when it is destroyed, so the callbacks may
// safely capture it.
void SourceBrowser::onStatusTexts(QObject* context, std::function<void(const QString&)> status,
                                  std::function<void(const QString&)> labelOne,
                                  std::function<void(const QString&)> labelTwo)
{
    connect(this, &SourceBrowser::statusChanged, context, std::move(status));
    connect(this, &SourceBrowser::statusLabelOneChanged, context, std::move(labelOne));
    connect(this, &SourceBrowser::statusLabelTwoChanged, context, std::move(labelTwo));
}

// Searches all descendants of the window and returns null for an unknown name.
QCheckBox* SourceBrowser::checkBox(const QString& objectName) const
{
    return browserWindow->findChild<QCheckBox*>(objectName);
}

QPushButton* SourceBrowser::button(const QString& objectName) const
{
    return browserWindow->findChild<QPushButton*>(objectName);
}

void SourceBrowser::bringUp()
{
    if (auto* editor = registeredObject<EditorWindow>()) editor->activateMode();
    // The parent is the hosting dock; a window that has not been hosted has none, and then only
    // the focus changes.
    if (QWidget* dock = browserWindow->parentWidget()) {
        dock->show();
        // Raising waits until the event loop has handled what is pending after show(). With the
        // dock as context, the call is dropped if the dock is gone by then.
        QTimer::singleShot(0, dock, &QWidget::raise);
    }
    searchCombo_->setFocus(Qt::OtherFocusReason);
    searchCombo_->lineEdit()->selectAll();
}

void SourceBrowser::showBrowser(bool useActiveWord)
{
    if (useActiveWord) {
        tabs->setCurrentIndex(0);
        // The focus widget has to be read before bringUp moves the focus to the search field. A
        // selection wins over the word at the cursor, and an empty result keeps the earlier term.
        if (auto* editor = qobject_cast<AbstractQsciScintilla*>(QApplication::focusWidget())) {
            const QString word = editor->hasSelectedText() ? editor->selectedText() : editor->wordAtCursor(false);
            if (!word.isEmpty()) searchCombo_->setCurrentText(word);
        }
    }
    bringUp();
}

void SourceBrowser::hideBrowser()
{
    if (QWidget* dock = browserWindow->parentWidget()) dock->hide();
}

// ---- Special folders and histories ----

void SourceBrowser::setWorkingDirectory(const QString& path) { setSpecialDirectory(WorkingDirectoryEntry, path); }

void SourceBrowser::setSpecialDirectory(int key, const QString& paths)
{
    const QString label = specialFolders.value(key);
    // An unknown key yields an empty label. Empty paths are ignored too, so the entry keeps the
    // folders it had.
    if (label.isEmpty() || paths.isEmpty()) return;
    const int index = directoryCombo_->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 || directoryCombo_->itemData(index).toString() == paths) return;
    directoryCombo_->setItemData(index, paths);
    // Changing the item data leaves the text as it is, so updateSearchDirLabels is not triggered
    // and the tooltip of the current entry must be renewed here.
    if (index == directoryCombo_->currentIndex())
        directoryCombo_->setToolTip(splitPathList(paths).join(QLatin1Char('\n')));
}

void SourceBrowser::updateSearchDirLabels(const QString& text)
{
    // A special label is swapped for the folders stored with it; other text is taken as a path
    // list itself. Either way the tooltip shows one path per line.
    QString tip = specialFolders.values().contains(text) ? directoryCombo_->currentData().toString() : text;
    directoryCombo_->setToolTip(splitPathList(tip).join(QLatin1Char('\n')));
}

void SourceBrowser::showDirToolTip(const QString& text) { QToolTip::showText(QCursor::pos(), text); }

void SourceBrowser::updateLibraryDirectoryPaths()
{
    OVLibUtil* library = registeredObject<OVLibUtil>();
    if (!library) return;
    QStringList paths{library->libraryDirectory()};
    paths << library->extraLibraryPaths() << library->sourcePaths();
    setSpecialDirectory(SearchPathsEntry, joinPathList(paths));
}

void SourceBrowser::chooseDirectory()
{
    const QString folder = QFileDialog::getExistingDirectory(browserWindow, QStringLiteral("Select Directory"),
                                                             directoryCombo_->currentText(),
                                                             QFileDialog::ShowDirsOnly);
    // A cancelled dialog returns an empty string and leaves the field alone. Otherwise only the
    // text changes; the list of folders gains no row here.
    if (!folder.isEmpty()) directoryCombo_->setEditText(folder);
}

// Newest terms come first, so a full list loses its last row. "Foo" and "foo" count as different
// terms, and a term already listed is neither moved nor selected.
void SourceBrowser::addTermToHistory(const QString& term)
{
    if (term.isEmpty() || searchCombo_->findText(term, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
    if (searchCombo_->count() >= MaxHistory) searchCombo_->removeItem(searchCombo_->count() - 1);
    searchCombo_->insertItem(0, term);
    searchCombo_->setCurrentIndex(0);
}

void SourceBrowser::addPatternToHistory(const QString& patterns)
{
    if (patternCombo_->findText(patterns, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return;
    // New patterns go to the end, so the oldest one sits right after the built-in rows. With 10
    // rows, row 2 is removed, rows 0 and 1 stay, and the new pattern becomes row 9.
    if (patternCombo_->count() >= MaxHistory) patternCombo_->removeItem(builtInPatternCount());
    patternCombo_->addItem(patterns);
    patternCombo_->setCurrentIndex(patternCombo_->count() - 1);
}

void SourceBrowser::addDirectoryToHistory(const QString& dir)
{
    if (specialFolders.values().contains(dir)) return;
    // The comparison uses the item data, not the label. A folder that is currently the working
    // directory therefore selects that special entry instead of adding a second row for the same
    // path.
    for (int i = 0; i < directoryCombo_->count(); ++i)
        if (directoryCombo_->itemData(i).toString() == dir) {
            directoryCombo_->setCurrentIndex(i);
            return;
        }
    // With four special entries and ten rows, row 4 goes, which is the oldest remembered folder.
    if (directoryCombo_->count() >= MaxHistory) directoryCombo_->removeItem(specialFolders.size());
    directoryCombo_->addItem(dir, dir);
    directoryCombo_->setCurrentIndex(directoryCombo_->count() - 1);
}

// Switches the form between idle and searching: the stop button always gets the opposite state of
// the rest. The replace button is not touched.
void SourceBrowser::setControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{searchCombo_, patternCombo_, directoryCombo_, replaceEdit_,
                                                      maxSizeEdit_, button(QStringLiteral("&Search")),
                                                      button(QStringLiteral("&Clear"))})
        w->setEnabled(enabled);
    for (const char* name : {"matchCase", "wholeWord", "regEx", "subdirs", "ignoreBinaries", "references", "assignments"})
        checkBox(QLatin1String(name))->setEnabled(enabled);
    button(QStringLiteral("S&top"))->setEnabled(!enabled);
}

// A match row stands for its parent file. The count suffix is cut only if it equals the real
// number of children: "main.src (3)" with three matches gives "main.src", while a childless row is
// returned unchanged, even if its name ends in brackets.
QString SourceBrowser::filePathOfItem(const QTreeWidgetItem* item)
{
    const QTreeWidgetItem* file = item->parent() ? item->parent() : item;
    const QString text = file->text(0);
    if (file->childCount() == 0) return text;
    const QString suffix = QStringLiteral(" (%1)").arg(file->childCount());
    return text.endsWith(suffix) ? text.left(text.size() - suffix.size()) : text;
}

// ---- Settings ----

void SourceBrowser::readSettings()
{
    SettingsHandle settings = createSettings();
    searchCombo_->addItems(settings->value(key(QStringLiteral("SearchTerms"))).toStringList());
    patternCombo_->addItems(settings->value(key(QStringLiteral("FilePatterns"))).toStringList());
    // Going through addDirectoryToHistory stores the path as item data and drops duplicates. It
    // also moves the current row, so the saved row is applied only afterwards.
    for (const QString& dir : settings->value(key(QStringLiteral("Directories"))).toStringList())
        addDirectoryToHistory(dir);
    const int term = settings->value(key(QStringLiteral("SearchTermsIndex")), 0).toInt();
    const int pattern = settings->value(key(QStringLiteral("FilePatternsIndex")), 0).toInt();
    const int dir = settings->value(key(QStringLiteral("DirectoriesIndex")), -1).toInt();
    if (term < searchCombo_->count()) searchCombo_->setCurrentIndex(term);
    // Saved rows count the built-in ones. With two of those, a saved 3 selects the second pattern
    // restored from the settings.
    if (pattern < patternCombo_->count()) patternCombo_->setCurrentIndex(pattern);
    // A missing, negative or too large row falls back to the working directory entry.
    directoryCombo_->setCurrentIndex(dir >= 0 && dir < directoryCombo_->count() ? dir : WorkingDirectoryEntry);
}

void SourceBrowser::writeSettings()
{
    // Rows before `from` are fixed entries that the constructor adds anew each time; saving them
    // would duplicate them at the next start.
    const auto texts = [](QComboBox* combo, int from) {
        QStringList list;
        for (int i = from; i < combo->count(); ++i) list << combo->itemText(i);
        return list;
    };
    SettingsHandle settings = createSettings();
    settings->setValue(key(QStringLiteral("SearchTerms")), texts(searchCombo_, 0));
    settings->setValue(key(QStringLiteral("SearchTermsIndex")), searchCombo_->currentIndex());
    settings->setValue(key(QStringLiteral("FilePatterns")), texts(patternCombo_, builtInPatternCount()));
    settings->setValue(key(QStringLiteral("FilePatternsIndex")), patternCombo_->currentIndex());
    settings->setValue(key(QStringLiteral("Directories")), texts(directoryCombo_, specialFolders.size()));
    settings->setValue(key(QStringLiteral("DirectoriesIndex")), directoryCombo_->currentIndex());
    syncSettings(*settings);
}

// ---- Results tree ----

void SourceBrowser::updateCheckState(QTreeWidgetItem* item)
{
    // Passes a file's check state down to its matches. A match has no children, so clicking one
    // changes neither its file nor its siblings.
    for (int i = 0; i < item->childCount(); ++i) item->child(i)->setCheckState(0, item->checkState(0));
}

void SourceBrowser::openMatch(QTreeWidgetItem* item)
{
    auto* editor = registeredObject<EditorWindow>();
    if (!item || !editor) return;
    const QString path = filePathOfItem(item);
    // A top-level row is a file without a position, so opening it is all there is to do.
    if (!item->parent()) {
        editor->open(path, true);
        return;
    }
    SearchMatchRecord record;
    if (!SearchMatchRecord::fromStrings(item->data(0, SearchRecordRole).toStringList(), record)) return;
    // A file that is already open is just activated; open() is tried only when that fails.
    if (!editor->setActiveFile(path) && !editor->open(path, true)) return;
    SourceDocument* document = editor->activeDocument(false);
    if (!document) return;
    document->goToLine(record.line + 1);
    document->setSelection(record.line, record.column, record.line, record.column + record.length);
}

void SourceBrowser::handleResultsContextMenu(const QPoint& pos)
{
    // Scrolling views report the position in viewport coordinates, so it is the viewport, not the
    // tree, that maps it to the screen.
    resultsMenu->exec(resultsTree->viewport()->mapToGlobal(pos));
}

void SourceBrowser::expandResultItem() { resultsTree->expandAll(); }

void SourceBrowser::collapseResultItem() { resultsTree->collapseAll(); }

void SourceBrowser::setAllResultsChecked(bool checked)
{
    for (int i = 0; i < resultsTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = resultsTree->topLevelItem(i);
        // Rows without matches come from a plain file listing and are given no check state.
        if (file->childCount() == 0) continue;
        file->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        // Setting a state from code does not emit itemClicked, so the matches have to be updated
        // explicitly.
        updateCheckState(file);
        // Keeps the window responsive on long lists. Handlers run here may change the tree, which
        // is why the count and the item are read afresh in each round and `file` is not used after
        // this call.
        QCoreApplication::processEvents();
    }
}

void SourceBrowser::checkAllResults() { setAllResultsChecked(true); }

void SourceBrowser::uncheckAllResults() { setAllResultsChecked(false); }

// Returns false on every path, so the watched widget still receives the key after the action here
// has run.
bool SourceBrowser::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // The current item may be null in an empty tree; openMatch checks for that.
        if (object == resultsTree) openMatch(resultsTree->currentItem());
        if (object == replaceEdit_) performReplace();
    } else if (k == Qt::Key_Escape) {
        // Escape first tries to give the focus back to the active document, and hides the browser
        // only if there is none.
        auto* editor = registeredObject<EditorWindow>();
        SourceDocument* document = editor ? editor->activeDocument(false) : nullptr;
        if (document)
            document->setFocus(Qt::OtherFocusReason);
        else
            hideBrowser();
    }
    return false;
}
