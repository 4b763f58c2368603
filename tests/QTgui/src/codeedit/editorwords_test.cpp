// Word and expression extraction of the code editors and the names of completion entries, as tables.
// Not the caret and mouse handling: abstractqsciscintilla_test.cpp drives a real editor.
#include <gtest/gtest.h>

#include "codeedit/editorwords.h"

namespace {

struct WordCase {
    const char* text;
    int index;
    bool members;
    const char* word;
    int start;
};

const WordCase wordCases[] = {
    {"a->b", 3, true, "a.b", 0},          // the arrow joins members and becomes "."
    {"a->b", 3, false, "b", 3},           // without members the arrow ends the word
    {".x.", 1, true, "x", 0},             // leading and trailing dots go
    {"s.a[i+1].b", 2, true, "s.a[i+1].b", 0}, // everything inside brackets belongs to the word
    {"s.a[i+1].b", 9, true, "s.a[i+1].b", 0},
    {"s.a[i+1].b", 4, false, "i", 4},
    {"x = alpha_1#2 + 3", 6, false, "alpha_1#2", 4},
    {"x = alpha + 3", 3, false, "", 0},   // on a blank
    {"one\ttwo", 5, true, "two", 4},      // a tab ends the word
    {"", 0, true, "", 0},
    {"a+b", 1, false, "b", 2},            // a stop at the index itself: the word starts after it
    {"abc", 99, false, "abc", 0},         // an index past the end takes the last character
    {"p->", 0, true, "p", 0},             // an arrow with nothing after it is not taken forward
};

TEST(EditorWords, WordAtTable)
{
    for (const WordCase& c : wordCases) {
        int start = -1;
        EXPECT_EQ(editorWordAt(QString::fromLatin1(c.text), c.index, c.members, &start), QString::fromLatin1(c.word))
            << c.text << " @" << c.index << (c.members ? " members" : "");
        if (*c.word) { EXPECT_EQ(start, c.start) << c.text << " @" << c.index; }
    }
}

TEST(EditorWords, ExpressionOfWordKeepsLiteralIndexesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"s.a[2].b", "s.a[2].b"}, {"s.a[i].b", "s"}, {"a.b.c", "a.b.c"}, {"x", "x"}, {"m[1].x", "m[1].x"}, {"m[k]", "m"},
    };
    for (const auto& [word, expression] : cases)
        EXPECT_EQ(editorExpressionOfWord(QString::fromLatin1(word)), QString::fromLatin1(expression)) << word;
}

TEST(EditorWords, ApiEntryNameIsTheLoweredTextBeforeTheFirstMark)
{
    const std::pair<const char*, const char*> cases[] = {
        {"for i ?3 (start, stop, step)", "for i "}, {"ABS?4 (x)", "abs"}, {"#linesoff", "#linesoff"},
        {"a?1?2", "a"}, {"", ""},
    };
    for (const auto& [entry, name] : cases)
        EXPECT_EQ(apiEntryName(QString::fromLatin1(entry)), QString::fromLatin1(name)) << entry;
}

} // namespace
