// The fused appends: which assignments get the append word and which joins of a chain
// `v = v $+ a $+ b ...` become chain words, the code otherwise as it was.
#include <gtest/gtest.h>

#include <string>

#include "compilefixture.h"

namespace {

class StrFuse : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"s", "a", "b", "c", "i"}) s.declare(n, VT_MAT);
    }
    static int count(const std::string& listing, const std::string& word) {
        int n = 0;
        for (size_t at = listing.find(word); at != std::string::npos; at = listing.find(word, at + 1)) ++n;
        return n;
    }
};

TEST_F(StrFuse, ChainsOfTheTargetGetChainWordsBeforeTheirAppend) {
    const struct {
        const char* statement;
        int chainWords;  // STRCHAIN words
        bool append;     // the last join is the fused append
    } cases[] = {
        {"s = s $+ a;", 0, true},
        {"s = s $+ a $+ b;", 1, true},
        {"s = s $+ a $+ b $+ c;", 2, true},
        {"s = s $+ ftos(i, \"%*.*lf\", 1, 0) $+ \",\";", 1, true},
        {"s = s $+ (a $+ b) $+ c;", 1, true},   // the join in parentheses is an operand's own
        {"s = s $+ a * b $+ c;", 1, true},      // a tighter operator belongs to its operand
        {"s = s $+ a $~ b $+ c;", 0, false},    // $~ joins the two sides: no chain of s
        {"s = a $+ s $+ b;", 0, false},         // the leftmost operand is not the target
        {"s = s $+ a $+ b == c;", 0, false},    // the value is a comparison
        {"s[1] = s $+ a $+ b;", 0, false},      // an indexed target
    };
    for (const auto& c : cases) {
        const std::string listing = compile(c.statement);
        EXPECT_EQ(count(listing, "STRCHAIN"), c.chainWords) << c.statement << "\n" << listing;
        EXPECT_EQ(count(listing, "STRAPPEND; ASSIGN"), c.append ? 1 : 0) << c.statement << "\n" << listing;
    }
    EXPECT_EQ(compile("s = s $+ a $+ b;"), "MAT+OP_TARGET s; MAT s; MAT a; STRCHAIN; MAT b; STRAPPEND; ASSIGN; AUTOSTOP");
}

TEST_F(StrFuse, AChainLongerThanTheRecordedLevelKeepsOnlyItsAppend) {
    std::string text = "s = s";
    for (int k = 0; k < 70; ++k) text += " $+ a";
    const std::string listing = compile((text + ";").c_str());
    EXPECT_EQ(count(listing, "STRCHAIN"), 0);
    EXPECT_EQ(count(listing, "STRAPPEND; ASSIGN"), 1);
}

} // namespace
