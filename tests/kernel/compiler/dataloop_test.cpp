// The dataloop translator: generated files byte for byte against the fixtures under
// data/dataloop, the reading and statement errors with their numbers, and the entry's reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/dataloop.h"
#include "compiler/dataloopentry.h"
#include "base/errortable.h"
#include "engine/orvex.h"
#include "state/settings.h"
#include "state/threadslots.h"

namespace {

namespace fs = std::filesystem;

std::string errors;
void captureErr(const char* text) { errors += text; }

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
    return s;
}

class Dataloop : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char name[] = "/tmp/orvex_dataloop_XXXXXX";
        ASSERT_TRUE(mkdtemp(name));
        dir = name;
        errors.clear();
        ORVEX_SetErrorOutputHook(captureErr);
        engDataloopCase.store(0);
    }
    void TearDown() override {
        ORVEX_SetErrorOutputHook(engStderrHook);
        engDataloopCase.store(0);
        fs::remove_all(dir);
    }
    std::string path(const char* name) const { return dir + "/" + name; }
    // The source through the entry: its result, with the output in *out.
    int32_t translate(const std::string& source, std::string* out = nullptr) {
        writeFile(path("prog.src"), source);
        int32_t r = dataloopTranslateFile(path("prog.out").c_str(), path("prog.src").c_str());
        if (out) *out = readFile(path("prog.out"));
        return r;
    }
    // The source through the translator itself, without tracking or markers.
    int32_t translateBare(DataloopContext& ctx, const std::string& source) {
        writeFile(path("prog.src"), source);
        static const char* const none[4] = {"", "", "", ""};
        int32_t r = dataloopTranslate(ctx, path("prog.src").c_str(), path("prog.out").c_str(), 0, none);
        dataloopFreeContext(ctx);
        return r;
    }
    bool leftovers() const {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("ttmp_", 0) == 0) return true;
        return false;
    }
};

struct Golden {
    const char* name;
    int32_t foldCase;
};

class DataloopGolden : public Dataloop, public ::testing::WithParamInterface<Golden> {};

// Each fixture's .src translated by the entry gives its .out exactly; the source's path stands as
// @SRC@ in the fixtures. ORVEX_DATALOOP_REGEN=1 rewrites the .out files.
TEST_P(DataloopGolden, MatchesFixture) {
    const Golden g = GetParam();
    const std::string base = std::string(ORVEX_DATALOOP_DATA) + "/" + g.name;
    engDataloopCase.store(g.foldCase);
    std::string out;
    ASSERT_EQ(translate(readFile(base + ".src"), &out), 0) << errors;
    EXPECT_EQ(errors, "");
    out = replaceAll(out, path("prog.src"), "@SRC@");
    if (std::getenv("ORVEX_DATALOOP_REGEN")) writeFile(base + ".out", out);
    EXPECT_EQ(out, readFile(base + ".out"));
    EXPECT_FALSE(leftovers());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DataloopGolden,
                         ::testing::Values(Golden{"plain", 0},    // no block: units copied, line tracking
                                           Golden{"assign", 0},   // assignments to input columns only
                                           Golden{"make", 0},     // a new column after the * output list
                                           Golden{"keepdrop", 0}, // keep, then drop in a second block
                                           Golden{"code", 0},     // code with and without default
                                           Golden{"select", 0},   // select after an assignment
                                           Golden{"lags", 0},     // lags 2 and -1, the lag procedure
                                           Golden{"charcase", 1}, // case folding never upper-cases $ names
                                           Golden{"split", 0},    // statements sharing units with the block's ends
                                           Golden{"wrap", 0}),    // lines of 80 characters and more
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* source;
    int32_t foldCase;
    int32_t number;
    const char* detail;
    int32_t line;
};

const ErrorCase ERROR_CASES[] = {
    {"SecondMake", "dataloop a b;\nmake x = 1;\nmake x = 2;\nendata;\n", 0, ERR_CANNOT_MAKE_EXISTING_VARIABLE, "x", 3},
    {"EmptyMake", "dataloop a b;\nmake;\nendata;\n", 0, ERR_INVALID_MAKE_STATEMENT, "", 2},
    {"KeepInExpression", "dataloop a b;\ny = y + keep;\nendata;\n", 0, ERR_ILLEGAL_USE_RESERVED_WORD, "keep", 2},
    {"CapitalKeepFolded", "dataloop a b;\ny = y + Keep;\nendata;\n", 1, ERR_ILLEGAL_USE_RESERVED_WORD, "keep", 2},
    {"NameOf33", "dataloop a b;\ny = abcdefghijklmnopqrstuvwxyz0123456;\nendata;\n", 0, ERR_INVALID_DATA,
     "abcdefghijklmnopqrstuvwxyz0123456", 2},
    {"OuttypAfterCharMake", "dataloop a b;\nmake$ s = \"q\";\nouttyp 4;\nendata;\n", 0, ERR_OUTTYP_ALREADY_DEFAULTED_8, "", 3},
    {"CharMakeAfterOuttyp", "dataloop a b;\nouttyp 4;\nmake$ s = \"q\";\nendata;\n", 0, ERR_OUTTYP_OVERRIDE_PRECISION_SET, "", 3},
    {"OuttypOutOfRange", "dataloop a b;\nouttyp 3;\nendata;\n", 0, ERR_OUTTYP_MUST_EQUAL_2, "", 2},
    {"ListwiseBoth", "dataloop a b;\nlistwise both;\nendata;\n", 0, ERR_INVALID_LISTWISE_STATEMENT, "both", 2},
    {"KeepAndDropOfOneName", "dataloop a b;\nkeep x;\ndrop x;\nendata;\n", 0, ERR_NO_OUTPUT_VARIABLES_SPECIFIED, "", 1},
    {"EndsInString", "x = 1;\ny = \"abc;\nz = 2;\n", 0, ERR_STRING_NOT_CLOSED, "", 2},
    {"EndsInParentheses", "x = (1 +\n", 0, ERR_UNCLOSED, "", 1},
    {"EndsInComment", "x = 1;\n/* open\n", 0, ERR_OPEN_COMMENT, "", 2},
    {"EndsInBraces", "x = { 1 2\n", 0, ERR_MISSING_RIGHT_BRACE, "", 1},
    {"MissingOutput", "dataloop a;\nendata;\n", 0, ERR_MISSING_FILE_NAME_DATALOOP, "", 1},
    {"SameNames", "dataloop data.dat DATA.dat;\nendata;\n", 0, ERR_FILE_NOT_OPEN_WRITE, "DATA.dat", 1},
    {"NestedDataloop", "dataloop a b;\ndataloop c d;\nendata;\n", 0, ERR_ILLEGAL_USE_RESERVED_WORD, "dataloop", 2},
    {"MakeOfFunction", "dataloop a b;\nmake pi = 1;\nendata;\n", 0, ERR_MAKE_VARIABLE_PROCEDURE, "pi", 2},
    {"MakeOfNumber", "dataloop a b;\nmake 2x = 1;\nendata;\n", 0, ERR_MAKE_VARIABLE_NUMBER, "2x", 2},
    {"MakeOfCall", "dataloop a b;\nmake g(1) = 2;\nendata;\n", 0, ERR_PROCEDURE_DEFINITION_NOT_ALLOWED, "g", 2},
    {"RecodeWithDefault", "dataloop a b;\nrecode x default 1 with 2 for x > 0;\nendata;\n", 0, ERR_DEFAULT_NOT_ALLOWED_RECODE, "", 2},
    {"CodeWithoutCondition", "dataloop a b;\ncode g with 1 for x > 0, 2;\nendata;\n", 0, ERR_SYNTAX_ERROR_CODE_STATEMENT, "", 2},
    {"LagOfReserved", "dataloop a b;\nlag x_x = y:1;\nendata;\n", 0, ERR_CANNOT_LAG_EXTERNAL_VARIABLE, "x_x", 2},
    {"LagWithoutCount", "dataloop a b;\nlag y1 = y;\nendata;\n", 0, ERR_INVALID_LAG_STATEMENT, "", 2},
    {"ExternOfLocal", "dataloop a b;\ny = v;\nextern v;\nendata;\n", 0, ERR_EXTERN_VARIABLE_ALREADY_LOCAL, "v", 3},
};

class DataloopErrors : public Dataloop, public ::testing::WithParamInterface<ErrorCase> {};

// Each failing statement records its number and detail at the line count, and the translation
// fails with one error and no procedure text.
TEST_P(DataloopErrors, RecordsTheError) {
    const ErrorCase& c = GetParam();
    engDataloopCase.store(c.foldCase);
    DataloopContext ctx{};
    EXPECT_EQ(translateBare(ctx, c.source), 1);
    ASSERT_EQ(ctx.errorsRecorded, 1);
    EXPECT_EQ(ctx.errors[0].number, c.number);
    EXPECT_STREQ(ctx.errors[0].detail, c.detail);
    EXPECT_EQ(ctx.errors[0].line, c.line);
    EXPECT_EQ(std::string(ctx.errors[0].file), path("prog.src"));
    EXPECT_EQ(readFile(path("prog.out")).find("proc(0) = loop_"), std::string::npos);
    EXPECT_FALSE(leftovers());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataloopErrors, ::testing::ValuesIn(ERROR_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Without folding, Keep is no keyword; statement words are known in any case.
TEST_F(Dataloop, CapitalWordsWithoutFolding) {
    DataloopContext ctx{};
    EXPECT_EQ(translateBare(ctx, "dataloop a b;\ny = y + Keep;\nendata;\n"), 0);
    DataloopContext ctx2{};
    EXPECT_EQ(translateBare(ctx2, "dataloop a b;\nMAKE c = 1;\nKEEP c, y;\nSelect y > 0;\nOUTTYP 8;\nendata;\n"), 0);
}

TEST_F(Dataloop, ListwiseWithoutWordPacksTheRowsRead) {
    std::string out;
    ASSERT_EQ(translate("dataloop a b;\nlistwise;\nendata;\n", &out), 0) << errors;
    EXPECT_NE(out.find("        x_x = readr(x_fpin,x_nrow);\r\n        x_x = packr(x_x);\r\n"), std::string::npos);
    ASSERT_EQ(translate("dataloop a b;\nlistwise write;\nendata;\n", &out), 0) << errors;
    EXPECT_EQ(out.find("        x_x = readr(x_fpin,x_nrow);\r\n        x_x = packr(x_x);\r\n"), std::string::npos);
    EXPECT_NE(out.find("        x_x = packr(x_x);\r\n"), std::string::npos);
}

// A later block keeps no lags of an earlier one.
TEST_F(Dataloop, LagsBelongToTheirBlock) {
    std::string out;
    ASSERT_EQ(translate("dataloop a b;\nlag x1 = x:1, x2 = x:2;\nendata;\ndataloop c d;\ny = y;\nendata;\n", &out), 0)
        << errors;
    EXPECT_NE(out.find("call loop_001( lag_001( \"a\" ), \"b\" );"), std::string::npos);
    EXPECT_NE(out.find("    x_plag = 2;\r\n"), std::string::npos);
    EXPECT_NE(out.find("    x_lval = { 1,2 };\r\n"), std::string::npos);
    EXPECT_NE(out.find("        x_ntrim = 0;\r\n\r\n"), std::string::npos); // no negative lag
    EXPECT_NE(out.find("call loop_002( \"c\", \"d\" );"), std::string::npos);
    const std::string second = out.substr(out.find("proc(0) = loop_002"));
    EXPECT_EQ(second.find("x_plag"), std::string::npos);
    EXPECT_EQ(second.find("lag_002"), std::string::npos);
    EXPECT_EQ(out.find("dos "), std::string::npos); // the temporary data set goes with deletefile
    EXPECT_NE(out.find("    call deletefile(x_in);\r\n"), std::string::npos);
}

// Several errors in one statement: every one counts, three are recorded and printed.
TEST_F(Dataloop, OnlyThreeErrorsAreRecordedAndPrinted) {
    writeFile(path("prog.src"), "dataloop a b;\nextern pi, not, and, or;\nendata;\n");
    EXPECT_EQ(dataloopTranslateFile(path("prog.out").c_str(), path("prog.src").c_str()), 4);
    const std::string p = path("prog.src");
    EXPECT_EQ(errors, p + "(2) : error V0388 : 'pi' : Procedures always external\n" + p +
                          "(2) : error V0388 : 'not' : Procedures always external\n" + p +
                          "(2) : error V0388 : 'and' : Procedures always external\n");
}

TEST_F(Dataloop, ErrorWithoutDetailPrintsFileAndLine) {
    EXPECT_EQ(translate("dataloop a b;\nmake;\nendata;\n"), 1);
    EXPECT_EQ(errors, path("prog.src") + "(2) : error V0374 : Invalid MAKE statement\n");
}

TEST_F(Dataloop, CleanTranslationIsSilent) {
    EXPECT_EQ(translate("dataloop a b;\ny = y;\nendata;\n"), 0);
    EXPECT_EQ(errors, "");
}

// A missing source records the file that could not be opened, without a line.
TEST_F(Dataloop, MissingSourceFails) {
    const std::string missing = path("nosuch.src");
    EXPECT_EQ(dataloopTranslateFile(path("prog.out").c_str(), missing.c_str()), 1);
    EXPECT_EQ(errors, missing + " : error V0087 : '" + missing + "' : Couldn't open\n");
    EXPECT_FALSE(leftovers());
}

// No temporary file in the output's folder: the error has no file, line or detail.
TEST_F(Dataloop, NoTemporaryFilePrintsTheShortForm) {
    std::string deep = dir;
    while (deep.size() < 1100) {
        deep += "/" + std::string(200, 'd');
        ASSERT_TRUE(fs::create_directory(deep));
    }
    writeFile(path("prog.src"), "x = 1;\n");
    EXPECT_EQ(dataloopTranslateFile((deep + "/prog.out").c_str(), path("prog.src").c_str()), 1);
    EXPECT_EQ(errors, "error V0469 : Cannot create translator temp file\n");
}

// An overlong unit inside a comment is copied through in pieces; outside comments it fails.
TEST_F(Dataloop, OverlongUnits) {
    const std::string body(DATALOOP_UNIT_MAX + 500, 'c');
    std::string out;
    const std::string comment = "/* " + body + " */\nx = 1;\n";
    ASSERT_EQ(translate(comment, &out), 0) << errors;
    EXPECT_NE(out.find("/* " + body + " */\r\n"), std::string::npos);
    EXPECT_NE(out.find("x = 1;\r\n"), std::string::npos);

    // Inside a block the comment is copied once and its tail is no statement.
    ASSERT_EQ(translate("dataloop a b;\n" + comment + "endata;\n", &out), 0) << errors;
    EXPECT_NE(out.find("/* " + body + " */\r\n"), std::string::npos);
    EXPECT_EQ(out.find(body, out.find(body) + 1), std::string::npos);
    EXPECT_NE(out.find("        x = 1;\r\n"), std::string::npos);
    EXPECT_EQ(out.find("ccc */;"), std::string::npos);

    errors.clear();
    EXPECT_EQ(translate("x = " + body + ";\n"), 1);
    EXPECT_EQ(errors, "ERROR: Statement too long.\n");
}

// A data set name that cannot stand in its fixed field, as written or with its backslashes
// doubled, is refused, not cut.
TEST_F(Dataloop, OverlongDataSetNameIsRefused) {
    std::string slashed;
    for (int i = 0; i < 350; i++) slashed += "a\\"; // 700 characters, 1050 once doubled
    for (const std::string& name : {std::string(DATALOOP_FILE_NAME_LEN, 'n'), slashed}) {
        DataloopContext ctx{};
        EXPECT_EQ(translateBare(ctx, "dataloop " + name + " out;\nendata;\n"), 1);
        EXPECT_EQ(ctx.errors[0].number, ERR_INVALID_DATA);
    }
}

// Long lines are wrapped whatever they hold: every piece takes characters and none are lost.
TEST_F(Dataloop, WrapLineAlwaysAdvances) {
    const std::string lines[] = {
        std::string(120, '\t') + "x = 1;",                  // indentation past the width
        "x = " + std::string(300, 'a') + ";",                // no place to break
        "s = \"" + std::string(200, 'b') + "\\\\\\123\";", // a long string with escapes
        "y = z[" + std::string(150, '[') + "1];",            // brackets only
    };
    for (const std::string& line : lines) {
        DataloopContext ctx{};
        FILE* f = std::tmpfile();
        ASSERT_TRUE(f);
        EXPECT_EQ(dataloopWrapLine(ctx, f, line), 0);
        std::rewind(f);
        std::string out;
        for (int c; (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
        std::fclose(f);
        for (char want : {'a', 'b', '['}) EXPECT_EQ(std::count(out.begin(), out.end(), want), std::count(line.begin(), line.end(), want));
        EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 1) << line.substr(0, 20);
    }
}

// A stop request ends the reading as if the file had ended.
TEST_F(Dataloop, StopAllEndsTheReading) {
    ORVEX_StopAll();
    DataloopContext ctx{};
    const int32_t r = translateBare(ctx, "x = 1;\ny = 2;\n");
    ORVEX_ClearStopAll();
    EXPECT_EQ(r, 0);
    EXPECT_EQ(readFile(path("prog.out")), "");
}

// Without tracking a source without blocks comes out as it went in, CR LF line ends kept.
TEST_F(Dataloop, UntrackedCopyKeepsTheText) {
    const std::string src = "x = 1;\r\n\r\n// note\r\ns = \"a;b\"; print s;\r\n";
    DataloopContext ctx{};
    EXPECT_EQ(translateBare(ctx, src), 0);
    EXPECT_EQ(readFile(path("prog.out")), src);
}

} // namespace
