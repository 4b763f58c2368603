// The common base of the desktop's ORVEX code editors: fixed set-up, the completion policy, the known-word
// list, the debounced parse signal, colours and fonts from the preferences, word and expression extraction.
// Not a parser (subclasses parse when readyToUpdate says so), not a document with a file.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QAtomicInt>
#include <QExplicitlySharedDataPointer>
#include <QLineEdit>
#include <QSharedData>
#include <QStringList>
#include <QTimer>

class QColor;
class QFont;
class QsciAPIs;
class QsciLexer;
class QKeyEvent;
class QKeySequence;
class QPoint;
class QWidget;

class AbstractQsciScintilla : public QsciScintilla
{
    Q_OBJECT

public:
    // The parse wait and completion state that the views of one document share.
    class SharedState : public QSharedData
    {
    public:
        QTimer parseTimer;
        bool textChangedPending = false;
        bool suppressAutocomplete = false;
        int lastModificationType = 0;
        int parseSizeLimit = DefaultParseSizeLimit;
    };

    // Documents longer than this (bytes) get no parse waits: typing must never wait for the parser.
    static constexpr int DefaultParseSizeLimit = 2097152;
    // Quiet time after the last text change or caret move before a parse is due.
    static constexpr int ParseDelayMs = 500;

    // Autocompletion image numbers, as API entries name them after their "?".
    enum ApiImage {
        ImageFunction = 1,
        ImageConstant = 2,
        ImageKeyword = 3,
        ImageProcedure = 4,
        ImageVariable = 5,
        ImageStructure = 6,
        ImageVariable2 = 7,
    };
    // Margin markers and indicators shared by every code editor.
    enum Marker { MarkerPromptArrow = 2, MarkerDebugArrow = 6, MarkerCurrentLine = 7 };
    enum Indicator { IndicatorWordHighlight = 32, IndicatorFindMatch = 33, IndicatorFindHighlight = 34 };
    // The lexer's secondary keyword set (keyword set 1): the built-in functions and procedures.
    static constexpr int FunctionStyle = 16;

    explicit AbstractQsciScintilla(QWidget* parent = nullptr);
    // A second view of other's document (split window): shares its parse wait, makes no connections.
    AbstractQsciScintilla(AbstractQsciScintilla* other, QWidget* parent = nullptr);
    ~AbstractQsciScintilla() override;

    virtual void setEditorFont(const QFont& font);
    virtual int mapAutocompletionSource(const int& preference);
    virtual bool isAutocompleteManual();

    void replace(const QString& replaceStr) override;

    void applyColorPreferences();
    void updateApiEntries(QStringList entries);
    void setParseSizeLimit(int limit);
    int parseSizeLimit() const;
    void goToLine(int line);
    // Drops the component's own bindings of these keys, so the actions that own them get them.
    void releaseKeys(const QList<QKeySequence>& keys);
    int currentPosition();
    int currentLine();
    int lastVisibleLine();
    void emptyUndoBuffer();
    bool isUndoCollectionEnabled();
    void setUndoCollection(bool collect);
    void setOutputPosition(int position);
    void moveOutputPositionToEnd();

    QString wordAtCursor(bool members);
    static QString wordAt(const QString& text, int index, bool members, int* start = nullptr);
    QString expressionAtPoint(const QPoint& point, int* line, int* start, int* index);

    // Words that completion from the document leaves out (they come from the API entries already).
    void setAutoCompletionExcludedWords(const QStringList& words);
    QStringList autoCompletionExcludedWords() const { return excludedWords; }
    // The document's words longer than prefix that start with it, sorted, without the excluded ones; with a
    // context only the members written after "context." or "context->".
    QStringList documentWords(const QString& prefix, const QString& context = QString());
    // Whether the style of the character before the caret is a comment or string of the lexer.
    bool caretAfterCommentOrString();

    const SharedState& state() const { return *sharedState; }
    // The API entries as updateApiEntries last handed them to the lexer's QsciAPIs.
    static QStringList rawApiEntries(QsciAPIs* apis);
    // Stops a running preparation of the lexer's word list and waits for its thread.
    void cancelApiPreparation();

    // Ctrl+E hands the editor to this (the command executor opens the word at the caret in the data page).
    using OpenSymbolHook = void (*)(AbstractQsciScintilla* editor);
    static OpenSymbolHook openSymbolHook;

signals:
    void keywordsUpdated();
    void readyToUpdate(bool textChanged);
    void updatingParser();
    void requestMarginMarkers();
    void userModification(int type);
    // A key press that ran one of the editing component's key commands (paste, undo, ...).
    void SCN_SHORTCUTEXECUTED(int key, int modifiers);

public slots:
    void handleCharAdded(int charadded);
    void clearSelection();
    void updateParser(bool textChanged = false);
    virtual void runSelectedText();
    void cancelAutocomplete();
    // Ctrl+F1: moves to the declaration of the name at the caret; false when there is none here.
    virtual bool goToDeclaration() { return false; }

protected slots:
    void showAutocomplete(bool textChanged = false);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The editing component's own handling of a typed character, then the block ends' indentation.
    void componentHandleCharAdded(int charadded);
    // A line ended by Return that closes a block (endp, endfor, endif, endo, ...) or continues one
    // (else, elseif) takes the indentation of the line that opened the block, and the new line the
    // one of the block's next statement.
    void indentAfterBlockEnd(int line);
    // Offers the completion list from source with the threshold test on and single-entry auto-choice off.
    void startAutoCompletionFrom(AutoCompletionSource source);
    // A change of the text by the user (mtype: the component's modification bits) told to the listeners.
    void tellUserModification(int mtype);

    int outputPosition = 0;
    int outputLine = 0;
    int outputIndex = 0;
    QExplicitlySharedDataPointer<SharedState> sharedState;

private slots:
    void parserFinished();
    void setupKeywords();
    void handleMod(int pos, int mtype, const char* text, int len, int added, int line, int foldNow, int foldPrev,
                   int token, int annotationLinesAdded);

private:
    void commonSetup();
    void connectOwnSignals();
    void takeOverCharAdded();
    void recordOutputPosition();
    struct CompletionContext {
        QString context; // the word before a start separator ("s" of "s.ab")
        QString prefix;  // the word being typed
        bool afterSeparator = false;
    };
    CompletionContext completionContextAtCaret();
    QStringList completionWords(AutoCompletionSource source, const CompletionContext& at);
    void showWordList(const QStringList& words, int typed);
    void applyLexerColours(QsciLexer& lex, const QColor& background);

    static constexpr const char* RawEntriesProperty = "orvexRawApiEntries";
    static constexpr char ListSeparator = '\x03'; // between the entries of a shown list, never in a word

    QStringList excludedWords;
};

// A modal text input; width 500 and height 100 when not positive. Empty unless accepted; *ok says which.
QString textInputDialog(QWidget* parent, const QString& title, const QString& label, int width, int height,
                        QLineEdit::EchoMode mode, const QString& text, bool* ok = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags(),
                        Qt::InputMethodHints hints = Qt::ImhNone);
