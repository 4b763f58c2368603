// The character cursor of a lexing run over a LexDocument.
// Not the rules: it only reads bytes and writes the segments it is told to.
#include "codeedit/lexer/lexcontext.h"
#include "codeedit/lexer/lexwords.h"

#include <algorithm>


LexStyleContext::LexStyleContext(LexDocument& doc, LexPosition start, LexPosition length, int initStyle)
    : doc_(doc), pos_(start), end_(start + length), segmentStart_(start), state_(initStyle),
      line_(doc.lineFromPosition(start))
{
    lineStartNext_ = doc_.lineStart(line_ + 1);
    atLineStart = doc_.lineStart(line_) == start;
    chPrev = doc_.at(start - 1);
    readAt();
}

// A line ends at LF, at a CR without LF after it, and at the end of the text.
void LexStyleContext::readAt()
{
    ch = doc_.at(pos_);
    chNext = doc_.at(pos_ + 1);
    atLineEnd = pos_ >= doc_.length() || ch == '\n' || (ch == '\r' && chNext != '\n');
}

void LexStyleContext::forward()
{
    if (pos_ >= end_) {
        atLineStart = false;
        chPrev = ch = chNext = ' ';
        atLineEnd = true;
        return;
    }
    atLineStart = atLineEnd && pos_ + 1 >= lineStartNext_;
    if (atLineStart) {
        ++line_;
        lineStartNext_ = doc_.lineStart(line_ + 1);
    }
    chPrev = ch;
    ++pos_;
    readAt();
}

void LexStyleContext::forward(int n)
{
    for (int i = 0; i < n; ++i) forward();
}

void LexStyleContext::setState(int state)
{
    const LexPosition to = std::min(pos_, end_);
    if (to > segmentStart_) doc_.setStyles(segmentStart_, to - segmentStart_, state_);
    segmentStart_ = std::max(segmentStart_, to);
    state_ = state;
}

void LexStyleContext::forwardSetState(int state)
{
    forward();
    setState(state);
}

void LexStyleContext::complete()
{
    if (end_ > segmentStart_) doc_.setStyles(segmentStart_, end_ - segmentStart_, state_);
    segmentStart_ = end_;
}

bool LexStyleContext::match(const char* text) const
{
    for (LexPosition i = 0; text[i]; ++i)
        if (doc_.at(pos_ + i) != text[i]) return false;
    return true;
}

void LexStyleContext::currentText(char* out, int size, bool lowered) const
{
    int n = 0;
    for (LexPosition p = segmentStart_; p < pos_ && n < size - 1; ++p)
        out[n++] = lowered ? lexLower(doc_.at(p)) : doc_.at(p);
    out[n] = '\0';
}
