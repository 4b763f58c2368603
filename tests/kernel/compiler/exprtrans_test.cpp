// The expression translator: source text against the code words it writes.
#include <gtest/gtest.h>

#include <string>

#include "compiler/codebuf.h"
#include "compiler/exprtrans.h"
#include "state/program.h"
#include "compiler/symdeclare.h"
#include "compilefixture.h"
#include "core/opcodes.h"
#include "core/symbols.h"

namespace {

// Globals x, a, b, c, y, i are matrices, s a string, p a procedure, f a function, k a keyword.
class Expr : public CompileFixture {
protected:
    // Each test gets a newly built fixture, so these symbols are declared again before every test
    // body. The kinds drive the expected words: the same call syntax gives `PROC p` and `CALLPROC`
    // for `p`, but `FUN f` and `CALLUDF` for `f`.
    void SetUp() override {
        for (const char* n : {"x", "a", "b", "c", "y", "i"}) s.declare(n, VT_MAT);
        s.declare("s", VT_STRING);
        s.declare("p", VT_PROC);
        s.declare("f", VT_FUN);
        s.declare("k", VT_KEYWORD);
    }
};

// One source statement and its expected listing, with the code words joined by "; ". The whole
// string is compared, so the order and spelling of every word count.
struct Listing {
    const char* text;
    const char* code;
};

// The code is postfix: the target comes first, operands follow in source order, and an operator is
// written once its operands are complete. In `x = a + b * 2` the PLUS waits while the tighter `*`
// takes `b` and 2, giving MULT, then PLUS, then ASSIGN.
TEST_F(Expr, ListingsOfTypicalStatements) {
    // Several rows pin down when a transpose and the product after it merge into XPRIMEY. `b'c`
    // and `b'(c)` merge, while `b'sqrt(c)` and `b.'c` keep two separate words. In `a ./ b'c` the
    // division is finished first, so the transpose is written alone and `c` is multiplied in last.
    // Numbers differ too: 7 is an INTSCAL, but 2147483648, one past the largest signed 32-bit
    // integer, becomes a SCAL.
    const Listing cases[] = {
        {"x = a + b * 2", "MAT+OP_TARGET x; MAT a; MAT b; INTSCAL 2; MULT; PLUS; ASSIGN; AUTOSTOP"},
        {"y = rndn(3, 3)", "MAT+OP_TARGET y; MARKER RNDN; INTSCAL 3; INTSCAL 3; RNDN; ASSIGN; AUTOSTOP"},
        {"y = p(a, 2)", "MAT+OP_TARGET y; PROC p; MAT a; INTSCAL 2; CALLPROC; ASSIGN; AUTOSTOP"},
        {"y = x[a, 2]", "MAT+OP_TARGET y; MAT+OP_INDEXED x; MAT a; INTSCAL 2; COMMAOP; RBRK; ASSIGN; AUTOSTOP"},
        {"y = x[3]", "MAT+OP_TARGET y; CONSTELEM MAT 2 x; ASSIGN; AUTOSTOP"},
        {"x[1 2] = a", "MAT+OP_INDEXED+OP_TARGET x; INTSCAL 1; INTSCAL 2; SPACE; RBRK; MAT a; ASSIGN; AUTOSTOP"},
        {"y = a ~ b ~ x", "MAT+OP_TARGET y; MAT a; MAT b; MAT x; CHAINHCAT 3; ASSIGN; AUTOSTOP"},
        {"y = a | b", "MAT+OP_TARGET y; MAT a; MAT b; CHAINVCAT 2; ASSIGN; AUTOSTOP"},
        {"{ y, x } = p(a)", "MAT+OP_TARGET y; MAT+OP_TARGET x; PROC p; MAT a; CALLPROC; MASSIGN 2; AUTOSTOP"},
        {"y = a - b - c", "MAT+OP_TARGET y; MAT a; MAT b; MINUS; MAT c; MINUS; ASSIGN; AUTOSTOP"},
        {"y = a ./ b'c", "MAT+OP_TARGET y; MAT a; MAT b; TRANSPOSE; DOTDIV; MAT c; MULT; ASSIGN; AUTOSTOP"},
        {"y = b'c", "MAT+OP_TARGET y; MAT b; MAT c; XPRIMEY; ASSIGN; AUTOSTOP"},
        {"y = a*b'c", "MAT+OP_TARGET y; MAT a; MAT b; MAT c; XPRIMEY; MULT; ASSIGN; AUTOSTOP"},
        {"y = b.'c", "MAT+OP_TARGET y; MAT b; DTRANSPOSE; MAT c; MULT; ASSIGN; AUTOSTOP"},
        {"y = b'(c)", "MAT+OP_TARGET y; MAT b; MAT c; XPRIMEY; ASSIGN; AUTOSTOP"},
        {"y = b'sqrt(c)", "MAT+OP_TARGET y; MAT b; TRANSPOSE; MAT c; SQRT; MULT; ASSIGN; AUTOSTOP"},
        {"y = -a^b", "MAT+OP_TARGET y; MAT a; MAT b; POWER; NEGATE; ASSIGN; AUTOSTOP"},
        {"y = a^-b", "MAT+OP_TARGET y; MAT a; MAT b; NEGATE; POWER; ASSIGN; AUTOSTOP"},
        {"y = p(a,,b)", "MAT+OP_TARGET y; PROC p; MAT a; MAT b; CALLPROC; ASSIGN; AUTOSTOP"},
        {"y = f(a) + 1", "MAT+OP_TARGET y; FUN f; MAT a; CALLUDF; INTSCAL 1; PLUS; ASSIGN; AUTOSTOP"},
        {"y = (a + b) * c", "MAT+OP_TARGET y; MAT a; MAT b; PLUS; MAT c; MULT; ASSIGN; AUTOSTOP"},
        {"y = a < b and b >= c", "MAT+OP_TARGET y; MAT a; MAT b; LT; MAT b; MAT c; GTE; AND; ASSIGN; AUTOSTOP"},
        {"y = not a", "MAT+OP_TARGET y; MAT a; NOT; ASSIGN; AUTOSTOP"},
        {"y = a!", "MAT+OP_TARGET y; MAT a; FACT; ASSIGN; AUTOSTOP"},
        {"y = pi", "MAT+OP_TARGET y; SCAL 3.1415926535897931; ASSIGN; AUTOSTOP"},
        {"y = \"ab\\tc\"", "MAT+OP_TARGET y; STRCON_ORVEX \"ab\tc\"; ASSIGN; AUTOSTOP"},
        {"y = s $+ \"x\"", "MAT+OP_TARGET y; STRING s; STRCON_ORVEX \"x\"; STRADD; ASSIGN; AUTOSTOP"},
        {"y = x[., 1]", "MAT+OP_TARGET y; MAT+OP_INDEXED x; DOT; INTSCAL 1; COMMAOP; RBRK; ASSIGN; AUTOSTOP"},
        {"y = x[1:3]", "MAT+OP_TARGET y; MAT+OP_INDEXED x; INTSCAL 1; INTSCAL 3; COLONOP; RBRK; ASSIGN; AUTOSTOP"},
        {"y = x[1, \"name\"]",
         "MAT+OP_TARGET y; MAT+OP_INDEXED x; INTSCAL 1; STRCON_ORVEX \"name\"; COLNAME; COMMAOP; RBRK; ASSIGN; AUTOSTOP"},
        {"y = &x", "MAT+OP_TARGET y; INTSCAL 56; ASSIGN; AUTOSTOP"},
        {"y = 0x10 + 0b101 + 7",
         "MAT+OP_TARGET y; INTSCAL 16; INTSCAL 5; PLUS; INTSCAL 7; PLUS; ASSIGN; AUTOSTOP"},
        {"y = 2.5 + 3e10 + 0v3FF0000000000000",
         "MAT+OP_TARGET y; SCAL 2.5; SCAL 30000000000; PLUS; SCAL 1; PLUS; ASSIGN; AUTOSTOP"},
        {"y = 0xFFFFFFFFF", "MAT+OP_TARGET y; SCAL 4294967295; ASSIGN; AUTOSTOP"},
        {"y = 2147483648", "MAT+OP_TARGET y; SCAL 2147483648; ASSIGN; AUTOSTOP"},
        {"y = a'b'c", "MAT+OP_TARGET y; MAT a; MAT b; TRANSPOSE; XPRIMEY; MAT c; MULT; ASSIGN; AUTOSTOP"},
        {"y = date + a", "MAT+OP_TARGET y; DATE; MAT a; PLUS; ASSIGN; AUTOSTOP"},
        {"y = vfor(1) + vfor($2)", "MAT+OP_TARGET y; ITERVAL 1; ITERVAL 2; PLUS; ASSIGN; AUTOSTOP"},
        {"y = a .*. b .^ 2", "MAT+OP_TARGET y; MAT a; MAT b; INTSCAL 2; DOTPOWER; KP; ASSIGN; AUTOSTOP"},
    };
    // The source text is printed on failure because all rows share this one line. A failed row
    // doesn't stop the later ones.
    for (const Listing& c : cases) EXPECT_EQ(compile(c.text), c.code) << c.text;
}

TEST_F(Expr, ChainedPlusMinusWhenConfigured) {
    // With this switch on, a run of plus and minus holds back its operators until all operands are
    // written. CHAINADD then carries the operand count and the operators between them, so `a - b -
    // c` ends in `CHAINADD 3 MINUS MINUS` instead of two MINUS words.
    s.ws->chainedOps[0].enabled = 1;
    EXPECT_EQ(compile("y = a - b - c"), "MAT+OP_TARGET y; MAT a; MAT b; MAT c; CHAINADD 3 MINUS MINUS; ASSIGN; AUTOSTOP");
    // Parentheses start a chain of their own. `(a - b)` closes as `CHAINADD 2 MINUS`, and its
    // result is the third operand of the outer chain, after `a` and the product `b*c`.
    EXPECT_EQ(compile("y = a + b*c - (a - b)"),
              "MAT+OP_TARGET y; MAT a; MAT b; MAT c; MULT; MAT a; MAT b; CHAINADD 2 MINUS; "
              "CHAINADD 3 PLUS MINUS; ASSIGN; AUTOSTOP");
    // `~` binds more loosely than `+`, so the plus chain has to be closed before `c` is written.
    // Its result then counts as the first of the two operands of CHAINHCAT.
    EXPECT_EQ(compile("y = a + b ~ c"),
              "MAT+OP_TARGET y; MAT a; MAT b; CHAINADD 2 PLUS; MAT c; CHAINHCAT 2; ASSIGN; AUTOSTOP");
}

TEST_F(Expr, ConstantIndexWithTheSettingOff) {
    // The typical listings expect `x[3]` as `CONSTELEM MAT 2 x`, with the index already turned
    // zero-based. With the setting at 0 the general indexing form is written instead, and the
    // index stays 3 as in the source.
    s.ws->singleNumericIndex = 0;
    EXPECT_EQ(compile("y = x[3]"), "MAT+OP_TARGET y; MAT+OP_INDEXED x; INTSCAL 3; RBRK; ASSIGN; AUTOSTOP");
}

// Each list holds every number the statement reports, so a second, follow-on error would fail the
// row as surely as a wrong number.
TEST_F(Expr, ErrorCases) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    // Blanks matter in several rows. Inside brackets a blank separates elements, as in `x[1 2]`,
    // so `x[i + 1]` reports 64, the same as the unfinished `a +`. `a + * b` and `a + *b` differ
    // only by a blank yet report 8 and 550, and `x [1]` is refused where `x[1]` is accepted.
    // Unbalanced or mismatched brackets have a number for each situation, such as 113 for an open
    // `(` and 110 for `[` closed by `)`. The last row is a name of 33 characters.
    const Case cases[] = {
        {"y = x[i + 1]", {64}},
        {"y = a b", {63}},
        {"y = a 2", {63}},
        {"y = a + * b", {8}},
        {"y = a + *b", {550}},
        {"y = a +", {64}},
        {"y =", {64}},
        {"y = (a", {113}},
        {"y = x[1", {114}},
        {"y = a)", {29}},
        {"y = x[1)", {110}},
        {"y = a]", {108}},
        {"y = (a]", {111}},
        {"y = x[1][2]", {53}},
        {"y = x[, 1]", {524}},
        {"y = x[1,]", {64}},
        {"y = x[1:]", {64}},
        {"y = x[1::2]", {8}},
        {"y = a : b", {174}},
        {"y = 'a", {8}},
        {"y = k", {22}},
        {"p = 1", {156}},
        {"f = 1", {115}},
        {"y = print", {8}},
        {"y = undefinedname", {25}},
        {"y = \"open", {97}},
        {"{a, b} = x = p(x)", {8}}, // one count word follows one multiple assignment
        {"{a, b} = p(x), 2", {8}},
        {"{x = 1, 2", {8}},
        {"{5 .^ y} = p(x)", {8}}, // the target list holds targets only
        {"{y + 1, a} = p(x)", {8}},
        {"{a, \"s\"} = p(x)", {8}},
        {"{(a), b} = p(x)", {8}},
        {"{a == b} = p(x)", {8}},
        {"{a * b} = p(x)", {8}},
        {"{\"\" = \"\" = 12 + 5", {8}},
        {"y = a...", {715}},
        {"y = &x(1)", {8}},
        {"y = x [1]", {8}},
        {"y = a # b", {8}},
        {"y = b'2", {63}},
        {"y = abcdefghijabcdefghijabcdefghijabc", {91}},
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

// No statement may leave a value on the stack beside the one its consumer takes.
TEST_F(Expr, StrayValuesAreRefused) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    // In `y = 1, 2` both numbers would be pushed while ASSIGN takes one, leaving the other behind.
    // The 64 rows are the opposite case: an operator meets the closing parenthesis with an operand
    // still owed, also inside a proc or fn body.
    const Case cases[] = {
        {"y = 1, 2", {8}},
        {"y, a = 1", {8}},
        {"y = (1, 2)", {8}},
        {"y = a + (b, c)", {8}},
        {"y = \"ab\" = 2", {8}},
        {"y = a = b", {8}},
        {"y = (a +)", {64}},
        {"y = p(a, (b -))", {64}},
        {"y = (-)", {64}},
        {"proc q(x); retp(x +); endp", {64}},
        {"fn g(x) = (x +)", {64}},
    };
    // Commas that separate arguments, and empty lists, stay.
    EXPECT_EQ(compile("y = rndn(a, b)"), "MAT+OP_TARGET y; MARKER RNDN; MAT a; MAT b; RNDN; ASSIGN; AUTOSTOP");
    // An empty argument list still needs both PROC and CALLPROC, with nothing between them.
    EXPECT_EQ(compile("y = p()"), "MAT+OP_TARGET y; PROC p; CALLPROC; ASSIGN; AUTOSTOP");
    // The comma after the last argument adds no word, so this is the same code as for `p(a)`.
    EXPECT_EQ(compile("y = p(a,)"), "MAT+OP_TARGET y; PROC p; MAT a; CALLPROC; ASSIGN; AUTOSTOP");
    // The commas here sit at two depths, inside `rndn` and inside `p`. Neither may be mistaken for
    // the stray comma that makes `{a, b} = p(x), 2` an error.
    EXPECT_EQ(errors("{a, b} = p(rndn(a, b), c)"), std::vector<int32_t>{});
    // Last: a failed proc or fn leaves its name undefined in the workspace for the autoloader.
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

// The first half calls the translator directly, so the state can be examined before the end of a
// compile turns the pending name into an error. The second half runs whole compiles under autoload
// states 1, 2 and 0.
TEST_F(Expr, UndefinedNameUnderAutoloadBecomesAQueuedProcedure) {
    s.ws->autoloadState = 1;
    // The call is written and the name queued for the autoloader ...
    CompileSession* cp = s.blankSession();
    // The buffer has to exist before `cp->code` is read below, as the write cursor starts there.
    ASSERT_EQ(codeBufCreate(cp), 0);
    uint8_t* code = reinterpret_cast<uint8_t*>(cp->code);
    // The statement state is reset first and `assignState` set after it, an order kept by every
    // direct call of the translator in these tests.
    exprResetStatement(cp);
    cp->assignState = 1;
    const char* p = "y = foo(x)";
    // Both cursors are passed by address. The translator moves `code` past what it writes, so its
    // distance from `cp->code` is the length to list.
    ASSERT_EQ(exprTranslate(cp, &p, &code, EXPR_ASSIGNMENT, 0, 0, 0), 1);
    std::string text;
    for (const std::string& l : compListCode(s.ws, reinterpret_cast<uint8_t*>(cp->code),
                                             code - reinterpret_cast<uint8_t*>(cp->code)))
        text += (text.empty() ? "" : "; ") + l;
    // There is no AUTOSTOP here, because a single statement was translated and no program was
    // finished.
    EXPECT_EQ(text, "MAT+OP_TARGET y; PROC foo; MAT x; CALLPROC; ASSIGN");
    EXPECT_STREQ(cp->undeftab, "foo|(0)?");
    // At this point the unknown name is only pending and not yet an error.
    EXPECT_EQ(cp->errorCount, 0);
    // The search gives a negative offset for a missing name, so the test must stop here before the
    // offset is used to fetch the value.
    int64_t off = compSymbolFind(cp, "foo");
    ASSERT_GE(off, 0);
    EXPECT_EQ(compSymbolValue(cp, off)->kind, VT_PROC);
    // ... and, with no file of its name to compile, reported as undefined at the end of the compile
    // (with foo, which the compile above left undefined in the workspace).
    EXPECT_EQ(errors("y = bar(x)"), (std::vector<int32_t>{25, 25}));
    // Reports keep the order in which the names were left undefined: `foo` from the direct call,
    // then `bar`.
    EXPECT_STREQ(s.reports[0].message, "Undefined symbol:");
    EXPECT_STREQ(s.reports[0].detail, "foo");
    EXPECT_STREQ(s.reports[1].detail, "bar");
    // In state 2 the one unknown name gives one error and is also counted as an autoload failure.
    s.ws->autoloadState = 2;
    EXPECT_EQ(errors("y = baz(x)"), (std::vector<int32_t>{25}));
    EXPECT_EQ(s.cs->autoloadFailures, 1);
    // With autoload off the name is refused and no symbol is entered for it, so the search below
    // comes back negative.
    s.ws->autoloadState = 0;
    EXPECT_EQ(errors("y = qux(x)"), (std::vector<int32_t>{25}));
    EXPECT_LT(compSymbolFind(s.session(), "qux"), 0);
}

TEST_F(Expr, NestingLimits) {
    // 200 nested parentheses are the deepest accepted; one more reports 107.
    std::string ok = "y = " + std::string(200, '(') + "a" + std::string(200, ')');
    EXPECT_EQ(errors(ok.c_str()), (std::vector<int32_t>{}));
    std::string deep = "y = " + std::string(201, '(') + "a" + std::string(201, ')');
    EXPECT_EQ(errors(deep.c_str()), (std::vector<int32_t>{107}));
    // 200 operators waiting on the stack overflow it.
    std::string ops = "y = a";
    // This makes 300 operators, yet few wait at once: each new `+` lets the pending negate,
    // product and sum be written first. The limit is on waiting operators, not on statement
    // length.
    for (int n = 0; n < 100; ++n) ops += " + a * -a";
    EXPECT_EQ(errors(ops.c_str()), (std::vector<int32_t>{}));
    // No prefix minus can be written until its operand arrives, so all 200 are still stacked when
    // `a` is reached.
    std::string neg = "y = " + std::string(200, '-') + "a";
    EXPECT_EQ(errors(neg.c_str()), (std::vector<int32_t>{4}));
}

TEST_F(Expr, LongChainsAreWrittenOutInFullLists) {
    // 1,500 concatenations: a list of 1,000 is written at once, the rest at the end.
    std::string t = "y = a";
    for (int n = 0; n < 1500; ++n) t += "~a";
    s.resetProgram();
    ASSERT_EQ(s.compileText(t.c_str()), 0);
    // Entry 0 is the target and entries 1 to 1001 are the first 1,001 operands, which puts the
    // first chain word at index 1002.
    std::vector<std::string> l = s.listing();
    std::vector<std::string> chains;
    for (const std::string& line : l)
        if (line.rfind("CHAINHCAT", 0) == 0) chains.push_back(line);
    // 1,000 operators join 1,001 operands. The remaining 500 operands are joined with that result,
    // which makes 501.
    EXPECT_EQ(chains, (std::vector<std::string>{"CHAINHCAT 1001", "CHAINHCAT 501"}));
    // Operand counts add up: 1,501 operands, two chains combining 1,001 and 500 + the first result.
    EXPECT_EQ(l[1002], "CHAINHCAT 1001");
}

} // namespace

namespace {

// Inside a procedure: locals first, procedure pointers called through CALL_LOC.
TEST(ExprInProcedure, LocalsAndPointers) {
    CompSession s;
    s.declare("g", VT_MAT);
    CompileSession* cp = s.blankSession();
    ASSERT_EQ(codeBufCreate(cp), 0);
    cp->inProc = 1;
    int32_t type = 0;
    // Lookup returns the local's number counting from 1, which is the number the listings show
    // (`#1`, `CALL_LOC 2`). The `locals` array counts from 0, so `v` is `locals[0]`.
    ASSERT_EQ(compLocalLookup(cp, "v", LOCAL_CREATE, &type, nullptr, 0, 0), 1);
    ASSERT_EQ(compLocalLookup(cp, "fp", LOCAL_CREATE, &type, nullptr, 0, 0), 2);
    cp->locals[0].type = VT_MAT;
    // This type makes `fp(v)` a call through the local and makes assigning to `fp` an error.
    cp->locals[1].type = VT_PROC;
    struct Case { const char* text; const char* code; std::vector<int32_t> errs; };
    // `&` on a procedure local writes a plain load of that local, while on the matrix `v` it is
    // refused.
    const Case cases[] = {
        {"v = fp(v) + g", "LMAT+OP_TARGET #1; CALL_LOC 2; LMAT #1; CALLPROC; MAT g; PLUS; ASSIGN", {}},
        {"v = &fp", "LMAT+OP_TARGET #1; LMAT #2; ASSIGN", {}},
        {"fp = 1", "", {315}},
        {"nolocal = 1", "", {25}},
        {"v = &v", "", {170}},
    };
    for (const Case& c : cases) {
        // All cases share one session, so the cursor goes back to the start of the buffer and the
        // counters are cleared each time. Without that, earlier errors would add to the count
        // checked below. The two locals must survive.
        uint8_t* code = reinterpret_cast<uint8_t*>(cp->code);
        cp->errorCount = 0;
        cp->msgCount = 0;
        cp->procFlags = 0;
        s.reports.clear();
        exprResetStatement(cp);
        cp->assignState = 1;
        const char* p = c.text;
        int32_t r = exprTranslate(cp, &p, &code, EXPR_ASSIGNMENT, 1, 0, 0);
        if (c.errs.empty()) {
            EXPECT_EQ(r, 1) << c.text;
            int64_t len = code - reinterpret_cast<uint8_t*>(cp->code);
            std::string text;
            for (const std::string& l : compListCode(s.ws, reinterpret_cast<uint8_t*>(cp->code), len))
                text += (text.empty() ? "" : "; ") + l;
            EXPECT_EQ(text, c.code) << c.text;
        } else {
            EXPECT_EQ(r, 0) << c.text;
            EXPECT_EQ(cp->errorCount, int32_t(c.errs.size())) << c.text;
        }
    }
    // A global named inside the procedure marks it as using globals.
    uint8_t* code = reinterpret_cast<uint8_t*>(cp->code);
    exprResetStatement(cp);
    cp->errorCount = 0;
    cp->assignState = 1;
    const char* p = "v = g";
    exprTranslate(cp, &p, &code, EXPR_ASSIGNMENT, 1, 0, 0);
    // The flags were last cleared for `v = &v`, which names no global, so this bit can only come
    // from `g`.
    EXPECT_TRUE(cp->procFlags & PROCF_USES_GLOBALS);
    // `local *`: an unknown name becomes a new local.
    cp->localStar = 1;
    exprResetStatement(cp);
    cp->assignState = 1;
    p = "w = 1";
    EXPECT_EQ(exprTranslate(cp, &p, &code, EXPR_ASSIGNMENT, 1, 0, 0), 1);
    // The three are `v`, `fp` and the new `w`; the refused `nolocal` left no local behind.
    EXPECT_EQ(cp->localCount, 3);
}

} // namespace
