// The source scanner's records: dumps of source texts (kind, error, text) against expected lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complisting.h"
#include "core/symtable.h"
#include "core/valuecell.h"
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
    {"OutputAsOperand", "a = output;",
     {VOID_MARKS, "5 0 \"a\"", "28 0 \"`\"", "3 0 \"=\"", "2 0 \"output\"", "22 0 \";\""}},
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

} // namespace
