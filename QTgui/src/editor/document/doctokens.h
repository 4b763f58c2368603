// A plain copy of a scan of the document's text (tokens and their symbols) and the rules read from it:
// parse warnings, the declaration under a position and the usages of a token.
// Not the scanner (ORVEX_ScanSource through orvex.h) and not the editor that shows the results.
#pragma once

#include <QByteArray>
#include "engine/orvexhost.h"
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct ORVEX_Scan;

// Token kinds the editor relies on.
enum DocTokenKind : int64_t {
    TokenNameReference = 5,
    TokenQuotedString = 7,
    TokenComment = 25,
    TokenMatchedByName = 30, // usages of it are collected by name alone
};
// The symbol kind of a local variable in the scan's symbol records.
constexpr int32_t SymbolKindLocal = 5;
// Margin markers of the parse marks.
enum DocParseMarker { MarkerUnusedVariable = 8, MarkerParseError = 9 };
enum DocParseIndicator { IndicatorUnusedVariable = 30, IndicatorParseError = 31 };

struct DocSymbol {
    QByteArray name; // UTF-8
    int32_t kind = 0;
    int64_t line = 0, column = 0; // the declaration, from 1
    QByteArray owner; // the declaring procedure, UTF-8
};

struct DocToken {
    bool hasText = false;
    QByteArray text; // in the source encoding
    int64_t kind = 0;
    int64_t error = 0;
    int64_t symbol = -1; // index into DocScan::symbols
    int64_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0; // from 1, the end just after
};

struct DocScan {
    std::vector<DocToken> tokens;
    std::vector<DocSymbol> symbols;

    const DocSymbol* symbolOf(const DocToken& t) const
    {
        return t.symbol >= 0 && t.symbol < int64_t(symbols.size()) ? &symbols[size_t(t.symbol)] : nullptr;
    }
};

// Copies what the editor reads of a scan; an empty scan for null.
DocScan docScanFromScan(const ORVEX_Scan* scan);

bool isDeclarationKind(int64_t kind);

// A parse mark: an underline from start to end (1-based lines and byte columns) with an optional
// margin message (empty: underline only).
struct ParseMark {
    int indicator = 0;
    int marker = 0;
    int64_t startLine = 0, startColumn = 0, endLine = 0, endColumn = 0;
    QString message;
};

// The rich-text message of an error number, empty when the table has no text for it.
using ErrorTextLookup = std::function<QString(int64_t)>;
QString interpreterErrorText(int64_t errnum);

// Flagged tokens first in token order, then the unused local variables by scope and name.
std::vector<ParseMark> parseWarningMarks(const DocScan& scan, const ErrorTextLookup& errorText);

// The first declaration-kind token with text whose range holds the position; positionOf turns a 1-based
// line and column into a document position. -1 when none.
using DocPositionOf = std::function<int(int64_t line, int64_t column)>;
int declarationAt(const DocScan& scan, int pos, const DocPositionOf& positionOf);
// The tokens (indices, text order) that name the same thing as token index; name is its decoded text.
std::vector<int> tokenUsages(const DocScan& scan, int index, const std::function<QString(const QByteArray&)>& decode);
