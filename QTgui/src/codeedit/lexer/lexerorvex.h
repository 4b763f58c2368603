// The lexer of the ORVEX language: styles every byte of a range and sets the fold level of every line, over a
// LexDocument, with its properties, six word lists, preprocessor tracking per line and sub-styles.
// Not the editor's lexer object (QsciLexerORVEX) nor any Qt type.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codeedit/lexer/lexdocument.h"
#include "codeedit/lexer/lexwords.h"

namespace OrvexStyle {
enum : int {
#define ORVEX_LEXER_STYLE(number, name, description, inactive) name = number,
#include "codeedit/lexer/lexerstyles.def"
#undef ORVEX_LEXER_STYLE
};
constexpr int Count = 29;            // styles 0-28
constexpr int InactiveBit = 64;      // set on every style inside an inactive preprocessor section
constexpr int SubStyleFirst = 128;   // sub-styles of the bases 11 and 17
constexpr int SubStyleAvailable = 64;
} // namespace OrvexStyle

// The nesting of preprocessor sections at a line start; levels 0-31 are tracked.
struct LinePreprocState {
    uint32_t state = 0;   // bit n: level n is inactive
    uint32_t ifTaken = 0; // bit n: a branch of level n has been taken
    int32_t level = -1;   // -1 outside any section

    bool isActive() const { return state == 0; }
    bool currentIfTaken() const;
    void startSection(bool active);
    void endSection();
    void invertCurrentLevel();
    bool operator==(const LinePreprocState&) const = default;
};

struct PreprocDefinition {
    int line = 0;
    std::string name, value;
    bool isUndefine = false;
    std::string arguments;
    bool caseSensitive = false;
};

struct PreprocSymbol {
    std::string value, arguments;
    bool caseSensitive = false;
};

// Names compare without case: entries are kept under the lowered name with their stored spelling.
class PreprocSymbols {
public:
    bool defined(const std::string& name) const;
    void set(const std::string& name, const PreprocSymbol& symbol);
    void remove(const std::string& name);

private:
    struct Entry {
        std::string spelling;
        PreprocSymbol symbol;
    };
    std::map<std::string, Entry> entries_;
};

struct OptionsORVEX {
#define ORVEX_LEXER_OPTION(field, name, type, def, description) ORVEX_LEXER_OPTION_##type field{};
#define ORVEX_LEXER_OPTION_Bool bool
#define ORVEX_LEXER_OPTION_String std::string
#include "codeedit/lexer/lexeroptions.def"
#undef ORVEX_LEXER_OPTION
};

// Digits left in an escape sequence and the characters that may continue it.
struct EscapeState {
    enum class Digits { None, Hex, Octal };
    int digitsLeft = 0;
    Digits valid = Digits::None;
    void reset(char next);
    bool atEnd(char c);
};

class LexerORVEX {
public:
    static constexpr int PropertyBoolean = 0; // the property types of the editing component's interface
    static constexpr int PropertyString = 2;
    static constexpr int WordListCount = 6;

    explicit LexerORVEX(bool caseSensitive);
    // The module's factory: every instance it makes ignores case.
    static LexerORVEX* create();

    int Version() const { return 1; }
    void Release() { delete this; }
    const char* PropertyNames() const;
    int PropertyType(const char* name) const;
    const char* DescribeProperty(const char* name) const;
    LexPosition PropertySet(const char* key, const char* value);
    const char* DescribeWordListSets() const;
    LexPosition WordListSet(int n, const char* words);
    void Lex(LexPosition startPos, LexPosition length, int initStyle, LexDocument& doc);
    void Fold(LexPosition startPos, LexPosition length, int initStyle, LexDocument& doc);
    void* PrivateCall(int, void*) { return nullptr; }
    int LineEndTypesSupported() const { return 1; }
    int AllocateSubStyles(int styleBase, int numberStyles);
    int SubStylesStart(int styleBase) const;
    int SubStylesLength(int styleBase) const;
    int StyleFromSubStyle(int subStyle) const;
    int PrimaryStyleFromStyle(int style) const { return style & ~OrvexStyle::InactiveBit; }
    void FreeSubStyles();
    void SetIdentifiers(int style, const char* identifiers);
    int DistanceToSecondaryStyles() const { return OrvexStyle::InactiveBit; }
    const char* GetSubStyleBases() const;

    const OptionsORVEX& options() const { return options_; }
    const std::vector<PreprocDefinition>& definitionHistory() const { return history_; }
    LinePreprocState preprocStateAt(int line) const;
    int commentDepthAt(int line) const;

private:
    void buildWordSet();
    void buildRunSets();
    void rebuildStartDefinitions();

    bool caseSensitive_;
    LexCharSet wordSet_{true}, wordStartSet_{true};
    std::vector<LinePreprocState> lineStates_;
    std::vector<int> commentDepths_; // open block comments at the start of each line
    std::vector<PreprocDefinition> history_;
    LexWordList lists_[WordListCount];
    PreprocSymbols startDefinitions_;
    OptionsORVEX options_;
    EscapeState escape_;
    LexSparseState rawTerminators_;
    LexSubStyles subStyles_;
    LexCharSet docSet_;

    friend struct LexRunORVEX;
};
