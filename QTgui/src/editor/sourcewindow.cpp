// The source window: construction of its views and function browser, the function list and jumps, the
// caret and update reports, splits, the encoding bar and the encoding selection.
// Not the document (document/sourcedocument.cpp) nor the scan (sourceworker.cpp).
#include "editor/sourcewindow.h"

#include "editor/codecselector.h"
#include "editor/document/sourcedocument.h"
#include "framework/infobar.h"
#include "framework/utils/themedicon.h"
#include "icons/iconfactory.h"
#include "preferences/preferencesdata.h"

#include <QAction>
#include <QBoxLayout>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCodec>

#include <Qsci/qsciapis.h>
#include <Qsci/qscilexer.h>

namespace {

// Shows one document in two views and keeps the function browser in step with it. A view that is
// ready to update leads to updateDocument, which reparses when needed and starts a definition scan
// on the primary view; the scan's result comes back to updateFunctionList, which rebuilds the menu
// and reports the function at the caret. scanPending is set between the start and the result of a
// scan. The searched view, the one that last took focus, supplies the caret, while scans, encoding
// and loading go through the primary. The flags jumping and navigating hold back caret reports
// that the window causes itself.
constexpr int BrowserButtonWidth = 43;
constexpr int StructureIconKind = 0;
constexpr int FunctionIconKind = 3;
const char SelectEncodingId[] = "TextEditor.SelectEncoding";

struct IndicatorLook {
    int number;
    QsciScintilla::IndicatorStyle style;
    const char* colour;
};

const IndicatorLook Indicators[] = {
    {AbstractQsciScintilla::IndicatorWordHighlight, QsciScintilla::StraightBoxIndicator, "#00ff00"},
    {IndicatorParseError, QsciScintilla::SquiggleIndicator, "#ff0000"},
    {IndicatorUnusedVariable, QsciScintilla::PlainIndicator, "#ffc300"},
};

} // namespace

QString functionBrowserLabel(const QStringList& parts)
{
    static const QRegularExpression blankRun(QStringLiteral("\\s{2,}"));
    // The first part is the name and the last one the ending: "foo|12|(int a)" becomes "foo(int
    // a)", without the line number. An entry with a single part is not appended to itself.
    QString label = parts.value(0) + (parts.size() > 1 ? parts.last() : QString());
    // The cut comes before the blanks are collapsed, so a label with long blank runs may end up
    // shorter than the limit.
    if (label.size() > SourceWindow::LabelLimit) label = label.left(SourceWindow::LabelLimit) + QStringLiteral("...)");
    label.replace(blankRun, QStringLiteral(" "));
    return label;
}

SourceWindow::SourceWindow(QWidget* parent)
    : OVFindWindow(new SourceDocument(static_cast<QWidget*>(nullptr)), false, parent),
      primary(static_cast<SourceDocument*>(document())), second(new SourceDocument(primary, this))
{
    // Both views share one document, so text typed in one appears in the other. Each keeps its own
    // caret and scroll position.
    second->setDocument(primary->document());
    buildFunctionBrowser();
    outerSplitter->addWidget(second);
    // All the space goes to the first view. The second always exists but has size zero until split
    // is called.
    outerSplitter->setSizes({1, 0});
    setHandlesEnabled(false);
    views = {primary, second};

    // These signals are taken from the primary view alone, because it does the loading and
    // scanning; connectView handles what both views report.
    connect(primary, &AbstractQsciScintilla::requestMarginMarkers, this, &SourceWindow::updateMarginMarkers);
    connect(primary, &SourceDocument::functionListUpdated, this, &SourceWindow::updateFunctionList);
    connect(primary, &SourceDocument::receivingFocus, this, &SourceWindow::updateActiveDoc);
    connect(primary, &SourceDocument::openFinishedSuccessfully, this, &SourceWindow::openFinishedSuccessfully);
    connect(primary, &SourceDocument::reloadFinished, this, &SourceWindow::documentReloadFinished);
    for (SourceDocument* view : views) connectView(view);
    primary->setTextCodec(PreferencesData::instance().textCodec());
}

// The button is created without a parent, so the window deletes it. The destructor body runs
// before the members are destroyed, so the button goes before the menu it refers to.
SourceWindow::~SourceWindow() { delete browserButton.data(); }

void SourceWindow::buildFunctionBrowser()
{
    browserMenu = std::make_unique<QMenu>(tr("Function Browser"));
    browserMenu->setStyleSheet(QStringLiteral("* { menu-scrollable: 1 }"));
    sortAction = new QAction(IconFactory::icon(IconFactory::Sort), tr("Sort Alphabetically"), this);
    sortAction->setCheckable(true);
    optionsMenu = std::make_unique<QMenu>(tr("Function Browser Options"));
    optionsMenu->addAction(sortAction);
    browserButton = new QPushButton(IconFactory::icon(IconFactory::FunctionBrowser), QStringLiteral(" "));
    browserButton->setToolTip(tr("Function Browser"));
    browserButton->setFixedWidth(BrowserButtonWidth);
    // Stays disabled until a scan delivers at least one function, so an empty menu cannot be
    // opened.
    browserButton->setEnabled(false);
    browserButton->setMenu(browserMenu.get());
    browserButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(browserMenu.get(), &QMenu::triggered, this, &SourceWindow::jumpToFunction);
    connect(sortAction, &QAction::triggered, this, &SourceWindow::functionBrowserSortingChanged);
    connect(browserButton, &QWidget::customContextMenuRequested, this, &SourceWindow::showFunctionBrowserContextMenu);
}

void SourceWindow::connectView(SourceDocument* view)
{
    // The direct connection sets the flag before the view goes on with its parser update, so a
    // call to updateSourceNav during that update reports no caret. updateDocument clears it.
    connect(view, &AbstractQsciScintilla::updatingParser, view, [this] { navigating = true; }, Qt::DirectConnection);
    connect(view, &AbstractQsciScintilla::readyToUpdate, this, &SourceWindow::updateDocument);
    connect(view, &QsciScintilla::cursorPositionChanged, this, &SourceWindow::setCurrentLineNumber);
    connect(view, &SourceDocument::receivingFocus, this, &SourceWindow::receivingFocus);
    connect(view, &SourceDocument::filePathChanged, this, &SourceWindow::updateDocumentLexers);
    for (const IndicatorLook& look : Indicators) {
        view->indicatorDefine(look.style, look.number);
        view->setIndicatorForegroundColor(QColor(QLatin1String(look.colour)), look.number);
    }
}

// The cast holds because the constructor and updateActiveDoc hand only SourceDocument views to the
// base class.
SourceDocument* SourceWindow::searched() const { return static_cast<SourceDocument*>(document()); }

// Read from the splitter itself rather than from a flag: sizes {1, 0} mean unsplit, {400, 400}
// split.
bool SourceWindow::isSplit() const { return outerSplitter->sizes().value(1) > 0; }

void SourceWindow::setHandlesEnabled(bool enabled)
{
    // While unsplit the handle is disabled, so the user cannot drag the second view open without
    // the connection that split makes.
    for (int i = 0; i < outerSplitter->count(); ++i) outerSplitter->handle(i)->setEnabled(enabled);
}

void SourceWindow::split(Qt::Orientation orientation)
{
    // Half of the side being divided: a window 800 wide split horizontally gets two views of 400
    // each.
    const int h = (orientation == Qt::Horizontal ? width() : height()) / 2;
    outerSplitter->setOrientation(orientation);
    outerSplitter->setSizes({h, h});
    // Splitting again, for instance to change the orientation, must not connect twice; the unique
    // connection sees to that.
    connect(second, &SourceDocument::receivingFocus, this, &SourceWindow::updateActiveDoc, Qt::UniqueConnection);
    int line = 0, index = 0;
    primary->getCursorPosition(&line, &index);
    // The caret is placed before the scroll bars are copied, because moving it can scroll the
    // second view.
    second->setCursorPosition(line, index);
    second->horizontalScrollBar()->setValue(primary->horizontalScrollBar()->value());
    second->verticalScrollBar()->setValue(primary->verticalScrollBar()->value());
    setHandlesEnabled(true);
}

void SourceWindow::removeSplit()
{
    outerSplitter->setSizes({1, 0});
    disconnect(second, &SourceDocument::receivingFocus, this, &SourceWindow::updateActiveDoc);
    setHandlesEnabled(false);
}

void SourceWindow::setEditorFont(const QFont& font)
{
    for (SourceDocument* view : views) view->setEditorFont(font);
}

void SourceWindow::updateFunctionList(QStringList funcs)
{
    // An open menu is closed before its actions are deleted, so the user cannot pick one that no
    // longer exists.
    browserMenu->hide();
    browserMenu->clear(); // deletes the old actions, the menu's children
    // These pointers refer to the actions just deleted and must not outlive them.
    functionActions.clear();
    browserButton->setEnabled(!funcs.isEmpty());
    for (const QString& entry : funcs) {
        const QStringList parts = entry.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        const QString label = functionBrowserLabel(parts);
        auto* action = new QAction(label, browserMenu.get());
        // The whole split entry travels with the action; jumpToFunction reads the line from part 1
        // and the name from part 0.
        action->setData(parts);
        action->setToolTip(label);
        const bool structure = label.startsWith(QLatin1String("struct "), Qt::CaseInsensitive);
        action->setIcon(Utils::codeModelIcon(structure ? StructureIconKind : FunctionIconKind));
        functionActions.append(action);
    }
    setFunctionBrowserSorted(sortAction->isChecked());
    auto* primaryApis = primary->lexer() ? qobject_cast<QsciAPIs*>(primary->lexer()->apis()) : nullptr;
    auto* secondApis = second->lexer() ? qobject_cast<QsciAPIs*>(second->lexer()->apis()) : nullptr;
    // Each view may have its own API object. The primary's entries are then copied to the second,
    // so both offer the same names; with one shared object, or none, there is nothing to copy.
    if (primaryApis && secondApis && primaryApis != secondApis) second->updateApiEntries(
        AbstractQsciScintilla::rawApiEntries(primaryApis));
    // The caret may now stand in another function although it did not move, so the display is
    // renewed after each scan.
    updateFunctionDisplay();
    emit functionBrowserUpdate(this);
    scanPending = false;
}

void SourceWindow::setFunctionBrowserSorted(bool sorted)
{
    // setChecked does not emit triggered, the signal connected here, so setting the state from
    // code does not come back as a user's change.
    sortAction->setChecked(sorted);
    // Removing an action from the menu does not delete it. functionActions keeps the scan's order,
    // which is how the unsorted list can be restored.
    for (QAction* a : functionActions) browserMenu->removeAction(a);
    if (!sorted) {
        browserMenu->addActions(functionActions);
        return;
    }
    QMap<QString, QAction*> byLabel;
    // QMap keeps its keys in order and the labels are lowered first, so "alpha" comes before
    // "Beta".
    for (QAction* a : functionActions) byLabel.insert(a->text().toLower(), a);
    browserMenu->addActions(byLabel.values());
}

void SourceWindow::jumpToFunction(QAction* action)
{
    const QStringList parts = action ? action->data().toStringList() : QStringList();
    bool ok = false;
    const int line = parts.value(1).toInt(&ok);
    SourceDocument* doc = searched();
    // The text may have become shorter since the scan, so the line is checked against the present
    // document. An entry without a number in part 1 fails the conversion and ends here too.
    if (!ok || !doc || line < 0 || line >= doc->lines()) return;
    int row = 0, col = 0;
    doc->getCursorPosition(&row, &col);
    // The move's own caret report is swallowed; a move to where the caret stands reports nothing to swallow.
    jumping = row != line || col != 0;
    // The scan's lines are 0-based and goToLine counts from 1: part "12" leads to goToLine(13).
    doc->goToLine(line + 1);
    // setCurrentLineNumber skips the report of this jump, so the function is announced here from
    // the entry's own name.
    emit updateCurrentProc(parts.first());
}

void SourceWindow::setCurrentLineNumber(int, int)
{
    if (!searched()) return;
    if (jumping) {
        jumping = false;
        return;
    }
    updateFunctionDisplay();
}

void SourceWindow::updateFunctionDisplay()
{
    // The line comes from the view in use, but the primary is asked for the function, since only
    // it is scanned.
    emit updateCurrentProc(primary->procedureAtLine(searched()->currentLine()));
}

void SourceWindow::generateFunctionList()
{
    scanPending = true;
    primary->startDefinitionScan();
}

void SourceWindow::updateDocument(bool textChanged)
{
    // A scan is still under way, so the primary's parser is brought up to date before anything new
    // is started.
    if (scanPending) primary->updateParser(textChanged);
    SourceDocument* doc = searched();
    // A mere caret move in a document already scanned skips the costly part; changed text or a
    // missing scan result goes through it.
    if (!primary->data().scanResult || textChanged) {
        doc->reparse(textChanged);
        // Comes after the reparse, so that the warnings belong to the present text.
        doc->updateParseWarnings();
        generateFunctionList();
    }
    doc->highlightUsages(true);
    // The update set the flag through updatingParser. It is cleared before the caret is reported,
    // which this method does itself.
    navigating = false;
    reportCaret();
}

void SourceWindow::reportCaret()
{
    SourceDocument* doc = searched();
    int row = 0, col = 0;
    doc->getCursorPosition(&row, &col);
    emit cursorPositionChanged(this, doc->firstVisibleLine(), row, col);
}

void SourceWindow::updateSourceNav()
{
    // The flag holds back one report: this call clears it, and the next one reports the caret
    // again.
    if (navigating) navigating = false;
    else reportCaret();
}

void SourceWindow::updateActiveDoc()
{
    // Depends on sender(), so it must be reached through a view's receivingFocus signal; a direct
    // call would change nothing.
    if (auto* view = qobject_cast<SourceDocument*>(sender())) setSearchedDocument(view);
}

void SourceWindow::selectEncoding()
{
    TextEditor::Internal::CodecSelector selector(this, primary);
    const int result = selector.exec();
    QTextCodec* codec = selector.selectedCodec();
    if (!codec) return;
    // Reload reads the file again with the chosen codec, while Save keeps the text and writes it
    // in that codec. Any other result changes nothing, even with a codec selected.
    if (result == TextEditor::Internal::CodecSelector::Reload) {
        QString error;
        if (!primary->reloadWithCodec(&error, codec)) QMessageBox::critical(this, tr("File Error"), error);
    } else if (result == TextEditor::Internal::CodecSelector::Save) {
        primary->setTextCodec(codec);
        primary->resetLastModified();
        primary->save();
        emit textCodecLabelChanged(this);
    }
}

void SourceWindow::updateCannotDecodeInfo()
{
    const bool failed = primary->hasDecodingError();
    // Text that was not decoded properly would be damaged by saving, so editing is blocked. A
    // later reload that succeeds lifts the block through the same line.
    primary->setReadOnly(failed);
    // The bar is built on first use and then kept; index 0 puts it at the top of the window's
    // layout.
    if (!infoBar) {
        infoBar = new Core::InfoBar;
        infoBar->setParent(this);
        infoBarDisplay = new Core::InfoBarDisplay(this);
        infoBarDisplay->setInfoBar(infoBar);
        infoBarDisplay->setHostLayout(qobject_cast<QBoxLayout*>(centralWidget()->layout()), 0);
    }
    const Core::Id id(SelectEncodingId);
    if (!failed) {
        // After a good load or reload the earlier message no longer applies.
        infoBar->removeEntry(id);
        return;
    }
    if (!infoBar->canShowEntry(id)) return;
    const QTextCodec* codec = primary->textCodec();
    Core::InfoBarEntry entry(id, tr("<b>Error:</b> Could not decode \"%1\" with \"%2\"-encoding. Editing not possible.")
                                     .arg(primary->fileName(), QString::fromLatin1(codec ? codec->name() : QByteArray())));
    entry.setCustomButton(tr("Select Encoding"), [this] { selectEncoding(); });
    infoBar->addEntry(entry);
}

void SourceWindow::openFinishedSuccessfully()
{
    updateCannotDecodeInfo();
    emit textCodecLabelChanged(this);
}

void SourceWindow::documentReloadFinished(bool success)
{
    // A failed reload leaves both the message and the read-only state as they were.
    if (success) updateCannotDecodeInfo();
}

void SourceWindow::updateMarginMarkers()
{
    // The window does not hold the marks itself; it asks for them through signals and passes
    // itself as the window to be marked.
    emit requestBreakpoints(this);
    emit requestBookmarks(this);
}

void SourceWindow::showFunctionBrowserContextMenu(const QPoint& point)
{
    optionsMenu->exec(browserButton->mapToGlobal(point));
}

void SourceWindow::updateDocumentLexers()
{
    // Both views are handled, because each has a lexer of its own and a new file name can mean
    // another language.
    for (SourceDocument* view : views) view->chooseLexer(QString());
}
