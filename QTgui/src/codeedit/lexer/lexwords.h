// The lexer core's small tables: character sets, word lists, sub-style classifiers and per-line sparse state.
// Not the word data: the keyword sets live in the lexer object's data files.
#pragma once

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Membership of the 128 ASCII characters; every character from 128 up answers upperMembers.
class LexCharSet {
public:
    explicit LexCharSet(bool upperMembers = false) : upper_(upperMembers) { member_.fill(false); }
    void add(const char* chars);
    void addLetters();
    void addDigits();
    bool contains(char c) const;

private:
    std::array<bool, 128> member_;
    bool upper_;
};

// The words of one list, separated by whitespace in the text that sets them.
class LexWordList {
public:
    // Replaces the list; false when the words equal the present ones.
    bool set(const char* text);
    bool contains(const std::string& word) const { return words_.count(word) != 0; }
    bool empty() const { return order_.empty(); }
    const std::vector<std::string>& words() const { return order_; }

private:
    std::vector<std::string> order_;
    std::unordered_set<std::string> words_;
};

// Splits at whitespace (a blank or a character 9-13).
std::vector<std::string> lexSplitWords(const char* text);
bool lexIsSpace(char c);
char lexLower(char c);
std::string lexLowered(const std::string& text);

// Sub-styles of the base styles: each base may be given a block of styles, and each style of a block a set of
// identifiers that take it instead of the base.
class LexSubStyles {
public:
    LexSubStyles(const char* bases, int firstStyle, int available, int inactiveDistance);
    int allocate(int styleBase, int numberStyles);
    int start(int styleBase) const;
    int length(int styleBase) const;
    // The base of a sub-style (with its activity bit kept); other styles come back unchanged.
    int baseStyle(int subStyle) const;
    void freeAll();
    void setIdentifiers(int style, const char* identifiers);
    // The sub-style of a lowered word under base, -1 for none.
    int valueFor(int styleBase, const std::string& word) const;
    const std::string& bases() const { return bases_; }

private:
    struct Block {
        int first = 0, length = 0;
        std::unordered_map<std::string, int> words;
    };
    int blockOfBase(int styleBase) const;
    int blockOfStyle(int style) const;

    std::string bases_;
    int first_, available_, inactiveDistance_, allocated_ = 0;
    std::vector<Block> blocks_;
};

// A value per line that holds from the line where it was set until the next setting.
class LexSparseState {
public:
    explicit LexSparseState(int startLine = 0) : start_(startLine) {}
    const std::string& valueAt(int line) const;
    // Drops the values from line on, then records value there when it differs from the one before.
    void set(int line, const std::string& value);
    // Takes other's values from other's start line on; true when that changed anything.
    bool merge(const LexSparseState& other);

private:
    int start_;
    std::map<int, std::string> values_;
};
