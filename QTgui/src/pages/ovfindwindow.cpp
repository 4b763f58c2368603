// The find and replace bar: an editor with a search drawer below it that searches as the user
// types, steps, replaces, replaces all in one undo step, searches inside a multi-line selection
// and highlights the visible matches. Not the search in files (the browser it hides on Escape).
#include "pages/ovfindwindow.h"

#include "codeedit/abstractqsciscintilla.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/pageinterfaces.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int STEP_BUTTON_WIDTH = 25;
constexpr int HIDE_BUTTON_MAX_WIDTH = 30;
constexpr int DRAWER_SPACER_WIDTH = 20;

int position(AbstractQsciScintilla* e) { return int(e->SendScintilla(QsciScintilla::SCI_GETCURRENTPOS)); }
int textLength(AbstractQsciScintilla* e) { return int(e->SendScintilla(QsciScintilla::SCI_GETLENGTH)); }

// Drops the selection and leaves the caret where it is; the output position stays.
void dropSelection(AbstractQsciScintilla* e) { e->SendScintilla(QsciScintilla::SCI_SETEMPTYSELECTION, position(e)); }

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#'); }

// The index where the word at (line, index) starts, looked for as the word at the caret is.
int wordStart(AbstractQsciScintilla* e, int line, int index)
{
    QString text = e->text(line);
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty())
        return index;
    int at = std::min(index, int(text.size()) - 1);
    if (!isWordCharacter(text.at(at)) && at > 0)
        --at;
    int start = index;
    return AbstractQsciScintilla::wordAt(text, at, false, &start).isEmpty() ? index : start;
}

} // namespace

OVFindWindow::OVFindWindow(AbstractQsciScintilla* editor, bool findOnly, QWidget* parent)
    : QMainWindow(parent), document_(editor), findOnly(findOnly), search(editor)
{
    outerSplitter = new QSplitter(this);
    outerSplitter->setChildrenCollapsible(true);
    outerSplitter->setHandleWidth(1);
    outerSplitter->addWidget(editor);
    buildDrawer();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* vertical = new QSplitter(Qt::Vertical, central);
    vertical->setChildrenCollapsible(false);
    vertical->setHandleWidth(1);
    vertical->addWidget(outerSplitter);
    vertical->addWidget(drawer);
    layout->addWidget(vertical);
    setCentralWidget(central);

    connectDrawer();
    installEventFilter(this);
    findField->installEventFilter(this);
    if (replaceField)
        replaceField->installEventFilter(this);
    drawer->hide();
}

QToolButton* OVFindWindow::drawerButton(int iconId, const QString& toolTip, int width)
{
    auto* button = new QToolButton(drawer);
    button->setIcon(IconFactory::icon(IconFactory::IconId(iconId)));
    button->setToolTip(toolTip);
    button->setFixedWidth(width);
    return button;
}

void OVFindWindow::buildDrawer()
{
    drawer = new QWidget(this);
    drawer->setObjectName(QStringLiteral("findDrawer"));
    drawer->setMaximumHeight(findOnly ? FindOnlyDrawerHeight : DrawerHeight);
    auto* grid = new QGridLayout(drawer);
    grid->setContentsMargins(0, 0, 0, 0);

    hideButton = drawerButton(IconFactory::FindClose58, tr("Hide search drawer"), HIDE_BUTTON_MAX_WIDTH);
    hideButton->setMinimumWidth(0);
    hideButton->setMaximumWidth(HIDE_BUTTON_MAX_WIDTH);
    findField = new QLineEdit(drawer);
    findField->setObjectName(QStringLiteral("findField"));
    findPrevButton = drawerButton(IconFactory::FindPrev59, tr("Find previous instance"), STEP_BUTTON_WIDTH);
    findNextButton = drawerButton(IconFactory::FindNext60, tr("Find next instance (F3)"), STEP_BUTTON_WIDTH);
    wholeWordBox = new QCheckBox(tr("Whole Word"), drawer);
    wholeWordBox->setToolTip(tr("Match the entire word"));
    matchCaseBox = new QCheckBox(tr("Match Case"), drawer);
    matchCaseBox->setToolTip(tr("Match exact case"));
    grid->addWidget(hideButton, 1, 1);
    grid->addItem(new QSpacerItem(DRAWER_SPACER_WIDTH, 0, QSizePolicy::Fixed), 1, 2);
    grid->addWidget(new QLabel(tr("Find:"), drawer), 1, 3);
    grid->addWidget(findField, 1, 4);
    grid->addWidget(findPrevButton, 1, 7);
    grid->addWidget(findNextButton, 1, 8);
    grid->addWidget(wholeWordBox, 1, 9);
    grid->addWidget(matchCaseBox, 1, 10);
    if (findOnly)
        return;

    replaceField = new QLineEdit(drawer);
    replaceField->setObjectName(QStringLiteral("replaceField"));
    replacePrevButton = drawerButton(IconFactory::FindPrev59, tr("Replace and find previous instance"), STEP_BUTTON_WIDTH);
    replaceNextButton = drawerButton(IconFactory::FindNext60, tr("Replace and find next instance"), STEP_BUTTON_WIDTH);
    replaceButton = new QPushButton(tr("Replace"), drawer);
    replaceButton->setToolTip(tr("Replace current instance"));
    replaceAllButton = new QPushButton(tr("Replace All"), drawer);
    replaceAllButton->setToolTip(tr("Replace all instances of text"));
    grid->addWidget(new QLabel(tr("Replace:"), drawer), 2, 3);
    grid->addWidget(replaceField, 2, 4);
    grid->addWidget(replacePrevButton, 2, 7);
    grid->addWidget(replaceNextButton, 2, 8);
    grid->addWidget(replaceButton, 2, 9);
    grid->addWidget(replaceAllButton, 2, 10);
    setTabOrder(findField, replaceField);
}

void OVFindWindow::setSearchedDocument(AbstractQsciScintilla* editor)
{
    if (!editor || editor == document_) return;
    resetHighlight();
    disconnect(document_, &QsciScintillaBase::SCN_UPDATEUI, this, &OVFindWindow::handleDocumentUpdate);
    document_ = editor;
    search = EditorSearch(editor);
    rangeStart = rangeEnd = lastFindPosition = -1;
    connect(document_, &QsciScintillaBase::SCN_UPDATEUI, this, &OVFindWindow::handleDocumentUpdate);
}

void OVFindWindow::connectDrawer()
{
    connect(document_, &QsciScintillaBase::SCN_UPDATEUI, this, &OVFindWindow::handleDocumentUpdate);
    connect(findField, &QLineEdit::textChanged, this, &OVFindWindow::performDynamicSearch);
    connect(wholeWordBox, &QCheckBox::clicked, this, &OVFindWindow::invalidateOptions);
    connect(matchCaseBox, &QCheckBox::clicked, this, &OVFindWindow::invalidateOptions);
    connect(findNextButton, &QToolButton::clicked, this, qOverload<>(&OVFindWindow::findNextAction));
    connect(findPrevButton, &QToolButton::clicked, this, &OVFindWindow::findPrevAction);
    connect(hideButton, &QToolButton::clicked, this, &OVFindWindow::hideFindAction);
    if (findOnly)
        return;
    connect(replacePrevButton, &QToolButton::clicked, this, &OVFindWindow::replacePrevAction);
    connect(replaceNextButton, &QToolButton::clicked, this, &OVFindWindow::replaceNextAction);
    connect(replaceButton, &QPushButton::clicked, this, &OVFindWindow::replaceCurrentAction);
    connect(replaceAllButton, &QPushButton::clicked, this, &OVFindWindow::replaceAllAction);
}

bool OVFindWindow::hasSearchFocus()
{
    return hasFocus() || findField->hasFocus() || (replaceField && replaceField->hasFocus());
}

void OVFindWindow::invalidateOptions() { optionsChanged = true; }

void OVFindWindow::showStatus(const QString& text)
{
    if (auto* window = registeredInterface<MainWindowInterface>())
        window->globalStatusMsg(text, StatusTimeoutMs);
}

void OVFindWindow::showNotFound(const QString& text)
{
    showStatus(QLatin1Char('"') + text + QLatin1Char('"') + tr(" not found."));
}

void OVFindWindow::clearIndicator(int indicator)
{
    document_->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, indicator);
    document_->SendScintilla(QsciScintilla::SCI_INDICATORCLEARRANGE, 0, textLength(document_));
}

void OVFindWindow::clearIndicators()
{
    if (inRangeSearch())
        clearIndicator(AbstractQsciScintilla::IndicatorFindHighlight);
    clearIndicator(AbstractQsciScintilla::IndicatorFindMatch);
}

void OVFindWindow::resetHighlight()
{
    highlightStart = highlightEnd = -1;
    clearIndicator(AbstractQsciScintilla::IndicatorFindMatch);
}

void OVFindWindow::showFindAction()
{
    drawer->show();
    clearIndicators();
    const QString seed = document_->hasSelectedText() ? document_->selectedText() : document_->wordAtCursor(false);
    if (!seed.contains(QLatin1Char('\n')) && !seed.contains(QLatin1Char('\r'))) {
        seedFromCaret(seed);
    } else {
        rangeStart = int(document_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
        rangeEnd = int(document_->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
        markRange();
        dropSelection(document_);
    }
    findField->selectAll();
    findField->setFocus();
}

// A one-line seed: no range; the caret goes to the seed's start and the search begins there.
void OVFindWindow::seedFromCaret(const QString& seed)
{
    rangeStart = rangeEnd = -1;
    {
        const QSignalBlocker blocker(findField);
        findField->setText(seed);
    }
    int line = 0, index = 0;
    if (document_->hasSelectedText()) {
        int toLine = 0, toIndex = 0;
        document_->getSelection(&line, &index, &toLine, &toIndex);
    } else {
        document_->getCursorPosition(&line, &index);
        index = wordStart(document_, line, index);
    }
    document_->QsciScintilla::setCursorPosition(line, index); // the caret only: an output position stays
    resetHighlight();
    startSearch(seed);
}

void OVFindWindow::markRange()
{
    document_->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, AbstractQsciScintilla::IndicatorFindHighlight);
    document_->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, rangeStart, rangeEnd - rangeStart);
}

bool OVFindWindow::performDynamicSearch(QString searchTxt)
{
    resetHighlight();
    return startSearch(searchTxt);
}

bool OVFindWindow::startSearch(const QString& text)
{
    optionsChanged = false;
    if (text.isEmpty()) {
        lastSearchLength = 0;
        search.status = EditorSearch::Idle;
        dropSelection(document_);
        return false;
    }
    bool found = false;
    if (!inRangeSearch()) {
        int line = 0, column = 0;
        document_->getCursorPosition(&line, &column);
        const int n = int(text.size());
        const int from = n > lastSearchLength ? column - n + 1 : column - n - 1; // a growing match stays in place
        found = search.findFirst(text, matchCaseBox->isChecked(), wholeWordBox->isChecked(), true, true, line,
                                 std::max(0, from), true);
    } else {
        document_->SendScintilla(QsciScintilla::SCI_SETSEL, rangeStart, rangeEnd);
        found = search.findFirstInSelection(text, matchCaseBox->isChecked(), wholeWordBox->isChecked(), true, true);
    }
    lastSearchLength = int(text.size());
    QPalette palette = findField->palette();
    palette.setColor(QPalette::Active, QPalette::Text, found ? Qt::black : Qt::red);
    findField->setPalette(palette);
    if (!found) {
        dropSelection(document_);
        showNotFound(text);
    }
    lastFindPosition = position(document_);
    return found;
}

bool OVFindWindow::stepSearch(bool forward, bool wrap)
{
    if (search.status == EditorSearch::Idle || optionsChanged) {
        optionsChanged = false;
        resetHighlight();
        if (!startSearch(findField->text()))
            return false;
    }
    search.wrap = wrap;
    int from = position(document_);
    if (!forward && from == lastFindPosition)
        from = std::max(0, from - lastSearchLength); // the match just found is not found again
    search.start = from;
    if (forward != search.forward) {
        search.end = forward ? (inRangeSearch() ? search.initialEnd : textLength(document_))
                             : (inRangeSearch() ? search.initialStart : 0);
        search.forward = forward;
    }
    const bool found = search.findNext();
    if (!found && wrap)
        showNotFound(findField->text());
    lastFindPosition = position(document_);
    return found;
}

bool OVFindWindow::findPrevAction() { return stepSearch(false, true); }
bool OVFindWindow::findNextAction(bool wrap) { return stepSearch(true, wrap); }
bool OVFindWindow::findNextAction() { return stepSearch(true, true); }

bool OVFindWindow::selectionMatchesFindText() const
{
    if (!document_->hasSelectedText())
        return false;
    const Qt::CaseSensitivity cs = matchCaseBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return document_->selectedText().compare(findField->text(), cs) == 0;
}

// The selected match becomes the replace text; completion stays quiet after it.
void OVFindWindow::replaceMatch()
{
    document_->cancelAutocomplete();
    search.replace(replaceField ? replaceField->text() : QString());
    if (inRangeSearch())
        rangeEnd = search.initialEnd;
}

void OVFindWindow::restoreRangeEnd()
{
    if (inRangeSearch())
        search.end = search.initialEnd;
}

void OVFindWindow::replaceCurrentAction()
{
    if (!selectionMatchesFindText())
        return;
    if (search.status == EditorSearch::Idle)
        search.status = inRangeSearch() ? EditorSearch::FindingInSelection : EditorSearch::Finding;
    replaceMatch();
    restoreRangeEnd();
}

// Without a selected match the first press selects the first match and replaces nothing.
void OVFindWindow::replaceAndFind(bool forward)
{
    if (!selectionMatchesFindText()) {
        if (search.status == EditorSearch::Idle || optionsChanged)
            startSearch(findField->text());
        else
            stepSearch(forward, true);
        return;
    }
    replaceCurrentAction();
    if (!forward) { // step back from the replacement's start, so it is not found inside the new text
        const long from = document_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART);
        document_->SendScintilla(QsciScintilla::SCI_SETSEL, document_->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND),
                                 from);
    }
    stepSearch(forward, true);
}

void OVFindWindow::replacePrevAction() { replaceAndFind(false); }
void OVFindWindow::replaceNextAction() { replaceAndFind(true); }

void OVFindWindow::replaceAllAction()
{
    int line = 0, column = 0;
    document_->getCursorPosition(&line, &column);
    const int firstVisible = document_->firstVisibleLine();
    document_->QsciScintilla::setCursorPosition(0, 0);
    int count = 0;
    if (startSearch(findField->text())) {
        document_->beginUndoAction();
        do {
            replaceMatch();
            restoreRangeEnd();
            ++count;
        } while (stepSearch(true, false));
        document_->endUndoAction();
    }
    document_->QsciScintilla::setCursorPosition(line, column);
    document_->setFirstVisibleLine(firstVisible);
    showStatus(tr("Replaced ") + QString::number(count) + tr(" occurrences."));
}

void OVFindWindow::handleDocumentUpdate(int)
{
    if (search.status == EditorSearch::Idle || drawer->isHidden())
        return;
    const int firstDisplay = int(document_->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
    const int onScreen = int(document_->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    const int firstLine = int(document_->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, firstDisplay));
    const int lastLine = int(document_->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, firstDisplay + onScreen));
    int from = int(document_->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, firstLine));
    int to = int(document_->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, lastLine));
    if (inRangeSearch()) {
        if (to < rangeStart || from > rangeEnd)
            return;
        from = std::max(from, rangeStart);
        to = std::min(to, rangeEnd);
    }
    if (highlightStart >= 0 && from >= highlightStart && to <= highlightEnd)
        return; // already highlighted
    int searchFrom = from, searchTo = to;
    if (highlightStart >= 0) {
        if (from >= highlightStart && from <= highlightEnd)
            searchFrom = highlightEnd;
        if (to >= highlightStart && to <= highlightEnd)
            searchTo = highlightStart;
        highlightStart = std::min(highlightStart, searchFrom);
        highlightEnd = std::max(highlightEnd, searchTo);
    } else {
        highlightStart = from;
        highlightEnd = to;
    }
    highlightPart(searchFrom, searchTo);
}

// Fills indicator 33 over every match between from and to; the find state and selection stay.
void OVFindWindow::highlightPart(int from, int to)
{
    const EditorSearch saved = search;
    const int savedFindPosition = lastFindPosition;
    document_->setUpdatesEnabled(false);
    document_->SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, AbstractQsciScintilla::IndicatorFindMatch);
    int matchEnd = 0;
    for (int at = search.matchBetween(from, to, &matchEnd); at >= 0 && from < to;
         at = search.matchBetween(from, to, &matchEnd)) {
        document_->SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, at, matchEnd - at);
        from = std::max(matchEnd, at + 1);
    }
    search = saved;
    lastFindPosition = savedFindPosition;
    document_->setUpdatesEnabled(true);
}

void OVFindWindow::hideFindAction()
{
    if (drawer->isHidden()) {
        if (auto* browser = registeredInterface<SearchBrowserInterface>())
            browser->hideBrowser();
    } else {
        drawer->hide();
        clearIndicators();
    }
    setFocus();
    document_->setFocus();
    document_->ensureCursorVisible();
}

bool OVFindWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        hideFindAction();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const bool forward = !(key->modifiers() & Qt::ShiftModifier);
        if (watched == findField)
            stepSearch(forward, true);
        else if (replaceField && watched == replaceField)
            replaceAndFind(forward);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
