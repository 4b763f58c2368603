// The command window's text area: program output written (inserted or overwritten) at the output
// position, the cursor and screen sequences programs print, the marked input lines, the editable
// input region and the buffer limit. Not the keys of the command window (the command page's).
#include "command/ovprogramoutput.h"

#include "codeedit/lexer/qscilexerorvex.h"
#include "command/outputescape.h"
#include "command/outputtrim.h"
#include "icons/iconfactory.h"
#include "preferences/preferencesdata.h"

#include <Qsci/qsciapis.h>

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int PROMPT_ICON_SIZE = 16;    // the prompt arrow's pixmap in the marker margin
constexpr int PROMPT_MARGIN_EXTRA = 10; // room beside the arrow
constexpr int CLICK_VIEW_OFFSET = 4;    // a click outside the input region shows this line below the top
constexpr int WAITING_CARET_WIDTH = 3;

PreferencesData& prefs() { return PreferencesData::instance(); }

// The component's own accessible counts the characters from the start of the document at every
// caret move (the caret's offset). Without an accessibility client the output widget is served a
// plain one, so a full buffer does not slow each key and repaint; with a client, the component's.
QAccessibleInterface* outputAccessible(const QString& className, QObject* object)
{
    if (QAccessible::isActive() || className != QLatin1String(OVProgramOutput::staticMetaObject.className()) ||
        !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

} // namespace

// While the program writes, the widget sends no modification notifications. The component answers
// each one (before any handler) with the text offset of the change counted in characters from the
// start of the document, so with a full buffer every write would cost a pass over the whole text.
// Nothing here needs them for output: the caret, the prompt and the markers are set by the writer.
// Keys typed at the prompt are told after the key instead (keyPressEvent).
class OVProgramOutput::QuietWrite
{
public:
    // told: the modifications still notified (none, or only the ones announced before a change).
    explicit QuietWrite(OVProgramOutput& output, long told = 0)
        : output(output), mask(output.SendScintilla(SCI_GETMODEVENTMASK))
    {
        output.SendScintilla(SCI_SETMODEVENTMASK, told);
    }
    ~QuietWrite() { output.SendScintilla(SCI_SETMODEVENTMASK, mask); }
    QuietWrite(const QuietWrite&) = delete;
    QuietWrite& operator=(const QuietWrite&) = delete;

private:
    OVProgramOutput& output;
    const long mask;
};

OVProgramOutput::OVProgramOutput(QWidget* parent) : AbstractQsciScintilla(parent)
{
    setFolding(NoFoldStyle, 2);
    setAcceptDrops(false);
    setMarginWidth(1, IconFactory::icon(IconFactory::PromptArrow).pixmap(PROMPT_ICON_SIZE).width() + PROMPT_MARGIN_EXTRA);
    setLexer(new QsciLexerORVEX(this)); // owned here, so it goes with the widget
    updateApiEntries(QStringList());
    setParseSizeLimit(0);
    connectSignals();
    // Installed after the component's own factory, so asked first.
    static const bool accessibleInstalled = (QAccessible::installFactory(outputAccessible), true);
    Q_UNUSED(accessibleInstalled);
}

OVProgramOutput::~OVProgramOutput() = default;

void OVProgramOutput::connectSignals()
{
    connect(this, &QsciScintilla::cursorPositionChanged, this, &OVProgramOutput::setCurrentLineNumber);
    connect(this, &AbstractQsciScintilla::readyToUpdate, this, &OVProgramOutput::showAutocomplete);
    connect(this, &AbstractQsciScintilla::SCN_SHORTCUTEXECUTED, this, &OVProgramOutput::handleShortcut);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &OVProgramOutput::noteUndoRedo);
    connect(this, &AbstractQsciScintilla::userModification, this, &OVProgramOutput::handleUserMod);
    connect(this, &AbstractQsciScintilla::keywordsUpdated, this, &OVProgramOutput::setEndStyled);
    connect(CommandAction::instance(), &CommandAction::modeChanged, this, &OVProgramOutput::handleModeChanged);
}

// --- writing ---------------------------------------------------------------------------------

void OVProgramOutput::insertBytes(int position, const QString& text)
{
    const QByteArray bytes = isUtf8() ? text.toUtf8() : text.toLatin1();
    SendScintilla(SCI_INSERTTEXT, position, bytes.constData());
}

void OVProgramOutput::appendAtEnd(const QString& text) { insertBytes(length(), text); }

void OVProgramOutput::writeText(const QString& text)
{
    const QuietWrite quiet(*this);
    writeSegment(text);
    setEndStyled();
    if (isUndoCollectionEnabled())
        emptyUndoBuffer(); // program output is never undone
}

void OVProgramOutput::writeSegment(const QString& text)
{
    const QuietWrite quiet(*this);
    setOutputPosition(outputPosition);
    if (overwriteMode && outputPosition != length()) {
        overwriteSegment(text);
        return;
    }
    const QByteArray bytes = isUtf8() ? text.toUtf8() : text.toLatin1();
    SendScintilla(SCI_INSERTTEXT, outputPosition, bytes.constData());
    setOutputPosition(outputPosition + int(bytes.size()));
}

// The text of a line, its line end not counted, in indexes.
int OVProgramOutput::lineTextLength(int line)
{
    int endLine = 0, endIndex = 0;
    lineIndexFromPosition(int(SendScintilla(SCI_GETLINEENDPOSITION, line)), &endLine, &endIndex);
    return endIndex;
}

// Blanks at the end of line's text until it reaches column (0-based index).
void OVProgramOutput::padLine(int line, int column)
{
    const int have = lineTextLength(line);
    if (have < column)
        insertBytes(int(SendScintilla(SCI_GETLINEENDPOSITION, line)), QString(column - have, QLatin1Char(' ')));
}

void OVProgramOutput::overwriteSegment(const QString& text)
{
    const int breaks = int(text.count(QLatin1Char('\n')));
    const int targetLine = AbstractQsciScintilla::outputLine + breaks;
    int targetColumn = int(text.size() - text.lastIndexOf(QLatin1Char('\n')) - 1);
    if (breaks == 0)
        targetColumn += AbstractQsciScintilla::outputIndex;
    const int lastLine = lines() - 1;
    if (targetLine <= lastLine)
        padLine(targetLine, targetColumn);
    else
        appendAtEnd(QString(targetLine - lastLine, QLatin1Char('\n')) + QString(targetColumn, QLatin1Char(' ')));
    SendScintilla(SCI_SETSEL, outputPosition, positionFromLineIndex(targetLine, targetColumn));
    replaceSelectedText(text);
    setCursorPosition(targetLine, targetColumn);
}

void OVProgramOutput::appendText(const QString& text)
{
    const QuietWrite quiet(*this);
    gotoEnd();
    append(text);
    recolor(currentPosition(), -1);
    gotoEnd();
    redrawMarkers();
}

void OVProgramOutput::echoCommand(const QString& text) { appendText(text + QLatin1Char('\n')); }

void OVProgramOutput::setEndStyled()
{
    const int n = length();
    if (n == 0)
        return;
    SendScintilla(SCI_STARTSTYLING, n - 1);
    SendScintilla(SCI_SETSTYLING, 1, long(0));
}

// --- escape sequences ------------------------------------------------------------------------

EscapeContext OVProgramOutput::escapeContext()
{
    EscapeContext c;
    c.outputLine = AbstractQsciScintilla::outputLine;
    c.outputIndex = AbstractQsciScintilla::outputIndex;
    c.firstVisibleLine = int(SendScintilla(SCI_GETFIRSTVISIBLELINE));
    c.lineCount = lines();
    c.rowLimit = bufferSize > 0 ? bufferSize : ESCAPE_ROW_LIMIT_UNBUFFERED;
    return c;
}

void OVProgramOutput::handleEscapeSequence(const QString& sequence)
{
    const QuietWrite quiet(*this);
    const EscapePlan plan = outputEscapePlan(outputEscapeParse(sequence), escapeContext());
    switch (plan.action) {
    case EscapeAction::MoveTo: moveCursorTo(plan.line, plan.index); break;
    case EscapeAction::InsertMode: overwriteMode = false; break;
    case EscapeAction::OverwriteMode: overwriteMode = true; break;
    case EscapeAction::Clear: clear(); break;
    case EscapeAction::SavePosition: savedPosition = outputPosition; break;
    case EscapeAction::RestorePosition: setOutputPosition(savedPosition); break;
    case EscapeAction::Scroll: scrollRectangle(plan.scroll); break;
    case EscapeAction::None: break;
    }
    if (plan.styleEnd)
        setEndStyled();
}

// The caret, and with it the output position, at (line, index); line ends and blanks extend the text.
void OVProgramOutput::moveCursorTo(int line, int index)
{
    const int lastLine = lines() - 1;
    if (line > lastLine)
        appendAtEnd(QString(line - lastLine, QLatin1Char('\n')));
    padLine(line, index);
    setCursorPosition(line, index);
}

void OVProgramOutput::scrollRectangle(const EscapeScroll& scroll)
{
    const int before = outputPosition;
    for (const auto& [destination, source] : outputEscapeScrollRows(scroll)) {
        QString part(scroll.width, QLatin1Char(' '));
        if (source >= 0 && source < lines()) {
            QString sourceText = text(source);
            while (sourceText.endsWith(QLatin1Char('\n')) || sourceText.endsWith(QLatin1Char('\r')))
                sourceText.chop(1);
            part = sourceText.mid(scroll.leftIndex, scroll.width).leftJustified(scroll.width, QLatin1Char(' '));
        }
        moveCursorTo(destination, scroll.leftIndex);
        writeText(part);
    }
    setOutputPosition(before);
}

// --- markers and the input region -------------------------------------------------------------

void OVProgramOutput::addMarker(int line)
{
    const QuietWrite quiet(*this);
    const bool newInputLine = line == -1;
    if (newInputLine) {
        gotoEnd();
        if (cursorIndex != 0) {
            appendAtEnd(QStringLiteral("\n"));
            gotoEnd();
        }
        promptLine = lastValidLine = cursorLine;
        promptIndex = lastValidIndex = cursorIndex;
        setEndStyled();
        line = promptLine;
    }
    if (!(markersAtLine(line) & (1u << MarkerPromptArrow)))
        markerAdd(line, MarkerPromptArrow);
    if (newInputLine)
        markerLines.insert(line);
}

void OVProgramOutput::redrawMarkers()
{
    markerDeleteAll(-1);
    for (int line : markerLines)
        addMarker(line);
}

// The component tells of undo and redo only through its modifications; the markers are redrawn once
// the step is done, outside the notification.
void OVProgramOutput::noteUndoRedo(int, int mtype, const char*, int, int, int, int, int, int, int)
{
    keyModifications |= mtype;
    if (mtype & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO))
        QMetaObject::invokeMethod(this, &OVProgramOutput::redrawMarkers, Qt::QueuedConnection);
}

void OVProgramOutput::reset()
{
    clear();
    addMarker(-1);
}

void OVProgramOutput::paste()
{
    AbstractQsciScintilla::paste();
    redrawMarkers();
}

void OVProgramOutput::gotoEnd()
{
    AbstractQsciScintilla::moveOutputPositionToEnd();
    recordCaret();
}

void OVProgramOutput::moveOutputPositionToEnd() { gotoEnd(); }

void OVProgramOutput::handleShortcut(int key, int modifiers)
{
    if (key == Qt::Key_V && (modifiers & Qt::ControlModifier)) // the editor base reports Qt's modifier bits
        redrawMarkers();
}

void OVProgramOutput::setCurrentLineNumber(int row, int col)
{
    cursorLine = row;
    cursorIndex = col;
}

void OVProgramOutput::handleModeChanged(OrvexMode newMode) { mode = newMode; }

void OVProgramOutput::recordCaret() { getCursorPosition(&cursorLine, &cursorIndex); }

void OVProgramOutput::setPromptHere()
{
    recordCaret();
    promptLine = lastValidLine = cursorLine;
    promptIndex = lastValidIndex = cursorIndex;
    setEndStyled();
}

void OVProgramOutput::rememberValidPosition()
{
    lastValidLine = cursorLine;
    lastValidIndex = cursorIndex;
}

void OVProgramOutput::moveToLastValidPosition()
{
    const int line = std::clamp(lastValidLine, 0, lines() - 1);
    const int index = std::min(lastValidIndex, lineTextLength(line));
    QsciScintilla::setCursorPosition(line, index); // the output position stays
    cursorLine = lastValidLine = line;
    cursorIndex = lastValidIndex = index;
}

bool OVProgramOutput::insideInputRegion(int line, int index) const
{
    if (mode == OrvexWaitKey || mode == OrvexWaitString)
        return line == promptLine && index >= promptIndex;
    return line > promptLine || (line == promptLine && index >= promptIndex);
}

QString OVProgramOutput::inputText(bool toCaret)
{
    const int caret = currentPosition();
    const int from = positionFromLineIndex(promptLine, 0);
    const QString input = text(from, toCaret ? caret : length());
    SendScintilla(SCI_GOTOPOS, caret);
    SendScintilla(SCI_CALLTIPCANCEL);
    SendScintilla(SCI_AUTOCCANCEL);
    return input;
}

void OVProgramOutput::clearInput()
{
    const int from = positionFromLineIndex(promptLine, 0);
    SendScintilla(SCI_DELETERANGE, from, length() - from);
    if (length() == 0)
        redrawMarkers();
    SendScintilla(SCI_CALLTIPCANCEL);
}

// A key runs with only the announcements of changes notified (they carry no text offset); what the
// key changed is told to the listeners once it is done. An accessibility client gets every change.
void OVProgramOutput::keyPressEvent(QKeyEvent* event)
{
    if (QAccessible::isActive()) {
        AbstractQsciScintilla::keyPressEvent(event);
        return;
    }
    keyModifications = 0;
    {
        const QuietWrite quiet(*this, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
        AbstractQsciScintilla::keyPressEvent(event);
    }
    const int announced = keyModifications;
    if (!(announced & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)))
        return;
    emit textChanged();
    tellUserModification((announced & (SC_PERFORMED_USER | SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) |
                         (announced & SC_MOD_BEFOREINSERT ? SC_MOD_INSERTTEXT : 0) |
                         (announced & SC_MOD_BEFOREDELETE ? SC_MOD_DELETETEXT : 0));
}

void OVProgramOutput::mouseReleaseEvent(QMouseEvent* event)
{
    AbstractQsciScintilla::mouseReleaseEvent(event);
    if (hasSelectedText())
        return; // output can be selected and copied
    recordCaret(); // the caret's signal comes with the next update, after this event
    if (insideInputRegion(cursorLine, cursorIndex)) {
        rememberValidPosition();
        return;
    }
    moveToLastValidPosition();
    ensureLineVisible(firstVisibleLine() + CLICK_VIEW_OFFSET);
}

void OVProgramOutput::handleUserMod(int)
{
    if (mode == OrvexRunning)
        return;
    recordCaret();
    if (!hasSelectedText() && insideInputRegion(cursorLine, cursorIndex))
        rememberValidPosition();
    if (mode == OrvexWaitKey || mode == OrvexWaitString)
        setEndStyled();
}

// --- runs, input requests, trimming -----------------------------------------------------------

void OVProgramOutput::finishRun()
{
    overwriteMode = false;
    trimBuffer(true);
    redrawMarkers();
    gotoEnd();
}

void OVProgramOutput::beginInputRequest()
{
    setOutputPosition(outputPosition);
    recordCaret();
    setPromptHere();
    showWaitingCaret();
}

void OVProgramOutput::insertAtPrompt(const QString& text, bool caretAfter)
{
    const int at = positionFromLineIndex(promptLine, promptIndex);
    const int before = length();
    insertBytes(at, text);
    SendScintilla(SCI_GOTOPOS, caretAfter ? at + (length() - before) : at);
    recordCaret();
}

void OVProgramOutput::endInputLine()
{
    if (lines() < promptLine + 2)
        append(QStringLiteral("\n"));
    setCursorPosition(promptLine + 1, 0);
}

void OVProgramOutput::takeFocus() { setFocus(Qt::OtherFocusReason); }

int OVProgramOutput::caretColumn() const
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    return index;
}

void OVProgramOutput::setUndoCollection(bool on) { AbstractQsciScintilla::setUndoCollection(on); }

void OVProgramOutput::showWaitingCaret()
{
    setCaretForegroundColor(Qt::red);
    setCaretWidth(WAITING_CARET_WIDTH);
    raise();
    setFocus(Qt::OtherFocusReason);
}

void OVProgramOutput::restoreCaret()
{
    applyPreferences();
    setCaretWidth(1);
}

void OVProgramOutput::trimBuffer(bool force)
{
    const int first = outputTrimFirstKept(lines(), bufferSize, force);
    if (first < 0)
        return;
    const QuietWrite quiet(*this);
    setText(text(positionFromLineIndex(first, 0), length()));
    markerLines = outputTrimShiftMarkers(markerLines, first);
    // The input region moves with the text; a region that went with the trimmed lines starts at the top.
    const int shiftedPrompt = outputTrimShiftLine(promptLine, first);
    promptIndex = shiftedPrompt < 0 ? 0 : promptIndex;
    promptLine = std::max(0, shiftedPrompt);
    const int shiftedValid = outputTrimShiftLine(lastValidLine, first);
    lastValidIndex = shiftedValid < 0 ? 0 : lastValidIndex;
    lastValidLine = std::max(0, shiftedValid);
    gotoEnd();
    setEndStyled();
}

void OVProgramOutput::refreshCompletionWords(const QStringList& symbolNames, const QStringList& libraryNames)
{
    updateApiEntries(symbolNames + libraryNames);
}

void OVProgramOutput::applyPreferences()
{
    applyColorPreferences();
    if (QsciLexer* lex = lexer())
        setMarginsBackgroundColor(lex->paper(0));
    bufferSize = prefs().intValue(PreferencesData::CmdBufferSize, 0);
    setAutoCompletionThreshold(prefs().intValue(PreferencesData::CmdAutocompleteThreshold, 0));
}

void OVProgramOutput::clear()
{
    markerLines.clear();
    QsciScintilla::clear();
}

void OVProgramOutput::setCursorPosition(int line, int index)
{
    setOutputPosition(positionFromLineIndex(line, index));
}

int OVProgramOutput::mapAutocompletionSource(const int& preference) { return preference != 0 ? AcsAPIs : AcsNone; }

bool OVProgramOutput::isAutocompleteManual()
{
    return prefs().boolValue(PreferencesData::CmdAutocompleteManual, false) || mode != OrvexIdle;
}
