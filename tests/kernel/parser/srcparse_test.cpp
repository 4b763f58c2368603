// The second parser over scanned texts: syntax errors and their recovery, skipped dataloop blocks,
// the threadfor analysis (errors 711 and 712), stack limits and slice signatures.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "base/errortable.h"
#include "parser/srcparse.h"
#include "base/globallocks.h"

namespace {

// "text:error" for every record with an error, in order, separated by blanks.
std::string errorsOf(const ScanResult& r) {
    std::string out;
    for (const TokenRecord& t : r.tokens) {
        if (!t.error) continue;
        if (!out.empty()) out += ' ';
        out += std::string(t.text) + ":" + std::to_string(t.error);
    }
    return out;
}

std::string parseErrors(const std::string& text, const SrcCompilerContext* ctx = nullptr) {
    ScanResult* r = srcScanParse(ctx, nullptr, "<buffer>", text.c_str(), text.size());
    if (!r) return "no result";
    std::string out = errorsOf(*r);
    srcScanResultFree(r);
    return out;
}

// srcParse from the first record, under the parser mutex as srcScanParse runs it.
int32_t parseLocked(ScanResult* r) {
    std::lock_guard<std::mutex> lock(parserMutex);
    size_t pos = 0;
    return srcParse(r, &pos);
}

struct ParseCase {
    const char* name;
    const char* text;
    const char* errors;
};

const ParseCase kCases[] = {
    {"Accepted", "x = a + b * c'; if x > 1; y = x[1, 2]; endif; proc f(a); retp(a); endp;", ""},
    {"EmptyText", "", ""},
    {"SyntaxErrorAtOffendingToken", "x = = 1;", "=:8"},
    {"ErrorsWhileRecoveringAreNotRecorded", "x = = 1 = 2 ) ;", "=:8"},
    {"RecoveryProductionEndsRecovery", "x = = 1; y = = 2;", "=:8 =:8"},
    {"ErrorAtEndOfInput", "x = 1 +", "+:8"},
    {"DataloopBlockIsNotParsed", "dataloop in out; x = = ; endata; y = 1;", ""},
    {"DataloopWithoutEndSkipsTheRest", "y = 1; dataloop in out; x = = ;", ""},
    // threadfor: a variable read in the body before, or in the statement where, it is assigned.
    // The ranges of assigned slices end before "=", so they hold the withdrawn print mark "`".
    {"ReadBeforeAssignment", "threadfor i(1, 10, 1); y = x; x = i; threadendfor;", "x:711"},
    {"ReadInTheSameStatement", "threadfor i(1, 10, 1); x = x + i; threadendfor;", "x:711"},
    {"AssignedThenRead", "threadfor i(1, 10, 1); x = i; y = x; threadendfor;", ""},
    {"OutsideTheBodyNothingIsChecked", "y = x; x = 1; threadfor i(1, 2, 1); threadendfor; z = z;", ""},
    {"SliceBeforeWholeVariable", "threadfor i(1, 10, 1); x[1] = i; x = 2; threadendfor;", "x:712"},
    {"WholeVariableAndLoopSlice", "threadfor i(1, 10, 1); x = 2; x[i] = i; threadendfor;",
     "x:712 x:712 [:712 :712 i:712 :712 ]:712 `:712"},
    {"SameSliceTwice", "threadfor i(1, 10, 1); x[i, 1] = 1; x[i, 1] = 2; threadendfor;", ""},
    {"SamePositionSameExpression", "threadfor i(1, 10, 1); x[i, 1] = 1; x[i, 2] = 2; threadendfor;", ""},
    {"DifferentPositions", "threadfor i(1, 10, 1); x[i, 1] = 1; x[1, i] = 2; threadendfor;",
     "x:712 [:712 :712 i:712 :712 ,:712 :712 :712 1:712 :712 ]:712 `:712 "
     "x:712 [:712 :712 1:712 :712 ,:712 :712 :712 i:712 :712 ]:712 `:712"},
    {"DifferentExpressions", "threadfor i(1, 10, 1); x[i] = 1; x[i+1] = 2; threadendfor;",
     "x:712 [:712 :712 i:712 :712 ]:712 `:712 x:712 [:712 :712 i:712 +:712 1:712 :712 ]:712 `:712"},
    {"LoopSliceAndReadSlice", "threadfor i(1, 10, 1); x[i] = x[i+1]; threadendfor;",
     "x:712 [:712 :712 i:712 :712 ]:712 `:712 x:712 [:712 :712 i:712 +:712 1:712 :712 ]:712"},
    // vfor($1) at the outermost level names the loop variable; $2 does not.
    {"VforOfTheLoopLevel", "threadfor (1, 10, 1); x = 2; x[vfor($1)] = 1; threadendfor;",
     "x:712 x:712 [:712 :712 vfor:712 (:712 $:712 1:712 ):712 :712 ]:712 `:712"},
    {"VforOfAnotherLevel", "threadfor (1, 10, 1); x = 2; x[vfor($2)] = 1; threadendfor;", ""},
    // A matrix the body never assigns whole is shared: written only at the pass's own index.
    {"SharedAtAConstant", "threadfor i(1, 10, 1); x[1] = i; threadendfor;", "x:712 [:712 :712 1:712 :712 ]:712 `:712"},
    {"SharedBesideTheLoopVariable", "threadfor i(1, 10, 1); x[i+1] = i; threadendfor;",
     "x:712 [:712 :712 i:712 +:712 1:712 :712 ]:712 `:712"},
    {"SharedAtAnIndexOfAnIndex", "threadfor i(1, 10, 1); x[k[i]] = i; threadendfor;",
     "x:712 [:712 :712 k:712 [:712 :712 i:712 :712 ]:712 :712 ]:712 `:712"},
    {"SharedEverywhere", "threadfor i(1, 10, 1); x[.] = i; threadendfor;", "x:712 [:712 :712 .:712 :712 ]:712 `:712"},
    {"OwnRowAtAnyColumn", "threadfor i(1, 10, 1); x[i, 3] = 1; x[i, .] = 2; threadendfor;", ""},
    {"OwnIndexInParentheses", "threadfor i(1, 10, 1); x[(i)] = 1; threadendfor;", ""},
    {"OwnIndexByVfor", "threadfor (1, 10, 1); x[vfor($1)] = 1; threadendfor;", ""},
    {"PrivateAtAConstant", "threadfor i(1, 10, 1); t = zeros(2, 1); t[1] = i; threadendfor;", ""},
};

class SrcParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SrcParseCases, Errors) { EXPECT_EQ(parseErrors(GetParam().text), GetParam().errors); }

INSTANTIATE_TEST_SUITE_P(Parser, SrcParseCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SrcParse, ScanErrorsSkipTheParse) {
    const std::string text = "x = ` = = 1;";
    ScanResult* r = srcScanParse(nullptr, nullptr, "<buffer>", text.c_str(), text.size());
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->errorCount, 0);
    for (const TokenRecord& t : r->tokens) EXPECT_NE(t.error, ERR_SYNTAX) << t.text;
    srcScanResultFree(r);
}

// The records inside a dataloop block come back without their errors.
TEST(SrcParse, DataloopClearsTheErrorsOfItsRecords) {
    const std::string text = "dataloop a b; x = `; endata; y = 1;";
    ScanResult* r = srcScan(nullptr, "<buffer>", text.c_str(), text.size());
    ASSERT_NE(r, nullptr);
    ASSERT_NE(errorsOf(*r), "");
    EXPECT_EQ(parseLocked(r), SRC_PARSE_ACCEPTED);
    EXPECT_EQ(errorsOf(*r), "");
    srcScanResultFree(r);
}

// With a compiler context, vfor's level is the compiler's loop nesting.
TEST(SrcParse, CompilerContextSetsTheVforLevel) {
    const char* text = "threadfor (1, 10, 1); x = 2; x[vfor($2)] = 1; threadendfor;";
    const SrcCompilerContext nested{2};
    EXPECT_NE(parseErrors(text, &nested), "");
    const SrcCompilerContext outer{1};
    EXPECT_EQ(parseErrors(text, &outer), "");
}

TEST(SrcParse, StackGrowsToItsLimit) {
    std::string deep = "x = " + std::string(1000, '(') + "1" + std::string(1000, ')') + ";";
    EXPECT_EQ(parseErrors(deep), "");

    const int32_t n = SRC_PARSE_MAX_STACK;
    std::string tooDeep = "x = " + std::string(n, '(') + "1" + std::string(n, ')') + ";";
    ScanResult* r = srcScan(nullptr, "<buffer>", tooDeep.c_str(), tooDeep.size());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->errorCount, 0);
    EXPECT_EQ(parseLocked(r), SRC_PARSE_EXHAUSTED);
    EXPECT_EQ(errorsOf(*r), "(:8");
    srcScanResultFree(r);
}

TEST(SrcParse, TokenSupplierSkipsCommentsAndWithdrawnMarks) {
    const std::string text = "/* c */ x = 1;";
    ScanResult* r = srcScan(nullptr, "<buffer>", text.c_str(), text.size());
    ASSERT_NE(r, nullptr);
    size_t pos = 0;
    int32_t value = -1;
    EXPECT_EQ(srcNextToken(&value, r, &pos), TOK_SYM_REGEX);
    EXPECT_STREQ(r->tokens[size_t(value)].text, "x");
    EXPECT_EQ(srcNextToken(&value, r, &pos), '=');
    EXPECT_EQ(srcNextToken(&value, r, &pos), TOK_NUMBER);
    EXPECT_EQ(srcNextToken(&value, r, &pos), ';');
    EXPECT_EQ(srcNextToken(&value, r, &pos), 0);
    srcScanResultFree(r);
}

// A slice whose joined text would pass the limit is not recorded; its first token carries error 6.
TEST(SrcParse, LongSliceTextIsStatementTooLong) {
    std::string index;
    for (int32_t k = 0; k < 20000; ++k) index += "ab+";
    const std::string text = "threadfor i(1, 2, 1); x[" + index + "i] = 1; threadendfor;";
    ScanResult* r = srcScanParse(nullptr, nullptr, "<buffer>", text.c_str(), text.size());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->errorCount, 0);
    size_t at = 0;
    while (at < r->tokens.size() && std::string(r->tokens[at].text) != "x") ++at;
    ASSERT_LT(at, r->tokens.size());
    EXPECT_EQ(r->tokens[at].error, ERR_STATEMENT_TOO_LONG);
    srcScanResultFree(r);
}

} // namespace
