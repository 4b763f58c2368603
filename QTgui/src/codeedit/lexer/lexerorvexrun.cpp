// One lexing run of LexerORVEX: the character loop with its exit and entry rules, directives and the
// per-line records it leaves for the next run.
// Not folding (lexerorvexfold.cpp) nor the lexer's properties (lexerorvex.cpp).
#include <algorithm>
#include <cstring>

#include "codeedit/lexer/lexcontext.h"
#include "codeedit/lexer/lexerorvex.h"

namespace {

using namespace OrvexStyle;

// Token buffers with the lexer's cuts: identifiers, documentation keywords and task markers.
constexpr int IdentifierCut = 999;
// Each cut is one less than the size of its buffer, which leaves room for the closing null.
constexpr int DocKeywordCut = 99;
constexpr int TaskMarkerCut = 50;

// The test for c comes first because strchr also finds the closing null of its string, so a null
// character would count as an operator.
bool lexIsOperator(char c) { return c && std::strchr("!%&()*+,-./:;<=>?[]^{|}~", c) != nullptr; }

bool lexIsDigit(char c) { return c >= '0' && c <= '9'; }

bool lexIsSpaceEquivalent(int style)
{
    const int s = style & ~InactiveBit;
    return s == Default || s == Comment || s == CommentLine || s == CommentDoc || s == CommentLineDoc ||
           s == CommentDocKeyword || s == CommentDocKeywordError || s == AtComment;
}

} // namespace

// The state of one run; lives for one Lex call.
struct LexRunORVEX {
    LexerORVEX& lx;
    LexDocument& doc;
    LexStyleContext sc;
    // The nesting at the current position. It is loaded from the lexer's record in begin, changed
    // by directiveIf and written back by storeLineState when a line ends.
    LinePreprocState preproc;
    PreprocSymbols definitions;
    LexSparseState rawNew;
    // Not empty only while a raw string is open; advanceLineRecordingTerminator relies on that to
    // tell which lines end inside one.
    std::string rawTerminator;
    int lineCurrent;
    // Either 0 or InactiveBit. setState, forwardSetState and changeState add it to the style they
    // are given, so the rules name plain styles and leave the bit out.
    int activity = 0;
    // Characters on this line that are neither blank nor in a comment style; a '#' opens a
    // directive only while this is 0.
    int visibleChars = 0;
    // True while the first character after a backslash line break is handled, so that line
    // comments and directives do not end at that line start.
    bool continuation = false;
    bool definitionsChanged = false;
    // directiveText becomes true at the first word character after includeFlag is set and lasts to
    // the line end. Meanwhile comment openers are ignored, so the // in an include path stays
    // directive text. docBrace is true after a '[' or '{' inside a documentation keyword.
    bool includeFlag = false, directiveText = false, docBrace = false;
    int styleBeforeTaskMarker = 0, styleBeforeDocKeyword = 0;
    int commentDepth = 0; // block comments nest, as the compiler reads them

    LexRunORVEX(LexerORVEX& lexer, LexDocument& d, LexPosition start, LexPosition length, int initStyle)
        : lx(lexer), doc(d), sc(d, start, length, initStyle), lineCurrent(d.lineFromPosition(start))
    {
    }

    // The state without the inactive bit, for comparing with the style names. Sub-styles survive
    // the mask: 130 in an inactive section is 194, and 194 without 64 is 130 again.
    int base() const { return sc.state() & ~InactiveBit; }
    void setState(int s) { sc.setState(s | activity); }
    void forwardSetState(int s) { sc.forwardSetState(s | activity); }
    void changeState(int s) { sc.changeState(s | activity); }

    // The record at index n describes the start of line n, so this runs after lineCurrent has
    // moved on. The vectors grow on demand, and lines skipped by a resize get default values.
    void storeLineState()
    {
        if (lineCurrent < 0) return;
        if (lx.lineStates_.size() <= size_t(lineCurrent)) lx.lineStates_.resize(size_t(lineCurrent) + 1);
        lx.lineStates_[size_t(lineCurrent)] = preproc;
        if (lx.commentDepths_.size() <= size_t(lineCurrent)) lx.commentDepths_.resize(size_t(lineCurrent) + 1);
        lx.commentDepths_[size_t(lineCurrent)] = commentDepth;
    }
    void advanceLine()
    {
        ++lineCurrent;
        storeLineState();
    }
    void advanceLineRecordingTerminator()
    {
        advanceLine();
        // Filed under the line that has just ended, which is why begin asks for the terminator of
        // the line before its first one.
        if (!rawTerminator.empty()) rawNew.set(lineCurrent - 1, rawTerminator);
    }

    void begin(int initStyle);
    void replayDefinitions();
    void run();
    bool step();
    void atLineStart();
    void exitRule();
    void entryRule();
    void directive();
    void directiveIf();
    void directiveDefine(bool caseSensitive, int wordLength);
    void directiveUndef();
    void taskMarker(int returnStyle);
    void identifierEnd();
    void classifyIdentifier();
    void docKeyword();
    void escapeSequence();
    std::string restOfLine(LexPosition start, bool keepSpaces) const;
    void finish(LexPosition start, LexPosition end);
};

// Rebuilds what the previous run knew at the start of this line: nesting, comment depth, symbols
// and raw string terminator. The order matters: replayDefinitions needs lineCurrent, and activity
// is derived from the nesting just loaded.
void LexRunORVEX::begin(int initStyle)
{
    const int s = initStyle & ~InactiveBit;
    // If the previous line ends in a backslash, the line comment goes on. Without this a run that
    // starts on the second line would end the comment there.
    if ((s == CommentLine || s == CommentLineDoc || s == AtComment) && lineCurrent > 0) {
        const LexPosition endPrevious = doc.lineEnd(lineCurrent - 1);
        continuation = endPrevious > 0 && doc.at(endPrevious - 1) == '\\';
    }
    preproc = lx.preprocStateAt(lineCurrent);
    // The style alone proves that at least one comment is open, so the depth is 1 or more even
    // when the record says 0. Outside comments a recorded depth is ignored.
    commentDepth = s == Comment || s == CommentDoc ? std::max(1, lx.commentDepthAt(lineCurrent)) : 0;
    replayDefinitions();
    rawTerminator = lx.rawTerminators_.valueAt(lineCurrent - 1);
    rawNew = LexSparseState(lineCurrent);
    activity = preproc.isActive() ? 0 : InactiveBit;
}

void LexRunORVEX::replayDefinitions()
{
    if (!lx.options_.updatePreprocessor) lx.history_.clear();
    auto& h = lx.history_;
    const auto firstAfter =
        std::find_if(h.begin(), h.end(), [this](const PreprocDefinition& d) { return d.line >= lineCurrent; });
    if (firstAfter != h.end()) {
        h.erase(firstAfter, h.end());
        definitionsChanged = true;
    }
    // Start again from the predefined symbols and apply the kept entries in order, so a later
    // undefine cancels an earlier define.
    definitions = lx.startDefinitions_;
    for (const PreprocDefinition& d : h) {
        if (d.isUndefine)
            definitions.remove(d.name);
        else
            definitions.set(d.name, PreprocSymbol{d.value, d.arguments, d.caseSensitive});
    }
}

void LexRunORVEX::atLineStart()
{
    // This sets the style without the inactive bit; the last block of this method puts the bit
    // back when the section is inactive.
    if (sc.state() == String) sc.setState(String); // the string goes on; colour what came before
    if (base() == Preprocessor && !continuation) setState(Default);
    if (!continuation) includeFlag = false; // an include directive ends with its line
    visibleChars = 0;
    // A section that opens inactive takes effect here, on the line after its directive. The
    // opening directive itself keeps the activity of the text around it.
    if (!preproc.isActive()) {
        activity = InactiveBit;
        sc.setState(sc.state() | InactiveBit);
    }
}

// One character; false when the loop goes on without the end-of-character step.
bool LexRunORVEX::step()
{
    if (sc.atLineStart) atLineStart();
    if (sc.atLineEnd) advanceLineRecordingTerminator();
    // A backslash as the last character of a line. The line end is stepped over here, both
    // characters of it for CR LF, so the exit rules do not see it and the current state carries on
    // into the next line.
    if (sc.ch == '\\' && sc.position() + 1 >= doc.lineEnd(sc.line()) && !sc.atLineEnd) {
        advanceLineRecordingTerminator();
        sc.forward();
        if (sc.ch == '\r' && sc.chNext == '\n') sc.forward();
        continuation = true;
        sc.forward();
        return false;
    }
    const bool atLineEndBefore = sc.atLineEnd;
    const int styleBefore = base();
    exitRule();
    if (sc.atLineEnd && !atLineEndBefore) advanceLine();
    if ((styleBefore == PreprocessorComment || styleBefore == PreprocessorCommentDoc) && base() == Preprocessor)
        return false;
    // Runs after the exit rule, so one character can end a token and begin the next: at the '+' of
    // a+b the identifier ends and the operator starts.
    if (base() == Default) {
        const bool atLineEndBeforeEntry = sc.atLineEnd;
        entryRule();
        if (sc.atLineEnd && !atLineEndBeforeEntry) advanceLine(); // a directive stepped onto its line end
    }
    if (!lexIsSpace(sc.ch) && !lexIsSpaceEquivalent(sc.state())) ++visibleChars;
    continuation = false;
    sc.forward();
    return true;
}

void LexRunORVEX::run()
{
    while (sc.more()) step();
}

void LexRunORVEX::exitRule()
{
    switch (base()) {
    case Comment:
    case CommentDoc:
        if (sc.match('/', '*')) {
            ++commentDepth;
            sc.forward(); // the '*' cannot close the inner comment
        } else if (sc.match('*', '/')) {
            sc.forward();
            if (--commentDepth <= 0) {
                commentDepth = 0;
                forwardSetState(Default);
            }
        } else if (base() == Comment) {
            // The mark must follow a blank or '*' and have text right after it, so an '@' in the
            // middle of a word does not start a keyword.
            taskMarker(Comment);
        } else if ((sc.ch == '@' || sc.ch == '\\') && (lexIsSpace(sc.chPrev) || sc.chPrev == '*') &&
                   !lexIsSpace(sc.chNext)) {
            styleBeforeDocKeyword = CommentDoc;
            setState(CommentDocKeyword);
        }
        break;
    case CommentLine:
        if (sc.atLineStart && !continuation)
            setState(Default);
        else
            taskMarker(CommentLine);
        break;
    case CommentLineDoc:
        if (sc.atLineStart && !continuation) {
            setState(Default);
        } else if ((sc.ch == '@' || sc.ch == '\\') &&
                   (lexIsSpace(sc.chPrev) || sc.chPrev == '/' || sc.chPrev == '!') && !lexIsSpace(sc.chNext)) {
            styleBeforeDocKeyword = CommentLineDoc;
            setState(CommentDocKeyword);
        }
        break;
    case Number:
        // A sign belongs to the number only right after an exponent letter: the '-' in 1e-5 stays
        // inside, the '-' in 1-5 ends the number.
        if (!(lx.wordSet_.contains(sc.ch) ||
              ((sc.ch == '+' || sc.ch == '-') &&
               (sc.chPrev == 'e' || sc.chPrev == 'E' || sc.chPrev == 'p' || sc.chPrev == 'P'))))
            setState(Default);
        break;
    case String:
        if (sc.ch == '\\') {
            if (lx.options_.escapeSequence) {
                setState(EscapeSequence);
                lx.escape_.reset(sc.chNext);
            }
            // Moves onto the escaped character, and the step's forward then passes it, so a quote
            // after a backslash does not close the string.
            sc.forward();
        } else if (sc.ch == '"') {
            forwardSetState(Default);
        }
        break;
    case Preprocessor:
        // With this option the directive style ends at the first blank and the rest of the line is
        // lexed as ordinary text. Otherwise it runs to the line end or to a // comment.
        if (lx.options_.stylingWithinPreprocessor) {
            if (lexIsSpace(sc.ch)) setState(Default);
        } else if (directiveText) {
            if (sc.atLineEnd) directiveText = false;
        } else if (includeFlag && lx.wordSet_.contains(sc.ch)) {
            directiveText = true;
        } else if (sc.match('/', '*')) {
            setState(sc.match("/**") || sc.match("/*!") ? PreprocessorCommentDoc : PreprocessorComment);
            sc.forward();
        } else if (sc.match('/', '/')) {
            // Back to Default, so that the entry rule of the same step opens the line comment at
            // this position.
            setState(Default);
        }
        break;
    case Operator:
        setState(Default);
        break;
    case Identifier:
        if (sc.atLineStart || sc.atLineEnd || !lx.wordSet_.contains(sc.ch)) identifierEnd();
        break;
    case UnclosedString:
        if (sc.atLineStart) setState(Default);
        break;
    case CommentDocKeyword:
        docKeyword();
        break;
    case RawString:
        if (sc.match(rawTerminator.c_str())) {
            sc.forward(int(rawTerminator.size()));
            setState(Default);
            rawTerminator.clear();
        }
        break;
    case TripleQuotedString:
        // Further quotes directly after the closing three are taken into the string too, so four
        // quotes in a row at the end leave none over to open a new string.
        if (sc.match("\"\"\"")) {
            while (sc.match('"') && sc.more()) sc.forward();
            setState(Default);
        }
        break;
    case HashQuotedString:
        if (sc.ch == '\\') {
            // Only an escaped quote or backslash is skipped as a pair; before other characters the
            // backslash is plain text.
            if (sc.chNext == '"' || sc.chNext == '\\') sc.forward();
        } else if (sc.ch == '"') {
            forwardSetState(Default);
        }
        break;
    case PreprocessorComment:
    case PreprocessorCommentDoc:
        if (sc.match('*', '/')) {
            sc.forward();
            forwardSetState(Preprocessor);
        }
        break;
    case TaskMarker:
        if (lexIsOperator(sc.ch) || lexIsSpace(sc.ch)) {
            setState(styleBeforeTaskMarker);
            styleBeforeTaskMarker = 0;
        }
        break;
    case EscapeSequence:
        escapeSequence();
        break;
    case AtComment:
        if (sc.ch == '@') forwardSetState(Default);
        break;
    default:
        break;
    }
}

void LexRunORVEX::identifierEnd()
{
    classifyIdentifier();
    setState(Default);
}

// Restyles the word just read, before setState closes it. The first match wins in the order of
// lists 0, 1, 3 and then the sub-styles, so a word in both list 0 and list 1 becomes Keyword.
void LexRunORVEX::classifyIdentifier()
{
    char word[IdentifierCut + 1];
    sc.currentText(word, sizeof word, !lx.caseSensitive_);
    const std::string s(word);
    if (lx.lists_[0].contains(s)) {
        changeState(Keyword);
    } else if (lx.lists_[1].contains(s)) {
        changeState(KeywordSet2);
    } else if (lx.lists_[3].contains(s)) {
        changeState(GlobalClass);
    } else {
        const int sub = lx.subStyles_.valueFor(Identifier, s);
        if (sub >= 0) changeState(sub);
    }
}

void LexRunORVEX::docKeyword()
{
    if (styleBeforeDocKeyword == CommentDoc && sc.match('*', '/')) {
        sc.changeState(CommentDocKeywordError);
        sc.forward();
        forwardSetState(Default);
        docBrace = false;
    } else if (sc.ch == '[' || sc.ch == '{') {
        // Inside brackets ',' and '.' no longer end the keyword, so param[in,out] is read as one
        // word.
        docBrace = true;
    } else if (!lx.docSet_.contains(sc.ch) && !(docBrace && (sc.ch == ',' || sc.ch == '.'))) {
        char word[DocKeywordCut + 1];
        sc.currentText(word, sizeof word, !lx.caseSensitive_);
        // A keyword must be followed by a blank or the end of the text. One stopped by another
        // character, such as the ':' after @brief, gets the error style without a lookup.
        if (!(lexIsSpace(sc.ch) || sc.ch == 0)) {
            changeState(CommentDocKeywordError);
        } else if (!word[0] || !lx.lists_[2].contains(word + 1)) {
            // word + 1 leaves out the leading mark. The test of word[0] guards it, since in an
            // empty word that address lies beyond the closing null.
            const int sub = word[0] ? lx.subStyles_.valueFor(CommentDocKeyword, word + 1) : -1;
            changeState(sub >= 0 ? sub : CommentDocKeywordError);
        }
        setState(styleBeforeDocKeyword);
        docBrace = false;
    }
}

void LexRunORVEX::escapeSequence()
{
    if (!lx.escape_.atEnd(sc.ch)) return;
    if (sc.ch == '"') {
        // String first, then Default one character on, so that the closing quote is coloured as
        // part of the string and not of the escape.
        setState(String);
        forwardSetState(Default);
    } else if (sc.ch == '\\') {
        // Another escape follows directly, as in \n\t. The state stays EscapeSequence and only its
        // digit count starts again.
        lx.escape_.reset(sc.chNext);
        sc.forward();
    } else {
        setState(String);
        if (sc.atLineEnd) changeState(UnclosedString);
    }
}

void LexRunORVEX::taskMarker(int returnStyle)
{
    // Called for characters throughout a comment, so it looks only where a word can begin: the
    // character before must be an operator or a blank.
    if (!(lexIsOperator(sc.chPrev) || lexIsSpace(sc.chPrev)) || lx.lists_[5].empty()) return;
    char marker[TaskMarkerCut + 1];
    int n = 0;
    // Reads ahead without moving. A longer word is compared by its first 50 characters, and n is
    // then 50, the last index of the buffer.
    for (; n < TaskMarkerCut; ++n) {
        const char c = sc.relative(n);
        if (lexIsSpace(c) || lexIsOperator(c)) break;
        marker[n] = lx.caseSensitive_ ? c : lexLower(c);
    }
    marker[n] = '\0';
    if (lx.lists_[5].contains(marker)) {
        styleBeforeTaskMarker = returnStyle;
        setState(TaskMarker);
    }
}

// The order of the tests decides. Three quotes come before one, #" before a directive, .5 before
// the operator '.', and comment openers before the operator '/'.
void LexRunORVEX::entryRule()
{
    const OptionsORVEX& o = lx.options_;
    if (sc.ch == '@') {
        setState(AtComment);
    } else if (o.tripleQuotedStrings && sc.match("\"\"\"")) {
        setState(TripleQuotedString);
        // Stands on the third quote, so that the opening quotes cannot count towards the closing
        // three.
        sc.forward(2);
    } else if (o.hashQuotedStrings && sc.match('#', '"')) {
        setState(HashQuotedString);
        // Passes the opening quote, which the exit rule would otherwise take for the closing one.
        sc.forward();
    } else if (o.backQuotedStrings && sc.ch == '`') {
        setState(RawString);
        rawTerminator.assign(1, '`'); // not = "`": g++ 12 takes the literal's copy for an overlapping one (-Wrestrict)
    } else if (lexIsDigit(sc.ch) || (sc.ch == '.' && lexIsDigit(sc.chNext))) {
        setState(Number);
    } else if (!sc.atLineEnd && lx.wordStartSet_.contains(sc.ch)) {
        setState(Identifier);
    } else if (sc.match('/', '*')) {
        setState(sc.match("/**") || sc.match("/*!") ? CommentDoc : Comment);
        commentDepth = 1;
        sc.forward(); // the '*' cannot close the comment
    } else if (sc.match('/', '/')) {
        // Exactly three slashes or //! open a documentation comment; four or more slashes make a
        // plain one.
        setState((sc.match("///") && !sc.match("////")) || sc.match("//!") ? CommentLineDoc : CommentLine);
    } else if (sc.ch == '"') {
        setState(String);
        includeFlag = false;
    } else if (sc.ch == '#' && visibleChars == 0) {
        directive();
    } else if (lexIsOperator(sc.ch)) {
        setState(Operator);
    }
}

void LexRunORVEX::directive()
{
    setState(Preprocessor);
    // Steps over the '#' and the blanks after it, so that # if is read like #if.
    do {
        sc.forward();
    } while ((sc.ch == ' ' || sc.ch == '\t') && sc.more());
    if (sc.atLineEnd) {
        setState(Default);
    } else if (sc.match("include")) {
        includeFlag = true;
    } else if (lx.options_.trackPreprocessor) {
        directiveIf();
    }
}

// The tracked words; the first whose text is a prefix at the position applies.
void LexRunORVEX::directiveIf()
{
    // Taken before the nesting changes; defines and undefines in an inactive section are ignored.
    const bool active = preproc.isActive();
    // Matching is by prefix, so the longer words must be tested before the plain if, which would
    // otherwise match them all.
    if (sc.match("ifdef") || sc.match("ifndef")) {
        const bool isIfdef = sc.match("ifdef");
        const bool found = definitions.defined(restOfLine(sc.position() + (isIfdef ? 5 : 6) + 1, false));
        // Active when the two flags agree: ifdef with a known symbol, or ifndef with an unknown
        // one.
        preproc.startSection(isIfdef == found);
    } else if (sc.match("ifos2win") || sc.match("ifdllcall") || sc.match("ifcplx")) {
        preproc.startSection(true);
    } else if (sc.match("ifx") || sc.match("ifreal") || sc.match("ifdos")) {
        preproc.startSection(false);
    } else if (sc.match("if")) {
        // No expression is evaluated. The rest of the line without its spaces is looked up as one
        // name, so #if A && B asks for a symbol called A&&B.
        preproc.startSection(definitions.defined(restOfLine(sc.position() + 2, false)));
    } else if (sc.match("else")) {
        // Flips the level if no branch has been taken yet or if the branch now ending is active.
        // When an outer section is inactive and this level already had its branch, nothing
        // changes.
        if (!preproc.currentIfTaken() || preproc.isActive()) {
            preproc.invertCurrentLevel();
            activity = preproc.isActive() ? 0 : InactiveBit;
            if (!activity) changeState(Preprocessor);
        }
    } else if (sc.match("endif")) {
        preproc.endSection();
        activity = preproc.isActive() ? 0 : InactiveBit;
        // The '#' was styled with the old activity; this restyles the directive with the activity
        // that holds after the section has closed.
        changeState(Preprocessor);
    } else if (sc.match("define") && lx.options_.updatePreprocessor && active) {
        const bool cs = sc.match("definecs");
        directiveDefine(cs, cs ? 8 : 6);
    } else if (sc.match("undef") && lx.options_.updatePreprocessor && active) {
        directiveUndef();
    }
}

// For #define ADD(a,b) a+b the rest is " ADD(a,b) a+b", which gives the name ADD, the arguments
// a,b and the value a+b.
void LexRunORVEX::directiveDefine(bool caseSensitive, int wordLength)
{
    const std::string rest = restOfLine(sc.position() + wordLength, true);
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) i = rest.size();
    size_t nameEnd = i;
    while (nameEnd < rest.size() && lx.wordSet_.contains(rest[nameEnd])) ++nameEnd;
    const std::string name = rest.substr(i, nameEnd - i);
    std::string arguments, value;
    size_t valueStart = nameEnd;
    // The bracket must touch the name: #define X (1) has no arguments and the value (1). Without a
    // closing bracket the rest of the line becomes the arguments and the value is empty.
    if (nameEnd < rest.size() && rest[nameEnd] == '(') {
        const size_t close = rest.find(')', nameEnd);
        arguments = rest.substr(nameEnd + 1, (close == std::string::npos ? rest.size() : close) - nameEnd - 1);
        valueStart = close == std::string::npos ? rest.size() : close + 1;
    }
    // With nothing after the name the search returns npos; min turns that into the length, so
    // substr yields an empty value instead of throwing.
    valueStart = std::min(rest.find_first_not_of(" \t", valueStart), rest.size());
    value = rest.substr(valueStart);
    definitions.set(name, PreprocSymbol{value, arguments, caseSensitive});
    // The table serves the rest of this run; the history, with its line number, lets a later run
    // rebuild the table.
    lx.history_.push_back(PreprocDefinition{lineCurrent, name, value, false, arguments, caseSensitive});
    definitionsChanged = true;
}

// The name is the first token: a run of word characters, of blanks and tabs, or one other character.
void LexRunORVEX::directiveUndef()
{
    const std::string rest = restOfLine(sc.position() + 5, false);
    if (rest.empty()) return;
    size_t end = 1;
    auto same = [this](char a, char b) {
        const bool wa = lx.wordSet_.contains(a), wb = lx.wordSet_.contains(b);
        const bool sa = a == ' ' || a == '\t', sb = b == ' ' || b == '\t';
        return (wa && wb) || (sa && sb);
    };
    while (end < rest.size() && same(rest[0], rest[end])) ++end;
    const std::string name = rest.substr(0, end);
    definitions.remove(name);
    lx.history_.push_back(PreprocDefinition{lineCurrent, name, "", true, "", false});
    definitionsChanged = true;
}

// The text up to a carriage return, an '@' or a comment opener. Without keepSpaces the spaces are
// dropped but tabs stay, so "FOO // x" gives FOO.
std::string LexRunORVEX::restOfLine(LexPosition start, bool keepSpaces) const
{
    std::string out;
    const LexPosition end = doc.lineEnd(doc.lineFromPosition(start));
    for (LexPosition p = start; p < end; ++p) {
        const char c = doc.at(p), next = doc.at(p + 1);
        if (c == '\r' || c == '@' || (c == '/' && (next == '/' || next == '*'))) break;
        if (keepSpaces || c != ' ') out += c;
    }
    return out;
}

void LexRunORVEX::finish(LexPosition start, LexPosition end)
{
    const bool rawChanged = lx.rawTerminators_.merge(rawNew);
    if (definitionsChanged || rawChanged) doc.changeLexerState(start, end);
    // A word that touches the end of the text meets no character that would end it, so it is
    // classified here, before complete closes the run. A word at the end of a shorter range may go
    // on and is left alone.
    if (base() == Identifier && end == doc.length()) classifyIdentifier(); // the text's last word
    sc.complete();
}

// Called at the start of each Lex, so a changed allowDollars option takes effect with the next
// run.
void LexerORVEX::buildRunSets()
{
    const char* dollar = options_.allowDollars ? "_$" : "_";
    wordStartSet_ = LexCharSet(true);
    wordStartSet_.addLetters();
    wordStartSet_.add(dollar);
    docSet_ = LexCharSet(false);
    docSet_.addLetters();
    docSet_.add("$@\\&<>#{}[]");
}

// The per-line records describe line starts, so startPos should be the first position of a line.
// Out-of-range values are clamped: in a text of 100 bytes, start 90 with length 50 lexes 10 bytes.
void LexerORVEX::Lex(LexPosition startPos, LexPosition length, int initStyle, LexDocument& doc)
{
    const LexPosition docLength = doc.length();
    const LexPosition start = std::clamp<LexPosition>(startPos, 0, docLength);
    const LexPosition len = std::clamp<LexPosition>(length, 0, docLength - start);
    buildRunSets();
    LexRunORVEX run(*this, doc, start, len, initStyle & 0xFF);
    run.begin(initStyle & 0xFF);
    run.run();
    run.finish(start, start + len);
}
