// QsciLexerORVEX: the lexer object's tables and properties, and the bridge that runs the lexer core over the
// editor's text and hands the styles and fold levels back to the editor.
// Not the lexing rules (lexerorvexrun.cpp, lexerorvexfold.cpp).
#include "codeedit/lexer/qscilexerorvex.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFont>
#include <QSettings>

#include <algorithm>
#include <initializer_list>

#include "codeedit/lexer/lexerorvex.h"

namespace {

using namespace OrvexStyle;

// One property under two names: key is its place in the settings, name is what the lexer core is
// told.
struct PropertyRow {
    const char* key;
    const char* name;
    bool defaultValue;
};

// Indexed by Property. The enum expands the same .def file, so rows and enum values keep the same
// order.
constexpr PropertyRow propertyRows[QsciLexerORVEX::PropertyCount] = {
#define ORVEX_LEXER_PROPERTY(id, key, name, def) {key, name, def},
#include "codeedit/lexer/lexerproperties.def"
#undef ORVEX_LEXER_PROPERTY
};

struct StyleText {
    const char* description;
    const char* inactive;
};

// The number column is not used here: a row's position is its style, so the .def file must list
// the styles in order and without gaps.
constexpr StyleText styleTexts[Count] = {
#define ORVEX_LEXER_STYLE(number, name, description, inactive) {description, inactive},
#include "codeedit/lexer/lexerstyles.def"
#undef ORVEX_LEXER_STYLE
};

constexpr const char* keywordSet1Words[] = {
#define ORVEX_LEXER_KEYWORD(word) word,
#include "codeedit/lexer/keywordset1.def"
#undef ORVEX_LEXER_KEYWORD
};

constexpr const char* keywordSet3Words[] = {
#define ORVEX_LEXER_KEYWORD(word) word,
#include "codeedit/lexer/keywordset3.def"
#undef ORVEX_LEXER_KEYWORD
};

template <size_t N>
QByteArray joinedKeywords(const char* const (&words)[N], bool finalBlank)
{
    QByteArray joined;
    // The blank goes before every word but the first, so "if" and "do" give "if do".
    for (const char* w : words) joined += QByteArray(joined.isEmpty() ? "" : " ") + w;
    if (finalBlank) joined += ' ';
    return joined;
}

bool styleIn(int style, std::initializer_list<int> styles)
{
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

// The lists point at arrays that live as long as the row they initialise, so rows belong in static
// tables; a row copied out of a function would refer to a dead array.
struct ColourRow {
    std::initializer_list<int> styles;
    int r, g, b;
};

// A style in no row, such as 8 or 11, falls back to the colour of QsciLexer. The first matching
// row wins, so a style should stand in one row only.
const ColourRow colourRows[] = {
    {{0}, 128, 128, 128},
    {{1, 2, 13, 21, 22, 28}, 0, 127, 0},
    {{3, 15, 24}, 63, 112, 63},
    {{4}, 0, 127, 127},
    {{5}, 0, 0, 127},
    {{6, 7, 20}, 127, 0, 127},
    {{9}, 127, 127, 0},
    {{10, 12, 76}, 0, 0, 0},
    {{14}, 63, 127, 63},
    {{17}, 48, 96, 160},
    {{18}, 128, 64, 32},
    {{23}, 101, 153, 0},
    {{25}, 192, 96, 0},
    {{26}, 190, 7, 255},
    {{64, 72, 79, 80, 81, 82, 88}, 192, 192, 192},
    {{65, 66, 68, 77, 85, 86}, 144, 176, 144},
    {{67}, 208, 208, 208},
    {{69}, 144, 144, 176},
    {{70, 71, 84}, 176, 144, 176},
    {{73}, 176, 176, 144},
    {{74, 75, 83}, 176, 176, 176},
    {{78}, 127, 175, 127},
    {{87}, 160, 192, 144},
    {{89}, 215, 160, 144},
    {{90}, 195, 161, 207},
};

const ColourRow paperRows[] = {
    {{12, 76}, 224, 192, 224}, {{13, 21, 77, 85}, 224, 255, 224}, {{14, 78}, 224, 240, 224},
    {{20, 84}, 255, 243, 255}, {{22, 86}, 231, 255, 215},
};

const ColourRow* rowOf(const ColourRow* rows, size_t n, int style)
{
    for (size_t i = 0; i < n; ++i)
        if (styleIn(style, rows[i].styles)) return &rows[i];
    return nullptr;
}

constexpr int CommentFontPoints = 9;
constexpr int StringFontPoints = 10;

// The editor's document as the lexer core reads it: the text through the editor's character pointer, lines
// from the editor, styles through the lexer object's styling calls.
class EditorLexDocument : public LexDocument
{
public:
    // Length, line count and text pointer are taken once. The object is therefore good for one
    // styling run and must not outlive a change to the text.
    EditorLexDocument(QsciLexerORVEX& lexer, QsciScintilla& editor)
        : lexer_(lexer), editor_(editor),
          text_(reinterpret_cast<const char*>(editor.SendScintilla(QsciScintilla::SCI_GETCHARACTERPOINTER))),
          length_(LexPosition(editor.SendScintilla(QsciScintilla::SCI_GETLENGTH))),
          lines_(int(editor.SendScintilla(QsciScintilla::SCI_GETLINECOUNT)))
    {
    }
    // Without a text pointer the document counts as empty, which also keeps at() from reading
    // through null.
    LexPosition length() const override { return text_ ? length_ : 0; }
    // Positions outside the text read as '\0', so the lexing code can look behind the start or
    // past the end without a check of its own.
    char at(LexPosition pos) const override { return pos >= 0 && pos < length() ? text_[pos] : '\0'; }
    int lineCount() const override { return lines_; }
    LexPosition lineStart(int line) const override
    {
        if (line < 0) return 0;
        // A line past the last one starts at the end of the text, so lineStart(line + 1) gives the
        // end of any line, the last included.
        if (line >= lines_) return length();
        return LexPosition(editor_.SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line));
    }
    int lineFromPosition(LexPosition pos) const override
    {
        return int(editor_.SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, std::clamp(pos, 0, length())));
    }
    // The position is ignored: setStyling carries on where the previous call stopped, beginning at
    // the startStyling position. The core must hand over its runs in ascending order and without
    // gaps, or later styles land on the wrong characters.
    void setStyles(LexPosition, LexPosition length, int style) override { lexer_.setStyling(length, style); }
    void setFoldLevel(int line, int level) override
    {
        editor_.SendScintilla(QsciScintilla::SCI_SETFOLDLEVEL, line, level);
    }

private:
    QsciLexerORVEX& lexer_;
    QsciScintilla& editor_;
    const char* text_;
    LexPosition length_;
    int lines_;
};

} // namespace

// Only stores the defaults and connects the signal; the core receives the properties when
// setEditor refreshes them.
QsciLexerORVEX::QsciLexerORVEX(QObject* parent) : QsciLexerCustom(parent), core_(LexerORVEX::create())
{
    for (int p = 0; p < PropertyCount; ++p) properties_[p] = propertyRows[p].defaultValue;
    connect(this, &QsciLexer::propertyChanged, this, &QsciLexerORVEX::feedCore);
}

// The core comes from a factory and is given back through Release, not delete.
QsciLexerORVEX::~QsciLexerORVEX() { core_->Release(); }

const char* QsciLexerORVEX::language() const { return "ORVEX"; }

const char* QsciLexerORVEX::lexer() const { return "orvex"; }

QStringList QsciLexerORVEX::autoCompletionWordSeparators() const
{
    return {QStringLiteral("."), QStringLiteral("->")};
}

const char* QsciLexerORVEX::blockEnd(int* style) const
{
    // Callers may pass no style pointer; the same holds for the two block queries below.
    if (style) *style = Keyword;
    return "endif endo endp endfor threadend threadendfor";
}

const char* QsciLexerORVEX::blockStart(int* style) const
{
    if (style) *style = Keyword;
    return "if do for proc while threadbegin threadfor";
}

const char* QsciLexerORVEX::blockStartKeyword(int* style) const
{
    if (style) *style = Keyword;
    return "else elseif";
}

int QsciLexerORVEX::braceStyle() const { return Operator; }

bool QsciLexerORVEX::caseSensitive() const { return false; }

QColor QsciLexerORVEX::defaultColor(int style) const
{
    const ColourRow* row = rowOf(colourRows, std::size(colourRows), style);
    return row ? QColor(row->r, row->g, row->b) : QsciLexer::defaultColor(style);
}

// Filled styles carry their paper on to the window's edge. Styles 20 and 84 have a paper of their
// own but are not listed, so their colour ends with the text.
bool QsciLexerORVEX::defaultEolFill(int style) const
{
    return styleIn(style, {12, 13, 14, 21, 22, 76, 77, 78, 85, 86});
}

// The two font lists share no style, so their order is free. Bold is put on the base font only: a
// style added to the bold list must stay out of both lists above it, or the early returns skip it.
QFont QsciLexerORVEX::defaultFont(int style) const
{
    if (styleIn(style, {1, 2, 3, 15, 17, 18, 26, 28, 65, 66, 67, 79, 81, 82, 90, 92}))
        return QFont(QStringLiteral("Comic Sans MS"), CommentFontPoints);
    if (styleIn(style, {6, 7, 12, 13, 14, 21, 22, 70, 71, 76, 77, 78, 85, 86}))
        return QFont(QStringLiteral("Courier New"), StringFontPoints);
    QFont font = QsciLexer::defaultFont(style);
    if (styleIn(style, {5, 10, 69, 74})) font.setBold(true);
    return font;
}

QColor QsciLexerORVEX::defaultPaper(int style) const
{
    const ColourRow* row = rowOf(paperRows, std::size(paperRows), style);
    return row ? QColor(row->r, row->g, row->b) : QsciLexer::defaultPaper(style);
}

// The joined texts are static because callers get a bare pointer into them. Sets other than 1 and
// 3 give null, which setEditor turns into an empty list.
const char* QsciLexerORVEX::keywords(int set) const
{
    static const QByteArray set1 = joinedKeywords(keywordSet1Words, true); // with the final blank
    static const QByteArray set3 = joinedKeywords(keywordSet3Words, false);
    return set == 1 ? set1.constData() : set == 3 ? set3.constData() : nullptr;
}

QString QsciLexerORVEX::description(int style) const
{
    const int base = style & ~InactiveBit;
    // The tables hold Count rows, so the number left after removing the inactive bit needs a check
    // of its own. The empty string tells QScintilla that a style is not in use.
    if (style < 0 || style > 127 || base >= Count) return QString();
    return tr(style & InactiveBit ? styleTexts[base].inactive : styleTexts[base].description);
}

void QsciLexerORVEX::refreshProperties()
{
    for (int p = 0; p < PropertyCount; ++p) sendProperty(Property(p));
}

const char* QsciLexerORVEX::wordCharacters() const
{
    return "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_#";
}

// Names the active style numbers only: a style with the inactive bit set is not reported as a
// comment, and isStringStyle works the same way.
bool QsciLexerORVEX::isCommentStyle(int style) const { return styleIn(style, {1, 3, 17, 18, 2, 15, 28}); }

bool QsciLexerORVEX::isStringStyle(int style) const { return styleIn(style, {6, 7, 20, 12}); }

void QsciLexerORVEX::setFoldAtElse(bool fold) { storeAndSend(FoldAtElse, fold); }

void QsciLexerORVEX::setFoldComments(bool fold) { storeAndSend(FoldComments, fold); }

void QsciLexerORVEX::setFoldCompact(bool fold) { storeAndSend(FoldCompact, fold); }

void QsciLexerORVEX::setFoldPreprocessor(bool fold) { storeAndSend(FoldPreprocessor, fold); }

void QsciLexerORVEX::setStylePreprocessor(bool style) { storeAndSend(StylePreprocessor, style); }

// Fills the array without telling the core; the values take effect when refreshProperties sends
// them. A key absent from the settings gives the table's default.
bool QsciLexerORVEX::readProperties(QSettings& qs, const QString& prefix)
{
    for (int p = 0; p < PropertyCount; ++p)
        properties_[p] = qs.value(prefix + propertyRows[p].key, propertyRows[p].defaultValue).toBool();
    return true;
}

bool QsciLexerORVEX::writeProperties(QSettings& qs, const QString& prefix) const
{
    for (int p = 0; p < PropertyCount; ++p) qs.setValue(prefix + propertyRows[p].key, properties_[p]);
    return true;
}

// The value is stored first because sendProperty reads it back from the array.
void QsciLexerORVEX::storeAndSend(Property p, bool value)
{
    properties_[p] = value;
    sendProperty(p);
}

// The signal is the only route from the array to the core: it arrives in feedCore, which the
// constructor connected.
void QsciLexerORVEX::sendProperty(Property p)
{
    emit propertyChanged(propertyRows[p].name, properties_[p] ? "1" : "0");
}

// The editor sends properties to its own lexer, which is the container here, so the core is fed directly;
// a change restyles the whole text.
void QsciLexerORVEX::feedCore(const char* name, const char* value)
{
    // The core takes the value even when no editor is attached. Only a result of 0 leads to a
    // restyle.
    if (core_->PropertySet(name, value) == 0 && editor()) editor()->recolor();
}

// The editor chose its lexer by the name "orvex", which its lexer library does not hold: the container styles
// instead, and the core gets what the editor would have sent to that lexer.
void QsciLexerORVEX::setEditor(QsciScintilla* editor)
{
    // The base class goes first so that editor() already answers when refreshProperties below
    // reaches feedCore.
    QsciLexerCustom::setEditor(editor);
    if (!editor) return;
    // In container mode Scintilla asks its host for styles instead of running a lexer, and those
    // requests end in styleText.
    editor->SendScintilla(QsciScintilla::SCI_SETLEXER, QsciScintilla::SCLEX_CONTAINER);
    for (int set = 1; set <= LexerORVEX::WordListCount; ++set) {
        const char* words = keywords(set);
        // Sets count from 1 here and from 0 in the core, so set 3 fills list 2. The empty text
        // clears a list left from an earlier call.
        core_->WordListSet(set - 1, words ? words : "");
    }
    // Goes straight to the core and not through the signal, so it causes no restyle by itself.
    core_->PropertySet("fold", "1");
    refreshProperties();
}

// Runs from the start of the line that holds start, with the style before it, as the editor's own lexers do.
void QsciLexerORVEX::styleText(int start, int end)
{
    QsciScintilla* e = editor();
    if (!e) return;
    EditorLexDocument doc(*this, *e);
    // The requested range is cut to the present text, and start to that end, so from never lies
    // beyond to.
    const LexPosition to = std::clamp(end, 0, doc.length());
    // For start 25 in a line that begins at 20, the run starts at 20 and takes over the style of
    // position 19. At the very start of the text there is no earlier character, and style 0 is
    // used.
    const LexPosition from = doc.lineStart(doc.lineFromPosition(std::clamp(start, 0, to)));
    const int initStyle = from > 0 ? int(e->SendScintilla(QsciScintilla::SCI_GETSTYLEAT, from - 1)) : 0;
    // Must come before Lex, since the document's setStyles passes lengths but no positions.
    startStyling(from);
    core_->Lex(from, to - from, initStyle, doc);
    core_->Fold(from, to - from, initStyle, doc);
}
