// Folding of LexerORVEX: fold levels from indentation, with blank lines and lines that start with '#' passed over.
// Not the lexing run: styles play no part here.
#include <algorithm>

#include "codeedit/lexer/lexerorvex.h"

namespace {

constexpr int TabWidth = 8;

// The indentation of a line as a fold level: the base level plus the columns of leading blanks and tabs (cut to
// the level's number bits, so that a very deep indentation cannot set flag bits), with the white flag when the
// line is blank.
int foldIndentation(const LexDocument& doc, int line)
{
    LexPosition pos = doc.lineStart(line);
    const LexPosition end = doc.length();
    int indent = 0;
    for (; pos < end && (doc.at(pos) == ' ' || doc.at(pos) == '\t'); ++pos) {
        indent = doc.at(pos) == ' ' ? indent + 1 : (indent / TabWidth + 1) * TabWidth;
        indent = std::min(indent, LEX_FOLD_NUMBER_MASK - LEX_FOLD_BASE);
    }
    const char c = doc.at(pos);
    const bool blank = doc.lineStart(line) >= end || pos >= end || c == '\n' || c == '\r';
    return (LEX_FOLD_BASE + indent) | (blank ? LEX_FOLD_WHITE : 0);
}

bool foldIsHashLine(const LexDocument& doc, int line)
{
    const LexPosition end = doc.lineEnd(line);
    for (LexPosition p = doc.lineStart(line); p < end; ++p) {
        const char c = doc.at(p);
        if (c != ' ' && c != '\t') return c == '#';
    }
    return false;
}

bool foldSkipped(const LexDocument& doc, int line, int indent)
{
    return (indent & LEX_FOLD_WHITE) || foldIsHashLine(doc, line);
}

// The lines strictly between current and next, set from the line before next upwards.
void foldFillSkipped(LexDocument& doc, int current, int next, int levelAfter, int levelBefore, bool compact)
{
    int fill = levelAfter;
    for (int line = next - 1; line > current; --line) {
        const int indent = foldIndentation(doc, line);
        const bool deeper = (indent & LEX_FOLD_NUMBER_MASK) > levelAfter;
        if (compact) {
            if (deeper) fill = levelBefore;
            doc.setFoldLevel(line, fill | (indent & LEX_FOLD_WHITE));
        } else {
            if (deeper && !foldSkipped(doc, line, indent)) fill = levelBefore;
            doc.setFoldLevel(line, fill);
        }
    }
}

} // namespace

// The reference level follows the current line, so that a pass from any line gives the levels of a full pass.
void LexerORVEX::Fold(LexPosition startPos, LexPosition length, int, LexDocument& doc)
{
    if (!options_.fold) return;
    const bool compact = options_.foldCompact;
    const LexPosition docLength = doc.length();
    const LexPosition start = std::clamp<LexPosition>(startPos, 0, docLength);
    const LexPosition end = start + std::clamp<LexPosition>(length, 0, docLength - start);
    const int lastLine = doc.lineFromPosition(end >= docLength ? end : std::max(start, end - 1));
    const int lastDocLine = doc.lineFromPosition(docLength);

    int current = doc.lineFromPosition(start);
    int indentCurrent = foldIndentation(doc, current);
    while (current > 0) {
        --current;
        indentCurrent = foldIndentation(doc, current);
        if (!foldSkipped(doc, current, indentCurrent)) break;
    }
    while (current <= lastDocLine && current <= lastLine) {
        const int reference = indentCurrent & LEX_FOLD_NUMBER_MASK;
        int next = current + 1;
        int indentNext = next <= lastDocLine ? foldIndentation(doc, next) : indentCurrent;
        if (indentNext & LEX_FOLD_WHITE) indentNext = LEX_FOLD_WHITE | reference;
        while (next < lastDocLine && foldSkipped(doc, next, indentNext)) indentNext = foldIndentation(doc, ++next);
        const int levelAfter = indentNext & LEX_FOLD_NUMBER_MASK;
        const int levelBefore = std::max(reference, levelAfter);
        foldFillSkipped(doc, current, next, levelAfter, levelBefore, compact);
        int level = indentCurrent;
        if (!(indentCurrent & LEX_FOLD_WHITE) && (indentCurrent & LEX_FOLD_NUMBER_MASK) < levelAfter)
            level |= LEX_FOLD_HEADER;
        if (!compact) level &= ~LEX_FOLD_WHITE;
        doc.setFoldLevel(current, level);
        current = next;
        indentCurrent = indentNext;
    }
}
