// stof and strtof: numbers, complex numbers and special forms read from text.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "output/outhandlers.h"
#include "outtest_env.h"

namespace {

// Feeds one cell at a time to stof or strtof and compares the numbers read from the cell at the
// top of the stack. The helper call clears the stack and err before each conversion, so a test can
// chain many inputs, and values flattens a scalar or matrix result into one list. Complex results
// list all real parts first and then all imaginary parts.
struct TextToNum : OutputFixture {
    int32_t call(int32_t (*h)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t),
                 const ValueCell& x) {
        clearStack();
        push(x);
        err.clear();
        int32_t r = h(ws, st, stack, &freed, frame, top);
        // On success top stays on the single argument's cell, and the tests read the result from
        // there.
        if (r < 0) top = frame->top;
        return r;
    }
    std::vector<double> values() {
        ValueCell& c = stack[top];
        // A scalar keeps its number in the cell itself, so it is not read through data.
        if (valType(&c) == VT_SCALAR) return {c.value};
        const double* d = static_cast<const double*>(c.data);
        return std::vector<double>(d, d + c.size);
    }
};

// NaN never equals itself, so missing values and character elements are compared by their bits.
uint64_t bits(double d) { return std::bit_cast<uint64_t>(d); }

TEST_F(TextToNum, StofStringLists) {
    ASSERT_EQ(call(intr_stof, stringCell("1 2.5 3")), 2);
    EXPECT_EQ(values(), (std::vector<double>{1, 2.5, 3}));
    // A list of numbers comes back as a column, while a single number becomes a scalar.
    EXPECT_EQ(stack[top].rows, 3);
    ASSERT_EQ(call(intr_stof, stringCell("1, 2 /* note */ 3")), 2);
    EXPECT_EQ(values(), (std::vector<double>{1, 2, 3}));
    ASSERT_EQ(call(intr_stof, stringCell("7")), 2);
    EXPECT_EQ(valType(&stack[top]), VT_SCALAR);
    EXPECT_EQ(values(), (std::vector<double>{7}));
    ASSERT_EQ(call(intr_stof, stringCell("")), 2);
    EXPECT_EQ(values(), (std::vector<double>{0}));
    ASSERT_EQ(call(intr_stof, stringCell("0x1F")), 2);
    EXPECT_EQ(values(), (std::vector<double>{31}));
    ASSERT_EQ(call(intr_stof, stringCell(".")), 2);
    EXPECT_EQ(bits(values()[0]), bits(missingValue()));
    // Text that is not a number is returned as a character element; strtof gives 0 for the same
    // word.
    ASSERT_EQ(call(intr_stof, stringCell("abc")), 2);
    EXPECT_EQ(bits(values()[0]), bits(charElement("abc")));
}

TEST_F(TextToNum, StofComplexValues) {
    ASSERT_EQ(call(intr_stof, stringCell("1+2i 3")), 2);
    EXPECT_TRUE(valIsComplex(&stack[top]));
    EXPECT_EQ(values(), (std::vector<double>{1, 3, 2, 0}));
    // The blank splits this into two numbers, 1 and 2i, hence reals 1, 0 and imaginary parts 0, 2.
    ASSERT_EQ(call(intr_stof, stringCell("1 +2i")), 2);
    EXPECT_EQ(values(), (std::vector<double>{1, 0, 0, 2}));
}

TEST_F(TextToNum, StofGrowsItsListForManyShortNumbers) {
    std::string many;
    // The 2500 characters yield 500 complex values, or 1000 doubles, and the last comma adds no
    // element.
    for (int k = 0; k < 500; ++k) many += "1+1i,";
    ASSERT_EQ(call(intr_stof, stringCell(many.c_str())), 2);
    EXPECT_EQ(stack[top].rows, 500);
}

TEST_F(TextToNum, StofCharacterMatrix) {
    ASSERT_EQ(call(intr_stof, matCell(1, 2, {charElement("12"), charElement("3.5")})), 2);
    EXPECT_EQ(values(), (std::vector<double>{12, 3.5}));
    EXPECT_EQ(call(intr_stof, complexCell(1, 1, {charElement("1")}, {1})), -43);
    EXPECT_EQ(call(intr_stof, stringArrayCell(1, 1, {"1"})), -165);
}

TEST_F(TextToNum, StofIgnoresACommaDecimalLocale) {
    if (!setCommaLocale(LC_ALL)) GTEST_SKIP() << "no comma-decimal locale";
    int32_t r = call(intr_stof, stringCell("2.5"));
    // Restored before the assertion, because a failing ASSERT returns at once and would leave the
    // comma locale set for later tests.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(r, 2);
    EXPECT_EQ(values(), (std::vector<double>{2.5}));
}

TEST_F(TextToNum, StrtofElements) {
    ASSERT_EQ(call(intr_strtof, stringArrayCell(1, 4, {"1.5", "2e3", "abc", ""})), 2);
    EXPECT_EQ(values(), (std::vector<double>{1.5, 2000, 0, 0}));
    ASSERT_EQ(call(intr_strtof, stringCell(".")), 2);
    EXPECT_EQ(bits(values()[0]), bits(missingValue()));
    ASSERT_EQ(call(intr_strtof, stringCell("2")), 2);
    EXPECT_FALSE(valIsComplex(&stack[top]));
}

TEST_F(TextToNum, StrtofComplexForms) {
    struct {
        const char* text;
        // The sign joins an imaginary part only with blanks around it: "1 + 2i" gives 1 and 2, but
        // "1+2i" stops after 1. The final "i" is optional, as "  -1 - 2" shows.
        double re, im;
    } cases[] = {{"1 + 2i", 1, 2}, {"1+2i", 1, 0}, {"(3, -4)", 3, -4}, {"1,5", 1, 5}, {"  -1 - 2", -1, -2}};
    for (auto& c : cases) {
        double re, im;
        strToComplex(c.text, &re, &im);
        EXPECT_EQ(re, c.re) << c.text;
        EXPECT_EQ(im, c.im) << c.text;
    }
    ASSERT_EQ(call(intr_strtof, stringArrayCell(2, 1, {"1 + 2i", "3"})), 2);
    // One complex element makes the whole result complex, so "3" gets the imaginary part 0.
    EXPECT_TRUE(valIsComplex(&stack[top]));
    EXPECT_EQ(values(), (std::vector<double>{1, 3, 2, 0}));
    EXPECT_EQ(call(intr_strtof, scalarCell(1)), -71);
}

} // namespace
