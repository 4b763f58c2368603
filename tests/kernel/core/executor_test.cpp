#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "asm.h"
#include "core/opcodes.h"
#include "core/pushops.h"
#include "engine/configfile.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "state/threadtask.h"

namespace {

std::string errorText, outputText;
void captureError(const char* t) { errorText += t; }
void captureOutput(const char* t) { outputText += t; }

// Puts a test handler into the one table for the scope of a test.
struct ScopedEntry {
    uint32_t op;
    VmDispatchEntry saved;
    ScopedEntry(uint32_t o, VmHandler h, VmBinaryOp b = nullptr) : op(o), saved(vmDispatchTable[o]) {
        vmDispatchTable[o] = VmDispatchEntry{h, b};
    }
    ~ScopedEntry() { vmDispatchTable[op] = saved; }
};

struct Executor : ::testing::Test, VmRunFixture {
    Executor() {
        errorText.clear();
        outputText.clear();
        engThreadSlots().errorOutput = captureError;
        engThreadSlots().programOutput = captureOutput;
    }
    ~Executor() override {
        engThreadSlots().errorOutput = nullptr;
        engThreadSlots().programOutput = nullptr;
    }
};

int32_t plusCalls = 0;
int32_t fakePlus(Workspace*, ValueCell* l, ValueCell* r) {
    ++plusCalls;
    l->value += r->value;
    return 0;
}

} // namespace

TEST_F(Executor, AutostopAloneEndsCleanWithTheStartingTop) {
    CodeAsm a;
    a.autostop();
    int32_t top = 3;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(top, 3);
    EXPECT_EQ(state->programEnded, 1);
    EXPECT_EQ(errorText, "");
}

TEST_F(Executor, BinaryOperatorWithOneOperandIsError105) {
    ScopedEntry plus(OPC_PLUS, nullptr, fakePlus);
    CodeAsm a;
    a.line(4).intConst(1).op(OPC_PLUS).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -105);
    EXPECT_EQ(stopCode, ENG_STOP_ERROR);
    EXPECT_EQ(state->line, 4u);
    EXPECT_EQ(errorText.rfind("error V0105 : Bad expression or missing arguments\n", 0), 0u) << errorText;
    EXPECT_NE(errorText.find("line 4"), std::string::npos) << errorText;
}

TEST_F(Executor, BinaryOperatorBookkeeping) {
    ScopedEntry plus(OPC_PLUS, nullptr, fakePlus);
    plusCalls = 0;
    CodeAsm a;
    a.intConst(2).intConst(40).op(OPC_PLUS).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(plusCalls, 1);
    EXPECT_EQ(stack[1].value, 42.0);
}

TEST_F(Executor, UndefinedOpcodeMessages) {
    const int32_t id = srcFileRegister(ws.sourceFiles, "prog.orv");
    const uint32_t pastLast = OPC_LAST_OPERATION + 1;
    struct Case { uint32_t word; uint32_t line; std::string text; } cases[] = {
        {1290, 3, "[ 1290 ] Opcode Not Defined! ( break                      ) at line    3 in file prog.orv\n"},
        {1290, 0, "[ 1290 ] Opcode Not Defined! ( break                      )\n"},
        {1997, 3, "[ 1997 ] Opcode Not Defined!\n"}, // unnamed opcode, its entry cleared for the test
        {pastLast, 3, "[ " + std::to_string(pastLast) + " ] Opcode Not Defined!\n"},
        {0, 0, "[ 0 ] Opcode Not Defined! ( unknown                    )\n"},
        {uint32_t(-7), 0, "[ -7 ] Opcode Not Defined! ( unknown                    )\n"},
        {5, 0, "[ 5 ] Opcode Not Defined! ( unknown                    )\n"},
        {1229, 0, "[ 1229 ] Opcode Not Defined!\n"}, // an internal code with no spelling: no description
    };
    for (const Case& c : cases) {
        errorText.clear();
        stopCode = 0;
        state->line = 0;
        ScopedEntry undefined(c.word < VM_OPCODE_LIMIT ? c.word : 0, nullptr); // every case runs as undefined
        CodeAsm a;
        a.file(uint32_t(id), c.line).op(c.word).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_FAILED) << c.word;
        EXPECT_EQ(top, -1);
        EXPECT_EQ(stopCode, 0) << "no stop code for an undefined opcode";
        EXPECT_EQ(errorText, c.text) << c.word;
    }
}

TEST_F(Executor, UndefinedOpcodeReleasesTheValuesPushedBeforeIt) {
    CodeAsm a;
    a.stringConst("abc").stringConst("d").op(OPC_LAST_OPERATION + 1).autostop(); // the sanitizer build sees a leak
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -1);
    EXPECT_EQ(stack[1].data, nullptr);
    EXPECT_EQ(stack[2].data, nullptr);
}

TEST_F(Executor, LineMarkerAfterLocalPushesIsUndefined) {
    state->frames[0].argBase = 0;
    stack[1] = scalarCell(1.0);
    CodeAsm a;
    a.local(OPC_LMAT, 1).line(9).autostop();
    int32_t top = 1;
    EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -1);
    EXPECT_NE(errorText.find("[ 1228 ] Opcode Not Defined!"), std::string::npos) << errorText;
}

TEST_F(Executor, GotoWithAndWithoutPaddingWord) {
    for (bool padded : {false, true}) {
        CodeAsm a;
        if (!padded) a.op(OPC_MASKON); // goto at an odd word: its offset follows at once
        a.gotoLabel("end");
        const size_t before = a.size();
        a.word(1290).word(1290); // skipped: would be undefined
        a.label("end").intConst(7).autostop();
        EXPECT_EQ(before % 2, 0u);
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_DONE) << padded << errorText;
        EXPECT_EQ(top, 1);
        EXPECT_EQ(stack[1].value, 7.0);
        EXPECT_EQ(code[padded ? 0 : 1], uint32_t(OPC_GOTO));
        if (padded) {
            EXPECT_EQ(code[1], 0u);
        }
        int64_t offset;
        memcpy(&offset, &code[2], 8);
        EXPECT_EQ(offset, 16) << "counted from the offset's own address";
    }
    // An offset of 8 goes on right after the offset.
    CodeAsm b;
    b.gotoLabel("next").label("next").intConst(1).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(b, top), VM_STATUS_DONE);
    int64_t offset;
    memcpy(&offset, &code[2], 8);
    EXPECT_EQ(offset, 8);
}

TEST_F(Executor, SrcFileRecordsOfFourAndEightWords) {
    for (const std::string name : {"abc", "abcd"}) {
        CodeAsm a;
        a.srcfile(name);
        const size_t record = a.size() - 1; // words after the opcode
        a.srcline(12).intConst(5).autostop();
        EXPECT_EQ(record, name.size() == 3 ? 4u : 5u);
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_DONE) << name;
        EXPECT_EQ(code[1], name.size() == 3 ? 4u : 8u);
        EXPECT_STREQ(state->srcFile, name.c_str());
        EXPECT_EQ(state->srcLine, 12u);
        EXPECT_EQ(top, 1);
    }
}

TEST_F(Executor, SrcFileNameCutToTheStateBuffer) {
    CodeAsm a;
    a.srcfile(std::string(3000, 'z')).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(strlen(state->srcFile), sizeof state->srcFile - 1);
}

TEST_F(Executor, HandlerResultsEndTheRun) {
    static const auto quiet = [](VmContext&, int32_t) { return VM_REPORTED; };
    static const auto ownText = [](VmContext&, int32_t) { return VM_OWN_TEXT; };
    for (VmHandler h : {VmHandler(quiet), VmHandler(ownText)}) {
        ScopedEntry e(1151, h);
        errorText.clear();
        stopCode = 0;
        CodeAsm a;
        a.intConst(1).op(1151).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
        EXPECT_EQ(top, -1);
        EXPECT_EQ(errorText, "");
        EXPECT_EQ(stopCode, h == VmHandler(quiet) ? 0 : ENG_STOP_ERROR);
    }
}

TEST_F(Executor, ThreadEndNeedsTheFrameTop) {
    CodeAsm a;
    a.op(OPC_THREADEND);
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE);
    CodeAsm b;
    b.intConst(1).op(OPC_THREADEND);
    top = 0;
    EXPECT_EQ(run(b, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, -105);
}

TEST_F(Executor, RunInsideAThreadTaskIs579) {
    CodeAsm a;
    a.op(OPC_RUN).autostop();
    code = a.finish();
    int32_t top = 0;
    int32_t status = vmExecute(&handle, &program, state.get(), nullptr, code.data(), int64_t(code.size() * 4),
                               code.data(), stack.data(), &freed, &top);
    EXPECT_EQ(status, VM_STATUS_FAILED);
    EXPECT_EQ(top, -1);
    EXPECT_NE(errorText.find("error V0579 : Cannot call RUN from inside thread"), std::string::npos) << errorText;
}

TEST_F(Executor, ThreadConstructsWithoutHandlersAreUndefined) {
    for (uint32_t op : {uint32_t(OPC_THREADBEGIN), uint32_t(OPC_THREADJOIN), uint32_t(OPC_THREADFOR)}) {
        if (vmDispatchTable[op].handler) continue; // registered by the thread statements
        errorText.clear();
        CodeAsm a;
        a.op(op).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
        EXPECT_NE(errorText.find("Opcode Not Defined!"), std::string::npos);
    }
}

TEST_F(Executor, StopRequestSeenAfterAssignment) {
    static ProgramBody* prog = nullptr;
    static const auto assign = [](VmContext&, int32_t top) {
        prog->stopFlag = 1; // a stop arrives while the program assigns
        return top - 1;
    };
    prog = &program;
    ScopedEntry e(OPC_ASSIGN, assign);
    interruptPending = 1;
    CodeAsm a;
    a.label("loop").intConst(1).op(OPC_ASSIGN).gotoLabel("loop");
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_STOPPED);
    EXPECT_EQ(top, -1);
    interruptPending = 0;
    program.stopFlag = 0;
}

// Loops without an assignment: a stop requested before the run ends it at the first backward
// jump or loop end. A guard word in each body fails the run after many passes, so a loop that
// is not polled ends FAILED instead of running on.
TEST_F(Executor, StopRequestSeenAtEveryKindOfLoopEdge) {
    static int32_t passes = 0;
    static const auto guard = [](VmContext&, int32_t top) { return ++passes > 100000 ? VM_REPORTED : top; };
    ScopedEntry g(OPC_UNTIL, guard);
    struct Case {
        const char* loop;
        void (*build)(CodeAsm&);
    } cases[] = {
        {"goto back", [](CodeAsm& a) { a.label("top").op(OPC_UNTIL).gotoLabel("top"); }},
        {"do while 1",
         [](CodeAsm& a) {
             a.label("top").intConst(1).op(OPC_WHILE).word(OPC_GOTO).jumpTo("exit");
             a.op(OPC_UNTIL).gotoLabel("top").label("exit").autostop();
         }},
        {"for to 1e15",
         [](CodeAsm& a) {
             a.intConst(1).realConst(1e15).intConst(1).op(OPC_ITERINIT).word(1).align8().label("anchor");
             a.jumpTo("exit").op(OPC_UNTIL).op(OPC_ITERATE).jumpTo("anchor").label("exit").autostop();
         }},
        {"continue in a for loop",
         [](CodeAsm& a) {
             a.intConst(1).realConst(1e15).intConst(1).op(OPC_ITERINIT).word(1).align8().label("anchor");
             a.jumpTo("exit").op(OPC_UNTIL).op(OPC_ENDITER).jumpTo("anchor");
             a.op(OPC_ITERATE).jumpTo("anchor").label("exit").autostop();
         }},
        {"gosub loop",
         [](CodeAsm& a) {
             a.label("top").op(OPC_UNTIL).op(OPC_GOSUB).jumpTo("sub").gotoLabel("top");
             a.label("sub").op(OPC_RET);
         }},
    };
    for (const Case& c : cases) {
        passes = 0;
        CodeAsm a;
        c.build(a);
        program.stopFlag = 1;
        interruptPending = 1;
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_STOPPED) << c.loop;
        EXPECT_EQ(passes, 1) << c.loop << ": stopped at the first loop edge";
        EXPECT_EQ(top, -1) << c.loop;
        program.stopFlag = 0;
        interruptPending = 0;
        free(state->loopStack);
        state->loopStack = nullptr;
        state->loopLevel = 0;
        state->gosubDepth = 0;
    }
}

TEST_F(Executor, StatusStatementEndsTheRunWithTheTopUnchanged) {
    static const auto fails = [](VmContext&, int32_t) { return 1; };
    ScopedEntry e(OPC_GOSUB, fails);
    CodeAsm a;
    a.intConst(3).op(OPC_GOSUB).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(top, 1);
}

TEST_F(Executor, AlternativeBuildUsesElementWiseTwinsAtTheMainLevelOnly) {
    static int32_t twinCalls = 0, ownCalls = 0;
    static const auto dotMult = [](Workspace*, ValueCell* l, ValueCell* r) {
        ++twinCalls;
        l->value *= r->value;
        return 0;
    };
    static const auto mult = [](VmContext& c, int32_t top) {
        ++ownCalls;
        c.stack[top - 1].value *= c.stack[top].value;
        return top - 1;
    };
    ScopedEntry twin(OPC_DOTMULT, nullptr, dotMult);
    ScopedEntry own(OPC_MULT, mult);
    for (int32_t depth : {0, 1}) {
        twinCalls = ownCalls = 0;
        state->callDepth = depth;
        CodeAsm a;
        a.intConst(6).intConst(7).op(OPC_MULT).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top, true), VM_STATUS_DONE);
        EXPECT_EQ(stack[1].value, 42.0);
        EXPECT_EQ(twinCalls, depth == 0 ? 1 : 0);
        EXPECT_EQ(ownCalls, depth == 0 ? 0 : 1);
        top = 0;
        twinCalls = ownCalls = 0;
        EXPECT_EQ(run(a, top, false), VM_STATUS_DONE);
        EXPECT_EQ(ownCalls, 1);
    }
    state->callDepth = 0;
}

TEST_F(Executor, AlternativeBuildWritesTheUndefinedMessageToTheOutputToo) {
    CodeAsm a;
    a.op(1290);
    int32_t top = 0;
    EXPECT_EQ(run(a, top, true), VM_STATUS_FAILED);
    EXPECT_EQ(outputText, errorText);
    EXPECT_NE(outputText.find("Opcode Not Defined!"), std::string::npos);
}

TEST_F(Executor, ExitLogWritesOneTerminationLineForFailedRunsOnly) {
    engExitLog = 1;
    CodeAsm ok;
    ok.autostop();
    int32_t top = 0;
    run(ok, top);
    EXPECT_EQ(errorText.find("Executer terminated"), std::string::npos);
    static const auto fail = [](VmContext&, int32_t) { return -ERR_MISSING_ARGS; };
    ScopedEntry e(1151, fail);
    CodeAsm failing;
    failing.line(2).op(1151).autostop();
    top = 0;
    run(failing, top);
    const std::string line = "Executer terminated from 'abs' with s = -105, r = 1, c = 1151, line = 2, file = ''\n";
    EXPECT_NE(errorText.find(line), std::string::npos) << errorText;
    EXPECT_EQ(errorText.find("Executer terminated"), errorText.rfind("Executer terminated"));
    engExitLog = 0;
}

TEST_F(Executor, ThreadSlotsHoldTheRunOnlyWhileItRuns) {
    static ExecState* seen = nullptr;
    static const auto peek = [](VmContext& c, int32_t top) {
        seen = engThreadSlots().state;
        return top;
    };
    ScopedEntry e(1151, peek);
    CodeAsm a;
    a.op(1151).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(seen, state.get());
    EXPECT_EQ(engThreadSlots().state, nullptr);
    EXPECT_EQ(engThreadSlots().workspace, nullptr);
    EXPECT_EQ(engThreadSlots().compiled, nullptr);
}

TEST_F(Executor, NestedRunRestoresTheEnclosingRunsSlots) {
    static VmRunFixture* inner = nullptr;
    static ExecState* afterInner = nullptr;
    static const auto nested = [](VmContext& c, int32_t top) {
        CodeAsm b;
        b.autostop();
        int32_t t = 0;
        inner->run(b, t); // as a foreign callback would
        afterInner = engThreadSlots().state;
        return top;
    };
    VmRunFixture second;
    inner = &second;
    ScopedEntry e(1151, nested);
    CodeAsm a;
    a.op(1151).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE);
    EXPECT_EQ(afterInner, state.get());
    EXPECT_EQ(engThreadSlots().state, nullptr);
}

TEST_F(Executor, StopCodesOfEndAndStopGiveTheirStatuses) {
    static const auto ends = [](VmContext& c, int32_t) {
        *c.state->stopCode = int32_t(c.state->line); // 6 as `end` sets it, 7 as `stop`
        c.state->programEnded = 1;
        return VM_REPORTED;
    };
    ScopedEntry e(1151, ends);
    for (int32_t code : {VM_STATUS_END, VM_STATUS_STOP}) {
        stopCode = 0;
        CodeAsm a;
        a.line(uint32_t(code)).op(1151).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top), code);
    }
}

TEST_F(Executor, CheckInterruptSeesAPendingStop) {
    CodeAsm a;
    a.intConst(1).op(OPC_CHKINTR).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_DONE) << "nothing pending";
    EXPECT_EQ(top, 1);
    program.stopFlag = 1;
    interruptPending = 1;
    top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_STOPPED);
    EXPECT_EQ(top, -1);
    program.stopFlag = 0;
    interruptPending = 0;
}

TEST_F(Executor, ThreadTaskRunsWithTheStartingThreadsHooks) {
    static std::string taskOutput;
    taskOutput.clear();
    static const auto writes = [](VmContext&, int32_t top) {
        engPutOutput("from the task");
        return top;
    };
    ScopedEntry e(1151, writes);
    CodeAsm a;
    a.intConst(4).op(1151).op(OPC_THREADEND);
    code = a.finish();
    ThreadTaskRecord task{};
    task.programOutput = [](const char* t) { taskOutput += t; };
    task.handle = &handle;
    task.program = &program;
    task.state = state.get();
    task.codeStart = code.data();
    task.taskCode = code.data();
    task.codeLength = int32_t(code.size() * 4);
    task.stack = stack.data();
    task.freed = &freed;
    task.top = 0;
    std::thread worker([&] { vmThreadTaskMain(&task); });
    worker.join();
    EXPECT_EQ(taskOutput, "from the task");
    EXPECT_EQ(task.status, VM_STATUS_FAILED) << "threadend above the frame top";
    EXPECT_EQ(task.top, -105);
    state->frames[0].top = 1;
    stopCode = 0; // a fresh clone of the starting run
    task.top = 0;
    std::thread again([&] { vmThreadTaskMain(&task); });
    again.join();
    EXPECT_EQ(task.status, VM_STATUS_DONE);
    EXPECT_EQ(task.top, 1);
}
