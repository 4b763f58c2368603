// The expression evaluator: a value from a temporary workspace, errors collected instead of
// printed, a setup program first, and the calling thread's own hooks given back.
#include <memory>

#include "../symbols/datafixture.h"
#include "execution/expressionevaluator.h"
#include "symbols/symboldata.h"

namespace {

using Evaluator = DataWorkspace;

// The evaluator hands over ownership of its result, hence the unique_ptr here and in the tests
// below. No workspace is passed, and the value comes back under a placeholder name.
TEST_F(Evaluator, OnePlusOneWithoutAWorkspace) {
    ExpressionEvaluator e;
    std::unique_ptr<SymbolData> r(e.evaluate("1+1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, "__unused_var__");
    ASSERT_TRUE(r->hasData());
    EXPECT_EQ(r->real[0], 2.0);
    EXPECT_FALSE(ExpressionEvaluator::isBusy());
}

TEST_F(Evaluator, TextResultsComeBackAsTheirOwnKind) {
    ExpressionEvaluator e;
    // The left pair is stacked into column 0 and the right pair into column 1, so reading by rows
    // gives ab, c, then the empty text and def.
    std::unique_ptr<SymbolData> a(e.evaluate("(\"ab\" $| \"\") $~ (\"c\" $| \"def\")"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type, uint32_t(SymStringArray));
    ASSERT_EQ(a->rows, 2);
    ASSERT_EQ(a->cols, 2);
    const char* cells[] = {"ab", "c", "", "def"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a->cellValue(i / 2, i % 2, FormatRaw, 0, 0).toString(), cells[i]) << i;
    std::unique_ptr<SymbolData> s(e.evaluate("\"x\" $+ \"yz\""));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type, uint32_t(SymString));
    EXPECT_EQ(s->cellValue(0, 0, FormatRaw, 0, 0).toString(), "xyz");
}

TEST_F(Evaluator, ASyntaxErrorIsCollectedNotPrinted) {
    ExpressionEvaluator e;
    // Emptied so that the check below sees just what this evaluation printed.
    output.clear();
    EXPECT_EQ(e.evaluate("1 +* ", wh), nullptr);
    // The report may land in either list; the check fails when both are empty.
    EXPECT_FALSE(e.messages.isEmpty() && e.errors.isEmpty());
    EXPECT_EQ(output, "");
    EXPECT_EQ(ORVEX_GetErrorOutputHook(), &DataWorkspace::capture); // the thread's own hook is back
}

TEST_F(Evaluator, SetupRunsFirstInTheSameWorkspace) {
    ExpressionEvaluator e;
    // The setup makes a = 1, 2, 3, so the doubled third element, real[2], is 6.
    std::unique_ptr<SymbolData> r(e.evaluateWithSetup("a * 2", "a = seqa(1, 1, 3);"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->elements, 3);
    EXPECT_EQ(r->real[2], 6.0);
    EXPECT_EQ(ORVEX_GetSymbolType(wh, "a"), 0); // a temporary workspace, not the given one
    // The expression 1 is valid by itself, so null here comes from the failed setup.
    EXPECT_EQ(e.evaluateWithSetup("1", "a = ;"), nullptr);
    EXPECT_EQ(e.evaluateWithSetup("1", "a = undefinedproc(1);"), nullptr);
}

TEST_F(Evaluator, ARunErrorGivesNull) {
    ExpressionEvaluator e;
    // m is created in wh, and evaluate gets wh to find it. The expression parses, but 2x2 times
    // 3x3 does not conform.
    run("m = ones(2, 2);");
    EXPECT_EQ(e.evaluate("m * ones(3, 3)", wh), nullptr);
    EXPECT_FALSE(e.messages.isEmpty() && e.errors.isEmpty());
}

} // namespace
