// The editor base: set-up, parse waits, completion policy, known words, colours, fonts and caret helpers.
// Not word extraction itself (editorwords.cpp) nor the built-in word list (apiwords.cpp).
#include "codeedit/abstractqsciscintilla.h"

#include "codeedit/apiwords.h"
#include "codeedit/editorwords.h"
#include "codeedit/lexer/lexerstylequery.h"
#include "codeedit/lexer/qscilexerorvex.h"
#include "execution/commandaction.h"
#include "framework/utils/themedicon.h"
#include "icons/iconfactory.h"
#include "preferences/preferencesdata.h"

#include <Qsci/qsciapis.h>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QCoreApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QShortcut>

// Gives a Scintilla-based code editor its shared behaviour. Text changes and caret moves reach
// updateParser, which restarts one timer; its timeout emits readyToUpdate, the cue for subclasses
// to parse. Typed characters reach handleCharAdded, which runs the component's own handler under
// temporary completion settings and may then show a list built here. updateApiEntries fills the
// lexer's word list and emits keywordsUpdated, from which setupKeywords derives the function names
// to colour. The timer and the completion flags sit in sharedState, which split views hold in
// common, and a lexer must be set before entries or its colours can be applied.
AbstractQsciScintilla::OpenSymbolHook AbstractQsciScintilla::openSymbolHook = nullptr;

namespace {

constexpr int ImageSize = 16; // completion images and margin marker pixmaps, in pixels
constexpr int MarginDarken = 110;
constexpr int FoldMarginDarken = 105;

// Completion image number to code-model icon kind.
constexpr int imageKinds[][2] = {{1, 2}, {2, 1}, {3, 5}, {4, 3}, {5, 4}, {6, 0}, {7, 4}};

PreferencesData& prefs() { return PreferencesData::instance(); }

QColor colourPreference(int key) { return QColor(prefs().stringValue(key, QVariant())); }

// The editing component's own typed-character slot, reached past a subclass slot of the same name.
QMetaMethod componentCharAddedSlot()
{
    static const QMetaMethod slot =
        QsciScintilla::staticMetaObject.method(QsciScintilla::staticMetaObject.indexOfSlot("handleCharAdded(int)"));
    return slot;
}

QMetaMethod charAddedSignal()
{
    static const QMetaMethod signal = QsciScintillaBase::staticMetaObject.method(
        QsciScintillaBase::staticMetaObject.indexOfSignal("SCN_CHARADDED(int)"));
    return signal;
}

// '#' counts as part of a word here as it does in the patterns of documentWords, so a prefix cut
// off at the caret can match the words found there.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '#'; }

// The words that open, continue and close a block at the start of a line.
const QStringList BLOCK_OPENERS = {QStringLiteral("if"),    QStringLiteral("do"),          QStringLiteral("for"),
                                   QStringLiteral("proc"),  QStringLiteral("keyword"),     QStringLiteral("threadbegin"),
                                   QStringLiteral("threadfor")};
const QStringList BLOCK_MIDDLES = {QStringLiteral("else"), QStringLiteral("elseif")};
const QRegularExpression BLOCK_CLOSER(QStringLiteral("\\b(endif|endo|endp|endfor|threadend|threadendfor)\\b"),
                                      QRegularExpression::CaseInsensitiveOption);

// The first word of a line, in small letters.
QString firstWord(const QString& line)
{
    int from = 0;
    while (from < line.size() && line.at(from).isSpace()) ++from;
    // Stops at the first character that is not a letter: "  EndIf;" gives "endif", "for(" gives
    // "for", and a line starting with "(" gives an empty word.
    int to = from;
    while (to < line.size() && line.at(to).isLetter()) ++to;
    return line.mid(from, to - from).toLower();
}

bool closesBlock(const QString& line) { return BLOCK_CLOSER.match(firstWord(line)).hasMatch(); }
// An opener that closes its block on the same line ("if x; y = 1; endif;") opens none.
bool opensBlock(const QString& line)
{
    const QString word = firstWord(line);
    // The search for a closing word starts behind the opening one. firstWord has already lowered
    // the case, so indexOf must ignore case to find the word again in a line such as "IF x;".
    return BLOCK_OPENERS.contains(word) && !BLOCK_CLOSER.match(line, line.indexOf(word, 0, Qt::CaseInsensitive) + word.size()).hasMatch();
}

// The preparation's thread has ended when cancelPreparation returns, its start and end events still
// queued: delivered after the next prepare they would end that one (or take its half-built list). The
// word list object receives no other posted events.
void cancelPreparation(QsciAPIs* apis)
{
    apis->cancelPreparation();
    QCoreApplication::removePostedEvents(apis);
}

} // namespace

// This view creates the shared state and is the one that listens to the timer and to its own text
// changes.
AbstractQsciScintilla::AbstractQsciScintilla(QWidget* parent)
    : QsciScintilla(parent), sharedState(new SharedState)
{
    commonSetup();
    connectOwnSignals();
}

// Takes a counted reference to the state, so the timer lives until the last view is gone. Without
// connectOwnSignals this view does not answer the timeout, but its caret moves still restart the
// timer through the connection in commonSetup, and readyToUpdate then comes from the first view.
AbstractQsciScintilla::AbstractQsciScintilla(AbstractQsciScintilla* other, QWidget* parent)
    : QsciScintilla(parent), sharedState(other->sharedState)
{
    commonSetup();
}

AbstractQsciScintilla::~AbstractQsciScintilla()
{
    // The lexer and its word list are children, destroyed after this: a preparation still running
    // would call into the half-destroyed lexer from its thread.
    cancelApiPreparation();
    sharedState.reset();
}

void AbstractQsciScintilla::cancelApiPreparation()
{
    // Without a lexer, or with a word list that is not a QsciAPIs, the pointer is null and nothing
    // happens.
    if (auto* apis = lexer() ? qobject_cast<QsciAPIs*>(lexer()->apis()) : nullptr) cancelPreparation(apis);
}

void AbstractQsciScintilla::connectOwnSignals()
{
    connect(this, &AbstractQsciScintilla::keywordsUpdated, this, &AbstractQsciScintilla::setupKeywords);
    // A change of text is passed as true and a caret move as false, which is how readyToUpdate can
    // tell its listeners whether the text differs.
    connect(this, &QsciScintilla::textChanged, this, [this] { updateParser(true); });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this, &AbstractQsciScintilla::handleMod);
    // Accepting an entry inserts text, which would otherwise look like typing and let
    // showAutocomplete open the list again. The flag holds until parserFinished clears it.
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            &AbstractQsciScintilla::cancelAutocomplete);
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_USERLISTSELECTION), this,
            &AbstractQsciScintilla::cancelAutocomplete);
    connect(&sharedState->parseTimer, &QTimer::timeout, this, &AbstractQsciScintilla::parserFinished);
}

void AbstractQsciScintilla::commonSetup()
{
    // One timeout per quiet spell; a repeating timer would emit readyToUpdate every 500 ms while
    // nobody types.
    sharedState->parseTimer.setSingleShot(true);
    setUtf8(true);
    setBraceMatching(SloppyBraceMatch);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_INDICSETSTYLE, IndicatorFindHighlight, INDIC_STRAIGHTBOX);
    SendScintilla(SCI_INDICSETFORE, IndicatorFindHighlight, QColor("#ff0000"));
    SendScintilla(SCI_INDICSETSTYLE, IndicatorFindMatch, INDIC_STRAIGHTBOX);
    SendScintilla(SCI_INDICSETFORE, IndicatorFindMatch, QColor("#000000"));
    for (const auto& [image, kind] : imageKinds)
        registerImage(image, Utils::codeModelIcon(kind).pixmap(ImageSize, ImageSize));
    markerDefine(IconFactory::icon(IconFactory::PromptArrow).pixmap(ImageSize, ImageSize), MarkerPromptArrow);
    markerDefine(IconFactory::icon(IconFactory::DebugArrow).pixmap(ImageSize, ImageSize), MarkerDebugArrow);
    markerDefine(QsciScintilla::Background, MarkerCurrentLine);
    setEolMode(EolUnix);
    setAutoCompletionUseSingle(AcusExplicit);
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] { updateParser(); });
    // The shortcut is limited to this editor and its children, so several editors in one window
    // can each own the same key without making it ambiguous.
    auto* examine = new QShortcut(QKeySequence(tr("Ctrl+E")), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(examine, &QShortcut::activated, this, [this] {
        if (openSymbolHook) openSymbolHook(this);
    });
    auto* run = new QShortcut(QKeySequence(tr("F4")), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(run, &QShortcut::activated, this, &AbstractQsciScintilla::runSelectedText);
    takeOverCharAdded();
}

// The component connects its own handler in its constructor; this editor's handler replaces it and calls it.
void AbstractQsciScintilla::takeOverCharAdded()
{
    // Left connected, the component's handler would run twice for each character: once from the
    // signal and once from componentHandleCharAdded.
    QObject::disconnect(this, charAddedSignal(), this, componentCharAddedSlot());
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, &AbstractQsciScintilla::handleCharAdded);
}

void AbstractQsciScintilla::componentHandleCharAdded(int charadded)
{
    // A direct invocation finishes before the next line, so the component's own automatic
    // indentation is already in place when the block indentation is worked out.
    componentCharAddedSlot().invoke(this, Qt::DirectConnection, Q_ARG(int, charadded));
    if ((charadded == '\n' || charadded == '\r') && autoIndent() && qobject_cast<QsciLexerORVEX*>(lexer())) {
        int line = 0, index = 0;
        getCursorPosition(&line, &index);
        // The caret stands on the new line by now, so the line just ended is the one above it.
        if (line > 0) indentAfterBlockEnd(line - 1);
    }
}

void AbstractQsciScintilla::indentAfterBlockEnd(int line)
{
    const QString ended = text(line);
    const bool middle = BLOCK_MIDDLES.contains(firstWord(ended));
    if (!middle && !closesBlock(ended)) return;
    int depth = 0;
    for (int above = line - 1; above >= 0; --above) {
        const QString opener = text(above);
        if (closesBlock(opener)) {
            ++depth;
        } else if (opensBlock(opener) && depth-- == 0) {
            const int indent = indentation(above);
            // An indentation width of 0 falls back to the tab width. With an opener at column 4
            // and a width of 4, "else" goes to column 4 and the line after it to 8, while after
            // "endif" both lines get column 4.
            const int width = indentationWidth() > 0 ? indentationWidth() : tabWidth();
            setIndentation(line, indent);
            setIndentation(line + 1, middle ? indent + width : indent);
            // Puts the caret behind the new indentation, where the next statement is typed.
            SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETLINEINDENTPOSITION, line + 1));
            return;
        }
    }
}

void AbstractQsciScintilla::updateParser(bool textChanged)
{
    // Nothing is scheduled during start-up or for a lexer of another kind, so readyToUpdate does
    // not follow from edits made then.
    if (CommandAction::instance()->startingUp || !qobject_cast<QsciLexerORVEX*>(lexer())) return;
    // A limit of 0 or less switches the test off, and a document exactly at the limit still gets
    // its parse.
    if (sharedState->parseSizeLimit > 0 && SendScintilla(SCI_GETTEXTLENGTH) > sharedState->parseSizeLimit) return;
    emit updatingParser();
    SharedState& s = *sharedState;
    // A new wait starts from this call's value alone, while in a running wait a text change
    // sticks. A change at 0 ms and a caret move at 300 ms give one timeout at about 800 ms that
    // still reports true.
    if (!s.parseTimer.isActive()) s.textChangedPending = textChanged;
    else s.textChangedPending = s.textChangedPending || textChanged;
    s.parseTimer.start(ParseDelayMs);
}

void AbstractQsciScintilla::parserFinished()
{
    // The flag is cleared only after the signal. Cleared before it, a listener that calls
    // showAutocomplete directly would reopen the list just after an entry was accepted.
    emit readyToUpdate(sharedState->textChangedPending);
    sharedState->suppressAutocomplete = false;
}

void AbstractQsciScintilla::handleMod(int, int mtype, const char*, int, int, int, int, int, int, int)
{
    tellUserModification(mtype);
}

void AbstractQsciScintilla::tellUserModification(int mtype)
{
    // Both conditions must hold: undo and redo lack the user bit, and changes of style or markers
    // lack the insert and delete bits. The type kept here is what showAutocomplete later uses to
    // stay quiet after a deletion.
    if (!(mtype & SC_PERFORMED_USER) || !(mtype & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))) return;
    sharedState->lastModificationType = mtype;
    emit userModification(mtype);
}

void AbstractQsciScintilla::cancelAutocomplete() { sharedState->suppressAutocomplete = true; }

void AbstractQsciScintilla::replace(const QString& replaceStr)
{
    // Set before the replacement, because the replacement itself changes the text and starts a
    // parse wait.
    sharedState->suppressAutocomplete = true;
    QsciScintilla::replace(replaceStr);
}

int AbstractQsciScintilla::mapAutocompletionSource(const int& preference) { return preference; }

// With this default showAutocomplete returns early and handleCharAdded just forwards to the
// component. A subclass that returns false switches on the completion policy below.
bool AbstractQsciScintilla::isAutocompleteManual() { return true; }

void AbstractQsciScintilla::showAutocomplete(bool textChanged)
{
    const SharedState& s = *sharedState;
    // A list needs a text change that was not a deletion and did not come from an accepted entry
    // or a replacement. A mere caret move ends here.
    if (s.suppressAutocomplete || (s.lastModificationType & SC_MOD_DELETETEXT) || !textChanged) return;
    if (SendScintilla(SCI_AUTOCACTIVE) || isAutocompleteManual()) return;
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    // With the caret after "ab" in "abcd" the word ends two positions further on and no list
    // opens; after "abcd" the two positions are equal and the check passes.
    if (SendScintilla(SCI_WORDENDPOSITION, caret, true) > caret) return; // inside a word
    const int source =
        mapAutocompletionSource(prefs().intValue(PreferencesData::SrcAutocompleteSource, QVariant(0)));
    if (source != AcsNone) startAutoCompletionFrom(AutoCompletionSource(source));
}

void AbstractQsciScintilla::handleCharAdded(int charadded)
{
    if (isAutocompleteManual()) {
        componentHandleCharAdded(charadded);
        return;
    }
    const auto source = AutoCompletionSource(
        mapAutocompletionSource(prefs().intValue(PreferencesData::SrcAutocompleteSource, QVariant(0))));
    const bool blocked = caretAfterCommentOrString();
    const bool ownList = source == AcsDocument || source == AcsAll; // document words: this editor's own list
    // The threshold is set to 0 for the component's handler only. It has to be restored because
    // startAutoCompletionFrom reads it as the user's minimum word length.
    const int threshold = autoCompletionThreshold();
    setAutoCompletionSource(blocked || ownList ? AcsNone : source);
    setAutoCompletionThreshold(0);
    componentHandleCharAdded(charadded); // with threshold 0 only the start characters open a list
    // Between typed characters the component has no source of its own, so it does not open lists
    // beside the ones this class decides on.
    setAutoCompletionSource(AcsNone);
    setAutoCompletionThreshold(threshold);
    const CompletionContext at = completionContextAtCaret();
    // Typing "s." leaves an empty prefix behind a separator, so the members of "s" are offered at
    // once. Ordinary words wait for showAutocomplete and its threshold.
    if (ownList && !blocked && !isListActive() && at.afterSeparator && at.prefix.isEmpty())
        showWordList(completionWords(source, at), 0);
}

// The word being typed before the caret, and the member context when a start separator precedes it.
AbstractQsciScintilla::CompletionContext AbstractQsciScintilla::completionContextAtCaret()
{
    // Works backwards from the caret. For "x = s.ab" the prefix "ab" starts at 6, the separator
    // "." ends there, and the word before it gives the context "s".
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const QString before = text(line).left(index);
    CompletionContext at;
    int from = before.size();
    while (from > 0 && isWordChar(before.at(from - 1))) --from;
    at.prefix = before.mid(from);
    const QStringList separators = lexer() ? lexer()->autoCompletionWordSeparators() : QStringList();
    for (const QString& sep : separators) {
        if (!before.left(from).endsWith(sep)) continue;
        int start = from - int(sep.size());
        const int end = start;
        while (start > 0 && isWordChar(before.at(start - 1))) --start;
        at.context = before.mid(start, end - start);
        // Kept apart from the context, which can be empty after a separator: in ").ab" no word
        // stands before the dot, and documentWords then searches all words.
        at.afterSeparator = true;
        break;
    }
    return at;
}

// The word before the caret must have the threshold's characters; a single entry is never auto-chosen.
void AbstractQsciScintilla::startAutoCompletionFrom(AutoCompletionSource source)
{
    if (caretAfterCommentOrString()) return;
    const CompletionContext at = completionContextAtCaret();
    // With a threshold of 3, "ab" opens nothing and "abc" does. A threshold of 0 or less turns
    // this route off.
    if (autoCompletionThreshold() <= 0 || at.prefix.size() < autoCompletionThreshold()) return;
    if (source == AcsAPIs) autoCompleteFromAPIs();
    else showWordList(completionWords(source, at), int(at.prefix.size()));
}

QStringList AbstractQsciScintilla::completionWords(AutoCompletionSource source, const CompletionContext& at)
{
    QStringList words = documentWords(at.prefix, at.context);
    if (source == AcsAll && lexer() && lexer()->apis()) {
        // The word list expects the parts of the name in order: "s.ab" becomes "s" and "ab", a
        // plain "ab" just itself. It adds its finds to the document's words, and showWordList
        // removes the duplicates.
        QStringList context;
        if (at.afterSeparator) context.append(at.context);
        context.append(at.prefix);
        lexer()->apis()->updateAutoCompletionList(context, words);
    }
    return words;
}

void AbstractQsciScintilla::showWordList(const QStringList& words, int typed)
{
    QStringList list = words;
    // Scintilla by default expects the list already sorted. Only exact duplicates go, so "Abc" and
    // "abc" both remain.
    list.sort(Qt::CaseInsensitive);
    list.removeDuplicates();
    if (list.isEmpty()) return;
    SendScintilla(SCI_AUTOCSETSEPARATOR, ListSeparator);
    SendScintilla(SCI_AUTOCSETCHOOSESINGLE, false);
    SendScintilla(SCI_AUTOCSETIGNORECASE, lexer() ? !lexer()->caseSensitive() : false);
    // typed is the length of the word already before the caret, which an accepted entry completes;
    // it is 0 right after a separator.
    SendScintilla(SCI_AUTOCSHOW, typed, list.join(QChar(ListSeparator)).toUtf8().constData());
}

QStringList AbstractQsciScintilla::documentWords(const QString& prefix, const QString& context)
{
    static const QRegularExpression plainWord(QStringLiteral("[\\w#]+"));
    // The context is escaped because it is text from the document, not a pattern. For "s", the
    // text "s.ab + ps.cd + s->ef" yields "ab" and "ef"; the word boundary keeps "ps" out.
    const QRegularExpression memberWord(QStringLiteral("\\b%1(?:\\.|->)([\\w#]+)").arg(QRegularExpression::escape(context)));
    const QRegularExpression& pattern = context.isEmpty() ? plainWord : memberWord;
    const int group = context.isEmpty() ? 0 : 1;
    const Qt::CaseSensitivity cs = lexer() && !lexer()->caseSensitive() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text()); it.hasNext();) {
        const QString w = it.next().captured(group);
        // Strictly longer than the prefix, so the word being typed does not offer itself. An empty
        // prefix lets every word through that is not excluded.
        if (w.size() > prefix.size() && w.startsWith(prefix, cs) && !excludedWords.contains(w, cs)) found.insert(w);
    }
    // A set has no fixed order, hence the sort that follows.
    QStringList words(found.begin(), found.end());
    words.sort();
    return words;
}

void AbstractQsciScintilla::setAutoCompletionExcludedWords(const QStringList& words) { excludedWords = words; }

bool AbstractQsciScintilla::caretAfterCommentOrString()
{
    // Position 0 has no character before it and counts as neither comment nor string. Elsewhere
    // the style is read at caret - 1, the character last passed.
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    if (caret <= 0) return false;
    if (SendScintilla(SCI_GETENDSTYLED) < caret) SendScintilla(SCI_COLOURISE, 0, caret); // styles arrive on paint
    const int style = int(SendScintilla(SCI_GETSTYLEAT, caret - 1));
    return lexerIsCommentStyle(lexer(), style) || lexerIsStringStyle(lexer(), style);
}

void AbstractQsciScintilla::releaseKeys(const QList<QKeySequence>& keys)
{
    for (const QKeySequence& sequence : keys) {
        if (sequence.isEmpty())
            continue;
        // Only the first key combination of a sequence is compared, since a command is bound to
        // single combinations. Setting 0 unbinds it, for the main and the alternate key
        // separately.
        const int key = sequence[0];
        for (QsciCommand* command : standardCommands()->commands()) {
            if (command->key() == key)
                command->setKey(0);
            if (command->alternateKey() == key)
                command->setAlternateKey(0);
        }
    }
}

// Ctrl+V and the other key commands: subclasses hear of them after the component ran them.
void AbstractQsciScintilla::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const int modifiers = int(event->modifiers());
    // Keeps only the modifiers a binding can contain. The keypad flag, for one, would stop the
    // lookup from finding a bound key; listeners still get the unreduced modifiers.
    const int combined = key | (modifiers & (Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::META));
    const bool command = standardCommands()->boundTo(combined) != nullptr;
    QsciScintilla::keyPressEvent(event);
    if (command) emit SCN_SHORTCUTEXECUTED(key, modifiers);
}

void AbstractQsciScintilla::setupKeywords()
{
    if (!lexer() || !lexer()->apis()) return;
    auto* apis = qobject_cast<QsciAPIs*>(lexer()->apis());
    if (!apis) return;
    // Picks the entries whose image number marks a function or procedure: "Sumc(x)?1" gives
    // "sumc", while "pi?2" does not match. Lowering the case before the duplicate test merges
    // spellings that differ only in case.
    static const QRegularExpression entryWord(QStringLiteral("(\\w+)\\s*.*?\\?[%1%2]").arg(ImageFunction).arg(ImageProcedure));
    QStringList words;
    for (const QString& entry : rawApiEntries(apis)) {
        const QRegularExpressionMatch m = entryWord.match(entry);
        if (!m.hasMatch()) continue;
        const QString w = m.captured(1).toLower();
        if (!words.contains(w)) words.append(w);
    }
    // Replaces the whole of keyword set 1, the words coloured with FunctionStyle, so names missing
    // from the current entries lose that colour.
    SendScintilla(SCI_SETKEYWORDS, 1, words.join(' ').toLatin1().constData());
}

void AbstractQsciScintilla::updateApiEntries(QStringList entries)
{
    if (!lexer()) return;
    auto* apis = qobject_cast<QsciAPIs*>(lexer()->apis());
    // The constructor attaches the new list to the lexer, which also becomes its parent, so it
    // needs no separate hand-over or deletion.
    if (!apis) apis = new QsciAPIs(lexer());
    // Supplied entries with built-in names go before the built-in lines are added, so the built-in
    // versions win. The sort then makes the comparison independent of the order the caller used.
    removeBuiltInNames(entries);
    entries.append(builtInApiLines());
    entries.sort(Qt::CaseSensitive);
    if (entries != rawApiEntries(apis)) {
        cancelPreparation(apis); // its thread reads the entries that clear() drops
        apis->clear();
        for (const QString& e : entries) apis->add(e);
        // Must mirror exactly what was added: the next call compares against it, and setupKeywords
        // reads its words from it.
        apis->setProperty(RawEntriesProperty, entries);
        apis->prepare();
    }
    // Emitted even when the entries are unchanged, so the keyword set is sent to the lexer again
    // without a new preparation.
    emit keywordsUpdated();
}

void AbstractQsciScintilla::setEditorFont(const QFont& font)
{
    QsciScintilla::setFont(font);
    QsciLexer* lex = lexer();
    if (!lex) return;
    // -1 means all styles, so this has to precede the function style's font; the other way round
    // it would wipe out the bold weight.
    lex->setFont(font, -1);
    QFont functions(font);
    functions.setWeight(prefs().boolValue(PreferencesData::SrcColorFunctionsBold, QVariant(true)) ? QFont::Bold
                                                                                                 : QFont::Normal);
    lex->setFont(functions, FunctionStyle);
}

void AbstractQsciScintilla::applyColorPreferences()
{
    setMarkerBackgroundColor(colourPreference(PreferencesData::DbgColorCurrentLine), MarkerCurrentLine);
    setSelectionBackgroundColor(colourPreference(PreferencesData::SrcColorSelBackground));
    const QColor background = colourPreference(PreferencesData::SrcColorBackground);
    // darker(110) divides the brightness by 1.1, so a value of 220 becomes about 200. The margins
    // thus follow the chosen background, and the fold margin stays closer to it with 105.
    setMarginsBackgroundColor(background.darker(MarginDarken));
    setMarginsForegroundColor(colourPreference(PreferencesData::SrcColorForeground).lighter(MarginDarken));
    setFoldMarginColors(background.darker(FoldMarginDarken), background.darker(FoldMarginDarken));
    if (QsciLexer* lex = lexer()) applyLexerColours(*lex, background);
    SendScintilla(SCI_INDICSETFORE, IndicatorWordHighlight, colourPreference(PreferencesData::SrcColorWordHighlight));
    SendScintilla(SCI_INDICSETFORE, IndicatorFindHighlight, colourPreference(PreferencesData::SrcColorFindHighlight));
    SendScintilla(SCI_INDICSETFORE, IndicatorFindMatch,
                  colourPreference(PreferencesData::SrcColorFindMatchBackground));
}

void AbstractQsciScintilla::applyLexerColours(QsciLexer& lex, const QColor& background)
{
    static const struct {
        int preference;
        std::initializer_list<int> styles;
    } styleColours[] = {
        {PreferencesData::SrcColorForeground, {0, 11}},       {PreferencesData::SrcColorKeywords, {5}},
        {PreferencesData::SrcColorFunctions, {FunctionStyle}}, {PreferencesData::SrcColorComments, {1, 28, 2, 3, 15}},
        {PreferencesData::SrcColorNumbers, {4}},              {PreferencesData::SrcColorOperator, {10}},
        {PreferencesData::SrcColorStrings, {6}},              {PreferencesData::SrcColorPreProcessor, {9}},
    };
    lex.setPaper(background, -1);
    const QColor paper = lex.paper(0);
    // The caret takes the inverse of the paper: white paper gives a black caret, and 30, 30, 30
    // gives 225, 225, 225.
    setCaretForegroundColor(QColor(255 - paper.red(), 255 - paper.green(), 255 - paper.blue()));
    for (const auto& row : styleColours)
        for (int style : row.styles) lex.setColor(colourPreference(row.preference), style);
    // Starts from the font the style already has and changes only its weight, so the family and
    // size from setEditorFont survive.
    QFont functions = lex.font(FunctionStyle);
    functions.setWeight(prefs().boolValue(PreferencesData::SrcColorFunctionsBold, QVariant(true)) ? QFont::Bold
                                                                                                 : QFont::Normal);
    lex.setFont(functions, FunctionStyle);
}

// Holds for all views on the same state and takes effect at the next updateParser; a wait already
// running is not stopped.
void AbstractQsciScintilla::setParseSizeLimit(int limit) { sharedState->parseSizeLimit = limit; }

int AbstractQsciScintilla::parseSizeLimit() const { return sharedState->parseSizeLimit; }

void AbstractQsciScintilla::goToLine(int line)
{
    const int target = qBound(0, line - 1, qMax(0, lines() - 1));
    const int first = qMax(0, target - int(SendScintilla(SCI_LINESONSCREEN)) / 2);
    // Holds back painting so that the scroll and the caret move appear as one step.
    setUpdatesEnabled(false);
    if (first < lines()) SendScintilla(SCI_SETFIRSTVISIBLELINE, first);
    setCursorPosition(target, 0);
    setUpdatesEnabled(true);
    setFocus(Qt::OtherFocusReason);
}

int AbstractQsciScintilla::currentPosition() { return int(SendScintilla(SCI_GETCURRENTPOS)); }

int AbstractQsciScintilla::currentLine() { return int(SendScintilla(SCI_LINEFROMPOSITION, currentPosition())); }

int AbstractQsciScintilla::lastVisibleLine()
{
    return int(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)) +
               SendScintilla(SCI_LINESONSCREEN));
}

void AbstractQsciScintilla::emptyUndoBuffer() { SendScintilla(SCI_EMPTYUNDOBUFFER); }

bool AbstractQsciScintilla::isUndoCollectionEnabled() { return SendScintilla(SCI_GETUNDOCOLLECTION) != 0; }

void AbstractQsciScintilla::setUndoCollection(bool collect)
{
    SendScintilla(SCI_SETUNDOCOLLECTION, collect);
    // Emptied on both switches: steps recorded before a stretch without collection would no longer
    // fit the text.
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

void AbstractQsciScintilla::recordOutputPosition()
{
    // The position and the line and index derived from it are stored together, so the three fields
    // agree as long as they are changed through here, after the caret has moved.
    outputPosition = currentPosition();
    lineIndexFromPosition(outputPosition, &outputLine, &outputIndex);
}

void AbstractQsciScintilla::clearSelection()
{
    // Read first, because clearing the selections sends the caret to the start of the document.
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_CLEARSELECTIONS);
    SendScintilla(SCI_GOTOPOS, caret);
    recordOutputPosition();
}

void AbstractQsciScintilla::setOutputPosition(int position)
{
    SendScintilla(SCI_GOTOPOS, position);
    recordOutputPosition();
}

void AbstractQsciScintilla::moveOutputPositionToEnd() { setOutputPosition(length()); }

void AbstractQsciScintilla::runSelectedText()
{
    if (hasSelectedText()) CommandAction::instance()->execute(selectedText().trimmed());
}

QString AbstractQsciScintilla::wordAt(const QString& text, int index, bool members, int* start)
{
    return editorWordAt(text, index, members, start);
}

QString AbstractQsciScintilla::wordAtCursor(bool members)
{
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    QString lineText = text(line);
    while (lineText.endsWith('\n') || lineText.endsWith('\r')) lineText.chop(1);
    if (lineText.isEmpty()) return QString();
    // A caret at the end of "ab" has index 2 and is pulled back to 1. In "ab = 1" index 2 is the
    // space, and the step back below lands on "b", so a caret just behind a word still finds it.
    index = qMin(index, int(lineText.size()) - 1);
    if (!isWordChar(lineText.at(index)) && index > 0) --index;
    return editorWordAt(lineText, index, members);
}

QString AbstractQsciScintilla::expressionAtPoint(const QPoint& point, int* line, int* start, int* index)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\R"));
    *line = lineAt(point);
    const QString lineText = text(*line).remove(lineBreaks);
    if (lineText.isEmpty()) return QString();
    const long pos = SendScintilla(SCI_CHARPOSITIONFROMPOINTCLOSE, point.x(), point.y());
    // Stays -1 when the point is not close to a character, so the blank area beside a line gives
    // no expression. *line has been written by then, *index has not; line must therefore not be
    // null, while index may be.
    int at = -1;
    if (pos >= 0) lineIndexFromPosition(int(pos), line, &at);
    if (at < 0) return QString();
    if (index) *index = at;
    return editorExpressionOfWord(editorWordAt(lineText, at, true, start));
}

// QsciAPIs keeps its raw entries to itself; updateApiEntries mirrors what it hands over on the object.
QStringList AbstractQsciScintilla::rawApiEntries(QsciAPIs* apis)
{
    return apis->property(RawEntriesProperty).toStringList();
}

QString textInputDialog(QWidget* parent, const QString& title, const QString& label, int width, int height,
                        QLineEdit::EchoMode mode, const QString& text, bool* ok, Qt::WindowFlags flags,
                        Qt::InputMethodHints hints)
{
    constexpr int DefaultWidth = 500, DefaultHeight = 100;
    QInputDialog dialog(parent, flags);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setTextEchoMode(mode);
    dialog.setInputMethodHints(hints);
    // Each size falls back on its own: a width of 300 with a height of 0 gives 300 by 100.
    dialog.resize(width > 0 ? width : DefaultWidth, height > 0 ? height : DefaultHeight);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok) *ok = accepted;
    return accepted ? dialog.textValue() : QString();
}
