// The built-ins' argument readers over each kind of cell, with each accept choice they keep apart.
// Not the built-ins that use them (their programs under tests/lang/).
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cells.h"
#include "values/builtincall.h"

namespace {

// Feeds the argument readers one cell at a time and compares the error and the number they hand
// back with a table row. The tests pass the error codes in themselves, and since these differ from
// one another and from 0, the success result, the returned code tells which check refused the
// cell. The case tables hold pointers to cells in a Cells object or in the test body, so those
// cells have to outlive the loop over the table.
constexpr int32_t TYPE = 901;  // the error a reader is given for what is no number
constexpr int32_t SHAPE = 902; // the error for a matrix of other orders
constexpr int32_t RANGE = 903;

// The kinds of cell the readers tell apart.
struct Cells {
    ValueCell scalar = scalarCell(4.0);
    ValueCell one = matCell(1, 1, {5.0});
    ValueCell row = matCell(1, 2, {6.0, 7.0});
    ValueCell cplx = complexCell(1, 1, {8.0}, {9.0});
    ValueCell empty = emptyCell();
    ValueCell text = stringCell("ab");
    ValueCell noBlock{};
    // The flags say matrix while the data pointer stays null, so a reader that trusted the type
    // alone would read through null.
    Cells() { noBlock.flags = VT_MAT; }
    ~Cells() {
        // The scalar and noBlock are left out because neither has a block to release.
        for (ValueCell* c : {&one, &row, &cplx, &empty, &text}) freeCell(*c);
    }
};

// What a reader gives for a cell: its error, or 0 and the number.
struct Read {
    int32_t err;
    double x;
};

bool same(const Read& a, const Read& b) {
    if (a.err != b.err) return false;
    // With equal errors the number is ignored, so the 0 beside an error in the tables is only
    // filler. The NaN test is needed because NaN is unequal to itself.
    return a.err || a.x == b.x || (std::isnan(a.x) && std::isnan(b.x));
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(BuiltinCall, FirstAndOneElementByKindAndAccept) {
    Cells k;
    struct Case {
        const char* what;
        const ValueCell* cell;
        uint32_t accept;
        Read first, one;
    };
    // The row {6, 7} is where the two readers part: the first gives 6, the other SHAPE. The string
    // and the matrix without a block run with ARG_EMPTY to show that accepting empties lets
    // neither of them through.
    const Case cases[] = {
        {"scalar", &k.scalar, ARG_PLAIN, {0, 4.0}, {0, 4.0}},
        {"1x1 matrix", &k.one, ARG_PLAIN, {0, 5.0}, {0, 5.0}},
        {"1x2 matrix: first element, not one", &k.row, ARG_PLAIN, {0, 6.0}, {SHAPE, 0}},
        {"complex 1x1 by its real part", &k.cplx, ARG_PLAIN, {0, 8.0}, {0, 8.0}},
        {"complex refused when real asked", &k.cplx, ARG_REAL, {TYPE, 0}, {TYPE, 0}},
        {"empty refused", &k.empty, ARG_PLAIN, {TYPE, 0}, {TYPE, 0}},
        {"empty gives its placeholder", &k.empty, ARG_EMPTY, {0, NaN}, {0, NaN}},
        {"string", &k.text, ARG_EMPTY, {TYPE, 0}, {TYPE, 0}},
        {"matrix without a block", &k.noBlock, ARG_EMPTY, {TYPE, 0}, {TYPE, 0}},
    };
    for (const Case& c : cases) {
        Read first{0, 0}, one{0, 0};
        first.err = argFirstElement(c.cell, TYPE, &first.x, c.accept);
        one.err = argOneElement(c.cell, TYPE, SHAPE, &one.x, c.accept);
        EXPECT_TRUE(same(first, c.first)) << c.what << ": first " << first.err << " " << first.x;
        EXPECT_TRUE(same(one, c.one)) << c.what << ": one " << one.err << " " << one.x;
    }
}

TEST(BuiltinCall, OneElementWithAnErrorForEachFailure) {
    constexpr int32_t REF = 904;
    Cells k;
    ValueCell target = scalarCell(1.0);
    // The cell is still a scalar of 1.0 underneath, so REF comes back only if the reference bit is
    // looked at before the kind.
    target.flags |= VF_REFERENCE;
    struct Case {
        const char* what;
        const ValueCell* cell;
        Read want;
    };
    // A refused complex cell and a matrix without a block give SHAPE here, whereas argOneElement
    // gives TYPE for both.
    const Case cases[] = {
        {"scalar", &k.scalar, {0, 4.0}},
        {"a reference, even of a scalar", &target, {REF, 0}},
        {"another kind", &k.text, {TYPE, 0}},
        {"a matrix of other orders", &k.row, {SHAPE, 0}},
        {"a matrix without a block", &k.noBlock, {SHAPE, 0}},
        {"complex refused as a matrix", &k.cplx, {SHAPE, 0}},
        {"empty gives its placeholder", &k.empty, {0, NaN}},
    };
    for (const Case& c : cases) {
        Read got{0, 0};
        // The two accept bits act independently: complex is refused while the empty cell still
        // yields its NaN.
        got.err = argOneElementNoRef(c.cell, REF, TYPE, SHAPE, &got.x, ARG_REAL | ARG_EMPTY);
        EXPECT_TRUE(same(got, c.want)) << c.what << ": " << got.err << " " << got.x;
    }
}

TEST(BuiltinCall, StrictScalarTakesOnlyAnInlineScalar) {
    Cells k;
    double x = 0;
    EXPECT_EQ(argStrictScalar(&k.scalar, TYPE, &x), 0);
    EXPECT_EQ(x, 4.0);
    // argOneElement takes this same 1x1 matrix and gives 5; the strict reader refuses it by kind.
    EXPECT_EQ(argStrictScalar(&k.one, TYPE, &x), TYPE);
    EXPECT_EQ(argStrictScalar(&k.text, TYPE, &x), TYPE);
}

TEST(BuiltinCall, IntegerInRangeRoundsThenBounds) {
    struct Case {
        const char* what;
        double x;
        ArgRound round;
        int32_t err;
        int64_t value;
    };
    // Rounding comes before the bounds check: 10.4 becomes 10 and is kept, though it lies above 10
    // as given, while 10.5 becomes 11 and is refused. NaN and infinity are numbers by kind, so
    // they give RANGE and not TYPE.
    const Case cases[] = {
        {"half away from zero", -2.5, ArgRound::Nearest, 0, -3},
        {"truncated toward zero", -2.5, ArgRound::Truncate, 0, -2},
        {"upper bound kept", 10.4, ArgRound::Nearest, 0, 10},
        {"rounded past the bound", 10.5, ArgRound::Nearest, RANGE, 0},
        {"below", -11.0, ArgRound::Truncate, RANGE, 0},
        {"NaN", NaN, ArgRound::Nearest, RANGE, 0},
        {"infinity", INFINITY, ArgRound::Truncate, RANGE, 0},
    };
    for (const Case& c : cases) {
        ValueCell cell = scalarCell(c.x);
        int64_t v = 0;
        EXPECT_EQ(argIntegerInRange(&cell, c.round, -10, 10, TYPE, RANGE, &v), c.err) << c.what;
        if (!c.err) {
            EXPECT_EQ(v, c.value) << c.what;
        }
    }
    Cells k;
    int64_t v = 0;
    // This reader takes no separate shape error, so two elements are reported as TYPE.
    EXPECT_EQ(argIntegerInRange(&k.row, ArgRound::Nearest, -10, 10, TYPE, RANGE, &v), TYPE) << "not one element";
    EXPECT_EQ(argIntegerInRange(&k.text, ArgRound::Nearest, -10, 10, TYPE, RANGE, &v), TYPE) << "no number";
}

TEST(BuiltinCall, StringByAccept) {
    ValueCell text = stringCell("ab");
    ValueCell one = stringArrayCell(1, 1, {"cd"});
    ValueCell two = stringArrayCell(1, 2, {"e", "f"});
    ValueCell textless{};
    // A string by its flags but with null data; it owns nothing and is therefore not in the list
    // freed at the end.
    textless.flags = VT_STRING;
    ValueCell number = scalarCell(1.0);
    struct Case {
        const char* what;
        ValueCell* cell;
        uint32_t accept;
        const char* text; // null: the error
    };
    const Case cases[] = {
        {"string", &text, ARG_STRING_ONLY, "ab"},
        {"string without text refused", &textless, ARG_STRING_ONLY, nullptr},
        {"string without text as empty", &textless, ARG_TEXTLESS, ""},
        {"one-element array refused", &one, ARG_STRING_ONLY, nullptr},
        {"one-element array's element", &one, ARG_ELEMENT, "cd"},
        {"two-element array", &two, ARG_ELEMENT | ARG_TEXTLESS, nullptr},
        {"number", &number, ARG_ELEMENT | ARG_TEXTLESS, nullptr},
    };
    for (const Case& c : cases) {
        const char* s = nullptr;
        const int32_t err = argString(c.cell, TYPE, &s, c.accept);
        if (!c.text) {
            EXPECT_EQ(err, TYPE) << c.what;
            continue;
        }
        ASSERT_EQ(err, 0) << c.what;
        EXPECT_STREQ(s, c.text) << c.what;
    }
    for (ValueCell* c : {&text, &one, &two}) freeCell(*c);
}

TEST(BuiltinCall, ArgumentsByPositionFromTheFirst) {
    ValueCell stack[6]{};
    BuiltinCall call;
    call.stack = stack;
    call.top = 5;
    call.args = 3;
    // The arguments are the topmost cells, so the first sits at top - args + 1 = 5 - 3 + 1 = 3 and
    // the third at top itself.
    EXPECT_EQ(call.arg(1), &stack[3]);
    EXPECT_EQ(call.arg(3), &stack[5]);
    EXPECT_EQ(call.firstIndex(), 3);
}

} // namespace
