// end, stop, system and CALL_LOC.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/calllocal.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/progend.h"
#include "state/interrupts.h"
#include "runtimefixture.h"

using ProgEndTest = RuntimeTest;

TEST_F(ProgEndTest, EndStopsTheRun) {
    ws->screenOn = 0;
    pushMatrix({1, 2});
    engSetLastError(0);
    EXPECT_EQ(stmt_end(ws.get(), exec, stack, &freed, top), -1);
    EXPECT_EQ(stopCode, ENG_STOP_END);
    EXPECT_EQ(exec->programEnded, 1);
    EXPECT_EQ(ws->screenOn, 1);
    EXPECT_EQ(engSetLastError(0), ERR_PROGRAM_TERMINATED_END);
    EXPECT_EQ(stack[1].data, nullptr); // the stack was released
}

TEST_F(ProgEndTest, EndClosesTheOutputFile) {
    std::string path = dir + "/out.txt";
    ws->files[5].fp = fopen(path.c_str(), "w");
    ws->files[5].kind = FILE_KIND_C_STREAM;
    exec->outputFile = 5;
    exec->outputFileOn = 1;
    EXPECT_EQ(stmt_end(ws.get(), exec, stack, &freed, 0), -1);
    EXPECT_EQ(exec->outputFile, 0);
    EXPECT_EQ(ws->files[5].fp, nullptr);
}

TEST_F(ProgEndTest, StopOptionsFromTheOperandWords) {
    exec->fileId = uint32_t(srcFileRegister(ws->sourceFiles, "/src/p.ovs"));
    struct Case { std::vector<uint32_t> words; uint32_t line; size_t used; const char* text; } cases[] = {
        {{0x101, 99}, 4, 1, "Execution stopped in line 4 of /src/p.ovs\n"}, // non-zero low byte: both options
        {{0, 1}, 4, 2, "Execution stopped in line 4 of /src/p.ovs\n"},
        {{0, 2}, 4, 2, ""},                                                 // the traceback only
        {{0x7, 0}, 0, 1, ""},                                               // line 0: no line message
    };
    for (const Case& c : cases) {
        OutputCapture::text.clear();
        exec->line = c.line;
        stopCode = 0;
        const uint32_t* pc = c.words.data();
        EXPECT_EQ(intr_stop(ws.get(), exec, stack, &freed, pc, 0), -1);
        EXPECT_EQ(pc, c.words.data() + c.used);
        EXPECT_EQ(OutputCapture::text, c.text);
        EXPECT_EQ(stopCode, ENG_STOP_STOP);
        EXPECT_EQ(engSetLastError(0), ERR_PROGRAM_TERMINATED_STOP);
    }
}

TEST_F(ProgEndTest, SystemSetsTheExitRequest) {
    defineScalar("kept", 1);
    pushScalar(3.7);
    EXPECT_EQ(intr_system(ws.get(), exec, stack, &freed, exec->frame, top), 0);
    EXPECT_EQ(ws->exitCode, 3);
    EXPECT_EQ(ws->exitRequest, 1);
    EXPECT_EQ(ws->symbolCount, 1); // the workspace was cleared
    ws->exitCode = 9;
    EXPECT_EQ(intr_system(ws.get(), exec, stack, &freed, exec->frame, 0), 0);
    EXPECT_EQ(ws->exitCode, 0);
}

TEST_F(ProgEndTest, CallLocalPointerChecksThePointer) {
    defineScalar("p1", 0);
    defineScalar("p2", 0);
    ASSERT_GE(ws->symbolCount, 3);
    struct Case { double value; int32_t result; } cases[] = {
        {0, 2}, {112, 2}, {57, -169}, {-56, -169}, {56.0 * 1000, -169}, {NAN, -169}, {-2147483648.0, -169},
    };
    for (const Case& c : cases) {
        exec->frameCount = 0;
        exec->frame->argBase = 0;
        top = 0;
        pushScalar(-1);       // the local the operand names: argument base + 2
        pushScalar(c.value);
        const uint32_t code[] = {2, 0};
        const uint32_t* pc = code;
        EXPECT_EQ(vmCallLocalPointer(ws.get(), exec, stack, &freed, pc, top), c.result) << c.value;
        if (c.result < 0) continue;
        EXPECT_EQ(pc, code + 1);
        EXPECT_EQ(exec->frameCount, 1);
        EXPECT_EQ(exec->frames[1].top, 2);
        EXPECT_EQ(exec->frames[1].argBase, 2);
        EXPECT_EQ(exec->frames[1].symbol, int64_t(c.value));
    }
    top = 0;
    pushMatrix({112});
    stack[1].rows = 0;
    const uint32_t code[] = {1};
    const uint32_t* pc = code;
    EXPECT_EQ(vmCallLocalPointer(ws.get(), exec, stack, &freed, pc, top), -314);
    // Slot 0 is the row under the frame's first slot, not one of its locals.
    exec->frame->argBase = 1;
    top = 0;
    pushScalar(112);
    pushScalar(112);
    const uint32_t below[] = {0};
    pc = below;
    EXPECT_EQ(vmCallLocalPointer(ws.get(), exec, stack, &freed, pc, top), -314);
    exec->frame->argBase = 0;
    top = 0;
    pushScalar(0);
    exec->frameCount = VM_MAX_CALL_FRAMES;
    pc = code;
    EXPECT_EQ(vmCallLocalPointer(ws.get(), exec, stack, &freed, pc, top), -70);
    exec->frameCount = 0;
}

TEST(RuntimeRegistration, HandlersAreInTheDispatchTable) {
    vmInitDispatch();
    const uint32_t ops[] = {1377, 1378, 1379, 1380, 1294, 1728, 2080, 2081, 1156, 1138, 1139, 1426, 1189,
                            1371, 1525, 1334, 1529, 1607, 1264, 1262, 1332, 1265, 1263, 1530, 1309, 1288,
                            1490, 1519, 1498, 1500, 1258, 1271, 1237, 1256, 1257, 1287, 1608, 1373};
    for (uint32_t op : ops) EXPECT_NE(vmDispatchTable[op].handler, nullptr) << op;
}
