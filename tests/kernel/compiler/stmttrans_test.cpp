// The statement translator: dispatch by first character and word, the short statements.
#include <gtest/gtest.h>

#include <string>

#include "compiler/transscan.h"
#include "compilefixture.h"
#include "core/symbols.h"

namespace {

// Translates single statements and compares the listing or the error numbers, using the fixture's
// matrices and the procedure p. The TransScan tests below call the scanning helpers directly: they
// get a pointer into the text and either return a new position or move the pointer they were
// given. A failed read can be silent or counted as an error, and the tests tell the two apart.
class Stmt : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"x", "a", "b", "y"}) s.declare(n, VT_MAT);
        s.declare("p", VT_PROC);
        s.declare("kw", VT_KEYWORD);
    }
};

TEST_F(Stmt, ShortStatements) {
    struct Case { const char* text; const char* code; };
    // The second STOP operand starts at 3, and each option takes one part away: /C leaves 1, and
    // -L with -C leaves 0. SCREEN has a value of its own for no word, 2, so that is not the same
    // as on or off. push makes no word beyond the load of its expression. local outside a
    // procedure adds no code here; its error 17 is checked in Errors.
    const Case cases[] = {
        {"", "AUTOSTOP"},
        {"cls extra words", "CLS; AUTOSTOP"},
        {"end", "ENDIT; AUTOSTOP"},
        {"disable; enable; ndpclex; checkinterrupt", "MASKON; MASKOFF; NDPCLEX; CHKINTR; AUTOSTOP"},
        {"stop", "STOP 0 3; AUTOSTOP"},
        {"stop -L -C", "STOP 0 0; AUTOSTOP"},
        {"stop /C", "STOP 0 1; AUTOSTOP"},
        {"system", "CALL; INTSCAL 0; SYSTEM; AUTOSTOP"},
        {"system 3", "CALL; INTSCAL 3; SYSTEM; AUTOSTOP"},
        {"screen", "SCREEN 2; AUTOSTOP"},
        {"screen on", "SCREEN 1; AUTOSTOP"},
        {"screen OFF", "SCREEN 0; AUTOSTOP"},
        {"screen out", "SCREEN 3; AUTOSTOP"},
        {"rndseed 42", "INTSCAL 42; RESEED; AUTOSTOP"},
        {"trap 1", "INTSCAL 1; TRAP; AUTOSTOP"},
        {"expr a + 1", "MAT a; INTSCAL 1; PLUS; AUTOSTOP"},
        {"push a", "MAT a; AUTOSTOP"},
        {"closeall", "CLOSEA; AUTOSTOP"},
        {"x = 1; y = x", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; MAT+OP_TARGET y; MAT x; ASSIGN; AUTOSTOP"},
        {"{a, b} = p(x)", "MAT+OP_TARGET a; MAT+OP_TARGET b; PROC p; MAT x; CALLPROC; MASSIGN 2; AUTOSTOP"},
        {"newname = 2", "MAT+OP_TARGET newname; INTSCAL 2; ASSIGN; AUTOSTOP"},
        {"local x", "AUTOSTOP"},
        {"msym NA", "STRCON_ORVEX \"NA\"; MISSTRNG; AUTOSTOP"},
        {"msym \"n/a\"", "STRCON_ORVEX \"n/a\"; MISSTRNG; AUTOSTOP"},
    };
    for (const Case& c : cases) EXPECT_EQ(compile(c.text), c.code) << c.text;
}

TEST_F(Stmt, Errors) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    // Option letters are matched by case, so stop -l is refused although stop -L is valid. The
    // long name has 33 letters, one over the limit of 32, and brings two messages: 91 for the name
    // and 8 for the statement.
    const Case cases[] = {
        {"rndseed", {34}},
        {"rndseed a = 5", {136}},
        {"stop -l", {8}},
        {"stop -L extra", {8}},
        {"screen sideways", {8}},
        {"screen on off", {8}},
        {"while x", {20}},
        {"vfor(1) = 3", {541}},
        {"callexe x", {438}},
        {"loadexe x", {437}},
        {"x = 1 )", {29}},
        {"*x = 1", {550}},
        {"*x", {8}},
        {"abcdefghijabcdefghijabcdefghijabc = 1", {91, 8}},
        {"local x", {17}},
        {"msym", {8}},
        {"msym NA extra", {8}},
        {"\xff" "x = 2", {8}}, // a statement starting with 0xFF is not dropped
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

TEST(TransScan, AssignmentFinderAndHelpers) {
    struct Case { const char* text; int pos; };
    const Case cases[] = {{"x = 1", 2}, {"x == 1", -1}, {"x != 1", -1}, {"x <= 1", -1}, {"x >= 1", -1},
                          {"x /= 1", -1}, {"s = \"a=b\"", 2}, {"\"a\\\"=\" $== b", -1}, {"a[x==1] = 2", 8}};
    // The result points at the single = that assigns, or is null. In a[x==1] = 2 the comparison
    // inside the brackets is passed over and the answer is position 8.
    for (const Case& c : cases) {
        const char* at = transFindAssignment(c.text);
        EXPECT_EQ(at ? int(at - c.text) : -1, c.pos) << c.text;
    }
    // A writable array, because the text is changed in place. The escaped quote does not close the
    // string, so g stays in lower case and hij does not.
    char t[] = "abc \"def\\\"g\" hij";
    EXPECT_STREQ(transUpperOutsideQuotes(t), "ABC \"def\\\"g\" HIJ");
    EXPECT_STREQ(skipBlanksCommas(" , ,x"), "x");
    const char* p = "  (";
    // Blanks before the expected character are skipped and the character itself is consumed, which
    // leaves p at the end of the text.
    EXPECT_EQ(skipExpect(&p, '('), 1);
    EXPECT_EQ(*p, 0);
    // The dot belongs to a folder name; a dot counts only after the last separator.
    EXPECT_EQ(pathHasExtension("/a.b/c"), 0);
    EXPECT_EQ(pathHasExtension("/a/c.v"), 1);
}

} // namespace

namespace {

TEST(TransScan, IdentifierReaders) {
    CompSession s;
    CompileSession* cp = s.blankSession();
    char name[TRANS_IDENT_MAX + 1];
    const char* p = "abc_1+x";
    EXPECT_EQ(transReadIdentifier(cp, &p, name, 32, 0, 0), 1);
    EXPECT_STREQ(name, "abc_1");
    EXPECT_STREQ(p, "+x");
    p = "1abc";
    // A text that does not begin like an identifier gives 0 without an error, so a caller can try
    // something else.
    EXPECT_EQ(transReadIdentifier(cp, &p, name, 32, 0, 0), 0);
    EXPECT_EQ(cp->errorCount, 0);
    std::string longName(33, 'q');
    p = longName.c_str();
    // 33 letters against a limit of 32 also give 0, but this time an error is counted and p has
    // moved past the 32 characters that were read.
    EXPECT_EQ(transReadIdentifier(cp, &p, name, 32, 0, 0), 0);
    EXPECT_EQ(cp->errorCount, 1);
    EXPECT_EQ(p, longName.c_str() + 32);
    p = "abc";
    EXPECT_EQ(transReadIdentifier(cp, &p, name, 41, 0, 0), 0); // more than a caller may ask
    int32_t errors = 0, counter = 0;
    p = longName.c_str();
    // Without a session the error goes into the caller's own variable; counter stays 0.
    EXPECT_EQ(readIdentifierCounted(nullptr, s.errorFile.c_str(), &p, name, 32, 0, 0, nullptr, 0, &counter, 0,
                                    &errors, 0),
              0);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(counter, 0); // not reported
}

} // namespace
