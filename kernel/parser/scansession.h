// The state of one scan shared by the scanner's rules and the token recorder.
// Not the records themselves (scanresult.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "parser/scanresult.h"

struct ScannerContext {
    int64_t line = 1, column = 1;          // position of the next character
    int64_t tokenLine = 1, tokenColumn = 1;
    bool nextIsStructType = false, nextIsMember = false, nextIsLoopVar = false;
    bool inDeclare = false, inExternal = false, declaringLocals = false;
    bool inProcDefinition = false, inFnDefinition = false, inThreadFor = false;
    bool newIsFirst = false;
    size_t newWalked = 0;                  // records the new test has walked (they no longer change)
    int32_t newVerdict = -1;               // the test's answer once a record decided it, else -1
    int32_t libraryStart = -1;
    int32_t parenDepth = 0, bracketDepth = 0;
    std::vector<char> brackets;            // open ( and [, innermost last
    int32_t commentDepth = 0;
};

struct ScanSession {
    Workspace* ws = nullptr;
    ScanResult* result = nullptr;
    void* scanner = nullptr;               // the flex scanner
    ScannerContext ctx;
    int32_t printState = 0;                // 0 none, 1 implicit print, 2 print, 3 withdrawn
    std::string owner = "main", procName = "main";
    bool stop = false;                     // error limit or end of text inside a comment
};

// Records one token; returns the kind stored. atStart is set when the token opens or ends a statement.
int32_t srcRecordToken(ScanSession& s, const char* text, size_t len, int32_t kind, int32_t error,
                       int64_t sl, int64_t sc, int64_t el, int64_t ec, int32_t* atStart);
// Whether a token recorded now would stand at the start of a statement.
bool srcAtStatementStart(const ScanResult& r);

// Runs the scanner over text; 0, or the error of a scanner failure (its message in failureText).
int32_t srcRunScanner(ScanSession& s, const char* text, size_t len);
// The scanner returns to its initial start condition (an implicit print turned into an assignment).
void srcScannerBeginInitial(void* scanner);

// Allocations the scanner may still make before one fails; -1 for no limit (tests of its failures).
extern int64_t srcScanAllocBudget;
