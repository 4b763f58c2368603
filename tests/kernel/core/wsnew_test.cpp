/*
 * Drives wsNew, which clears a workspace, and intr_registercleanuphandler, through which a program
 * names a native function by its address. The tests fill the fixture's workspace or push arguments
 * on its stack, make the call, then look at the workspace, the result code or gRuns. A handler
 * needs two steps before it can run: wsPermitCleanupHandler on its address, then the registering
 * call; the next wsNew runs it and forgets it. SetUp sets the shared gRuns back to 0 for each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/errortable.h"
#include "core/varget.h"
#include "core/wsnew.h"
#include "graphics/plotlayout.h"
#include "symfixture.h"

namespace {

// The two handlers add different amounts, so the total tells which one ran: 1 is one call of
// countingHandler, 100 one call of otherHandler.
int gRuns = 0;
void countingHandler() { ++gRuns; }
void otherHandler() { gRuns += 100; }

// A program passes the address as a number, so it goes through a double here; that is exact for
// addresses below 2^53.
double addressOf(WsCleanupHandler fn) { return double(reinterpret_cast<uintptr_t>(fn)); }

} // namespace

class WsNewTest : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        gRuns = 0;
    }
    int32_t registerHandler() { return intr_registercleanuphandler(ws.get(), stack, &freed, exec->frame, top); }
};

TEST_F(WsNewTest, ClearReleasesEverySymbolAndLeavesReservedEntry) {
    defineScalar("s", 1.0);
    defineMatrix("m", 3, 3);
    defineString("t", "text");
    defineArray("a", {2, 3});
    defineStruct("st", addStructDef("pt"));
    defineProc("p", VT_PROC, 128, 1, 1, false);
    ASSERT_GT(srcFileRegister(ws->sourceFiles, "prog.ovs"), 0);

    EXPECT_EQ(wsNew(ws.get()), -1);
    EXPECT_EQ(ws->symbolCount, 1);
    EXPECT_EQ(ws->structDefs.count, 0);
    EXPECT_EQ(ws->structDefs.defs, nullptr);
    ASSERT_NE(ws->sourceFiles, nullptr);
    EXPECT_EQ(srcFileIdByName(ws->sourceFiles, "prog.ovs"), 0) << "a new, empty table";

    for (const char* name : {"s", "m", "t", "a", "st", "p"}) {
        clearOutputs();
        exec->errorCounter = 0;
        top = 0;
        pushString(name);
        EXPECT_EQ(intr_varget(ws.get(), exec, stack, &freed, exec->frame, top), -1) << name;
        ASSERT_FALSE(ErrorCapture::records.empty());
        EXPECT_EQ(ErrorCapture::records.back().errnum, uint32_t(ERR_UNDEFINED)) << name;
    }
}

TEST_F(WsNewTest, ClearClosesUserFilesAndResetsPlotLayout) {
    ws->plotLayout = PlotLayoutState{3, 0.5, 0.5, 0.25, 0.25};
    FILE* fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    ws->files[7].kind = 1;
    ws->files[7].fp = fp;
    FILE* keep = tmpfile();
    ws->files[2].kind = 1;
    ws->files[2].fp = keep;
    wsNew(ws.get());
    EXPECT_EQ(ws->files[7].fp, nullptr);
    EXPECT_EQ(ws->files[7].kind, 0);
    EXPECT_EQ(ws->files[2].fp, keep) << "handles below 4 stay";
    // wsNew left this file open, so the test closes it and empties the slot, which would otherwise
    // keep a pointer to a closed file.
    fclose(keep);
    ws->files[2] = {};
    const PlotLayoutState& l = ws->plotLayout;
    EXPECT_EQ(l.mode, 1);
    EXPECT_EQ(l.widthFraction, 1.0);
    EXPECT_EQ(l.heightFraction, 1.0);
}

TEST_F(WsNewTest, PermittedHandlerRunsOnceAtTheNextClear) {
    ASSERT_EQ(wsPermitCleanupHandler(countingHandler), 0);
    pushScalar(addressOf(countingHandler));
    ASSERT_EQ(top = registerHandler(), 0);
    // A one-element matrix names it too; registering twice keeps one entry.
    pushMatrix({addressOf(countingHandler)});
    ASSERT_EQ(registerHandler(), 0);
    EXPECT_EQ(stack[1].data, nullptr) << "the argument is released";

    wsNew(ws.get());
    EXPECT_EQ(gRuns, 1);
    wsNew(ws.get());
    EXPECT_EQ(gRuns, 1) << "handlers are forgotten after they ran";
}

TEST_F(WsNewTest, RegisterRefusesWhatNativeCodeDidNotPermit) {
    ASSERT_EQ(wsPermitCleanupHandler(countingHandler), 0);
    struct Case {
        const char* what;
        double address;
        int32_t result;
    };
    // -1.0, NaN and 1e30 fit no unsigned 64-bit integer, and C++ leaves such a conversion
    // undefined, so their -117 has to come from a check on the double itself.
    const Case cases[] = {
        {"never permitted", addressOf(otherHandler), -117},
        {"an arbitrary number", 4096.0, -117},
        {"next to a permitted one", addressOf(countingHandler) + 16.0, -117},
        {"negative", -1.0, -117},
        {"not a number", std::nan(""), -117},
        {"beyond 64 bits", 1e30, -117},
    };
    for (const Case& c : cases) {
        top = 0;
        pushScalar(c.address);
        EXPECT_EQ(registerHandler(), c.result) << c.what;
    }
    // countingHandler is permitted but not registered in this test, so 0 also shows that
    // permission alone runs nothing.
    wsNew(ws.get());
    EXPECT_EQ(gRuns, 0) << "nothing a program named ran";
}

TEST_F(WsNewTest, RegisterArgumentErrors) {
    EXPECT_EQ(registerHandler(), -105) << "no argument";
    pushString("123");
    EXPECT_EQ(registerHandler(), -71);
    top = 0;
    pushMatrix({1.0, 2.0});
    EXPECT_EQ(registerHandler(), -71) << "more than one element";
    top = 0;
    pushScalar(1.0);
    stack[1].flags |= VF_REFERENCE;
    EXPECT_EQ(registerHandler(), -105) << "a symbol reference";
}
