// The output widget's cursor and screen sequences read into plans, and the rows a scroll writes.
// Not the widget: programoutput_test.cpp runs the plans on a real editor.
#include "command/outputescape.h"

#include <gtest/gtest.h>

namespace {

// Output at line 5, index 3; line 40 is the first visible one; 100 lines; a buffer of 1000 lines.
EscapeContext context(int outputLine = 5)
{
    // The fields hold zero-based lines and indexes, while the sequences count rows and columns
    // from 1. The cases differ only in the output line.
    EscapeContext c;
    c.outputLine = outputLine;
    c.outputIndex = 3;
    c.firstVisibleLine = 40;
    c.lineCount = 100;
    c.rowLimit = 1000;
    return c;
}

// One sequence and the plan expected for it. In the table, styleEnd is false just for sequences
// with a known letter whose numbers are missing, unreadable or wrong in count.
struct EscapeCase {
    const char* name;
    const char* parameters;
    int outputLine;
    EscapeAction action;
    bool styleEnd;
    int line, index; // MoveTo only
};

const EscapeCase kCases[] = {
    {"HomeRowFiveColumnTenFromFirstVisible", "5;10H", 5, EscapeAction::MoveTo, true, 44, 9},
    {"LowerCaseF", "5;10f", 5, EscapeAction::MoveTo, true, 44, 9},
    {"EmptyPartsDropped", "5;;10H", 5, EscapeAction::MoveTo, true, 44, 9},
    {"UpStopsAtFirstLine", "2A", 1, EscapeAction::MoveTo, true, 0, 3},
    {"Down", "3B", 5, EscapeAction::MoveTo, true, 8, 3},
    {"Right", "4C", 5, EscapeAction::MoveTo, true, 5, 7},
    {"LeftStopsAtColumnOne", "9D", 5, EscapeAction::MoveTo, true, 5, 0},
    {"UnreadableCountIsZero", "xA", 5, EscapeAction::MoveTo, true, 5, 3},
    {"RelativeMoveWithoutNumber", "A", 5, EscapeAction::None, false, 0, 0},
    {"HomeWithOneNumber", "5H", 5, EscapeAction::None, false, 0, 0},
    {"HomeWithUnreadableRow", "x;10H", 5, EscapeAction::None, false, 0, 0},
    {"HomeRowClampedToBufferSize", "99999999;1H", 5, EscapeAction::MoveTo, true, 40 + 999, 0},
    {"HomeColumnClamped", "1;99999999H", 5, EscapeAction::MoveTo, true, 40, ESCAPE_MAX_COLUMN - 1},
    {"HomeBelowOneIsOne", "-5;0H", 5, EscapeAction::MoveTo, true, 40, 0},
    {"DownAppendsAtMostTheBufferSize", "99999999B", 5, EscapeAction::MoveTo, true, 99 + 1000, 3},
    {"RightClamped", "99999999C", 5, EscapeAction::MoveTo, true, 5, ESCAPE_MAX_COLUMN - 1},
    {"Insert", "I", 5, EscapeAction::InsertMode, true, 0, 0},
    {"Overwrite", "o", 5, EscapeAction::OverwriteMode, true, 0, 0},
    {"Clear", "J", 5, EscapeAction::Clear, true, 0, 0},
    {"Save", "S", 5, EscapeAction::SavePosition, true, 0, 0},
    {"Restore", "u", 5, EscapeAction::RestorePosition, true, 0, 0},
    {"UnknownLetterOnlyStyles", "7Q", 5, EscapeAction::None, true, 0, 0},
    {"NoLetterOnlyStyles", "12", 5, EscapeAction::None, true, 0, 0},
    {"ScrollWithFiveParts", "1;1;4;10;1Z", 5, EscapeAction::None, false, 0, 0},
    {"EmptyScrollRectangle", "4;1;1;10;1;0Z", 5, EscapeAction::None, true, 0, 0},
};

TEST(OutputEscape, PlansTable)
{
    for (const EscapeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const EscapePlan plan = outputEscapePlan(outputEscapeParse(QString::fromLatin1(c.parameters)), context(c.outputLine));
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.styleEnd, c.styleEnd);
        // The position is compared only for a move; for other actions the table's zeros are mere
        // fillers.
        if (c.action == EscapeAction::MoveTo) {
            EXPECT_EQ(plan.line, c.line);
            EXPECT_EQ(plan.index, c.index);
        }
    }
}

// An unreadable part keeps its place as 0 and is marked in the second list, so both lists stay
// equally long. That mark is what lets a plan tell "x" from a real 0. The letter is stored in
// upper case.
TEST(OutputEscape, ParseKeepsReadability)
{
    const OutputEscape s = outputEscapeParse(QStringLiteral("12;x;-3z"));
    EXPECT_EQ(s.letter, QChar('Z'));
    EXPECT_EQ(s.numbers, (QVector<int>{12, 0, -3}));
    EXPECT_EQ(s.readable, (QVector<bool>{true, false, true}));
    EXPECT_TRUE(outputEscapeParse(QString()).letter.isNull());
}

// Each pair is the row to write and the row it is taken from, with -1 for a row that is blanked.
struct ScrollCase {
    const char* name;
    const char* parameters;
    int width;
    QVector<QPair<int, int>> rows;
};

TEST(OutputEscape, ScrollRowsTable)
{
    const ScrollCase cases[] = {
        {"UpByOne", "1;1;4;10;1;0Z", 10, {{40, 41}, {41, 42}, {42, 43}, {43, -1}}},
        {"DownByTwoBottomFirst", "1;3;4;7;-2;0Z", 5, {{43, 41}, {42, 40}, {40, -1}, {41, -1}}},
        {"ZeroClearsAllRows", "2;1;3;1;0;0Z", 1, {{41, -1}, {42, -1}}},
        {"CountAtMostTheRows", "1;1;2;4;9;0Z", 4, {{40, -1}, {41, -1}}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        const EscapePlan plan = outputEscapePlan(outputEscapeParse(QString::fromLatin1(c.parameters)), context());
        ASSERT_EQ(plan.action, EscapeAction::Scroll);
        EXPECT_EQ(plan.scroll.width, c.width);
        // Compared as an ordered list, so the right pairs in the wrong order fail too.
        EXPECT_EQ(outputEscapeScrollRows(plan.scroll), c.rows);
    }
}

// The bottom is limited to the buffer's 1000 rows, which ends at 40 + 999, and the width to the
// largest column, so garbage numbers cannot ask for an endless scroll.
TEST(OutputEscape, ScrollRectangleClamped)
{
    const EscapePlan plan = outputEscapePlan(outputEscapeParse(QStringLiteral("1;1;99999999;99999999;1;0Z")), context());
    ASSERT_EQ(plan.action, EscapeAction::Scroll);
    EXPECT_EQ(plan.scroll.bottomLine, 40 + 999);
    EXPECT_EQ(plan.scroll.width, ESCAPE_MAX_COLUMN);
}

} // namespace
