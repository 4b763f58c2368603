// The argument count of the built-ins that take a fixed one: a call with more arguments is refused
// when it is compiled (159), one with that count compiles. Not the handlers' own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "compilefixture.h"
#include "base/errortable.h"
#include "compiler/nametables.h"
#include "core/opcodes.h"

namespace {

class BuiltinArity : public CompileFixture {
protected:
    // "x = name(0, 0, ...);" with n arguments.
    static std::string call(const char* name, int32_t n) {
        std::string text = std::string("x = ") + name + "(";
        for (int32_t k = 0; k < n; ++k) text += k ? ", 0" : "0";
        return text + ");";
    }
    bool refused(const std::string& text) {
        const std::vector<int32_t> e = errors(text.c_str());
        return std::find(e.begin(), e.end(), ERR_PARAM_COUNT) != e.end();
    }
};

bool isFunctionName(const char* n) { return std::isalpha((unsigned char)n[0]) || n[0] == '_'; }

// Over the whole built-in table: each fixed count admits itself and refuses one more.
TEST_F(BuiltinArity, EveryFixedCountRefusesOneMore) {
    int32_t fixed = 0;
    for (int32_t i = 0; i < builtinCount; ++i) {
        const BuiltinEntry& b = builtinTable[i];
        const int32_t n = builtinFixedArity(int32_t(builtinOpcode(b)));
        if (n < 0 || !isFunctionName(b.name)) continue;
        ++fixed;
        EXPECT_EQ(builtinTakesCountMarker(int32_t(builtinOpcode(b))), 0) << b.name;
        EXPECT_FALSE(refused(call(b.name, n))) << call(b.name, n);
        EXPECT_TRUE(refused(call(b.name, n + 1))) << call(b.name, n + 1);
    }
    EXPECT_EQ(fixed, 537);
}

// The count is that of the call's own list, wherever it stands; variable lists are not counted.
TEST_F(BuiltinArity, CountsTheCallsOwnList) {
    s.declare("f", 8);
    struct Case {
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"print sin(1, 2);", true},
        {"x = 1 + sin(1, 2) * 3;", true},
        {"x = sin(cos(1, 2));", true},
        {"x = atan2(sin(1), cos(2));", false},
        {"x = atan2(sin(1), cos(2), 3);", true},
        {"x = sin((1 + 2) * 3);", false},
        {"x = sin(1,);", false},       // a trailing comma leaves an empty argument
        {"x = atan2(1,, 2);", false},  // an empty argument is skipped
        {"x = zeros(2, 3)[1, 2];", false},
        {"x = f(1, 2, 3);", false},    // a procedure counts its arguments when it runs
        {"x = rndn(2, 3, 4);", false}, // a marker built-in takes a range of counts
        {"call sysstate(42, 4);", false},
        {"call sysstate(42, 4, 5);", true},
    };
    for (const Case& c : cases) EXPECT_EQ(refused(c.text), c.refused) << c.text;
}

} // namespace
