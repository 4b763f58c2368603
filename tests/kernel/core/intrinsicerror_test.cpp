/*
 * Checks how a builtin's failure becomes error text: which argument is named, how the parts are
 * joined, and how the result is reported and counted. The first tests call the position and text
 * helpers directly. The fixture tests then send the same parts through the reporting calls, with
 * an ExecState tied to the base fixture's workspace, and read back the error file and the captured
 * records. The last test starts from an opcode and a filled stack, so name lookup, argument
 * position, report and release run as one path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/kstrappend.h"
#include "core/dispatch.h"
#include "core/intrinsicerror.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "errorcapture.h"

namespace {
// Gathers the arguments after fmt into a va_list, the form vmComposeIntrinsicText takes. The
// buffer has the full text length, so a cut seen in a result is the composer's own.
std::string compose(int32_t opcode, const char* name, bool hasArg, int32_t k, const char* fmt, ...) {
    char buf[VM_INTRINSIC_TEXT_LEN];
    va_list ap;
    va_start(ap, fmt);
    vmComposeIntrinsicText(buf, sizeof buf, opcode, name, hasArg, k, fmt, ap);
    va_end(ap);
    return buf;
}
} // namespace

TEST(IntrinsicError, OrdinalSuffixes) {
    struct Row { int32_t k; const char* suffix; };
    // The last digit picks the suffix, except that 11, 12 and 13 take "th", also after a hundred:
    // 21 gives "st" but 111 gives "th".
    const Row rows[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"},
                        {13, "th"}, {21, "st"}, {22, "nd"}, {23, "rd"}, {111, "th"}, {112, "th"},
                        {113, "th"}, {101, "st"}, {0, "th"}, {10, "th"}};
    for (const Row& r : rows) EXPECT_STREQ(vmOrdinalSuffix(r.k), r.suffix) << r.k;
}

TEST(IntrinsicError, ArgumentPositionCountsFromTheFirstArgument) {
    ValueCell stack[8]{};
    // Three arguments in cells 5, 6, 7 with top 7.
    EXPECT_EQ(vmIntrinsicArgPosition(stack, &stack[5], 7, 3), 1);
    // With top 7 and 3 arguments the first one sits in cell 7 - 3 + 1 = 5, so cell 6 is number 6 -
    // 5 + 1 = 2.
    EXPECT_EQ(vmIntrinsicArgPosition(stack, &stack[6], 7, 3), 2);
    EXPECT_EQ(vmIntrinsicArgPosition(stack, &stack[7], 7, 3), 3);
}

TEST(IntrinsicError, ComposedTexts) {
    EXPECT_EQ(compose(1500, "rndn", true, 2, "bad %s", "shape"), ": rndn : 2nd input : bad shape");
    // An empty name counts as none, and the opcode number takes its place.
    EXPECT_EQ(compose(1500, "", false, 0, nullptr), ": OPC(1500)");
    EXPECT_EQ(compose(1500, nullptr, true, 11, ""), ": OPC(1500) : 11th input");
    EXPECT_EQ(compose(0, nullptr, true, 1, nullptr), ": 1st input");
    // With opcode 0 and no name there is no leading part, and a message standing alone gets no ":
    // " before it.
    EXPECT_EQ(compose(0, nullptr, false, 0, "only %d%%", 5), "only 5%");
    EXPECT_EQ(compose(0, nullptr, false, 0, nullptr), "");
}

// A text past 1023 characters keeps its start and its end (a long path's reason), cut in the middle.
TEST(IntrinsicError, ComposedTextIsFittedIn1023) {
    std::string big = "could not write file '/" + std::string(3000, 'b') + "': No such file or directory";
    std::string s = compose(1500, "rndn", true, 2, "%s", big.c_str());
    EXPECT_EQ(s.size(), VM_INTRINSIC_TEXT_LEN - 1);
    EXPECT_EQ(s.rfind(": rndn : 2nd input : could not write file '/bbb", 0), 0u);
    const std::string end = "bbb': No such file or directory";
    EXPECT_EQ(s.substr(s.size() - end.size()), end) << s;
    EXPECT_NE(s.find(std::string("bbb") + KSTR_CUT_MARK + "bbb"), std::string::npos);
}

class IntrinsicReportTest : public ErrorReportTest {
protected:
    void SetUp() override {
        ErrorReportTest::SetUp();
        exec = std::make_unique<ExecState>();
        // Only borrowed: the base fixture's ws keeps ownership.
        exec->ws = ws.get();
        errCopyBounded(exec->srcFile, sizeof exec->srcFile, "gen.ovs");
        exec->srcLine = 14;
    }
    std::unique_ptr<ExecState> exec;
};

TEST_F(IntrinsicReportTest, DetailIsUnquotedAfterABlank) {
    EXPECT_EQ(vmIntrinsicReportf(exec.get(), 1500, "rndn", true, 2, ERR_INVALID_ARG, "%s", "need 3"), VM_OWN_TEXT);
    EXPECT_EQ(fileText(), "error V0117 : Invalid argument : rndn : 2nd input : need 3\n\tgen.ovs, line 14\n");
    ASSERT_EQ(ErrorCapture::records.size(), 1u);
    EXPECT_EQ(ErrorCapture::records[0].noQuotes, 1);
    EXPECT_EQ(exec->errorCounter, 1);
}

TEST_F(IntrinsicReportTest, ErrorZeroReportsNothing) {
    EXPECT_EQ(vmIntrinsicReportf(exec.get(), 1500, "rndn", true, 1, 0, nullptr), VM_REPORTED);
    EXPECT_TRUE(ErrorCapture::records.empty());
    EXPECT_EQ(exec->errorCounter, 0);
}

TEST_F(IntrinsicReportTest, SharesTheRunCounter) {
    // The fourth call still answers VM_OWN_TEXT although it adds no record, so callers can't tell
    // from the result that the limit was reached.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(vmIntrinsicReportf(exec.get(), 0, nullptr, false, 0, ERR_NOT_CONFORMABLE, nullptr), VM_OWN_TEXT);
    EXPECT_EQ(ErrorCapture::records.size(), 3u);
}

TEST_F(IntrinsicReportTest, ExitReleasesTheStackThenNamesTheBuiltin) {
    const BuiltinEntry* rndn = opcodeFindBuiltin("rndn");
    ASSERT_NE(rndn, nullptr);
    ValueCell stack[4]{};
    for (int i = 1; i <= 3; ++i) {
        // Each cell gets a heap block that the test never frees, which leaves the release to the
        // error exit.
        auto* block = static_cast<double*>(malloc(sizeof(double)));
        *block = i;
        valSetMatrix(&stack[i], block, 1, 1);
    }
    FreedBlockSet* set = nullptr;
    // Cell 2 of the arguments in cells 1 to 3 becomes "2nd input".
    EXPECT_EQ(vmIntrinsicErrorf(exec.get(), int32_t(builtinOpcode(*rndn)), &stack[2], 3, stack, &set, 3, ERR_INVALID_ARG, "need %d", 3),
              VM_OWN_TEXT);
    EXPECT_EQ(fileText(), "error V0117 : Invalid argument : rndn : 2nd input : need 3\n\tgen.ovs, line 14\n");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(stack[i].data, nullptr) << i; // released: ASan sees no leak
}
