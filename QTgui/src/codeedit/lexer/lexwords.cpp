// Character sets, word lists, sub-styles and sparse per-line state of the lexer core.
// Not the lexing rules.
#include "codeedit/lexer/lexwords.h"

// Keeps the lookup tables a lexer consults while styling: ASCII character sets, word lists,
// identifiers mapped to sub-styles, and strings attached to lines. Word text enters the lists and
// the sub-styles through one whitespace splitter. Sub-style numbers come from a single shared
// range, so allocate must run before setIdentifiers can find a block for a style. The line state
// stores changes only and answers from the nearest earlier one.
void LexCharSet::add(const char* chars)
{
    for (; *chars; ++chars)
        if (static_cast<unsigned char>(*chars) < 128) member_[size_t(*chars)] = true;
}

void LexCharSet::addLetters()
{
    for (char c = 'a'; c <= 'z'; ++c) member_[size_t(c)] = member_[size_t(c - 'a' + 'A')] = true;
}

void LexCharSet::addDigits()
{
    for (char c = '0'; c <= '9'; ++c) member_[size_t(c)] = true;
}

bool LexCharSet::contains(char c) const
{
    const auto u = static_cast<unsigned char>(c);
    return u < 128 ? member_[u] : upper_;
}

bool lexIsSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

char lexLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lexLowered(const std::string& text)
{
    std::string out(text);
    for (char& c : out) c = lexLower(c);
    return out;
}

std::vector<std::string> lexSplitWords(const char* text)
{
    std::vector<std::string> words;
    std::string word;
    // The terminator counts as one more separator, so the last word is stored before the loop
    // ends; null text gives no words.
    for (const char* p = text ? text : ""; ; ++p) {
        if (*p && !lexIsSpace(*p)) {
            word += *p;
            continue;
        }
        if (!word.empty()) words.push_back(word);
        word.clear();
        if (!*p) break;
    }
    return words;
}

bool LexWordList::set(const char* text)
{
    std::vector<std::string> words = lexSplitWords(text);
    // Order and repeats count here: the same words in another order replace the list and return
    // true.
    if (words == order_) return false;
    order_ = std::move(words);
    words_ = std::unordered_set<std::string>(order_.begin(), order_.end());
    return true;
}

LexSubStyles::LexSubStyles(const char* bases, int firstStyle, int available, int inactiveDistance)
    : bases_(bases), first_(firstStyle), available_(available), inactiveDistance_(inactiveDistance),
      blocks_(bases_.size())
{
}

int LexSubStyles::blockOfBase(int styleBase) const
{
    for (size_t b = 0; b < bases_.size(); ++b)
        if (static_cast<unsigned char>(bases_[b]) == styleBase) return int(b);
    return -1;
}

int LexSubStyles::blockOfStyle(int style) const
{
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const Block& k = blocks_[b];
        if (style >= k.first && style < k.first + k.length) return int(b);
    }
    return -1;
}

// A second call for the same base replaces its block, words included, and takes new numbers; the
// old ones are free again only after freeAll. With first_ 128, blocks of 4 and 3 styles start at
// 128 and 132.
int LexSubStyles::allocate(int styleBase, int numberStyles)
{
    const int b = blockOfBase(styleBase);
    if (b < 0 || numberStyles < 0 || allocated_ + numberStyles > available_) return -1;
    const int startStyle = first_ + allocated_;
    allocated_ += numberStyles;
    blocks_[size_t(b)] = Block{startStyle, numberStyles, {}};
    return startStyle;
}

int LexSubStyles::start(int styleBase) const
{
    const int b = blockOfBase(styleBase);
    return b < 0 ? -1 : blocks_[size_t(b)].first;
}

int LexSubStyles::length(int styleBase) const
{
    const int b = blockOfBase(styleBase);
    return b < 0 ? 0 : blocks_[size_t(b)].length;
}

int LexSubStyles::baseStyle(int subStyle) const
{
    // With first_ 128, distance 64 and a block 128-131 for base 11, style 193 is looked up as 129
    // and comes back as 11 + 64 = 75.
    const int inactive = subStyle >= first_ + inactiveDistance_ ? inactiveDistance_ : 0;
    const int b = blockOfStyle(subStyle - inactive);
    return b < 0 ? subStyle : static_cast<unsigned char>(bases_[size_t(b)]) + inactive;
}

void LexSubStyles::freeAll()
{
    allocated_ = 0;
    for (Block& k : blocks_) k = Block{};
}

// The lexer looks words up lowered, so the identifiers are lowered when they are stored.
void LexSubStyles::setIdentifiers(int style, const char* identifiers)
{
    const int b = blockOfStyle(style);
    if (b < 0) return;
    Block& k = blocks_[size_t(b)];
    // Only this style's words go; the other styles of the block share the map and keep theirs.
    for (auto it = k.words.begin(); it != k.words.end();)
        it = it->second == style ? k.words.erase(it) : std::next(it);
    for (const std::string& w : lexSplitWords(identifiers)) k.words[lexLowered(w)] = style;
}

int LexSubStyles::valueFor(int styleBase, const std::string& word) const
{
    const int b = blockOfBase(styleBase);
    if (b < 0) return -1;
    const auto it = blocks_[size_t(b)].words.find(word);
    return it == blocks_[size_t(b)].words.end() ? -1 : it->second;
}

const std::string& LexSparseState::valueAt(int line) const
{
    static const std::string none;
    auto it = values_.upper_bound(line);
    if (it == values_.begin()) return none;
    return std::prev(it)->second;
}

void LexSparseState::set(int line, const std::string& value)
{
    // Erasing first makes valueAt answer with the value carried over from earlier lines, so a
    // repeated value takes no entry.
    values_.erase(values_.lower_bound(line), values_.end());
    if (valueAt(line) != value) values_[line] = value;
}

bool LexSparseState::merge(const LexSparseState& other)
{
    std::map<int, std::string> tail(values_.lower_bound(other.start_), values_.end());
    values_.erase(values_.lower_bound(other.start_), values_.end());
    // The map runs in ascending lines, which set needs: each call drops whatever stands from its
    // line on.
    for (const auto& [line, value] : other.values_) set(line, value);
    const std::map<int, std::string> now(values_.lower_bound(other.start_), values_.end());
    return now != tail;
}
