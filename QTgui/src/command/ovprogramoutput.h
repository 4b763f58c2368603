// The command window's text area: program output written (inserted or overwritten) at the output
// position, the cursor and screen sequences programs print, the marked input lines, the editable
// input region and the buffer limit. Not the keys of the command window (the command page's).
#pragma once

#include "codeedit/abstractqsciscintilla.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"

#include <QSet>

// Writes program output at one output position that text, cursor sequences and scrolls share, and
// tracks the prompt separately to bound the input region. A sequence is parsed, planned against a
// snapshot of the widget's state, then carried out through the same move and write steps as plain
// text. Marked lines are kept as a set, so the arrows can be deleted and put back after edits.
// Nothing is trimmed until applyPreferences has read a positive buffer size.
struct EscapeContext;
struct EscapeScroll;

class OVProgramOutput : public AbstractQsciScintilla, public ProgramOutputInterface
{
    Q_OBJECT
    Q_INTERFACES(ProgramOutputInterface)

public:
    explicit OVProgramOutput(QWidget* parent = nullptr);
    ~OVProgramOutput() override;

    void writeText(const QString& text) override;
    void writeSegment(const QString& text);
    void echoCommand(const QString& text);
    void handleEscapeSequence(const QString& sequence) override;
    // A line of -1 opens a new input line at the end, adding a line end if the caret is not in
    // column 0; only that case stores the line for later redraws.
    void addMarker(int line) override;
    void setPromptHere();
    void rememberValidPosition();
    // Clamps to the present text and calls the base setCursorPosition, because the override here
    // would move the output position too.
    void moveToLastValidPosition();
    QString inputText(bool toCaret);
    void clearInput();
    void recordCaret();
    void showWaitingCaret();
    void restoreCaret();
    // With a buffer of 100 and 250 lines, a forced trim keeps lines from 150 on and a prompt at
    // 249 becomes 99; unforced, nothing goes until the text exceeds 300 lines.
    void trimBuffer(bool force);
    // The completion words: the data page's symbol names, then the library tool's names.
    void refreshCompletionWords(const QStringList& symbolNames, const QStringList& libraryNames);
    virtual void applyPreferences();

    void clear() override;
    void setCursorPosition(int line, int index) override;
    int mapAutocompletionSource(const int& preference) override;
    bool isAutocompleteManual() override;

    // The command executor's side (ProgramOutputInterface).
    void appendText(const QString& text) override;
    void moveOutputPositionToEnd() override;
    int caretColumn() const override;
    void setUndoCollection(bool on) override;
    void trimText(bool force) override { trimBuffer(force); }
    void finishRun() override;
    int outputLine() const override { return AbstractQsciScintilla::outputLine; }
    int outputIndex() const override { return AbstractQsciScintilla::outputIndex; }
    void beginInputRequest() override;
    void insertAtPrompt(const QString& text, bool caretAfter) override;
    void endInputLine() override;
    void endInputRequest() override { restoreCaret(); }
    void takeFocus() override;

    int promptLineNumber() const { return promptLine; }
    int promptColumn() const { return promptIndex; }
    int lastValidLineNumber() const { return lastValidLine; }
    int lastValidColumn() const { return lastValidIndex; }
    QSet<int> inputMarkerLines() const { return markerLines; }
    bool overwriting() const { return overwriteMode; }
    int bufferLines() const { return bufferSize; }

public slots:
    void redrawMarkers();
    void reset();
    void paste() override;
    void gotoEnd();
    void setEndStyled() override;
    void handleShortcut(int key, int modifiers);
    void setCurrentLineNumber(int row, int col);
    void handleModeChanged(OrvexMode newMode);
    void handleUserMod(int type);

private slots:
    void noteUndoRedo(int pos, int mtype, const char* text, int len, int added, int line, int foldNow, int foldPrev,
                      int token, int annotationLinesAdded);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Restores the mask it found, so nested guards, as when writeText calls writeSegment, leave
    // the outer one in force.
    class QuietWrite;
    void connectSignals();
    // Pads the target first so the selection has text to cover: "ab\ncd" ends one line down at
    // column 2.
    void overwriteSegment(const QString& text);
    void insertBytes(int position, const QString& text);
    void appendAtEnd(const QString& text);
    int lineTextLength(int line);
    void padLine(int line, int column);
    void moveCursorTo(int line, int index);
    void scrollRectangle(const EscapeScroll& scroll);
    EscapeContext escapeContext();
    // While a program waits for a key or string, only the prompt line counts; otherwise later
    // lines do too.
    bool insideInputRegion(int line, int index) const;

    int cursorLine = 0;
    int cursorIndex = 0;
    bool overwriteMode = false;
    int promptLine = 0;
    int promptIndex = 0;
    int lastValidLine = 0;
    int lastValidIndex = 0;
    int bufferSize = 0;
    QSet<int> markerLines;
    OrvexMode mode = OrvexIdle;
    int savedPosition = 0;
    int keyModifications = 0; // the modification bits announced during the key being handled
};
