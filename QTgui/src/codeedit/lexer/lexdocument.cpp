// Line arithmetic shared by every lexer document, and the document over a text of its own.
// Not the editor's document: the editing component has its own behind the same interface.
#include "codeedit/lexer/lexdocument.h"

#include <algorithm>

// Splits a text into lines and keeps one style per byte and one fold level per line. setText
// stores the text before indexLines reads it, and sizes the levels from the line starts found
// there. The line starts begin with position 0, so an empty text still has one line.
LexPosition LexDocument::lineEnd(int line) const
{
    if (line >= lineCount() - 1) return length();
    LexPosition end = lineStart(line + 1);
    const LexPosition start = lineStart(line);
    if (end > start && at(end - 1) == '\n') --end;
    if (end > start && at(end - 1) == '\r') --end;
    return end;
}

LexTextDocument::LexTextDocument(std::string text) { setText(std::move(text)); }

void LexTextDocument::setText(std::string text)
{
    text_ = std::move(text);
    // Kept by position, not by content: only added bytes start at style 0.
    styles_.resize(text_.size(), 0);
    indexLines();
    levels_.resize(lineStarts_.size(), LEX_FOLD_BASE);
}

void LexTextDocument::indexLines()
{
    lineStarts_.assign(1, 0);
    const LexPosition n = length();
    for (LexPosition i = 0; i < n; ++i) {
        const char c = text_[size_t(i)];
        // The CR of a CR LF pair does not break the line itself, so "a\r\nb" gives starts 0 and 3.
        if (c == '\n' || (c == '\r' && (i + 1 >= n || text_[size_t(i) + 1] != '\n'))) lineStarts_.push_back(i + 1);
    }
}

LexPosition LexTextDocument::length() const { return LexPosition(std::min<size_t>(text_.size(), INT32_MAX)); }

char LexTextDocument::at(LexPosition pos) const { return pos >= 0 && pos < length() ? text_[size_t(pos)] : '\0'; }

int LexTextDocument::lineCount() const { return int(lineStarts_.size()); }

LexPosition LexTextDocument::lineStart(int line) const
{
    if (line < 0) return 0;
    return line < lineCount() ? lineStarts_[size_t(line)] : length();
}

int LexTextDocument::lineFromPosition(LexPosition pos) const
{
    const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), std::max<LexPosition>(pos, 0));
    return int(it - lineStarts_.begin()) - 1;
}

void LexTextDocument::setStyles(LexPosition start, LexPosition length, int style)
{
    for (LexPosition i = std::max<LexPosition>(start, 0); i < start + length && i < this->length(); ++i)
        styles_[size_t(i)] = uint8_t(style);
}

void LexTextDocument::setFoldLevel(int line, int level)
{
    if (line >= 0 && line < lineCount()) levels_[size_t(line)] = level;
}

void LexTextDocument::changeLexerState(LexPosition, LexPosition) { ++stateChanges_; }

int LexTextDocument::styleAt(LexPosition pos) const
{
    return pos >= 0 && pos < length() ? styles_[size_t(pos)] : 0;
}

int LexTextDocument::foldLevel(int line) const
{
    return line >= 0 && line < lineCount() ? levels_[size_t(line)] : LEX_FOLD_BASE;
}
