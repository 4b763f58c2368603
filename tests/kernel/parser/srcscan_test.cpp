// The source scanner's records: dumps of source texts (kind, error, text) against expected lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compiler/libindex.h"
#include "complisting.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "parser/scansession.h"
#include "srcdump.h"

namespace {

using Lines = std::vector<std::string>;

struct DumpCase {
    const char* name;
    const char* text;
    Lines expected;
};

// Inserted print records of an expression statement.
#define PRINT_MARKS "26 0 \"P\"", "27 0 \" \""
// The same records withdrawn when the statement is an assignment.
#define VOID_MARKS "28 0 \"N\"", "28 0 \"`\""

const DumpCase kCases[] = {
    {"MemberAfterDot", "x.y", {PRINT_MARKS, "5 0 \"x\"", "22 0 \".\"", "40 0 \"y\""}},
    {"MemberLongerThanOperator", "x.andy", {PRINT_MARKS, "5 0 \"x\"", "22 0 \".\"", "40 0 \"andy\""}},
    {"DotOperator", "x.and y", {PRINT_MARKS, "5 0 \"x\"", "3 0 \".and\"", "27 0 \" \"", "5 0 \"y\""}},
    {"WordOperatorAndName", "a ne b; nest; AND;",
     {PRINT_MARKS, "5 0 \"a\"", "27 0 \" \"", "3 0 \"ne\"", "27 0 \" \"", "5 0 \"b\"", "22 0 \";\"",
      PRINT_MARKS, "5 0 \"nest\"", "22 0 \";\"", PRINT_MARKS, "3 0 \"AND\"", "22 0 \";\""}},
    {"Numbers", "1.*2; .5e-3; 0x1F; 0v7ff8000000000000; 00x1",
     {PRINT_MARKS, "6 0 \"1.\"", "3 0 \"*\"", "6 0 \"2\"", "22 0 \";\"", PRINT_MARKS, "6 0 \".5e-3\"",
      "22 0 \";\"", PRINT_MARKS, "6 0 \"0x1F\"", "22 0 \";\"", PRINT_MARKS, "6 0 \"0v7ff8000000000000\"",
      "22 0 \";\"", PRINT_MARKS, "6 0 \"00\"", "5 0 \"x1\""}},
    {"LabelAgainstRange", "lbl: x = a:b;",
     {"24 0 \"lbl\"", "22 0 \":\"", VOID_MARKS, "5 0 \"x\"", "28 0 \"`\"", "3 0 \"=\"", "5 0 \"a\"",
      "3 0 \":\"", "5 0 \"b\"", "22 0 \";\""}},
    {"PrintItemsAndIndexSeparators", "print a b[1 2];",
     {"2 0 \"print\"", "27 0 \" \"", "5 0 \"a\"", "27 0 \" \"", "5 0 \"b\"", "22 0 \"[\"", "43 0 \"\"",
      "6 0 \"1\"", "43 0 \"\"", "6 0 \"2\"", "43 0 \"\"", "22 0 \"]\"", "22 0 \";\""}},
    {"QuestionMarkPrints", "? a;", {"2 0 \"?\"", "27 0 \" \"", "27 0 \" \"", "5 0 \"a\"", "22 0 \";\""}},
    {"IndexRangeInBrackets", "y = b[1:2,3];",
     {VOID_MARKS, "5 0 \"y\"", "28 0 \"`\"", "3 0 \"=\"", "5 0 \"b\"", "22 0 \"[\"", "43 0 \"\"",
      "6 0 \"1\"", "43 0 \"\"", "3 0 \":\"", "43 0 \"\"", "6 0 \"2\"", "43 0 \"\"", "22 0 \",\"",
      "43 0 \"\"", "6 0 \"3\"", "43 0 \"\"", "22 0 \"]\"", "22 0 \";\""}},
    {"NestedCommentIsOneRecord", "/* a /* b */ c */ x;", {"25 0 \"/**/\"", PRINT_MARKS, "5 0 \"x\"", "22 0 \";\""}},
    {"UnclosedCommentEndsScan", "/* open /* */ x;", {"25 1 \"/**/\""}},
    {"LineComment", "// text\nx;", {"25 0 \"//\"", PRINT_MARKS, "5 0 \"x\"", "22 0 \";\""}},
    {"StrayCommentClose", "*/", {"25 1 \"*/\""}},
    {"NameTooLong", "abcdefghijabcdefghijabcdefghijabc = 1;",
     {VOID_MARKS, "5 91 \"abcdefghijabcdefghijabcdefghijabc\"", "28 0 \"`\"", "3 0 \"=\"", "6 0 \"1\"",
      "22 0 \";\""}},
    {"FifthErrorStopsScan", "x = ` ` ` ` ` ` `;",
     {VOID_MARKS, "5 0 \"x\"", "28 0 \"`\"", "3 0 \"=\"", "8 1 \"`\"", "8 1 \"`\"", "8 1 \"`\"", "8 1 \"`\"",
      "8 1 \"`\""}},
    {"UnterminatedString", "\"abc\nde f",
     {"8 1 \"\"\"", "8 1 \"a\"", "8 1 \"b\"", "8 1 \"c\"", "8 1 \"d\""}},
    {"StringAndContinuedString", "s = \"a\\\"b\"\\ \"c\";",
     {VOID_MARKS, "5 0 \"s\"", "28 0 \"`\"", "3 0 \"=\"", "23 0 \"\"a\\\"b\"\\\"", "7 0 \"\"c\"\"", "22 0 \";\""}},
    {"OutputAsOperandOpensNothing", "a = output file;", // file stays a name, not an option word
     {VOID_MARKS, "5 0 \"a\"", "28 0 \"`\"", "3 0 \"=\"", "2 0 \"output\"", "5 0 \"file\"", "22 0 \";\""}},
    {"NewFirst", "/* c */ // d\nnew;", {"25 0 \"/**/\"", "25 0 \"//\"", "2 0 \"new\"", "22 0 \";\"", "newIsFirst"}},
    {"NewNotFirst", "x = 1; new;",
     {VOID_MARKS, "5 0 \"x\"", "28 0 \"`\"", "3 0 \"=\"", "6 0 \"1\"", "22 0 \";\"", "2 0 \"new\"", "22 0 \";\""}},
    {"RetiredStatements", "loadexe x; callexe y; plot z;",
     {"2 437 \"loadexe\"", "5 0 \"x\"", "22 0 \";\"", "2 438 \"callexe\"", "5 0 \"y\"", "22 0 \";\"",
      "2 710 \"plot\"", "5 0 \"z\"", "22 0 \";\""}},
    {"ProcAndLocals", "proc (1) = f(a); local c; retp(a); endp;",
     {"2 0 \"proc\"", "22 0 \"(\"", "20 0 \"1\"", "22 0 \")\"", "3 0 \"=\"", "30 0 \"f\"", "22 0 \"(\"",
      "5 0 \"a\"", "22 0 \")\"", "22 0 \";\"", "2 0 \"local\"", "5 0 \"c\"", "22 0 \";\"", "2 0 \"retp\"",
      "22 0 \"(\"", "5 0 \"a\"", "22 0 \")\"", "22 0 \";\"", "2 0 \"endp\"", "22 0 \";\""}},
    {"UserKeywordTakesCommandText", "keyword k(s); endp; k some text;",
     {"2 0 \"keyword\"", "29 0 \"k\"", "22 0 \"(\"", "5 0 \"s\"", "22 0 \")\"", "22 0 \";\"", "2 0 \"endp\"",
      "22 0 \";\"", "29 0 \"k\"", "14 0 \"some text\"", "22 0 \";\""}},
    {"OneLineFunction", "fn g(x) = x + 1; g(2);",
     {"2 0 \"fn\"", "32 0 \"g\"", "22 0 \"(\"", "5 0 \"x\"", "22 0 \")\"", "3 0 \"=\"", "5 0 \"x\"",
      "3 0 \"+\"", "6 0 \"1\"", "22 0 \";\"", PRINT_MARKS, "32 0 \"g\"", "22 0 \"(\"", "6 0 \"2\"",
      "22 0 \")\"", "22 0 \";\""}},
    {"ThreadForLoopVariable", "threadfor i(1,3,1); z[i] = i; threadendfor; i;",
     {"2 0 \"threadfor\"", "41 0 \"i\"", "22 0 \"(\"", "6 0 \"1\"", "22 0 \",\"", "6 0 \"3\"", "22 0 \",\"",
      "6 0 \"1\"", "22 0 \")\"", "22 0 \";\"", VOID_MARKS, "5 0 \"z\"", "22 0 \"[\"", "43 0 \"\"",
      "41 0 \"i\"", "43 0 \"\"", "22 0 \"]\"", "28 0 \"`\"", "3 0 \"=\"", "41 0 \"i\"", "22 0 \";\"",
      "2 0 \"threadendfor\"", "22 0 \";\"", PRINT_MARKS, "5 0 \"i\"", "22 0 \";\""}},
    {"StructType", "struct pt p;", {"2 0 \"struct\"", "39 0 \"pt\"", "5 0 \"p\"", "22 0 \";\""}},
};

class SrcScanDump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(SrcScanDump, Records) {
    EXPECT_EQ(srcDumpText(GetParam().text, false), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Scanner, SrcScanDump, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Statement arguments and directive lines.
const DumpCase kArgumentCases[] = {
    {"LoadFileName", "load x = c:\\data\\x.txt, y;",
     {"2 0 \"load\"", "5 0 \"x\"", "3 0 \"=\"", "31 0 \"c:\\data\\x.txt\"", "22 0 \",\"", "5 0 \"y\"", "22 0 \";\""}},
    {"LoadQuotedFileName", "load x = \"c:\\d x.txt\";",
     {"2 0 \"load\"", "5 0 \"x\"", "3 0 \"=\"", "7 0 \"\"c:\\d x.txt\"\"", "22 0 \";\""}},
    {"OutputFileAndMode", "output file = out.txt on;",
     {"2 0 \"output\"", "14 0 \"file\"", "3 0 \"=\"", "31 0 \"out.txt\"", "14 0 \"on\"", "22 0 \";\""}},
    {"OutputCaretReference", "output = ^fname reset;",
     {"2 0 \"output\"", "3 0 \"=\"", "3 0 \"^\"", "5 0 \"fname\"", "14 0 \"reset\"", "22 0 \";\""}},
    {"DosCommandDropsLineComment", "dos dir *.txt // note\n more; x;",
     {"2 0 \"dos\"", "14 0 \"dir *.txt  more\"", "22 0 \";\"", PRINT_MARKS, "5 0 \"x\"", "22 0 \";\""}},
    {"LetDimensionsAndItems", "let x[2,2] = 1 -2 3 4;",
     {"2 0 \"let\"", "5 0 \"x\"", "22 0 \"[\"", "20 0 \"2\"", "22 0 \",\"", "20 0 \"2\"", "22 0 \"]\"",
      "3 0 \"=\"", "6 0 \"1\"", "6 0 \"-2\"", "6 0 \"3\"", "6 0 \"4\"", "22 0 \";\""}},
    {"LetBracedComplexItems", "let z = { 1+2i (3, -4) abc };",
     {"2 0 \"let\"", "5 0 \"z\"", "3 0 \"=\"", "22 0 \"{\"", "6 0 \"1+2i\"", "6 0 \"(3, -4)\"",
      "14 0 \"abc\"", "22 0 \"}\"", "22 0 \";\""}},
    {"CreateWithNameCut", "create f = out with abcdefghij;",
     {"2 0 \"create\"", "5 0 \"f\"", "3 0 \"=\"", "31 0 \"out\"", "14 0 \"with\"", "14 0 \"abcdefgh\"",
      "5 0 \"ij\"", "22 0 \";\""}},
    {"FormatOption", "format /rd 8,2;",
     {"2 0 \"format\"", "14 0 \"/rd\"", "6 0 \"8\"", "22 0 \",\"", "6 0 \"2\"", "22 0 \";\""}},
    {"CommandTextEndsInEscape", "dos \"ab\\", {"2 0 \"dos\"", "14 0 \"\"ab\\\""}},
    {"RunStarStopsScan", "run *; x;", {"2 0 \"run\""}},
    {"ShowAndStopOptions", "show -m; stop -c;",
     {"2 0 \"show\"", "14 0 \"-m\"", "22 0 \";\"", "2 0 \"stop\"", "14 0 \"-c\"", "22 0 \";\""}},
    {"DefineValueThenEopp", "#define N 10\n", {"4 0 \"#define\"", "9 0 \"N\"", "11 0 \"10\"", "22 0 \"EOPP\""}},
    {"DefineValueKeepsInnerSemicolon", "#define S \"a;b\";",
     {"4 0 \"#define\"", "9 0 \"S\"", "11 0 \"\"a;b\"\"", "22 0 \"EOPP\"", "22 0 \";\""}},
    {"DefineValueAtEndOfText", "#define V a/b", {"4 0 \"#define\"", "9 0 \"V\"", "11 0 \"a/b\"", "22 0 \"EOPP\""}},
    {"IfdefThenComment", "#ifdef X @comment@\n",
     {"4 0 \"#ifdef\"", "12 0 \"X\"", "25 0 \"@comment@\"", "22 0 \"EOPP\""}},
    {"IfdefThenLineComment", "#ifdef X // c", {"4 0 \"#ifdef\"", "12 0 \"X\"", "22 0 \"EOPP\"", "25 0 \"//\""}},
    {"SrcfileWithBlank", "#srcfile(c:\\src\\a b.v)\n",
     {"4 0 \"#srcfile\"", "22 0 \"(\"", "19 0 \"c:\\src\\a b.v\"", "22 0 \")\"", "22 0 \"EOPP\""}},
    {"KernelVersion", "#ifminkernelversion(25.1.2)\n",
     {"4 0 \"#ifminkernelversion\"", "22 0 \"(\"", "21 0 \"25.1.2\"", "22 0 \")\"", "22 0 \"EOPP\""}},
    {"IncludeAtEndOfText", "#include", {"4 1 \"#include\""}},
    {"IncludeQuoted", "#include \"a.src\"\n", {"4 0 \"#include\"", "19 0 \"\"a.src\"\"", "22 0 \"EOPP\""}},
    {"DirectiveAfterStatement", "x = 1; #define Y 2",
     {VOID_MARKS, "5 0 \"x\"", "28 0 \"`\"", "3 0 \"=\"", "6 0 \"1\"", "22 0 \";\"", "4 0 \"#define\"",
      "9 0 \"Y\"", "11 0 \"2\"", "22 0 \"EOPP\""}},
    {"DirectiveInsideExpression", "x = #define Y",
     {VOID_MARKS, "5 0 \"x\"", "28 0 \"`\"", "3 0 \"=\"", "4 0 \"#define\"", "5 0 \"Y\""}},
    {"UnknownDirective", "#nosuch;", {"4 1 \"#nosuch\"", "22 0 \"EOPP\"", "22 0 \";\""}},
};

INSTANTIATE_TEST_SUITE_P(Arguments, SrcScanDump, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions: columns from 1, the end after the last character, line feeds and CR LF counted once.
TEST(SrcScanPositions, LinesAndColumns) {
    EXPECT_EQ(srcDumpText("lbl:\r\n  x;\n/* a\nb */ y", true),
              (Lines{"24 0 \"lbl\" 1:1-1:4", "22 0 \":\" 1:4-1:5", "26 0 \"P\" 2:3-2:3", "27 0 \" \" 2:3-2:3",
                     "5 0 \"x\" 2:3-2:4", "22 0 \";\" 2:4-2:5", "25 0 \"/**/\" 3:1-4:5",
                     "26 0 \"P\" 4:6-4:6", "27 0 \" \" 4:6-4:6", "5 0 \"y\" 4:6-4:7"}));
}

// Redefinitions and undefinitions of #DEFINE / #DEFINECS names.
TEST(SrcScanDirectives, DefinitionsInForce) {
    EXPECT_EQ(srcDumpText("#DEFINE A 1\n#definecs a 2\n#undef B\n#undef A\nA;\n", false),
              (Lines{"4 0 \"#DEFINE\"", "9 0 \"A\"", "11 0 \"1\"", "22 0 \"EOPP\"", "4 0 \"#definecs\"",
                     "10 561 \"a\"", "11 0 \"2\"", "22 0 \"EOPP\"", "4 0 \"#undef\"", "17 559 \"B\"",
                     "22 0 \"EOPP\"", "4 0 \"#undef\"", "17 0 \"A\"", "22 0 \"EOPP\"", PRINT_MARKS,
                     "5 0 \"A\"", "22 0 \";\""}));
    EXPECT_EQ(srcDumpText("#definecs B 1\n#define b 2\nB; b;", false),
              (Lines{"4 0 \"#definecs\"", "10 0 \"B\"", "11 0 \"1\"", "22 0 \"EOPP\"", "4 0 \"#define\"",
                     "9 561 \"b\"", "11 0 \"2\"", "22 0 \"EOPP\"", PRINT_MARKS, "13 0 \"B\"", "22 0 \";\"",
                     PRINT_MARKS, "5 0 \"b\"", "22 0 \";\""}));
}

// The library hook sees each library statement once, at its ;.
TEST(SrcScanLibrary, HookCalledOncePerStatement) {
    const char text[] = "library mylib, other; library; x;";
    ScanResult* r = srcScan(nullptr, "<buffer>", text, sizeof text - 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->libraryStatements, (std::vector<std::string>{"library mylib , other ;"}));
    srcScanResultFree(r);
}

// Names the workspace knows: a keyword at a statement start is a user keyword, a matrix cannot be a proc.
TEST(SrcScanWorkspace, KnownNames) {
    CompSession session;
    Workspace* ws = session.ws;
    ASSERT_GE(symLookup(ws, "mykey", 1), 0);
    symValueByOffset(ws, symFind(ws, "mykey"))->kind = VT_KEYWORD;
    ASSERT_GE(symLookup(ws, "mymat", 1), 0); // created as a matrix
    LibSymbolEntry libKey{};
    snprintf(libKey.name, sizeof libKey.name, "%s", "libkey");
    libKey.type = VT_KEYWORD;
    ASSERT_EQ(libIndexAddSymbol(0, libIndexOf(ws), &libKey), 0);
    struct Case { const char* text; Lines expected; };
    const Case cases[] = {
        {"mykey a b; x = mykey;", {"29 0 \"mykey\"", "14 0 \"a b\"", "22 0 \";\"", VOID_MARKS, "5 0 \"x\"",
                                  "28 0 \"`\"", "3 0 \"=\"", "5 0 \"mykey\"", "22 0 \";\""}},
        {"proc mymat; endp;", {"2 0 \"proc\"", "30 156 \"mymat\"", "22 0 \";\"", "2 0 \"endp\"", "22 0 \";\""}},
        {"libkey x; new; libkey;", {"29 0 \"libkey\"", "14 0 \"x\"", "22 0 \";\"", "2 0 \"new\"", "22 0 \";\"",
                                   "29 0 \"libkey\"", "22 0 \";\""}},
        {"new; mykey;", {"2 0 \"new\"", "22 0 \";\"", PRINT_MARKS, "5 0 \"mykey\"", "22 0 \";\""}},
    };
    for (const Case& c : cases) {
        ScanResult* r = srcScan(ws, "<buffer>", c.text, strlen(c.text));
        ASSERT_NE(r, nullptr);
        Lines got;
        for (const TokenRecord& t : r->tokens) got.push_back(srcDumpRecord(t, false));
        EXPECT_EQ(got, c.expected) << c.text;
        if (strncmp(c.text, "mykey", 5) == 0) {
            ASSERT_NE(r->tokens[0].symbol, nullptr);
            EXPECT_EQ(r->tokens[0].symbol->line, 0u);
        }
        srcScanResultFree(r);
    }
}

// A procedure defined again keeps one symbol record, moved to the later definition.
TEST(SrcScanSymbols, RedefinedProcedureMovesItsRecord) {
    const char text[] = "proc f; endp;\nproc F; endp; f;";
    ScanResult* r = srcScan(nullptr, "<buffer>", text, sizeof text - 1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->globals.size(), 1u);
    EXPECT_STREQ(r->globals[0]->name, "F");
    EXPECT_EQ(r->globals[0]->line, 2u);
    EXPECT_EQ(r->globals[0]->column, 6u);
    EXPECT_EQ(r->tokens[r->tokens.size() - 2].kind, TK_USER_PROC); // the later call of f
    EXPECT_EQ(r->tokens[r->tokens.size() - 2].symbol, r->globals[0]);
    srcScanResultFree(r);
}

// Texts past the 81,890-character limit are cut there with error 6, never copied whole.
TEST(SrcScanLimits, LongTextsGiveStatementTooLong) {
    const std::string body(SRC_TEXT_MAX + 10, 'a');
    for (const std::string& text : {"s = \"" + body + "\";", "dos " + body + ";"}) {
        ScanResult* r = srcScan(nullptr, "<buffer>", text.c_str(), text.size());
        ASSERT_NE(r, nullptr);
        bool found = false;
        for (const TokenRecord& t : r->tokens)
            if (t.error == ERR_STATEMENT_TOO_LONG) {
                found = true;
                EXPECT_EQ(strlen(t.text), static_cast<size_t>(SRC_TEXT_MAX));
            }
        EXPECT_TRUE(found) << text.substr(0, 8);
        srcScanResultFree(r);
    }
}

// A large text gives every line the same records as a text of that line alone (pool chunks, growth).
TEST(SrcScanLimits, LargeTextRecordsEveryLine) {
    const std::string line = "x = a[1:3, 2] .* b'; print \"v\" y[i j]; /* c */ #define N 1\n";
    const size_t perLine = srcDumpText(line, false).size();
    std::string text;
    for (int i = 0; i < 20000; ++i) text += line;
    ScanResult* r = srcScan(nullptr, "<buffer>", text.c_str(), text.size());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->errorCount, 0);
    EXPECT_EQ(r->tokens.size(), perLine * 20000);
    EXPECT_EQ(r->tokens.back().endLine, 20000); // "EOPP" before the last line feed
    srcScanResultFree(r);
}

// A failure inside the generated scanner fails the scan and is reported; the process goes on.
TEST(SrcScanFailures, AllocationFailuresFailTheScan) {
    const char text[] = "x = 1;";
    srcScanAllocBudget = 0; // the scanner record itself
    EXPECT_EQ(srcScan(nullptr, "<buffer>", text, sizeof text - 1), nullptr);
    srcScanAllocBudget = 1; // the copy of the text
    ScanResult* r = srcScan(nullptr, "<buffer>", text, sizeof text - 1);
    srcScanAllocBudget = -1;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->failure, ERR_NOMEM);
    EXPECT_EQ(r->failureText, "out of dynamic memory in yy_scan_bytes()");
    EXPECT_TRUE(r->tokens.empty());
    srcScanResultFree(r);
}

} // namespace
