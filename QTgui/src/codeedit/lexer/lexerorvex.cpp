// LexerORVEX's interface: properties, word lists, start definitions, sub-styles and the preprocessor records.
// Not the lexing and folding runs (lexerorvexrun.cpp, lexerorvexfold.cpp).
#include "codeedit/lexer/lexerorvex.h"

#include <cstring>

#include "codeedit/lexer/lexeroptiontable.h"

namespace {

// Word-list descriptions, in list order.
constexpr const char* wordListDescriptions[LexerORVEX::WordListCount] = {
    "Primary keywords and identifiers", "Secondary keywords and identifiers", "Documentation comment keywords",
    "Global classes and typedefs",      "Preprocessor definitions",           "Task marker and error marker keywords",
};

constexpr const char subStyleBases[] = {OrvexStyle::Identifier, OrvexStyle::CommentDocKeyword, 0};

std::string joinLines(const char* const* texts, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? "\n" : "") + std::string(texts[i]);
    return out;
}

} // namespace

// Only levels 0 to 31 have a bit. The range test comes first because shifting a 32-bit value by a
// negative count or by 32 and more is undefined.
bool LinePreprocState::currentIfTaken() const
{
    return level >= 0 && level < 32 && (ifTaken & (1u << level)) != 0;
}

// In state a set bit marks the section of that level as inactive; in ifTaken it records that a
// branch was active. From level 1, an inactive section moves to level 2, sets bit 2 (value 4) in
// state and clears it in ifTaken.
void LinePreprocState::startSection(bool active)
{
    if (level < INT32_MAX) ++level;
    if (level < 0 || level >= 32) return; // deeper sections are counted only
    const uint32_t bit = 1u << level;
    state = active ? state & ~bit : state | bit;
    ifTaken = active ? ifTaken | bit : ifTaken & ~bit;
}

// Clears the bits of the level being left before stepping down. Sections deeper than 31 only lower
// the count, which keeps starts and ends paired.
void LinePreprocState::endSection()
{
    if (level >= 0 && level < 32) {
        state &= ~(1u << level);
        ifTaken &= ~(1u << level);
    }
    if (level > INT32_MIN) --level;
}

// Marks a branch as taken whichever way the bit flips, and does not look at currentIfTaken itself,
// so that test is up to the caller.
void LinePreprocState::invertCurrentLevel()
{
    if (level < 0 || level >= 32) return;
    state ^= 1u << level;
    ifTaken |= 1u << level;
}

bool PreprocSymbols::defined(const std::string& name) const
{
    // The key is lowered, so any spelling finds the entry; a case-sensitive symbol then counts
    // only under its stored spelling.
    const auto it = entries_.find(lexLowered(name));
    return it != entries_.end() && (!it->second.symbol.caseSensitive || it->second.spelling == name);
}

void PreprocSymbols::set(const std::string& name, const PreprocSymbol& symbol)
{
    // Names that differ only in case share one entry, so a later symbol replaces the earlier one,
    // its caseSensitive flag included.
    const auto [it, added] = entries_.try_emplace(lexLowered(name), Entry{name, symbol});
    if (!added) it->second.symbol = symbol; // the stored spelling stays
}

void PreprocSymbols::remove(const std::string& name)
{
    // Going through defined means that a case-sensitive symbol is not removed under another
    // spelling.
    if (defined(name)) entries_.erase(lexLowered(name));
}

// The counts are one above the characters that can pass, because atEnd lowers the count before
// testing it. Any other character leaves 0 and no valid digits, so the first atEnd call returns
// true.
void EscapeState::reset(char next)
{
    digitsLeft = 0;
    valid = Digits::None;
    if (next == 'U') {
        digitsLeft = 9;
        valid = Digits::Hex;
    } else if (next == 'u' || next == 'x') {
        digitsLeft = 5;
        valid = Digits::Hex;
    } else if (next >= '0' && next <= '7') {
        digitsLeft = 3;
        valid = Digits::Octal;
    }
}

// Each call uses up one count, so ask once per character. After a reset with 'u', the digits of
// "12AB" lower the count from 5 to 1 and return false; the next call returns true even for a hex
// digit.
bool EscapeState::atEnd(char c)
{
    --digitsLeft;
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    const bool ok = valid == Digits::Hex ? hex : valid == Digits::Octal ? c >= '0' && c <= '7' : false;
    return digitsLeft <= 0 || !ok;
}

LexerORVEX::LexerORVEX(bool caseSensitive)
    : caseSensitive_(caseSensitive),
      subStyles_(subStyleBases, OrvexStyle::SubStyleFirst, OrvexStyle::SubStyleAvailable, OrvexStyle::InactiveBit)
{
    // Defaults take the same path as later property changes, and must be in place before
    // buildWordSet reads allowDollars.
    for (const LexOptionORVEX& o : lexOptionTable()) lexOptionStore(options_, o, o.defaultValue);
    buildWordSet();
}

LexerORVEX* LexerORVEX::create() { return new LexerORVEX(false); }

void LexerORVEX::buildWordSet()
{
    // Starts from a new set, so that turning allowDollars off also drops "$".
    wordSet_ = LexCharSet(true);
    wordSet_.addLetters();
    wordSet_.addDigits();
    wordSet_.add(options_.allowDollars ? "._$" : "._");
}

const char* LexerORVEX::PropertyNames() const
{
    // Static, so the returned pointer stays valid after the call.
    static const std::string names = [] {
        std::vector<const char*> n;
        for (const LexOptionORVEX& o : lexOptionTable()) n.push_back(o.name);
        return joinLines(n.data(), n.size());
    }();
    return names.c_str();
}

int LexerORVEX::PropertyType(const char* name) const
{
    const LexOptionORVEX* o = lexOptionFind(name);
    // An unknown name is reported as boolean too.
    return o && o->isString ? PropertyString : PropertyBoolean;
}

const char* LexerORVEX::DescribeProperty(const char* name) const
{
    const LexOptionORVEX* o = lexOptionFind(name);
    return o ? o->description : "";
}

LexPosition LexerORVEX::PropertySet(const char* key, const char* value)
{
    const LexOptionORVEX* o = lexOptionFind(key);
    // An unknown key and an unchanged value both give -1. A null value is stored as an empty text,
    // which is false for a boolean.
    if (!o || !lexOptionStore(options_, *o, value ? value : "")) return -1;
    // The word set depends on no other option.
    if (std::strcmp(o->name, "lexer.orvex.allow.dollars") == 0) buildWordSet();
    return 0;
}

const char* LexerORVEX::DescribeWordListSets() const
{
    static const std::string text = joinLines(wordListDescriptions, WordListCount);
    return text.c_str();
}

LexPosition LexerORVEX::WordListSet(int n, const char* words)
{
    if (n < 0 || n >= WordListCount || !lists_[n].set(words)) return -1;
    // The start definitions are derived from list 4, so they must follow each change of it.
    if (n == 4) rebuildStartDefinitions();
    return 0;
}

// A word NAME defines NAME as 1; NAME=VALUE and NAME(ARGS)=VALUE give a value and arguments.
void LexerORVEX::rebuildStartDefinitions()
{
    // Starting empty drops the definitions of words that have left the list.
    startDefinitions_ = PreprocSymbols();
    for (const std::string& word : lists_[4].words()) {
        // The first "=" splits the word, so a value may hold more of them: "F(x)=x==1" gives name
        // "F", arguments "x" and value "x==1".
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            startDefinitions_.set(word, PreprocSymbol{"1", "", false});
            continue;
        }
        std::string name = word.substr(0, eq), arguments;
        const size_t open = name.find('('), close = name.find(')');
        if (open != std::string::npos && close != std::string::npos) {
            // The test close > open keeps the unsigned subtraction from wrapping when ")" comes
            // before "("; the arguments are then empty.
            arguments = name.substr(open + 1, close > open ? close - open - 1 : 0);
            name = name.substr(0, open);
        }
        startDefinitions_.set(name, PreprocSymbol{word.substr(eq + 1), arguments, false});
    }
}

int LexerORVEX::AllocateSubStyles(int styleBase, int numberStyles)
{
    return subStyles_.allocate(styleBase, numberStyles);
}

int LexerORVEX::SubStylesStart(int styleBase) const { return subStyles_.start(styleBase); }

int LexerORVEX::SubStylesLength(int styleBase) const { return subStyles_.length(styleBase); }

int LexerORVEX::StyleFromSubStyle(int subStyle) const { return subStyles_.baseStyle(subStyle); }

void LexerORVEX::FreeSubStyles() { subStyles_.freeAll(); }

void LexerORVEX::SetIdentifiers(int style, const char* identifiers)
{
    subStyles_.setIdentifiers(style, identifiers ? identifiers : "");
}

const char* LexerORVEX::GetSubStyleBases() const { return subStyles_.bases().c_str(); }

LinePreprocState LexerORVEX::preprocStateAt(int line) const
{
    return line > 0 && size_t(line) < lineStates_.size() ? lineStates_[size_t(line)] : LinePreprocState{};
}

int LexerORVEX::commentDepthAt(int line) const
{
    return line > 0 && size_t(line) < commentDepths_.size() ? commentDepths_[size_t(line)] : 0;
}
