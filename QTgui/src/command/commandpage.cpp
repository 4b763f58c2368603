// The command page's frame, its key handling by interpreter state, the output's context menu and
// paste, and the page settings. Not the history's operations (commandhistory.cpp).
#include "command/commandpage.h"

#include "command/commandkeys.h"
#include "command/ovprogramoutput.h"
#include "common/appsettings.h"
#include "execution/commandaction.h"
#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"
#include "preferences/preferencesdata.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QShortcut>
#include <QSettings>
#include <QStatusBar>
#include <QTreeWidget>

#include <memory>

namespace {

// Only the family of the font built at this size reaches the caret label, so changing the value
// does not resize the label's text.
constexpr int SOURCE_FONT_POINTS = 10;

// Pressing Shift or Ctrl arrives as a KeyPress of its own before the key it modifies. Callers use
// this test so that the first half of Ctrl+C is not taken as typed input and does not move the
// caret.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

bool isReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

QString nativeKeys(QKeySequence::StandardKey key) { return QKeySequence(key).toString(QKeySequence::NativeText); }

OrvexMode interpreterMode() { return CommandAction::instance()->mode(); }

// The keys of a key event as a shortcut's sequence.
QKeySequence keySequence(const QKeyEvent* key)
{
    // The keypad flag is dropped because shortcuts are stored without it: Ctrl with the keypad's
    // plus then compares equal to an action bound to Ctrl++.
    return QKeySequence(key->key() | int(key->modifiers() & ~Qt::KeypadModifier));
}

// Editing keys that would change the text a program is writing: kept from the window's shortcuts
// during a run.
bool editsOutput(const QKeySequence& keys)
{
    // keyBindings gives every binding the platform has for an edit, so a second combination for
    // Paste is caught as well as the usual one.
    for (QKeySequence::StandardKey edit : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Paste})
        if (QKeySequence::keyBindings(edit).contains(keys))
            return true;
    return false;
}

} // namespace

CommandPage::CommandPage(QWidget* parent) : OrvexPage(parent)
{
    // The page must be built first: reading the settings restores the layout of pgmMainArea and
    // selects items in historyTree, and both pointers are null until then.
    buildPage();
    readCustomSettings();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &CommandPage::writeCustomSettings);
}

// The menu is created without a parent, so no Qt object deletes it and the page has to.
CommandPage::~CommandPage() { delete outputMenu; }

void CommandPage::buildPage()
{
    setPageName(QStringLiteral("Command Window"));
    cursorLabel = new QLabel(tr("Ln 1, Col 1"));
    cursorLabel->setFrameStyle(int(QFrame::Panel) | QFrame::Sunken);
    cursorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cursorLabel->setStyleSheet(QStringLiteral("QLabel { font-family: '%1' }")
                                   .arg(PreferencesData::sourceCodeFont(SOURCE_FONT_POINTS).family()));
    statusBar = winPage->statusBar();
    statusBar->insertPermanentWidget(0, cursorLabel, 0);
    output = new OVProgramOutput;
    output->setObjectName(QStringLiteral("cmdPGM"));
    connect(output, &QsciScintilla::cursorPositionChanged, this, &CommandPage::setCursorPositionLabel);
    applyPreferences();
    output->installEventFilter(this);
    findWindow = new OVFindWindow(output, true);
    pgmMainArea = new QMainWindow;
    pgmMainArea->setObjectName(QStringLiteral("pgmMainArea"));
    pgmMainArea->addDockWidget(Qt::TopDockWidgetArea, pgmDock);
    winPage->setCentralWidget(pgmMainArea);
    // On the first build the pointer is null and the delete does nothing; on a repeated build it
    // frees the parentless menu before the pointer is replaced.
    delete outputMenu;
    outputMenu = new QMenu(tr("View"));
    // With this policy the widget emits customContextMenuRequested instead of opening its own
    // menu, which is what brings a right click to showPGMContextMenu.
    output->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(output, &QWidget::customContextMenuRequested, this, &CommandPage::showPGMContextMenu);
    winPage->setTabPosition(Qt::BottomDockWidgetArea, QTabWidget::North);
    buildHistory();
}

void CommandPage::applyPreferences() { output->applyPreferences(); }

void CommandPage::setPageFont(const QFont& font) { output->setEditorFont(font); }

void CommandPage::setCursorPositionLabel(int line, int index)
{
    cursorLabel->setText(tr("Ln %1, Col %2").arg(line + 1).arg(index + 1));
}

// The dock that holds the program input/output, wherever the main window has put it.
void CommandPage::showProgramDock()
{
    // Climbs from the find window's parent to the nearest enclosing program dock. If there is
    // none, the loop ends at the top-level widget and nothing is shown.
    for (QWidget* w = findWindow->parentWidget(); w; w = w->parentWidget())
        if (auto* dock = qobject_cast<OVPGMDockWidget*>(w)) {
            dock->show();
            dock->raise();
            return;
        }
}

// Context menu and paste.

void CommandPage::showPGMContextMenu(QPoint point)
{
    // Refilled at each opening, because the enabled states are computed once from the selection,
    // the clipboard and the text length of that moment.
    fillOutputMenu();
    outputMenu->popup(output->mapToGlobal(point));
}

void CommandPage::fillOutputMenu()
{
    outputMenu->clear();
    auto add = [this](const QString& text, int icon, QObject* receiver, std::function<void()> run, bool enabled) {
        // The receiver is the connection's context object, so the captured pointer is not used
        // after that object is destroyed. Text after a tab in an item's label is only displayed in
        // the shortcut column; it binds no key.
        QAction* a = outputMenu->addAction(IconFactory::icon(IconFactory::IconId(icon)), text, receiver, std::move(run));
        a->setEnabled(enabled);
        return a;
    };
    const bool selected = output->hasSelectedText();
    OVProgramOutput* out = output;
    add(tr("&Copy\t") + nativeKeys(QKeySequence::Copy), 19, out, [out] { out->copy(); }, selected)
        ->setStatusTip(tr("Copy selected text"));
    add(tr("&Paste\t") + nativeKeys(QKeySequence::Paste), 21, this, [this] { pgmPaste(); },
        !QApplication::clipboard()->text().isEmpty());
    add(tr("Clear &Window"), 91, out, [out] { out->reset(); }, true);
    outputMenu->addSeparator();
    add(tr("Select &All\t") + nativeKeys(QKeySequence::SelectAll), 83, out, [out] { out->selectAll(); },
        out->length() > 0);
    outputMenu->addSeparator();
    add(tr("&Run Selected Text\tF4"), 93, out, [out] { out->runSelectedText(); }, selected);
    add(tr("&Help on Selected Text\tF1"), 94, this, [this] { handleF1(); }, true);
    add(tr("&Inline help on Selected Text\tShift+F1"), 95, this, [this] { handleShiftF1(); }, true);
    add(tr("&Open function definition\t") + QKeySequence(QStringLiteral("Ctrl+F1")).toString(QKeySequence::NativeText),
        84, this, [this] { handleCtrlF1(); }, true);
}

// Inserts the clipboard text at the valid input position and then places the caret behind it by
// calculation, from the position read before the insertion.
void CommandPage::pgmPaste()
{
    output->moveToLastValidPosition();
    const QString text = QApplication::clipboard()->text();
    int line = 0, index = 0;
    output->getCursorPosition(&line, &index);
    output->insert(text);
    // \R matches a carriage return and line feed pair as one break, so Windows text does not count
    // its lines twice.
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    const QStringList lines = text.split(lineBreak);
    if (lines.size() == 1)
        output->setCursorPosition(line, index + int(text.size()));
    else
        output->setCursorPosition(line + int(lines.size()) - 1, int(lines.last().size()));
}

// Settings.

void CommandPage::readCustomSettings()
{
    SettingsHandle settings = createSettings();
    // The version 0 has to equal the one given to saveState in writeCustomSettings; restoreState
    // rejects a state saved under another version.
    pgmMainArea->restoreState(settings->value(pageKey(QStringLiteral("/PgmState"))).toByteArray(), 0);
    QStringList entries = settings->value(pageKey(QStringLiteral("/CmdHistoryList"))).toStringList();
    // Drops entries from the front: of 5200 saved entries the first 200 go and the last 5000 stay.
    if (entries.size() > HistoryLimit)
        entries = entries.mid(entries.size() - HistoryLimit);
    // Taken once, so that all entries are measured against the same moment however long the loop
    // runs.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : entries)
        addSavedEntry(entry, now);
    // For an empty history the index is -1, and value() then returns a null pointer instead of
    // reading out of range, so nothing is selected.
    if (QTreeWidgetItem* last = commandItems().value(commandItems().size() - 1)) {
        historyTree->setCurrentItem(last);
        historyTree->scrollToBottom();
    }
    // Has to follow the loop, since the recall list is made from the items now in the tree.
    rebuildRecallList();
}

void CommandPage::writeCustomSettings()
{
    // After a settings reset nothing is written, otherwise quitting would store this page's layout
    // and history again.
    if (CommandAction::instance()->settingsReset)
        return;
    QStringList entries = savedEntries();
    if (entries.size() > HistoryLimit)
        entries = entries.mid(entries.size() - HistoryLimit);
    SettingsHandle settings = createSettings();
    settings->setValue(pageKey(QStringLiteral("/PgmState")), pgmMainArea->saveState(0));
    settings->setValue(pageKey(QStringLiteral("/CmdHistoryList")), entries);
    syncSettings(*settings);
}

// Keys typed into the output widget.

bool CommandPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != output)
        return OrvexPage::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && !output->isVisible())
        return true; // kept focus while another page hides it (the help page): typed there, run nowhere
    // Read once, so the shortcut test and the switch below act on the same interpreter state for
    // this event.
    const OrvexMode mode = interpreterMode();
    // Qt offers a key as ShortcutOverride before it tries shortcuts. In the idle and
    // wait-for-string states that takes its normal course; while a program runs or waits for a
    // key, the decision is made here.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::Shortcut) {
        if (mode != OrvexRunning && mode != OrvexWaitKey)
            return OrvexPage::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride && isWindowShortcut(static_cast<QKeyEvent*>(event))) {
            // Ignoring lets Qt go on to the shortcut. The event is still reported as handled so
            // that the output widget does not see it and claim the key for itself.
            event->ignore(); // the window's shortcut acts; the program does not get the key
            return true;
        }
        // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which then
        // reaches the switch below.
        event->accept();
        return true;
    }
    // An open list in the widget needs the arrows, Return and Escape itself, so keys bypass the
    // switch while it is active.
    if (event->type() != QEvent::KeyPress || output->isListActive())
        return OrvexPage::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    output->recordCaret();
    switch (mode) {
    case OrvexIdle: return idleKey(key);
    case OrvexRunning:
        // Each key is appended to the type-ahead as one character and withheld from the widget, so
        // typing cannot alter the output being written.
        if (!isModifierKey(key->key())) {
            keyBuffer += QChar(commandKeyCode(key->key(), key->modifiers()));
            CommandAction::instance()->showRunningStatus(); // the lines taken, in order
        }
        return true;
    // Here a key replaces keyAnswer instead of being appended: if two arrive before the answer is
    // read, the later one counts.
    case OrvexWaitKey:
        if (!isModifierKey(key->key()))
            keyAnswer = QChar(commandKeyCode(key->key(), key->modifiers()));
        output->moveToLastValidPosition();
        return true;
    case OrvexWaitString: return waitStringKey(key);
    }
    return false;
}

// An enabled action or shortcut of the window that holds the output has these keys, held with Ctrl
// or Alt: keys without them (F1, Escape, ...) stay the program's to read.
bool CommandPage::isWindowShortcut(const QKeyEvent* key) const
{
    if (isModifierKey(key->key()) || !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QKeySequence keys = keySequence(key);
    // Tested before the search, so Ctrl+V during a run goes to the program even though an enabled
    // Paste action may hold it.
    if (editsOutput(keys))
        return false;
    QWidget* window = output->window();
    for (const QAction* action : window->findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(keys))
            return true;
    // A QShortcut is not a QAction, so the search above does not find shortcuts created directly
    // on a widget.
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>())
        if (shortcut->isEnabled() && shortcut->key() == keys)
            return true;
    return false;
}

// Call it only when text is selected: without a selection QScintilla reports -1 for all four
// values, which would read as lying above the prompt.
bool CommandPage::selectionAbovePrompt() const
{
    int fromLine = 0, fromIndex = 0, toLine = 0, toIndex = 0;
    output->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    return fromLine < output->promptLineNumber() || toLine < output->promptLineNumber();
}

bool CommandPage::caretAtPromptStart() const
{
    int line = 0, index = 0;
    output->getCursorPosition(&line, &index);
    return line == output->promptLineNumber() && index == 0;
}

bool CommandPage::idleKey(QKeyEvent* key)
{
    int line = 0, index = 0;
    output->getCursorPosition(&line, &index);
    const bool selected = output->hasSelectedText();
    // Return runs the input from the prompt line or below, and from anywhere when text is
    // selected. Shift+Return is left out and falls through to the widget.
    if ((line >= output->promptLineNumber() || selected) && isReturnKey(key->key())
        && !(key->modifiers() & Qt::ShiftModifier)) {
        CommandAction::instance()->execute(output->inputText(false), false, true);
        return true;
    }
    if (line < output->promptLineNumber() && !selected && key->key() != Qt::Key_PageUp
        && key->key() != Qt::Key_PageDown && !isModifierKey(key->key())) {
        output->moveToLastValidPosition();
        QCoreApplication::processEvents();
    }
    return idleTableKey(key);
}

// True means the key is used up here; false lets the widget process it. A case that breaks instead
// goes on to the selection check at the end.
bool CommandPage::idleTableKey(QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods = key->modifiers();
    // The keypad's page keys carry KeypadModifier and should count as unmodified.
    const bool plain = mods == Qt::NoModifier || mods == Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Space:
        if (mods != Qt::ControlModifier)
            break;
        output->callTip();
        if (const int source = PreferencesData::instance().intValue(PreferencesData::SrcAutocompleteSource, 0);
            source >= 1 && source <= 3) {
            output->autoCompleteFromAPIs();
            return true;
        }
        return false;
    case Qt::Key_U:
        if (mods != Qt::ControlModifier)
            break;
        output->clearInput();
        return true;
    case Qt::Key_Escape:
        // An open call tip has the first claim on Escape: the widget closes it, and only a further
        // Escape clears the input.
        if (output->SendScintilla(QsciScintillaBase::SCI_CALLTIPACTIVE))
            return false;
        output->clearInput();
        return true;
    case Qt::Key_Backspace:
        // At column 0 of the prompt line Backspace would join the input to the output line above,
        // so it is swallowed. A selection reaching above the prompt is not deleted either; one
        // inside the input is left to the widget.
        if (caretAtPromptStart() && !output->hasSelectedText())
            return true;
        if (output->hasSelectedText() && selectionAbovePrompt()) {
            output->moveToLastValidPosition();
            return true;
        }
        return false;
    case Qt::Key_Left:
        if (!caretAtPromptStart())
            return false;
        output->recordCaret();
        output->rememberValidPosition();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods & Qt::ShiftModifier)
            return false;
        // An index equal to the list's size means no entry is recalled: with three commands, 0 to
        // 2 are entries and 3 is the user's own input. That input is saved before the step away
        // from it.
        if (key->key() == Qt::Key_Up && historyIndex == recallList.size())
            savedInput = output->inputText(false);
        historyStep(key->key() == Qt::Key_Up);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (mods == Qt::ControlModifier) {
            // Plain page keys search the history, so Ctrl gives access to scrolling: the event is
            // changed in place and passed on as an unmodified page key.
            key->setModifiers(Qt::NoModifier); // the widget scrolls a page
            return false;
        }
        if (!plain)
            return false;
        if (key->key() == Qt::Key_PageUp && historyIndex == recallList.size())
            savedInput = output->inputText(false);
        historySearch(key->key() == Qt::Key_PageUp);
        return true;
    default: break;
    }
    // Typing over a selection that reaches above the prompt would replace earlier output, so the
    // caret is moved first. Ctrl+C is exempt because moving the caret would lose the text to be
    // copied.
    const bool copyKey = key->key() == Qt::Key_C && mods == Qt::ControlModifier;
    if (output->hasSelectedText() && !isModifierKey(key->key()) && !copyKey && selectionAbovePrompt())
        output->moveToLastValidPosition();
    return false;
}

bool CommandPage::waitStringKey(QKeyEvent* key)
{
    int line = 0, index = 0;
    output->getCursorPosition(&line, &index);
    const int promptLine = output->promptLineNumber();
    const int promptIndex = output->promptColumn();
    const bool backspace = key->key() == Qt::Key_Backspace;
    // The answer begins at the prompt column. With that column at 6, Backspace at index 6 is
    // swallowed after the caret is reset, while at 7 it may delete one character.
    if (line != promptLine || index < promptIndex || (backspace && index == promptIndex)) {
        output->moveToLastValidPosition();
        return backspace;
    }
    // Keys without text, such as the arrows, give a null character. It fails the test for
    // printable characters, and the key is swallowed further down.
    const QChar typed = key->text().isEmpty() ? QChar() : key->text().at(0);
    if (typed.isLetterOrNumber() || typed == QLatin1Char(' ') || typed.isSymbol() || typed.isPunct())
        return false;
    if (backspace) {
        output->rememberValidPosition();
        return false;
    }
    if (!isReturnKey(key->key()))
        return true;
    // For the prompt "Name? " the column is 6; with "Bob" typed the caret is at 9, and mid(6, 3)
    // yields "Bob".
    QString answer = output->text(promptLine).mid(promptIndex, index - promptIndex);
    // A bare Return is stored as a line break, so keyAnswer is not left empty by an answered
    // prompt.
    keyAnswer = answer.isEmpty() ? QStringLiteral("\n") : answer;
    output->endInputLine();
    return true;
}
