// Print, format and the other option statements: the option and mask words, the closing items,
// show's listing flags, and the arguments of run, compile, debug, saveall and lib.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "compiler/libflags.h"
#include "compiler/printstmt.h"
#include "state/program.h"
#include "compilefixture.h"
#include "core/symbols.h"

namespace {

class PrintStmt : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"x", "s", "on", "h"}) s.declare(n, VT_MAT);
        s.declare("nm", VT_STRING);
        s.declare("p", VT_PROC);
        s.ws->lineNumbers = 0;
    }
};

// Listings: "PRINT mask word", the closing item as "PRINT close word".
TEST_F(PrintStmt, OptionWordsAndClosingItems) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"print /rdc x", "MAT x; PRINT 0x107 0x104; STRCON_ORVEX \"\n\"; PRINT close 0x104; AUTOSTOP"},
        {"print /lz /m2 $s x",
         "MAT s; PRINT 0x13f 0x890; MAT x; PRINT 0x13f 0x890; STRCON_ORVEX \"\n\"; PRINT close 0x890; AUTOSTOP"},
        {"print /flushff x", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\n\f\"; PRINT close 0x8000; AUTOSTOP"},
        {"print /flushff x;;", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\f\"; PRINT close 0x8000; AUTOSTOP"},
        {"print /flushff /flush x", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x8000; AUTOSTOP"},
        {"print /flush /noflush x", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"print x;;", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\"; PRINT close 0x0; AUTOSTOP"},
        {"print", "STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"print on", "ON; PRINT; AUTOSTOP"},
        {"lprint OFF", "OFF; LPRINT; AUTOSTOP"},
        {"print on x", "MAT on; PRINT 0x100 0x0; MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"print /str /sa /mat /lot x", "MAT x; PRINT 0x707 0x192; STRCON_ORVEX \"\n\"; PRINT close 0x192; AUTOSTOP"},
        {"print /ren x", "MAT x; PRINT 0x107 0x3; STRCON_ORVEX \"\n\"; PRINT close 0x3; AUTOSTOP"},
        {"print /les x", "MAT x; PRINT 0x107 0x93; STRCON_ORVEX \"\n\"; PRINT close 0x93; AUTOSTOP"},
        {"print /b3 x", "MAT x; PRINT 0x138 0x2c00; STRCON_ORVEX \"\n\"; PRINT close 0x2c00; AUTOSTOP"},
        {"print /a1 x", "MAT x; PRINT 0x138 0x3400; STRCON_ORVEX \"\n\"; PRINT close 0x3400; AUTOSTOP"},
        {"print /ma2 x", "MAT x; PRINT 0x138 0x1800; STRCON_ORVEX \"\n\"; PRINT close 0x1800; AUTOSTOP"},
        {"print /a2 /mb1 x", "MAT x; PRINT 0x138 0x400; STRCON_ORVEX \"\n\"; PRINT close 0x400; AUTOSTOP"},
        {"print /a2 /m0 x", "MAT x; PRINT 0x138 0x3000; STRCON_ORVEX \"\n\"; PRINT close 0x3000; AUTOSTOP"},
        {"print /on x", "MAT x; PRINT 0x900 0x4000; STRCON_ORVEX \"\n\"; PRINT close 0x4000; AUTOSTOP"},
        {"print /on /off x", "MAT x; PRINT 0x900 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"winprint h x", "MAT h; BEGWINPRINT; MAT x; WINPRINT 0x100 0x0; STRCON_ORVEX \"\n\"; WINPRINT close 0x0; "
                         "ENDWINPRINT; AUTOSTOP"},
        {"winprint h x;;", "MAT h; BEGWINPRINT; MAT x; WINPRINT 0x100 0x0; ENDWINPRINT; AUTOSTOP"},
        // The forms of the statement translator that print.
        {"? x", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"?? x", "MAT x; LPRINT 0x100 0x0; STRCON_ORVEX \"\n\"; LPRINT close 0x0; AUTOSTOP"},
        {"L? x", "MAT x; LPRINT 0x100 0x0; STRCON_ORVEX \"\n\"; LPRINT close 0x0; AUTOSTOP"},
        {"L$x", "MAT x; LPRINT 0x101 0x0; STRCON_ORVEX \"\n\"; LPRINT close 0x0; AUTOSTOP"},
        {"x", "MAT x; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"x==1", "MAT x; INTSCAL 1; EQ; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
        {"\"text\" 5", "STRCON_ORVEX \"text\"; PRINT 0x100 0x0; INTSCAL 5; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; "
                       "PRINT close 0x0; AUTOSTOP"},
        {"-x", "MAT x; NEGATE; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
    };
    for (const Case& c : cases) EXPECT_EQ(compile(c.text), c.code) << c.text;
}

TEST_F(PrintStmt, FormatShowAndProgramStatements) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"format /str /ld 12,4", "INTSCAL 12; INTSCAL 4; FORMAT 0x247 0x94; AUTOSTOP"},
        {"format /rd", "FORMAT 0x107 0x84; AUTOSTOP"},
        {"format /flush", "FORMAT 0x180 0x8000; AUTOSTOP"},
        {"show /mk pat", "SHOW 0xc7 'pat'; AUTOSTOP"},
        {"show /m /k pat", "SHOW 0xc7 'pat'; AUTOSTOP"},
        {"show -mk pat", "SHOW 0xc7 'pat'; AUTOSTOP"},
        {"show", "SHOW 0x3ff ''; AUTOSTOP"},
        {"lshow /n x*", "LSHOW 0x3fe 'x*'; AUTOSTOP"},
        {"show /g /l", "SHOW 0x3fb ''; AUTOSTOP"},
        {"run -r prog.e", "STRCON_ORVEX \"prog.e\"; RUN 1; AUTOSTOP"},
        {"run my prog.e", "STRCON_ORVEX \"my prog.e\"; RUN 0; AUTOSTOP"},
        {"run \"a\\tb\"", "STRCON_ORVEX \"a\tb\"; RUN 0; AUTOSTOP"},
        {"run ^nm", "MAT nm; RUN 0; AUTOSTOP"},
        {"compile -roc a.src out", "STRCON_ORVEX \"a.src\"; STRCON_ORVEX \"out\"; COMPILE 0 1 0; AUTOSTOP"},
        {"compile -xo -roe a.src", "STRCON_ORVEX \"a.src\"; COMPILE 1 0 1; AUTOSTOP"},
        {"debug f.e", "STRCON_ORVEX \"f.e\"; DEBUGKW; AUTOSTOP"},
        {"saveall ws1", "STRCON_ORVEX \"ws1\"; SAVEALL; AUTOSTOP"},
        {"lib mylib", "STRCON_ORVEX \"mylib\"; LIB 1; AUTOSTOP"},
        {"lib -b mylib a.src -weak", "STRCON_ORVEX \"mylib\"; STRCON_ORVEX \"a.src\"; LIB 37; AUTOSTOP"},
        {"lib -li -n mylib -disk", "STRCON_ORVEX \"mylib\"; LIB 28; AUTOSTOP"},
        {"lib mylib -or -de", "STRCON_ORVEX \"mylib\"; LIB 11; AUTOSTOP"},
    };
    for (const Case& c : cases) EXPECT_EQ(compile(c.text), c.code) << c.text;
}

TEST_F(PrintStmt, Errors) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    const Case cases[] = {
        {"format /xyz", {8}},
        {"print /xyz x", {8}},
        {"print \\x", {8}},
        {"format \\ 1", {8}},
        {"winprint /m1 x", {8}},
        {"winprint", {8}},
        {"show /m abcdefghijabcdefghijabcdefghijabc", {8}},
        // An unknown option is refused, never read again and again.
        {"compile -zz a.src", {8}},
        {"compile -", {8}},
        {"compile -xo", {8}},
        {"compile a b c", {8}},
        {"run \"never closed", {97}},
        {"run ^p", {117}},
        {"run ^nothere", {25}},
        {"saveall a b", {8}},
        {"saveall", {8}},
        {"debug", {8}},
        {"lib", {8}},
        {"lib a b c", {8}},
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

TEST_F(PrintStmt, LibFlagMessages) {
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"lib -d x", "flag '-d' not unique for command 'LIB'"},
        {"lib - x", "flag '-' not unique for command 'LIB'"},
        {"lib x -zap", "flag '-zap' not defined for use with command 'LIB'.\n"},
    };
    for (const Case& c : cases) {
        s.resetProgram();
        EXPECT_NE(s.compileText(c.text), 0) << c.text;
        ASSERT_EQ(s.reports.size(), 1u) << c.text;
        EXPECT_STREQ(s.reports[0].message, c.message) << c.text;
        EXPECT_EQ(s.reports[0].errnum, 0u);
    }
}

TEST(PrintOptions, TableCountAndOrder) {
    const char* const order[] = {"STR", "SA", "MAT", "LD", "LE", "LO", "LZ", "RD", "RE", "RO", "RZ",
                                 "M1", "M2", "M3", "MB1", "MB2", "MB3", "B1", "B2", "B3", "MA1", "MA2",
                                 "A1", "A2", "M0", "ON", "OFF", "FLUSHFF", "FLUSH", "NOFLUSH"};
    ASSERT_EQ(int32_t(std::size(order)), PRINT_OPTION_COUNT);
    for (int32_t i = 0; i < PRINT_OPTION_COUNT; ++i) EXPECT_STREQ(printOptionName(i), order[i]) << i;
    EXPECT_EQ(printOptionName(PRINT_OPTION_COUNT), nullptr);
}

TEST(LibFlags, TableCountAndOrder) {
    const char* const order[] = {"ORVEXPATH", "NOPATH", "ADDPATH", "LEAVEPATH", "UPDATE", "BUILD",
                                 "DELETE", "LIST", "DISK", "TMP", "STRONG", "WEAK"};
    ASSERT_EQ(int32_t(std::size(order)), LIB_FLAG_COUNT);
    for (int32_t i = 0; i < LIB_FLAG_COUNT; ++i) EXPECT_STREQ(libFlagName(i), order[i]) << i;
}

TEST(ShowLetters, FlagsWord) {
    struct Case { const char* letters; int32_t flags; };
    const Case cases[] = {{"", 0x3ff}, {"n", 0x3fe}, {"g", 0x3fd}, {"l", 0x3fb}, {"gl", 0x3fb},
                          {"s", 0xf}, {"pf", 0x37}, {"t", 0x107}, {"a", 0x207}, {"MK", 0xc7}};
    for (const Case& c : cases) EXPECT_EQ(showParseLetters(0, c.letters), c.flags) << c.letters;
}

} // namespace
