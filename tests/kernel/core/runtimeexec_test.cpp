// The runtime statements inside a run: the executor's status after trap, end, stop and a quiet locate stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "state/interrupts.h"

namespace {

struct Reports {
    static inline std::vector<formatted_error> records;
    static void onRecord(const formatted_error* r) { records.push_back(*r); }
    static void onText(const char*) {}
};

class RuntimeRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = engThreadSlots();
        Reports::records.clear();
        engThreadSlots().formattedError = &Reports::onRecord;
        engThreadSlots().errorOutput = &Reports::onText;
        engThreadSlots().programOutput = &Reports::onText;
    }
    void TearDown() override { engThreadSlots() = saved; }
    EngineThreadSlots saved{};
    VmRunFixture f;
    int32_t top = 0;
};

} // namespace

TEST_F(RuntimeRunTest, TrapSetsTheRunsWordAndTheRunGoesOn) {
    CodeAsm a;
    a.intConst(5).op(OPC_TRAP).intConst(0).intConst(4).op(OPC_TRAP).autostop();
    EXPECT_EQ(f.run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(f.state->trapFlags, 1);
    EXPECT_EQ(top, 0);
}

TEST_F(RuntimeRunTest, EndEndsTheRunWithItsStatus) {
    CodeAsm a;
    a.intConst(3).op(OPC_ENDIT).intConst(1).op(OPC_TRAP).autostop();
    EXPECT_EQ(f.run(a, top), VM_STATUS_END);
    EXPECT_EQ(f.stopCode, ENG_STOP_END);
    EXPECT_EQ(f.state->trapFlags, 0); // nothing after end ran
    EXPECT_TRUE(Reports::records.empty());
}

TEST_F(RuntimeRunTest, StopEndsTheRunWithItsStatus) {
    CodeAsm a;
    a.op(OPC_STOP).word(0).word(0).intConst(1).op(OPC_TRAP).autostop();
    EXPECT_EQ(f.run(a, top), VM_STATUS_STOP);
    EXPECT_EQ(f.state->trapFlags, 0);
}

TEST_F(RuntimeRunTest, LocateRowZeroReportsOnceAndStops) {
    CodeAsm a;
    a.line(7).intConst(0).intConst(1).op(OPC_LOCATE).intConst(1).op(OPC_TRAP).autostop();
    EXPECT_EQ(f.run(a, top), VM_STATUS_FAILED);
    ASSERT_EQ(Reports::records.size(), 1u);
    EXPECT_EQ(Reports::records[0].errnum, uint32_t(ERR_ARG_RANGE));
    EXPECT_STREQ(Reports::records[0].detail, "ROW");
    EXPECT_EQ(Reports::records[0].line, 7);
    EXPECT_EQ(f.state->trapFlags, 0);
}
