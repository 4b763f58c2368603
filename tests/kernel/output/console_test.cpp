// The matrix-entry dialogue and cons, fed by a scripted input hook.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "output/console.h"
#include "output/outhandlers.h"
#include "outtest_env.h"

namespace {

// Feeds queued replies to the matrix-entry dialogue and to intr_cons through the thread's input
// slot, then checks the filled buffer, the captured prompts and the number of reads. The queue and
// the counter are file-level because the hook is a plain function that carries no state of its
// own. The fixture resets both for each test, and edit loads the replies for one dialogue.
std::deque<std::string> script;
int32_t reads = 0;
int scripted(char* buf, int size) {
    ++reads;
    // An exhausted script answers "x", the reply that ends the dialogue, so a test that supplies
    // too few lines fails instead of hanging.
    std::string s = script.empty() ? "x" : script.front();
    if (!script.empty()) script.pop_front();
    std::snprintf(buf, size_t(size), "%s", s.c_str());
    return int(std::strlen(buf));
}

struct Console : OutputFixture {
    Console() {
        engThreadSlots().inputString = scripted;
        reads = 0;
        script.clear();
    }
    std::vector<double> edit(int64_t r, int64_t c, std::initializer_list<const char*> lines, int32_t* cx) {
        script.assign(lines.begin(), lines.end());
        // Real parts fill the first r*c slots and imaginary parts the next r*c: in a 1x3 entry,
        // 1+2i as first element gives b[0] = 1 and b[3] = 2.
        std::vector<double> buf(size_t(2 * r * c), 0.0);
        *cx = 0;
        out.clear();
        EXPECT_EQ(conEditMatrix(buf.data(), r, c, cx), 1);
        return buf;
    }
};

TEST_F(Console, OneByOnePromptsOnceAndEnds) {
    int32_t cx;
    auto b = edit(1, 1, {"5"}, &cx);
    EXPECT_EQ(b[0], 5);
    EXPECT_EQ(out, "? ");
    EXPECT_EQ(reads, 1);
}

TEST_F(Console, RowVectorEndsAfterItsLastEntry) {
    int32_t cx;
    auto b = edit(1, 3, {"1", "2", "3"}, &cx);
    EXPECT_EQ(b, (std::vector<double>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(out, "- (1,1) - (1,2) - (1,3) ");
}

TEST_F(Console, SquareMatrixStaysOnItsLastElementUntilX) {
    int32_t cx;
    // "4" fills (2,2) and the dialogue stays there, so "9" overwrites it and "x" is the sixth
    // read.
    auto b = edit(2, 2, {"1", "2", "3", "4", "9", "x"}, &cx);
    EXPECT_EQ(b[3], 9);
    EXPECT_EQ(reads, 6);
}

TEST_F(Console, ComplexEntriesAndCharacters) {
    int32_t cx;
    auto b = edit(1, 3, {"1+2i", "1-2i", "'abc"}, &cx);
    EXPECT_EQ(cx, 1);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[3], 2);
    EXPECT_EQ(b[4], -2);
    EXPECT_EQ(std::bit_cast<uint64_t>(b[2]), std::bit_cast<uint64_t>(charElement("abc")));
}

TEST_F(Console, CommandsMoveAndShow) {
    int32_t cx;
    // Entering 'abc moves on to (1,2); l returns to (1,1), then d and r lead to (2,2).
    edit(2, 2, {"'abc", "l", "c", "d", "r", "s", "x"}, &cx);
    EXPECT_NE(out.find("- (1,1) [ 'abc' ] "), std::string::npos) << out;
    EXPECT_NE(out.find("Display element as character\n"), std::string::npos);
    EXPECT_NE(out.find("- (2,2) "), std::string::npos);
    EXPECT_NE(out.find("2 rows, 2 columns\n"), std::string::npos);
}

TEST_F(Console, MissingValueAndGoto) {
    int32_t cx;
    auto b = edit(2, 2, {".", "g1,1", "g3,1", "g 2 , 2", "x"}, &cx);
    EXPECT_EQ(std::bit_cast<uint64_t>(b[0]), std::bit_cast<uint64_t>(missingValue()));
    EXPECT_NE(out.find("- (1,1) [ . ] "), std::string::npos) << out;
    EXPECT_NE(out.find("Row out of range\n"), std::string::npos);
    EXPECT_NE(out.find("- (2,2) "), std::string::npos);
}

TEST_F(Console, ConsPushesTheLineWithoutItsLineEnd) {
    script = {"abc\r\n"};
    ws->stackSize = TEST_STACK_CELLS - 1;
    int32_t r = intr_cons(ws, st, stack, &freed, frame, top);
    ASSERT_EQ(r, top + 1);
    top = r;
    EXPECT_EQ(cellString(stack[top]), "abc");
    // The column count includes the terminating zero: three characters and one.
    EXPECT_EQ(stack[top].cols, 4);
}

TEST_F(Console, ConsWithoutRoomFails) {
    // With the stack size equal to top there is no cell left for the result.
    ws->stackSize = top;
    EXPECT_EQ(intr_cons(ws, st, stack, &freed, frame, top), -31);
    top = frame->top;
}

} // namespace
