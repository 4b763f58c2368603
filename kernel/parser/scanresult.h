// The second parser's scan result: token and symbol records, the scan driver and the token recorder.
// Not the scanner's rules (srcscan.l) nor the parser that reads the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Workspace;

// Token kinds (TK_...).
enum SrcTokenKind : int32_t {
#define ORVEX_SRC_KIND(name, number, token) name = (number),
#include "parser/tokenkinds.def"
#undef ORVEX_SRC_KIND
};

// The parser's named token numbers (TOK_...); character tokens are their character codes.
enum SrcParserToken : int32_t {
#define ORVEX_SRC_TOKEN(name, number) TOK_##name = (number),
#include "parser/parsertokens.def"
#undef ORVEX_SRC_TOKEN
};

constexpr int32_t SRC_NAME_MAX = 32;          // longer names and labels get error 91
constexpr int32_t SRC_TEXT_MAX = 81890;       // longest token text; longer gives error 6
constexpr int32_t SRC_FAULTY_RECORD_LIMIT = 4; // more records with an error than this stop the scan

struct SymbolRecord {
    const char* name = nullptr;   // in the string pool
    int32_t kind = 0;             // 29, 30, 32 user keyword/proc/fn, 41 loop variable, 5 local
    int32_t scopeClass = 0;       // 1 main program, 2 inside a definition
    uint32_t scopeNumber = 0;
    uint32_t line = 0, column = 0; // defining occurrence
    const char* owner = nullptr;  // name of the enclosing definition, or "main"
};

struct TokenRecord {
    const char* text;
    int64_t kind;
    int64_t error;
    SymbolRecord* symbol;
    int64_t startLine, startColumn, endLine, endColumn;
};

// Token texts; chunks never move, so records may point into them.
class SrcStringPool {
public:
    const char* add(const char* text, size_t len);
private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    size_t used_ = 0, size_ = 0;
};

struct ScanResult {
    std::vector<TokenRecord> tokens;
    std::vector<TokenRecord> definitions;  // #DEFINE, #DEFINECS, #UNDEF operands, searched from the end
    std::unordered_map<std::string, std::vector<size_t>> definitionIndex; // lower-case name -> entries
    int32_t errorCount = 0;
    SrcStringPool pool;
    SymbolRecord placeholder;
    std::vector<std::unique_ptr<SymbolRecord>> symbolStore; // owns every symbol record
    std::vector<SymbolRecord*> globals;
    std::unordered_map<std::string, SymbolRecord*> globalIndex; // lower-case name -> first entry
    std::vector<SymbolRecord*> loopVars;
    SymbolRecord* currentLoopVar = nullptr;
    std::vector<SymbolRecord*> locals;
    std::vector<SymbolRecord*> visibleLocals;
    int32_t fnLocalCount = 0;
    std::string sourceName;
    std::vector<std::string> libraryStatements; // texts of library statements (the library hook)
    bool newIsFirst = false;               // the text's first statement is new
    int32_t failure = 0;                   // a scanner failure: the scan stopped with this error
    std::string failureText;
};

// Scans text (len bytes, or up to a NUL) and returns its records; null only when memory runs out.
// A scanner failure stops the scan: failure and failureText say why, the records so far stay.
ScanResult* srcScan(Workspace* ws, const char* sourceName, const char* text, size_t len);
// Releases a scan result; null is accepted. Returns null.
ScanResult* srcScanResultFree(ScanResult* result);

// Parser token of a record, -1 for records the parser never sees.
int32_t srcTokenNumber(const TokenRecord& rec);

// Built-in and statement-keyword lookups of the scanner (without case).
bool srcIsBuiltinName(const char* name);
bool srcIsStatementKeyword(const char* name);
