// The character cursor of one lexing run: the current, previous and next byte, line start and end, and the
// style of the pending segment, coloured into the document as the run moves on.
// Not a lexer: the rules that choose styles live in LexerORVEX.
#pragma once

#include "codeedit/lexer/lexdocument.h"

class LexStyleContext {
public:
    LexStyleContext(LexDocument& doc, LexPosition start, LexPosition length, int initStyle);

    bool more() const { return pos_ < end_; }
    void forward();
    void forward(int n);
    // Colours the text before the current byte with the old style and starts a segment of the new one.
    void setState(int state);
    void forwardSetState(int state);
    // The pending segment will be coloured with the new style.
    void changeState(int state) { state_ = state; }
    // Colours the last segment.
    void complete();

    bool match(char c0) const { return ch == c0; }
    bool match(char c0, char c1) const { return ch == c0 && chNext == c1; }
    bool match(const char* text) const;
    char relative(LexPosition n) const { return doc_.at(pos_ + n); }
    // The pending segment's text (lowered unless asked not to), cut to size - 1 bytes and NUL-terminated.
    void currentText(char* out, int size, bool lowered) const;

    int state() const { return state_; }
    LexPosition position() const { return pos_; }
    int line() const { return line_; }

    char ch = 0, chNext = 0, chPrev = 0;
    bool atLineStart = true, atLineEnd = false;

private:
    void readAt();

    LexDocument& doc_;
    LexPosition pos_, end_, segmentStart_;
    int state_;
    int line_;
    LexPosition lineStartNext_;
};
