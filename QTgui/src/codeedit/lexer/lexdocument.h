// The lexer core's only view of a document: its bytes and lines, and the styles and fold levels written back.
// Not an editor: a position outside the text reads as NUL, and writes outside it are dropped by the owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using LexPosition = int32_t; // positions and lengths are 32-bit, as in the editing component's lexer interface

// Fold level bits of the editing component.
constexpr int LEX_FOLD_BASE = 0x400;
constexpr int LEX_FOLD_NUMBER_MASK = 0x0FFF;
constexpr int LEX_FOLD_WHITE = 0x1000;
constexpr int LEX_FOLD_HEADER = 0x2000;

class LexDocument {
public:
    virtual ~LexDocument() = default;
    virtual LexPosition length() const = 0;
    // The byte at pos; NUL for a position outside 0 .. length-1.
    virtual char at(LexPosition pos) const = 0;
    virtual int lineCount() const = 0;
    // The first position of a line; 0 before the first line, the length after the last.
    virtual LexPosition lineStart(int line) const = 0;
    // The line holding pos, clamped to the document's lines.
    virtual int lineFromPosition(LexPosition pos) const = 0;
    // Styles length bytes from start; calls come in text order, each starting where the last ended.
    virtual void setStyles(LexPosition start, LexPosition length, int style) = 0;
    virtual void setFoldLevel(int line, int level) = 0;
    // The lexer's stored state changed for this range, so later lines need lexing again.
    virtual void changeLexerState(LexPosition, LexPosition) {}

    // Where a line's end characters (CR, LF or CR LF) begin; the length for the last line.
    LexPosition lineEnd(int line) const;
};

// A document over a text of its own: the tests', the fuzz target's and any caller without an editor.
class LexTextDocument : public LexDocument {
public:
    explicit LexTextDocument(std::string text);
    LexPosition length() const override;
    char at(LexPosition pos) const override;
    int lineCount() const override;
    LexPosition lineStart(int line) const override;
    int lineFromPosition(LexPosition pos) const override;
    void setStyles(LexPosition start, LexPosition length, int style) override;
    void setFoldLevel(int line, int level) override;
    void changeLexerState(LexPosition start, LexPosition end) override;

    const std::string& text() const { return text_; }
    int styleAt(LexPosition pos) const;
    int foldLevel(int line) const;
    // Replaces the text (styles and levels of the kept part stay), as an edit between runs would.
    void setText(std::string text);
    int lexerStateChanges() const { return stateChanges_; }

private:
    void indexLines();

    std::string text_;
    std::vector<LexPosition> lineStarts_;
    std::vector<uint8_t> styles_;
    std::vector<int> levels_;
    int stateChanges_ = 0;
};
