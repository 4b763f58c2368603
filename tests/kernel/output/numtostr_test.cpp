// ftos, ftocv and ntos through their handlers.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "output/outhandlers.h"
#include "outtest_env.h"

namespace {

// Runs the ftos, ftocv and ntos handlers on a hand-built value stack and compares the resulting
// text, character elements or error codes. Arguments are pushed in order above the frame base,
// call runs the handler and takes over the top it returns, and the result is read from that cell.
// The stack is cleared before each new set of arguments, which also releases the result of the
// previous one.
const double MISSING = std::bit_cast<double>(0x7fffffff00000000ull);
const double INF = std::numeric_limits<double>::infinity();

struct NumToStr : OutputFixture {
    int32_t call(int32_t (*h)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)) {
        err.clear();
        int32_t r = h(ws, st, stack, &freed, frame, top);
        // A negative return is an error code, not an index, so top falls back to the frame base
        // and clearStack finds nothing above it.
        top = r >= 0 ? r : frame->top;
        return r;
    }
    std::string ftos(double x, const char* fmt, double field, double prec) {
        clearStack();
        push(scalarCell(x));
        push(stringCell(fmt));
        push(scalarCell(field));
        push(scalarCell(prec));
        int32_t r = call(intr_ftos);
        if (r < 0) return "error " + std::to_string(r);
        return cellString(stack[top]);
    }
    std::string ntos(const ValueCell& x, double prec = -1) {
        clearStack();
        // ntos takes a marker below its arguments. The marker sits at index 2, the first cell
        // above the base, and the result must end up in that same cell.
        ValueCell m{};
        valMakeMarker(&m, int32_t(OPC_NTOS_CODE));
        push(m);
        push(x);
        // A negative prec leaves the argument out and so tests the default precision; 0 is still
        // pushed, because it must produce an error.
        if (prec >= 0) push(scalarCell(prec));
        int32_t r = call(intr_ntos);
        if (r < 0) return "error " + std::to_string(r);
        EXPECT_EQ(r, 2);
        if (valType(&stack[top]) == VT_STRING) return cellString(stack[top]);
        std::string all;
        for (int64_t i = 0; i < stack[top].rows * stack[top].cols; ++i) all += strArrayElement(stack[top], uint64_t(i)) + "|";
        return all;
    }
    std::string charAt(const ValueCell& c, int64_t i) {
        // The ninth byte stays zero, so an element that uses all eight characters is still a
        // terminated string.
        char b[9] = {};
        const double* d = valType(&c) == VT_SCALAR ? &c.value : static_cast<const double*>(c.data);
        std::memcpy(b, &d[i], 8);
        return b;
    }
};

TEST_F(NumToStr, FtosFormats) {
    EXPECT_EQ(ftos(3.14159, "%*.*lf", 8, 3), "   3.142");
    EXPECT_EQ(ftos(3.14159, "x = %-*.*lf;", 8, 3), "x = 3.142   ;");
    EXPECT_EQ(ftos(-0.0001, "%*.*lf", 1, 2), "-0.00");
    EXPECT_EQ(ftos(-0.0, "%*.*lf", 1, 2), "0.00");
    EXPECT_EQ(ftos(MISSING, "%*.*lf", 6, 2), "     .");
    EXPECT_EQ(ftos(INF, "%*.*lf", 6, 2), "  +INF");
    // The second specification prints the imaginary part, which is 0 for a real argument, with the
    // same field and precision; the final i is literal text.
    EXPECT_EQ(ftos(2, "%*.*lf + %*.*lfi", 4, 1), " 2.0 +  0.0i");
    EXPECT_EQ(ftos(charElement("abc"), "%*.*s", 5, 2), "   ab");
    EXPECT_EQ(ftos(1, "100%% %*.*lf", 1, 0), "100%% 1");
}

TEST_F(NumToStr, FtosSignedZerosOff) {
    ws->signedZeros = 0;
    // The minus sign becomes a blank instead of vanishing, so the text keeps its length; -0.50 has
    // a nonzero digit and keeps its sign.
    EXPECT_EQ(ftos(-0.0001, "%*.*lf", 1, 2), " 0.00");
    EXPECT_EQ(ftos(-0.5, "%*.*lf", 1, 2), "-0.50");
}

TEST_F(NumToStr, FtosErrors) {
    EXPECT_EQ(ftos(1, "%5.2lf", 1, 1), "error -1");
    EXPECT_NE(err.find("Invalid format string"), std::string::npos);
    clearStack();
    push(matCell(1, 2, {1, 2}));
    push(stringCell("%*.*lf"));
    push(scalarCell(1));
    push(scalarCell(1));
    EXPECT_EQ(call(intr_ftos), -41);
    clearStack();
    push(complexCell(1, 1, {1}, {1}));
    push(stringCell("%*.*lf"));
    push(scalarCell(1));
    push(scalarCell(1));
    EXPECT_EQ(call(intr_ftos), -41);
}

TEST_F(NumToStr, FtosOutputStaysWithinItsArea) {
    std::string t = ftos(1e300, "%*.*lf", 1e9, 1e9);
    EXPECT_EQ(t.size(), 1023u);
    std::string longPrefix(1500, 'p');
    // 1000 characters of prefix and a field of 50 would make 1050, so the cut falls inside the
    // number's field.
    t = ftos(1, (longPrefix.substr(0, 1000) + "%*.*lf").c_str(), 50, 2);
    EXPECT_EQ(t.size(), 1023u);
}

TEST_F(NumToStr, Ftocv) {
    clearStack();
    push(matCell(1, 2, {1, 23}));
    push(scalarCell(3));
    push(scalarCell(0));
    ASSERT_EQ(call(intr_ftocv), 2);
    EXPECT_EQ(charAt(stack[top], 0), "001");
    EXPECT_EQ(charAt(stack[top], 1), "023");
    clearStack();
    push(scalarCell(987654.5));
    // Two decimals would give 987654.50, nine characters; the element holds eight, so the last
    // zero is lost.
    push(scalarCell(8));
    push(scalarCell(2));
    ASSERT_EQ(call(intr_ftocv), 2);
    EXPECT_EQ(charAt(stack[top], 0), "987654.5");
    clearStack();
    push(scalarCell(1));
    push(scalarCell(9));
    push(scalarCell(0));
    EXPECT_EQ(call(intr_ftocv), -176);
    clearStack();
    push(scalarCell(1));
    push(scalarCell(-1e300));
    push(scalarCell(std::nan("")));
    EXPECT_EQ(call(intr_ftocv), -176);
}

TEST_F(NumToStr, Ntos) {
    EXPECT_EQ(ntos(matCell(1, 2, {1.5, 1e10})), "1.5|1e+10|");
    EXPECT_EQ(ntos(scalarCell(M_PI), 2), "3.1");
    EXPECT_EQ(ntos(scalarCell(1), 0), "error -705");
    EXPECT_EQ(ntos(scalarCell(1), 16), "error -705");
    EXPECT_EQ(ntos(matCell(1, 2, {MISSING, INF})), ".|+INF|");
    EXPECT_EQ(ntos(complexCell(1, 1, {1}, {1})), "error -43");
}

} // namespace
