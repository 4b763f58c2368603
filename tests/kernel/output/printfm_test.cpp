// printfm: per-column formats, the mask, row ends and its argument checks; exeBroadcastStrides.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "operators/broadcast.h"
#include "output/outhandlers.h"
#include "outtest_env.h"

namespace {

// Drives intr_printfm with a matrix, a mask and a format matrix pushed in that order, then
// compares the text captured in out and the value left at the top of the stack. Since run starts
// by clearing the stack and the captured text, one test can make several calls. The closing tests
// call exeBroadcastStrides directly and check the steps and loop counts it derives from two
// shapes.
struct Printfm : OutputFixture {
    // fmt rows: {spec, width, precision}
    ValueCell fmt(std::initializer_list<std::tuple<const char*, double, double>> rows) {
        ValueCell c{};
        double* d = static_cast<double*>(std::malloc(8 * 3 * rows.size()));
        size_t k = 0;
        for (auto& [s, w, p] : rows) {
            // The spec text is carried in a double, so one numeric matrix can hold all three
            // fields of a row.
            d[k++] = charElement(s);
            d[k++] = w;
            d[k++] = p;
        }
        valSetMatrix(&c, d, int64_t(rows.size()), 3);
        return c;
    }
    int32_t run(const ValueCell& x, const ValueCell& mask, const ValueCell& f) {
        clearStack();
        push(x);
        push(mask);
        push(f);
        out.clear();
        int32_t r = intr_printfm(ws, st, stack, &freed, frame, top);
        // Success gives the index of the result cell; a negative code drops the arguments by going
        // back to the frame's top.
        if (r >= 0) top = r;
        else top = frame->top;
        return r;
    }
    double result() { return static_cast<double*>(stack[top].data)[0]; }
};

TEST_F(Printfm, OneFormatRowServesEveryColumn) {
    ASSERT_EQ(run(matCell(1, 3, {1, 2.5, -3}), scalarCell(1), fmt({{"%*.*lf", 6, 2}})), 2);
    EXPECT_EQ(out, "  1.00  2.50 -3.00");
    EXPECT_EQ(result(), 1);
}

TEST_F(Printfm, EachColumnItsOwnFormatAndRowEnds) {
    ASSERT_EQ(run(matCell(2, 2, {1, 2, 3, 4}), scalarCell(1), fmt({{"%*.*lf,", 4, 1}, {"%*.*le", 10, 2}})), 2);
    EXPECT_EQ(out, " 1.0,  2.00e+00\n 3.0,  4.00e+00\n");
}

TEST_F(Printfm, ColumnVectorEndsEveryRow) {
    ASSERT_EQ(run(matCell(3, 1, {1, 2, 3}), scalarCell(1), fmt({{"%*.*lf", 2, 0}})), 2);
    EXPECT_EQ(out, " 1\n 2\n 3\n");
}

// Mask 0 prints the element as characters although the spec says lf: "ab" at width 4 and precision
// 1 gives "   a".
TEST_F(Printfm, MaskChoosesCharacters) {
    ASSERT_EQ(run(matCell(1, 2, {charElement("ab"), 7}), matCell(1, 2, {0, 1}), fmt({{"%*.*lf", 4, 1}})), 2);
    EXPECT_EQ(out, "   a 7.0"); // the precision cuts characters too
}

TEST_F(Printfm, SpecWithoutPercentAndClampedFields) {
    // Both fields are raised to 0. An unclamped width of -3 would pad on the right, and precision
    // -1 would print six decimals.
    ASSERT_EQ(run(scalarCell(2), scalarCell(1), fmt({{"lf", -3, -1}})), 2);
    EXPECT_EQ(out, "2");
    ASSERT_EQ(run(scalarCell(2), scalarCell(1), fmt({{"%*.*lf", 1e12, 1e12}})), 2);
    EXPECT_EQ(out, "2." + std::string(255, '0')); // width and precision clamped to 255
}

// A zero imaginary part leaves 8 blanks, the length of " -  2.0i", so both texts are 12 characters
// long and columns stay aligned.
TEST_F(Printfm, ComplexZeroImaginaryLeavesBlanks) {
    ASSERT_EQ(run(complexCell(1, 1, {1}, {0}), scalarCell(1), fmt({{"%*.*lf", 4, 1}})), 2);
    EXPECT_EQ(out, " 1.0        ");
    ASSERT_EQ(run(complexCell(1, 1, {1}, {-2}), scalarCell(1), fmt({{"%*.*lf", 4, 1}})), 2);
    EXPECT_EQ(out, " 1.0 -  2.0i");
}

TEST_F(Printfm, ScreenOffAndNoFileReturnsOneWithoutLookingAtArguments) {
    ws->screenOn = 0;
    // With output on, a 1x3 mask for a scalar is refused with -164, as ArgumentErrors shows.
    ASSERT_EQ(run(scalarCell(1), matCell(1, 3, {1, 1, 1}), scalarCell(0)), 2);
    EXPECT_EQ(result(), 1);
}

TEST_F(Printfm, ArgumentErrors) {
    // Two format rows fit neither rule for three columns, which is one row for all or one row per
    // column.
    EXPECT_EQ(run(matCell(1, 3, {1, 2, 3}), scalarCell(1), fmt({{"%lf", 1, 1}, {"%lf", 1, 1}})), -163);
    EXPECT_EQ(run(scalarCell(1), matCell(1, 2, {1, 1}), fmt({{"%lf", 1, 1}})), -164);
    EXPECT_EQ(run(scalarCell(1), scalarCell(1), fmt({{"ls", 1, 1}})), -1);
    EXPECT_NE(err.find("Invalid format string"), std::string::npos);
    EXPECT_EQ(run(scalarCell(1), scalarCell(1), fmt({{"abc", 1, 1}})), -1);
    EXPECT_EQ(run(matCell(2, 3, {1, 2, 3, 4, 5, 6}), matCell(3, 1, {1, 1, 1}), fmt({{"%lf", 1, 1}})), -1);
    EXPECT_NE(err.find("Matrices are not conformable"), std::string::npos);
}

TEST(BroadcastStrides, StepsAndAdjustments) {
    ExecState st{};
    int64_t a1, s1, a2, s2, outer = 2, inner = 3;
    ASSERT_EQ(exeBroadcastStrides(nullptr, &st, 1, 3, 2, 3, &a1, &s1, &a2, &s2, &outer, &inner), 0);
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 1);
    // The single row is read again for each outer pass, so 3 steps of 1 are taken back by -3.
    EXPECT_EQ(a1, -3);
    EXPECT_EQ(a2, 0);
    // A column against a scalar becomes one inner loop of 4, and the scalar's step of 0 keeps it
    // in place.
    outer = 4;
    inner = 1;
    ASSERT_EQ(exeBroadcastStrides(nullptr, &st, 4, 1, 1, 1, &a1, &s1, &a2, &s2, &outer, &inner), 0);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 4);
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 0);
    outer = 3;
    inner = 3;
    ASSERT_EQ(exeBroadcastStrides(nullptr, &st, 3, 1, 1, 3, &a1, &s1, &a2, &s2, &outer, &inner), 0);
    EXPECT_EQ(s1, 0);
    // The column repeats one element through the inner loop and then moves on by 1, while the row
    // is rewound by 3.
    EXPECT_EQ(a1, 1);
    EXPECT_EQ(a2, -3);
}

TEST_F(Printfm, BroadcastReportsNonConformingShapes) {
    int64_t a1, s1, a2, s2, outer = 3, inner = 3;
    EXPECT_EQ(exeBroadcastStrides(ws, st, 2, 3, 3, 2, &a1, &s1, &a2, &s2, &outer, &inner), 36);
    EXPECT_NE(err.find("Matrices are not conformable"), std::string::npos);
}

} // namespace
