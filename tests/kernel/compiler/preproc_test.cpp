// The preprocessor: defines and their substitution, the #IF stack and its messages, #include with
// its depth limit, #includedir and resetsourcepaths, line switches and source-file records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "compiler/preproc.h"
#include "state/program.h"
#include "compiler/srcpaths.h"
#include "complisting.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/symbols.h"

namespace {

// A scratch folder of source files, removed with its files.
struct SrcDir {
    std::string dir;
    std::vector<std::string> files;
    SrcDir() {
        char name[] = "/tmp/orvex_pp_XXXXXX";
        dir = mkdtemp(name) ? name : "/tmp";
    }
    ~SrcDir() {
        for (const std::string& f : files) unlink(f.c_str());
        rmdir((dir + "/sub").c_str());
        rmdir(dir.c_str());
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        return path;
    }
};

class Preproc : public ::testing::Test {
protected:
    CompSession s;
    SrcDir d;
    void SetUp() override {
        for (const char* n : {"x", "y", "NN", "n"}) s.declare(n, VT_MAT);
        s.ws->lineNumbers = 0;
    }
    std::string compileFile(const std::string& text) {
        std::string f = d.write("main.src", text);
        s.resetProgram();
        s.compileFile(f.c_str());
        return s.listingText();
    }
};

TEST_F(Preproc, DefinesAreSubstitutedAsWholeWordsOutsideStrings) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"#define N 3\nx = N;\n", "MAT+OP_TARGET x; INTSCAL 3; ASSIGN; AUTOSTOP"},
        {"#DEFINE N 3\ns = \"N\";\nNN = n;\n",
         "MAT+OP_TARGET s; STRCON_ORVEX \"N\"; ASSIGN; MAT+OP_TARGET NN; INTSCAL 3; ASSIGN; AUTOSTOP"},
        {"#definecs N 3\nx = n + N;\n", "MAT+OP_TARGET x; MAT n; INTSCAL 3; PLUS; ASSIGN; AUTOSTOP"},
        // Chains of defines settle over several passes.
        {"#define A B + 1\n#define B 2\nx = A;\n", "MAT+OP_TARGET x; INTSCAL 2; INTSCAL 1; PLUS; ASSIGN; AUTOSTOP"},
        // Defined twice with the same value; an empty value.
        {"#define N 3\n#define N 3\n#define E\nx = N E;\n", "MAT+OP_TARGET x; INTSCAL 3; ASSIGN; AUTOSTOP"},
        {"#define N 3\n#undef N\n#undef M\nx = 1;\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compileFile(c.text), c.code) << c.text;
        EXPECT_TRUE(s.reports.empty()) << c.text;
    }
}

TEST_F(Preproc, ConditionalsSelectTheirBranches) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"#define N 1\n#IFDEF N\nx = 1;\n#ELSE\nx = 2;\n#ENDIF\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        {"#IFDEF N\nx = 1;\n#ELSE\nx = 2;\n#ENDIF\n", "MAT+OP_TARGET x; INTSCAL 2; ASSIGN; AUTOSTOP"},
        {"#IFNDEF N\nx = 1;\n#ENDIF\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        // A skipped outer branch skips its inner ones and the defines in them.
        {"#IFUNIX\n#IFCPLX\n#define Q 1\nx = 1;\n#ELSE\nx = 2;\n#ENDIF\n#ENDIF\n#IFDEF Q\ny = 1;\n#ENDIF\n",
         "AUTOSTOP"},
        {"#IFCPLX\nx = 1;\n#ENDIF\n#IFXWINDOWS\nx = 2;\n#ENDIF\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        {"#IFMINKERNELVERSION(25.0.1)\nx = 1;\n#ENDIF\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        {"#IFMINKERNELVERSION(24.9)\nx = 1;\n#ENDIF\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        {"#IFMINKERNELVERSION(25.0.2)\nx = 1;\n#ENDIF\n", "AUTOSTOP"},
        {"#IFMINKERNELVERSION(25.1)\nx = 1;\n#ENDIF\n", "AUTOSTOP"},
        {"#PROFILE\n#FILTERON\n#FILTEROFF\n#SRCLINE 4\nx = 1;\n", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compileFile(c.text), c.code) << c.text;
        EXPECT_TRUE(s.reports.empty()) << c.text;
    }
}

TEST_F(Preproc, DirectiveErrorsAndMessages) {
    struct Case { const char* text; int32_t err; const char* message; int32_t line; };
    const Case cases[] = {
        {"#define N 3\n#define N 4\n", 561, "Duplicate DEFINE", 2},
        {"x = 1;\n#ELSE\n", 557, "#ELSE without #IF", 2},
        {"#ENDIF\n", 558, "#ENDIF without #IF", 1},
        {"#define\n", 8, "Syntax error", 1},
        {"#define abcdefghijabcdefghijabcdefghijab 1\n", 8, "Syntax error", 1},
        {"#IFMINKERNELVERSION 25\n#ENDIF\n", 8, "Syntax error", 1},
        {"#IFMINKERNELVERSION(25.x)\n#ENDIF\n", 8, "Syntax error", 1},
        {"#IFMINKERNELVERSION(1234567890123456789012)\n", 8, "Syntax error", 1},
        {"#pragma once\n", 8, "Syntax error", 1},
        {"#include nothere.src\n", 14, "File not found", 1},
    };
    for (const Case& c : cases) {
        compileFile(c.text);
        ASSERT_EQ(s.reports.size(), 1u) << c.text;
        EXPECT_EQ(s.reports[0].errnum, uint32_t(c.err)) << c.text;
        EXPECT_STREQ(s.reports[0].message, c.message) << c.text;
        EXPECT_EQ(s.reports[0].line, c.line) << c.text;
        EXPECT_EQ(s.cp->codeLength, 0) << c.text;
    }
    // The ENDIF error leaves the depth at 0, so no "#IF without #ENDIF" follows it.
    compileFile("#ENDIF\n");
    EXPECT_EQ(s.cs->ifDepth, 0);
    compileFile("#IFDEF N\nx = 1;\n");
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_STREQ(s.reports[0].message, "#IF without #ENDIF");
    EXPECT_EQ(s.reports[0].errnum, 0u);
}

TEST_F(Preproc, IfNestingStopsAt500Levels) {
    std::string ok, over;
    for (int i = 0; i < 499; ++i) ok += "#IFDEF N\n";
    for (int i = 0; i < 499; ++i) ok += "#ENDIF\n";
    ok += "x = 1;\n";
    EXPECT_EQ(compileFile(ok), "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP");
    for (int i = 0; i < 500; ++i) over += "#IFDEF N\n";
    compileFile(over);
    ASSERT_FALSE(s.reports.empty());
    EXPECT_EQ(s.reports[0].errnum, uint32_t(ERR_IF_NESTING_LIMIT_EXCEEDED));
    EXPECT_STREQ(s.reports[0].message, "#IF nesting limit exceeded");
    EXPECT_EQ(s.cs->ifDepth, 0);
}

TEST_F(Preproc, DefineTableOperations) {
    s.resetProgram();
    CompileSession& cp = *s.blankSession();
    cp.defArray = static_cast<uint8_t*>(calloc(1, size_t(DEF_ARRAY_BYTES)));
    ASSERT_NE(cp.defArray, nullptr);
    EXPECT_EQ(ppDefineRemove(&cp, "X"), 559);
    EXPECT_EQ(ppDefineAdd(&cp, "N", "1", 0), 0);
    // Case-sensitive against an any-case entry: no match, a second entry.
    EXPECT_EQ(ppDefineAdd(&cp, "n", "2", 1), 0);
    EXPECT_EQ(cp.defineCount, 2);
    EXPECT_EQ(ppDefineAdd(&cp, "n", "3", 0), 561);
    EXPECT_EQ(ppDefineRemove(&cp, "n"), 0); // the first entry matches in any case
    ASSERT_EQ(cp.defineCount, 1);
    EXPECT_STREQ(ppDefineAt(&cp, 0)->value, "2");
    EXPECT_EQ(ppIsDefined(&cp, "N"), 0);
    EXPECT_EQ(ppIsDefined(&cp, "n"), 1);
    for (int i = 1; i < PP_DEFINE_MAX; ++i) ASSERT_EQ(ppDefineAdd(&cp, ("D" + std::to_string(i)).c_str(), "v", 0), 0);
    EXPECT_EQ(ppDefineAdd(&cp, "ONEMORE", "v", 0), 560);

    // A value that holds its own name grows the statement to the limit and stops there.
    cp.defineCount = 0;
    std::string big(900, ' ');
    ASSERT_EQ(ppDefineAdd(&cp, "G", ("G" + big).c_str(), 0), 0);
    std::vector<char> stmt(size_t(STMT_BUF_SIZE), 0);
    strcpy(stmt.data(), "x = G");
    ppSubstitute(&cp, stmt.data());
    size_t n = strlen(stmt.data());
    EXPECT_LE(n, size_t(PP_STMT_MAX));
    EXPECT_GT(n, size_t(PP_STMT_MAX) - 900);
    EXPECT_EQ(strncmp(stmt.data(), "x = G ", 6), 0);

    EXPECT_EQ(ppFindToken("\"N\" + N", "N", 1) - "\"N\" + N", 6);
    EXPECT_EQ(ppFindToken("\"a\\\"N\"", "N", 0), nullptr);
}

TEST_F(Preproc, IncludeCompilesInPlaceAndIsBounded) {
    d.write("part.src", "y = 2;\n");
    std::string main = "x = 1;\n#include " + d.dir + "/part.src\nx = 3;\n";
    EXPECT_EQ(compileFile(main), "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; MAT+OP_TARGET y; INTSCAL 2; ASSIGN; "
                                 "MAT+OP_TARGET x; INTSCAL 3; ASSIGN; AUTOSTOP");
    // Quoted names and names in another case (tried in lower case), relative to the search path.
    free(s.ws->srcPath);
    s.ws->srcPath = strdup(d.dir.c_str());
    EXPECT_EQ(compileFile("#include \"PART.SRC\"\n"), "MAT+OP_TARGET y; INTSCAL 2; ASSIGN; AUTOSTOP");
    // With lines on: the included file's mark, then the includer's again.
    s.ws->lineNumbers = 1;
    compileFile("#include part.src\n");
    EXPECT_EQ(s.listingText(), "T_FILE 1 1; T_FILE 2 1; MAT+OP_TARGET y; INTSCAL 2; ASSIGN; T_FILE 1 1; AUTOSTOP");
    s.ws->lineNumbers = 0;

    // A file that includes itself stops at the depth limit with one error.
    std::string self = d.write("self.src", "#include self.src\nx = 1;\n");
    s.resetProgram();
    EXPECT_NE(s.compileFile(self.c_str()), 0);
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.reports[0].errnum, uint32_t(ERR_TOO_MANY_INCLUDES));
    EXPECT_STREQ(s.reports[0].message, "Too many #includes");
    EXPECT_EQ(s.cs->includeDepth, 0);
    // Two files including each other, from program text.
    d.write("ping.src", "#include pong.src\n");
    d.write("pong.src", "#include ping.src\n");
    s.resetProgram();
    EXPECT_NE(s.compileText("#include ping.src"), 0);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{16}));
}

TEST_F(Preproc, IncludeDirAddsToTheSearchPathUntilReset) {
    mkdir((d.dir + "/sub").c_str(), 0700);
    d.write("sub/inc.src", "y = 5;\n");
    free(s.ws->srcPath);
    s.ws->srcPath = nullptr;
    EXPECT_EQ(compileFile("#includedir sub\n#include inc.src\n"), "MAT+OP_TARGET y; INTSCAL 5; ASSIGN; AUTOSTOP");
    EXPECT_EQ(std::string(s.ws->includeDirs), d.dir + "/sub");
    EXPECT_EQ(std::string(s.ws->srcPath), d.dir + "/sub");
    // The same folder again changes nothing.
    compileFile("#includedir sub/\n");
    EXPECT_EQ(std::string(s.ws->srcPath), d.dir + "/sub");
    // resetsourcepaths forgets it.
    VmContext ctx{};
    ctx.ws = s.ws;
    EXPECT_EQ(intr_resetsourcepaths(ctx, 0), 0);
    EXPECT_EQ(s.ws->includeDirs, nullptr);
    compileFile("#include inc.src\n");
    ASSERT_EQ(s.reports.size(), 1u);
    EXPECT_EQ(s.reports[0].errnum, uint32_t(ERR_FILE_NOT_FOUND));
}

TEST_F(Preproc, LineSwitchesSourceFileRecordsAndFileDir) {
    s.ws->lineNumbers = 1;
    EXPECT_EQ(compileFile("#LINESOFF\nx = 1;\n#LINESON\nx = 2;\n"),
              "T_FILE 1 1; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; T_LINE 4; MAT+OP_TARGET x; INTSCAL 2; ASSIGN; AUTOSTOP");
    EXPECT_EQ(compileFile("#SRCFILE orig.src\n"), "T_FILE 1 1; T_SRCFILE \"orig.src\"; AUTOSTOP");
    EXPECT_STREQ(s.cs->srcFileName, "orig.src");
    s.ws->lineNumbers = 0;
    EXPECT_EQ(compileFile("x = __FILE_DIR;\n"), "MAT+OP_TARGET x; STRCON_ORVEX \"" + d.dir + "/\"; ASSIGN; AUTOSTOP");
    // The memory sizes are defines of every compile.
    s.resetProgram();
    EXPECT_EQ(s.compileText("x = SYSTEM_MEMORY > DEFAULT_MEMORY_CHUNK"), 0);
    EXPECT_EQ(s.listing()[1].rfind("SCAL", 0) == 0 || s.listing()[1].rfind("INTSCAL", 0) == 0, true);
}

} // namespace
