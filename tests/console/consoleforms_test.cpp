// The console forms: the viewer's argument vector, graph statuses, and locate's checks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "consoleforms.h"
#include "graphics/graphinterface.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "values/valuecell.h"
#include "engine/consolecall.h"
#include "engine/orvexhost.h"
#include "state/workspace.h"

namespace {

// Unpacks the argument block: argCount strings lie end to end, each closed by its NUL, so the
// count and not an empty string ends the walk. With "-r" and "data.tkf" packed, p moves 3 bytes on
// from the first to reach the second.
std::vector<std::string> argsOf(const ViewerCommand& c) {
    std::vector<std::string> v;
    const char* p = c.args;
    for (int32_t i = 0; i < c.argCount; ++i) {
        v.emplace_back(p);
        p += std::strlen(p) + 1;
    }
    return v;
}

TEST(ConsoleForms, ViewerCommands) {
    ORVEX_SetHome("/opt/orvex");
    // One command serves all the cases, so a call that left an older argCount or string behind
    // would show up in the next case.
    ViewerCommand c;
    struct Case {
        const char* options;
        const char* program;
        std::vector<std::string> args;
    };
    // A bare name is looked up under the home folder, a path is kept, and backslashes become
    // slashes. A last word s or m is dropped, while the x after "rm -rf" stays an argument.
    const Case cases[] = {
        {"", "/opt/orvex/tkfview", {"data.tkf"}},
        {"x", "/opt/orvex/tkfview", {"data.tkf"}},
        {" s", "/opt/orvex/tkfview", {"data.tkf"}},   // an empty viewer name is the default viewer
        {" m", "/opt/orvex/tkfview", {"data.tkf"}},
        {"myview s", "/opt/orvex/myview", {"data.tkf"}},
        {"/usr/bin/view -r m", "/usr/bin/view", {"-r", "data.tkf"}},
        {"\\usr\\bin\\view", "/usr/bin/view", {"data.tkf"}},
        {"view; rm -rf x", "/opt/orvex/view;", {"rm", "-rf", "x", "data.tkf"}}, // no shell reads it
    };
    for (const Case& k : cases) {
        ASSERT_EQ(viewerCommandFor("data.tkf", k.options, &c), 0) << k.options;
        EXPECT_STREQ(c.program, k.program) << k.options;
        EXPECT_EQ(argsOf(c), k.args) << k.options;
    }
    // An overlong viewer string gives status 1, not a shortened command.
    EXPECT_EQ(viewerCommandFor("f", std::string(2047, 'a').c_str(), &c), 1);
    EXPECT_EQ(launchViewer("f", std::string(3000, 'a').c_str()), 1);
}

TEST(ConsoleForms, GraphStatuses) {
    // Statuses arrive negated and come back as positive error codes; zero stays zero.
    EXPECT_EQ(graphStatusToError(nullptr, 0), 0);
    EXPECT_EQ(graphStatusToError(nullptr, -ERR_GRAPH_ERROR_NO_ACTIVE), ERR_GRAPH_ERROR_NO_ACTIVE);
    EXPECT_EQ(graphStatusToError(nullptr, -ERR_GRAPH_ERROR_ACTION_INCOMPATIBLE), ERR_GRAPH_ERROR_ACTION_INCOMPATIBLE);
}

TEST(ConsoleForms, LocateChecksTwoNumbersAndWritesNothing) {
    auto ws = std::make_unique<Workspace>();
    ws->stackSize = 16;
    ValueCell stack[8]{};
    CallFrame frame{};
    VmContext ctx{};
    // The context holds bare pointers, so ws, stack and frame must outlive both calls.
    ctx.ws = ws.get();
    ctx.stack = stack;
    ctx.frame = &frame;
    // Arguments start at cell 1: a call with count 2 has them in cells 1 and 2.
    valSetScalar(&stack[1], 3.0);
    valSetScalar(&stack[2], 4.0);
    testing::internal::CaptureStdout();
    ConsoleCall two{ctx, 2};
    EXPECT_EQ(console_stmt_locate(two), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Set afresh, so that the second call does not depend on what the first left in the cells.
    valSetScalar(&stack[1], 3.0);
    valSetScalar(&stack[2], 4.0);
    valSetScalar(&stack[3], 5.0);
    ConsoleCall three{ctx, 3};
    EXPECT_EQ(console_stmt_locate(three), -ERR_PARAM_COUNT);
}

} // namespace
