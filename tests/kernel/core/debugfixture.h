// Test fixture of the debugger pieces: the call fixture with two source files, a hook instruction
// that runs a test's function inside the program, a recording pop, and the debugger's stepping loop.
#pragma once

#include <functional>
#include <vector>

#include <pthread.h>

#include "callfixture.h"
#include "core/codewords.h"
#include "core/debugexec.h"

constexpr uint32_t OPC_TEST_HOOK = 2089;   // runs DebugTest::hook; the top is unchanged
constexpr uint32_t OPC_TEST_RECORD = 2088; // pops the top scalar into DebugTest::recorded

inline ProcParamDesc namedDesc(const char* name) {
    ProcParamDesc d{};
    strncpy(d.name, name, sizeof d.name);
    return d;
}

class DebugTest : public CallTest {
protected:
    DebugTest() {
        mainFile = srcFileRegister(ws.sourceFiles, "/src/main.ovs");
        libFile = srcFileRegister(ws.sourceFiles, "/src/lib.ovs");
        hook = nullptr;
        recorded.clear();
        recordThreads.clear();
    }

    static int32_t runHook(VmContext& c, int32_t top) {
        if (hook) hook(c);
        return top;
    }
    static int32_t record(VmContext& c, int32_t top) {
        recorded.push_back(c.stack[top].value);
        recordThreads.push_back(pthread_self());
        return top - 1;
    }

    // A fresh run state, as runMain makes it.
    void freshState() {
        *state = ExecState{};
        state->handle = &handle;
        state->ws = &ws;
        state->stopCode = &stopCode;
        state->frame = &state->frames[0];
        stopCode = 0;
    }

    // The debugger's stepping loop: goto itself, every other word through vmExecuteOne. -1 when the
    // program ended, -2 when the run failed; words counts the words given to vmExecuteOne.
    int32_t stepAll(CodeAsm& a, int32_t& top, int32_t* words = nullptr) {
        code = a.finish();
        compiled.code = code.data();
        compiled.codeLength = int64_t(code.size() * 4);
        const uint32_t* pc = code.data();
        int32_t n = 0;
        for (int32_t guard = 0; guard < kStepLimit; ++guard) {
            const uint32_t w = *pc++;
            if (w == OPC_GOTO) {
                pc = codeJumpTarget(pc);
                continue;
            }
            ++n;
            const int32_t r =
                vmExecuteOne(w, &handle, &program, state.get(), &compiled, stack.data(), &freed, &top, &pc);
            if (r != VM_ONE_CONTINUE) {
                if (words) *words = n;
                return state->programEnded ? -1 : -2;
            }
        }
        ADD_FAILURE() << "the stepping loop did not end";
        return -2;
    }

    // One word at pc through vmExecuteOne, as the loop gives it.
    int32_t stepOne(const uint32_t*& pc, int32_t& top) {
        const uint32_t w = *pc++;
        return vmExecuteOne(w, &handle, &program, state.get(), &compiled, stack.data(), &freed, &top, &pc);
    }

    // main calls f(2.5) at /src/main.ovs line 5; f(a; locals b, c) sets c = "hi" and calls g at
    // /src/lib.ovs line 20; g runs the hook at line gLine (of file gFile when given). So the hook
    // sees call depth 2.
    void depthTwoProgram(CodeAsm& a, uint32_t gLine = 31, uint32_t gFile = 0) {
        CodeAsm gb;
        if (gFile) gb.file(gFile, gLine);
        else gb.line(gLine);
        gb.op(OPC_TEST_HOOK).op(OPC_PROCRET);
        const int64_t g = defineProc("g", gb, ProcSpec());
        CodeAsm fb;
        fb.file(uint32_t(libFile), 20).stringConst("hi").op(OPC_TEST_STORE_LOCAL).word(3);
        fb.global(OPC_PROC, g).op(OPC_CALLPROC).op(OPC_PROCRET);
        const int64_t f = defineProc(
            "f", fb, ProcSpec().args(1).locals(2).desc(namedDesc("a")).desc(namedDesc("b")).desc(namedDesc("c")));
        a.file(uint32_t(mainFile), 5).global(OPC_PROC, f).realConst(2.5).op(OPC_CALLPROC).autostop();
    }

    static constexpr int32_t kStepLimit = 100000;
    int32_t mainFile = 0, libFile = 0;
    static inline std::function<void(VmContext&)> hook;
    static inline std::vector<double> recorded;
    static inline std::vector<pthread_t> recordThreads;
    ScopedHandler hookEntry{OPC_TEST_HOOK, runHook};
    ScopedHandler recordEntry{OPC_TEST_RECORD, record};
};

