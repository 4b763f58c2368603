// Procedure, keyword and fn definitions, the local statement and the locals report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "compiler/blocks.h"
#include "compiler/procdef.h"
#include "state/program.h"
#include "compiler/symdeclare.h"
#include "complisting.h"
#include "state/callframe.h"
#include "core/opcodes.h"
#include "base/errortable.h"
#include "core/symbols.h"
#include "values/valuecell.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "state/threadslots.h"

namespace {

// Compiles short proc, keyword and fn definitions and checks the blocks they leave in the symbol
// table, the errors that bad ones give, the definition index and the locals report. blockOf finds
// a symbol and views its cell data both as raw words and as a ProcHeader. From that header desc
// reaches the variable descriptors, and bodyListing turns the code between header and descriptors
// into text. A Block owns nothing: its pointers lead into the session's symbol storage.
struct Block {
    const SymbolValue* v = nullptr;
    const int32_t* words = nullptr;
    const ProcHeader* h = nullptr;
    // descriptorOffset counts bytes from the start of the header, hence the step through char
    // pointers before i counts whole descriptors. i starts at 0 and is not checked against the
    // number of descriptors.
    const ProcParamDesc* desc(int32_t i) const {
        return reinterpret_cast<const ProcParamDesc*>(reinterpret_cast<const char*>(h) + h->descriptorOffset) + i;
    }
};

// An unknown name gives a Block of null pointers, so a test that is not sure of the definition
// checks h before it reads further.
Block blockOf(CompSession& s, const char* name) {
    Block b;
    int64_t off = compSymbolFind(s.session(), name);
    if (off < 0) return b;
    b.v = compSymbolValue(s.session(), off);
    b.words = static_cast<const int32_t*>(b.v->cell.data);
    b.h = static_cast<const ProcHeader*>(b.v->cell.data);
    return b;
}

// The body's code words between the header and the descriptors, by name.
std::string bodyListing(CompSession& s, const Block& b) {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(b.h);
    std::string out;
    // descriptorOffset includes the 32 header bytes, so they come off the length of the code.
    // Entries listed as 0 are dropped and do not show in the compared text.
    for (const std::string& l : compListCode(s.ws, base + sizeof(ProcHeader), b.h->descriptorOffset - 32))
        if (l != "0") out += (out.empty() ? "" : "; ") + l;
    return out;
}

TEST(Procs, HeadersCountsAndFlags) {
    struct Case {
        const char* text;
        const char* name;
        int32_t kind, locals, descriptors, returns, args;
        bool varargs;
    };
    // Without a count in front a proc returns one value, while a keyword returns none. Descriptors
    // cover arguments and locals together: p3 has 3 arguments and 2 locals, so 5. The dots of p5
    // set the varargs flag but add neither an argument nor a descriptor.
    const Case cases[] = {
        {"proc p1; endp;", "p1", VT_PROC, 0, 0, 1, 0, false},
        {"proc (0) = p2(a); endp;", "p2", VT_PROC, 0, 1, 0, 1, false},
        {"proc (3) = p3(a, &b, c); local d, e; endp;", "p3", VT_PROC, 2, 5, 3, 3, false},
        {"proc p4(); endp;", "p4", VT_PROC, 0, 0, 1, 0, false},
        {"proc p5(a, ...); endp;", "p5", VT_PROC, 0, 1, 1, 1, true},
        {"keyword k1(s); endp;", "k1", VT_KEYWORD, 0, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        CompSession s;
        ASSERT_EQ(s.compileText(c.text), 0) << c.text;
        Block b = blockOf(s, c.name);
        ASSERT_TRUE(b.v && b.h) << c.text;
        EXPECT_EQ(b.v->kind, c.kind) << c.text;
        EXPECT_EQ(int32_t(b.v->cell.flags & VF_TYPE_MASK), c.kind) << c.text;
        // The first four words are the same for each kind of definition; only the counts of locals
        // and descriptors change from case to case.
        const int32_t head[] = {-3, 25, 0, 1, c.locals, c.descriptors};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(b.words[i], head[i]) << c.text << " word " << i;
        EXPECT_EQ(b.words[7], 0) << c.text;
        EXPECT_EQ(int32_t(procReturnCount(&b.v->cell)), c.returns) << c.text;
        EXPECT_EQ(int32_t(procArgCount(&b.v->cell)), c.args) << c.text;
        EXPECT_EQ((b.v->cell.flags & PROC_VARARGS) != 0, c.varargs) << c.text;
        // rows holds the length of the block in bytes. The descriptors end it at 56 bytes each, so
        // the five of p3 add 280 to the offset.
        EXPECT_EQ(b.v->cell.rows, b.h->descriptorOffset + int64_t(c.descriptors) * 56) << c.text;
        // size counts units of 8 bytes, rounded up: 57 bytes would need (57 + 7) / 8 = 8 units.
        EXPECT_EQ(b.v->cell.size, uint64_t(b.v->cell.rows + 7) / 8) << c.text;
        // Nothing of the definition reaches the main program.
        EXPECT_EQ(s.listingText(), "AUTOSTOP") << c.text;
    }
}

TEST(Procs, BodyAndDescriptors) {
    CompSession s;
    ASSERT_EQ(s.compileText("proc (2) = two(a, b); local c; c = a; retp(b, c); endp;"), 0);
    Block b = blockOf(s, "two");
    ASSERT_TRUE(b.h);
    // Arguments and locals share one numbering from 1: a is #1, b is #2 and c is #3. One PROCRET
    // comes from retp, the other from the end of the body.
    EXPECT_EQ(bodyListing(s, b), "LMAT+OP_TARGET #3; LMAT #1; ASSIGN; LMAT #2; LMAT #3; PROCRET; PROCRET");
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(b.desc(i)->name, names[i]);
        EXPECT_EQ(b.desc(i)->declaredType, VT_MAT);
    }
    // c is set once by c = a and read once in retp, and the two uses are counted apart.
    EXPECT_EQ(b.desc(2)->assignments, 1);
    EXPECT_EQ(b.desc(2)->references, 1);
    EXPECT_EQ(b.h->descriptorOffset % 8, 0);
    // The body names no global.
    EXPECT_EQ(b.v->cell.flags & PROC_REFERS_GLOBALS, 0u);
}

TEST(Procs, LinesOnMarksTheBodyWithItsFile) {
    CompSession s;
    s.ws->lineNumbers = 1;
    // g has to be known before the body is compiled, so that it is read as a global matrix and
    // sets PROC_REFERS_GLOBALS.
    s.declare("g", VT_MAT);
    ASSERT_EQ(s.compileText("proc p; retp(g); endp;"), 0);
    Block b = blockOf(s, "p");
    EXPECT_EQ(bodyListing(s, b), "MAT g; PROCRET; PROCRET");
    EXPECT_NE(b.v->cell.flags & PROC_REFERS_GLOBALS, 0u);
}

TEST(Procs, DefinitionErrors) {
    struct Case {
        const char* text;
        std::vector<int32_t> errors;
    };
    const Case cases[] = {
        {"keyword k(a, b); endp;", {138}},
        {"keyword (1) = k(a); endp;", {161}},
        {"x = 1; proc x; endp;", {157}},
        {"endp;", {158}},
        {"retp;", {55}},
        {"proc p; proc q; endp; endp;", {155}},
        {"proc print; endp;", {276}},
        {"proc p(a b); endp;", {8}},
    };
    // The whole list of error numbers is compared, so a follow-on error would fail the case too.
    // The nested proc, for one, gives 155 alone although two endp statements come after it.
    for (const Case& c : cases) {
        CompSession s;
        int32_t r = s.compileText(c.text);
        EXPECT_NE(r, 0) << c.text;
        EXPECT_EQ(s.errorNumbers(), c.errors) << c.text;
    }
}

TEST(Procs, RedefinitionWarnsWithDeclareWarn) {
    CompSession s;
    s.ws->declareWarn = 1;
    ASSERT_EQ(s.compileText("proc p; endp;"), 0);
    // Resetting the program keeps the symbol p, which is what makes the next compile a
    // redefinition.
    s.resetProgram();
    ASSERT_EQ(s.compileText("proc p; endp;"), 0);
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_STREQ(s.reports[0].message, "Warning : Redefinition of PROC to PROC");
    EXPECT_EQ(s.reports[0].kind, 2);
    s.resetProgram();
    ASSERT_EQ(s.compileText("fn p(x) = x;"), 0);
    // The FN message stands at index 0, so the report of the previous compile is gone by now.
    EXPECT_STREQ(s.reports.at(0).message, "Warning : Redefinition of PROC to FN");
}

TEST(Procs, KeywordCallPassesTheRestOfTheStatement) {
    CompSession s;
    s.ws->lineNumbers = 0;
    // The statement is taken as a keyword call only because mykw already has that type. It has no
    // body, so the test compiles the call and does not run it.
    s.declare("mykw", VT_KEYWORD);
    ASSERT_EQ(s.compileText("mykw a, b c"), 0);
    EXPECT_EQ(s.listingText(), "PROC mykw; STRCON_ORVEX \"a, b c\"; CALLPROC; AUTOSTOP");
    s.resetProgram();
    ASSERT_EQ(s.compileText("mykw \"quoted\\ttext\""), 0);
    // A quoted argument loses its quotes, and its \t escape becomes a real tab.
    EXPECT_EQ(s.listingText(), "PROC mykw; STRCON_ORVEX \"quoted\ttext\"; CALLPROC; AUTOSTOP");
}

TEST(Procs, LocalStatementTypes) {
    CompSession s;
    ASSERT_EQ(s.compileText("proc p; local x, y:string, q:proc, f : fn; local x; endp;"), 0);
    Block b = blockOf(s, "p");
    ASSERT_TRUE(b.h);
    // The repeated x gets no second slot: five declarations leave four locals.
    EXPECT_EQ(b.h->locals, 4);
    // A local without a type is a matrix, and string gives a string array. Blanks around the colon
    // make no difference, as f : fn shows.
    const int32_t types[] = {VT_MAT, VT_STRARRAY, VT_PROC, VT_FUN};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.desc(i)->declaredType, types[i]) << i;
    // Declaring x again warns 89 and is no error.
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.reports[0].errnum, uint32_t(ERR_WARN_DUPLICATE_DEFINITION_LOCAL));
    s.resetProgram();
    EXPECT_NE(s.compileText("proc p; local x:number; endp;"), 0);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{8}));
    s.resetProgram();
    ASSERT_EQ(s.compileText("local x;"), 0); // outside a procedure: warning 17
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{17}));
}

TEST(Fn, BlockWordsAndDescriptors) {
    CompSession s;
    s.ws->lineNumbers = 0;
    ASSERT_EQ(s.compileText("fn area(r) = pi + r;"), 0);
    Block b = blockOf(s, "area");
    ASSERT_TRUE(b.h);
    // A fn uses the same block layout as a proc. Its argument r counts as a descriptor but not as
    // a local.
    const int32_t head[] = {-3, 25, 0, 1, 0, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(b.words[i], head[i]) << i;
    EXPECT_EQ(b.v->kind, VT_FUN);
    EXPECT_EQ(int32_t(procReturnCount(&b.v->cell)), 1);
    EXPECT_EQ(int32_t(procArgCount(&b.v->cell)), 1);
    EXPECT_STREQ(b.desc(0)->name, "r");
    EXPECT_EQ(b.desc(0)->declaredType, VT_MAT);
    EXPECT_EQ(b.desc(0)->declared, 0);
    // pi is compiled to its value, so it does not count as a global, and the body ends in a single
    // FRET instead of PROCRET.
    EXPECT_EQ(bodyListing(s, b), "SCAL 3.1415926535897931; LMAT #1; PLUS; FRET");
    EXPECT_EQ(b.v->cell.rows, b.h->descriptorOffset + 56);
    EXPECT_EQ(b.v->cell.flags & PROC_REFERS_GLOBALS, 0u);
}

TEST(Fn, ReturnsArgumentsAndGlobals) {
    CompSession s;
    ASSERT_EQ(s.compileText("fn (2) = f(x) = x, x + 1; fn g = 1; a = 1; fn h(x) = x + a;"), 0);
    EXPECT_EQ(int32_t(procReturnCount(&blockOf(s, "f").v->cell)), 2);
    // g has no argument list at all, which counts as zero arguments.
    EXPECT_EQ(int32_t(procArgCount(&blockOf(s, "g").v->cell)), 0);
    EXPECT_NE(blockOf(s, "h").v->cell.flags & PROC_REFERS_GLOBALS, 0u);
    // Two results need no separate returns: x and x + 1 are left one after the other, and one FRET
    // hands back both.
    EXPECT_EQ(bodyListing(s, blockOf(s, "f")), "LMAT #1; LMAT #1; INTSCAL 1; PLUS; FRET");
}

TEST(Fn, Errors) {
    struct Case {
        const char* text;
        std::vector<int32_t> errors;
    };
    const Case cases[] = {
        {"keyword k(s); endp; fn h(x) = k;", {22}},
        {"fn f(x) = (x+1;", {113}},
        {"x = 1; fn x(a) = a;", {115}},
        {"fn f(x = x;", {8}},
        {"fn f(x) x;", {8}},
    };
    for (const Case& c : cases) {
        CompSession s;
        EXPECT_NE(s.compileText(c.text), 0) << c.text;
        EXPECT_EQ(s.errorNumbers(), c.errors) << c.text;
    }
    // After a failed body the program's own buffer takes the statements that follow.
    CompSession s;
    EXPECT_NE(s.compileText("fn f(x) = (x+1; y = 2;"), 0);
    // The overall compile fails, yet y = 2 is still translated. Its code must start at the front
    // of the program's buffer, not follow leftovers of the failed fn.
    EXPECT_EQ(s.cp->codeSize, CODE_BUF_STEP);
    std::vector<std::string> l = compListCode(s.ws, reinterpret_cast<uint8_t*>(s.cp->code), 24);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], "MAT+OP_TARGET y");
    EXPECT_EQ(l[1], "INTSCAL 2");
}

TEST(Fn, InsideAProcedureItsLocalsAreReadAsFnArguments) {
    CompSession s;
    s.ws->lineNumbers = 0;
    ASSERT_EQ(s.compileText("proc p(a); local k; fn g(x, a) = x + a * k; fn h(x) = x; endp;"), 0);
    // The fn's own arguments shadow the procedure's a; k is the procedure's second local.
    EXPECT_EQ(bodyListing(s, blockOf(s, "g")), "LMAT #1; LMAT #2; FARG #2; MULT; PLUS; FRET");
    EXPECT_NE(blockOf(s, "g").v->cell.flags & PROC_REFERS_GLOBALS, 0u);
    EXPECT_EQ(blockOf(s, "h").v->cell.flags & PROC_REFERS_GLOBALS, 0u);
}

TEST(Fn, LoopCounterOnlyWhenThePolicyAllowsIt) {
    CompSession s;
    EXPECT_NE(s.compileText("for i(1, 2, 1); fn f(x) = x + i; endfor;"), 0);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{729}));
    // A second session keeps the failed compile apart from the one with the policy bit set.
    CompSession t;
    t.ws->policy |= POLICY_ALLOW_FN_ITER;
    EXPECT_EQ(t.compileText("for i(1, 2, 1); fn f(x) = x + i; endfor;"), 0);
}

uint32_t lastReported = 0;
// The hook receives only the report, so the number goes to a variable at namespace scope where the
// test can read it.
void recordReport(const formatted_error* r) { lastReported = r->errnum; }

TEST(Procs, NoProcedureInsideAThreadforBlock) {
    CompSession s;
    CompileSession* cs = s.blankSession();
    // The open threadfor block is pushed by hand, and transProcHeader is then called directly
    // instead of through compileText.
    ASSERT_EQ(blockPush(cs, OPC_THREADFOR, 0, 1, 0), 0);
    FormattedErrorHook saved = engThreadSlots().formattedError;
    engThreadSlots().formattedError = recordReport;
    lastReported = 0;
    const char* text = "p;";
    uint8_t* code = reinterpret_cast<uint8_t*>(cs->code);
    EXPECT_NE(transProcHeader(cs, &text, &code, OPC_CALLPROC, 0, 1), 1);
    // The hook belongs to the thread slots and not to this session, so it is put back for the
    // tests that follow.
    engThreadSlots().formattedError = saved;
    EXPECT_EQ(lastReported, uint32_t(ERR_CANNOT_DEFINE_PROCEDURE_INSIDE));
    EXPECT_EQ(cs->fatal, COMP_FATAL_STOP);
}

TEST(Procs, IndexLinesOfDefinitionsWhileAnIndexIsBuilt) {
    CompSession s;
    std::string index = s.errorFile + ".lcg";
    // defsFile takes a writable, zero-terminated path. It points into this vector, so it is
    // cleared again once the compile is done.
    std::vector<char> path(index.begin(), index.end());
    path.push_back(0);
    s.cp->defsFile = path.data();
    EXPECT_EQ(s.compileText("x = 1;\nproc (2) = p(a); endp;\nkeyword k(s); endp; fn f(x) = x;"), 0);
    s.cp->defsFile = nullptr;
    FILE* f = fopen(index.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    for (int c; (c = getc(f)) != EOF;) text += char(c);
    fclose(f);
    unlink(index.c_str());
    // Each name is padded to 32 columns after four blanks, so a one-letter name takes 31 more.
    // Lines end in CR LF and follow the order of definition; x = 1 adds none.
    std::string want = std::string("    p") + std::string(31, ' ') + " : proc : 0\r\n" + "    k" +
                       std::string(31, ' ') + " : keyword : 0\r\n" + "    f" + std::string(31, ' ') +
                       " : fn : 0\r\n";
    EXPECT_EQ(text, want);
}

TEST(LocalsReport, SymbolModeListsArgumentsLocalsAndReferences) {
    CompSession s;
    s.ws->compilerTrace = COMPILER_TRACE_SYMBOL;
    s.declare("g", VT_MAT);
    // Each variable is there for one list: b and d are never used, e is set but not read, c is
    // both set and read, and g comes from outside.
    ASSERT_EQ(s.compileText("proc (1) = p(a, b); local c, d, e; c = a; e = 1; retp(c + g); endp;"), 0);
    std::string t = s.errorFileText();
    for (const char* want : {"Procedure: p\n", "Arguments: 2\n", "Returns:   1\n",
                             " - Local variables in argument list -\n", "      a, b\n",
                             " - Other local variables -\n", "      c, d, e\n", " - Global references -",
                             "      g   matrix    0 ", " - Local references -", "      a   #0",
                             " - Unreferenced local variables -\n      b\n      d\n",
                             " - Locals set but not referenced -\n      e\n"})
        EXPECT_NE(t.find(want), std::string::npos) << want << "\n" << t;
    EXPECT_NE(t.find(std::string(76, '-') + "\n"), std::string::npos);
}

TEST(LocalsReport, LocalStarWarnsOncePerCompile) {
    CompSession s;
    // Both procedures use local *, so a warning given per procedure would show the banner twice.
    // The first one found must be the last.
    ASSERT_EQ(s.compileText("proc p; local *; endp; proc q(z); local *; endp;"), 0);
    std::string t = s.errorFileText();
    const std::string banner = "----- WARNING: Use of LOCAL * not recommended for future compatibility -----";
    size_t first = t.find(banner);
    ASSERT_NE(first, std::string::npos) << t;
    EXPECT_EQ(t.find(banner, first + 1), std::string::npos);
    EXPECT_NE(t.find("Procedure: q\n"), std::string::npos);
    EXPECT_NE(t.find("      * none *\n"), std::string::npos);
    // The report that local * brings has no reference section, unlike the one in symbol mode
    // above.
    EXPECT_EQ(t.find(" - Global references -"), std::string::npos);
}

} // namespace
